// Materials: shader defaults, per-renderer instances, material files and their errors.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "RenderFixture.h"

#include <engine/core/Assets.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>
#include <engine/render/Sprite.h>
#include <tests/support/Registration.h>
#include <tests/support/WorkerHold.h>

namespace sl::test {
namespace {

// No engine or renderer is created here, so these defaults come from constructing the material by
// shader name alone.
TEST(Material, StartsWithTheShadersDefaults) {
    Material cut("Cutout");
    EXPECT_EQ(cut.GetColor("_Color"), Color::White());
    EXPECT_FLOAT_EQ(cut.GetFloat("_Cutoff"), 0.5f);
    EXPECT_TRUE(cut.HasProperty("_MainTex"));
    // Being declared and having a value are separate things: `_MainTex` exists for this shader but
    // starts with no texture.
    EXPECT_EQ(cut.GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(cut.renderQueue(), RenderQueue::AlphaTest);
    // Undeclared properties read as zero until set.
    EXPECT_FALSE(cut.HasProperty("_TintColor"));
    EXPECT_EQ(cut.GetColor("_TintColor"), Color::Clear());
    // A property the shader does not declare can still be stored, and reads back with its alpha
    // intact.
    cut.SetColor("_TintColor", {1, 0, 0, 0.5f});
    EXPECT_EQ(cut.GetColor("_TintColor"), Color(1, 0, 0, 0.5f));
    // A queue set by hand replaces the one the shader gave, here AlphaTest.
    cut.SetRenderQueue(3100);
    EXPECT_EQ(cut.renderQueue(), 3100);
}

// Create hands back a result to be tested, with the message in error(). Finding "Transparent" in
// it stands for the list of known shaders, since that name was not the one asked for.
TEST(Material, UnknownShaderIsAnErrorThatListsTheKnownOnes) {
    auto m = Material::Create("Glossy");
    ASSERT_FALSE(m);
    EXPECT_NE(m.error().find("Glossy"), std::string::npos);
    EXPECT_NE(m.error().find("Transparent"), std::string::npos);
}

TEST(Material, SwitchingShaderKeepsSharedValuesAndAddsNewDefaults) {
    Material m("Lit");
    // Green differs from the white default, so the check after the switch can tell a kept value
    // from one that was reset.
    m.SetColor("_Color", {0, 1, 0, 1});
    ASSERT_TRUE(m.SetShader("Transparent"));
    EXPECT_EQ(m.GetColor("_Color"), Color(0, 1, 0, 1));
    EXPECT_EQ(m.GetColor("_TintColor"), Color::White());
    // No queue was set by hand on this material, so the queue follows the new shader.
    EXPECT_EQ(m.renderQueue(), RenderQueue::Transparent);
}

// Nothing is drawn, so the null backend is enough. The order of the steps matters because calling
// material() changes the renderer: the checks of the shared state have to come before it.
TEST(Material, RendererInstanceIsItsOwnAndAssigningSharedDropsIt) {
    RenderWorld w(PlatformBackendKind::Null);
    auto shared = std::make_shared<Material>("Lit");
    MeshRenderer* a = w.AddMesh("box", shared);
    MeshRenderer* b = w.AddMesh("box", shared);
    EXPECT_EQ(a->sharedMaterial(), shared);
    EXPECT_FALSE(a->hasOwnMaterial());

    // The first call to material() gives the renderer an instance of its own, and sharedMaterial()
    // then returns that instance too. Code that just wants to look at the material should read
    // sharedMaterial(), which leaves the sharing as it is.
    std::shared_ptr<Material> own = a->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own) << "the same instance from then on";
    EXPECT_EQ(a->sharedMaterial(), own) << "the renderer now draws with its instance";
    // Colouring the instance red must leave the shared material white, which shows that the values
    // were copied and that b, still on the shared one, is unaffected.
    own->SetColor("_Color", {1, 0, 0, 1});
    EXPECT_EQ(shared->GetColor("_Color"), Color::White());
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_EQ(&a->drawMaterial(), own.get());

    auto other = std::make_shared<Material>("Unlit");
    // Assigning a shared material discards the red instance. The two checks that follow must run
    // before material() is called again, because that call creates a new instance.
    a->SetSharedMaterial(other);
    EXPECT_FALSE(a->hasOwnMaterial());
    EXPECT_EQ(&a->drawMaterial(), other.get());
    EXPECT_NE(a->material(), other) << "a new instance, of the new shared material";
    EXPECT_EQ(a->material()->shaderName(), "Unlit");
}

// Gives each test a temporary content folder with one small texture, and points the current
// engine's assets at it. The engine is a member, so it is already constructed when the constructor
// body uses Engine::Current(), and it is still alive while the destructor body runs.
class MaterialFiles : public ::testing::Test {
  protected:
    MaterialFiles() {
        // The process id keeps test processes running at the same time out of each other's files.
        // Tests within one process use the same path in turn, which works because the destructor
        // deletes the folder.
        root = std::filesystem::temp_directory_path() /
               ("sl-render-content-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "materials");
        std::filesystem::create_directories(root / "textures");
        // Must be read before SetRoot replaces it, as the destructor puts it back.
        oldRoot = Engine::Current().assets().root();
        Engine::Current().assets().SetRoot(root);
        // Assets cached under the old root must not answer for the same relative paths under the
        // new one.
        Engine::Current().assets().ClearCache();
        const uint8_t px[4] = {10, 20, 30, 255};
        Image one(1, 1);
        one.SetPixel8(0, 0, {px[0], px[1], px[2], px[3]});
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function, which
        // GoogleTest does not support in a constructor.
        EXPECT_TRUE(one.SavePng((root / "textures" / "dot.png").string()));
    }
    ~MaterialFiles() override {
        Engine::Current().assets().ClearCache();
        Engine::Current().assets().SetRoot(oldRoot);
        std::filesystem::remove_all(root);
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be loaded straight after. Writing an existing name replaces its contents.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root / "materials" / name) << text;
    }

    Engine engine{test::WithModules()};
    std::filesystem::path root, oldRoot;
};

TEST_F(MaterialFiles, LoadShaderPropertiesAndTextures) {
    Write("fade.toml",
          "shader = \"Transparent\"\n"
          "renderQueue = 3050\n"
          "[properties]\n"
          "_Color = [1, 0.5, 0]\n"
          "_TintColor = \"#ff000080\"\n"
          "_MainTex = \"textures/dot.png\"\n"
          "_Glow = 2.5\n");
    auto m = Engine::Current().assets().Load<Material>("materials/fade.toml");
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m.value()->shaderName(), "Transparent");
    // The file's own queue wins over the one the Transparent shader would give.
    EXPECT_EQ(m.value()->renderQueue(), 3050);
    // The file lists three numbers, so alpha is filled in as 1.
    EXPECT_EQ(m.value()->GetColor("_Color"), Color(1, 0.5f, 0, 1));
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(m.value()->GetColor("_TintColor").a, 128 / 255.0f, 1e-6f);
    ASSERT_NE(m.value()->GetTexture("_MainTex"), nullptr);
    // Byte 1 is the green of the single pixel the fixture saved, so the path was resolved against
    // the temporary root.
    EXPECT_EQ(m.value()->GetTexture("_MainTex")->pixels()[1], 20);
    EXPECT_FLOAT_EQ(m.value()->GetFloat("_Glow"), 2.5f);
    // Loaded once and shared.
    EXPECT_EQ(Engine::Current().assets().Load<Material>("materials/fade.toml").value(), m.value());
}

TEST_F(MaterialFiles, SpritesFromAPngOrARectOfATexture) {
    // Loading a PNG as a sprite needs no sprite file: the rectangle covers the whole image, here 1
    // x 1 pixels.
    auto whole = Engine::Current().assets().Load<Sprite>("textures/dot.png");
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole.value()->rect(), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(whole.value()->texture(),
              Engine::Current().assets().Load<Texture>("textures/dot.png").value())
        << "one texture, shared";

    Image sheet(64, 32);
    ASSERT_TRUE(sheet.SavePng((root / "textures" / "sheet.png").string()));
    std::ofstream(root / "textures" / "icon.toml")
        << "texture = \"textures/sheet.png\"\nrect = [16, 8, 32, 16]\npivot = [0, 1]\n";
    auto icon = Engine::Current().assets().Load<Sprite>("textures/icon.toml");
    ASSERT_TRUE(icon) << icon.error();
    EXPECT_EQ(icon.value()->width(), 32.0f);
    EXPECT_EQ(icon.value()->pivot(), glm::vec2(0, 1));
    // The rectangle is x, y, width, height in pixels, divided by the 64 x 32 sheet: 16 / 64 and 8
    // / 32 give 0.25, then (16 + 32) / 64 and (8 + 16) / 32 give 0.75.
    EXPECT_EQ(icon.value()->uvMin(), glm::vec2(0.25f, 0.25f));
    EXPECT_EQ(icon.value()->uvMax(), glm::vec2(0.75f, 0.75f));

    std::ofstream(root / "textures" / "bad.toml")
        << "texture = \"textures/sheet.png\"\nrect = [1, 2]\n";
    auto bad = Engine::Current().assets().Load<Sprite>("textures/bad.toml");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("bad.toml:2"), std::string::npos) << bad.error();
}

// One faulty material file: its whole text, and a piece of text the load error has to contain.
struct BadFile {
    const char* text;
    const char* mustMention;
};

TEST_F(MaterialFiles, ErrorsNameTheFileLineAndWhatWasExpected) {
    const BadFile cases[] = {
        {"[properties]\n_Color = [1, 0, 0]\n", "expected shader"},
        {"shader = \"Shiny\"\n", ":1:"},
        {"shader = \"Cutout\"\n[properties]\n_Cutoff = \"high\"\n", ":3:"},
        {"shader = \"Lit\"\n[properties]\n_MainTex = \"textures/missing.png\"\n", "missing.png"},
        {"shader = \"Lit\"\n[properties]\n_Color = [1, \"x\", 0]\n", "_Color"},
        {"shader = \"Lit\"\n[properties\n", "bad.toml:2"},
    };
    for (const BadFile& c : cases) {
        // The cases share one file name, so the cache is emptied to have each load read the text
        // just written.
        Engine::Current().assets().ClearCache();
        Write("bad.toml", c.text);
        auto m = Engine::Current().assets().Load<Material>("materials/bad.toml");
        ASSERT_FALSE(m) << c.text;
        EXPECT_NE(m.error().find("bad.toml"), std::string::npos) << m.error();
        EXPECT_NE(m.error().find(c.mustMention), std::string::npos) << m.error();
    }
}

TEST(MaterialBuiltins, NamesAndShaders) {
    // The loads below go through Engine::Current(), which needs a living engine. No content root
    // is set, as the "builtin:" names do not refer to files.
    Engine engine{test::WithModules()};
    auto sky = Engine::Current().assets().Load<Material>("builtin:sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky.value()->shaderName(), "Sky");
    auto unlit = Engine::Current().assets().Load<Material>("builtin:Unlit");
    ASSERT_TRUE(unlit);
    EXPECT_EQ(unlit.value()->shaderName(), "Unlit");
    // An unknown built-in name is a failed load, not a fallback material.
    EXPECT_FALSE(Engine::Current().assets().Load<Material>("builtin:nothing"));
    for (const char* mesh : {"box", "wedge", "cylinder", "plane", "sphere", "quad"}) {
        auto m = Engine::Current().assets().Load<Mesh>(std::string("builtin:") + mesh);
        ASSERT_TRUE(m) << mesh;
        EXPECT_GT(m.value()->triangleCount(), 0u) << mesh;
    }
    EXPECT_FALSE(Engine::Current().assets().Load<Mesh>("builtin:teapot"));
}

TEST(MeshBuiltins, TrianglesFaceOutwardAndBoundsAreUnit) {
    // A point inside each solid: every face's normal points away from it.
    const std::pair<const char*, glm::vec3> solids[] = {{"box", {0, 0, 0}},
                                                        {"wedge", {0, -0.3f, 0.3f}},
                                                        {"cylinder", {0, 0, 0}},
                                                        {"sphere", {0, 0, 0}}};
    for (const auto& [name, centre] : solids) {
        auto mesh = Mesh::Builtin(name);
        EXPECT_EQ(mesh->bounds().min, glm::vec3(-0.5f)) << name;
        EXPECT_EQ(mesh->bounds().max, glm::vec3(0.5f)) << name;
        // Three consecutive indices make one triangle, so i / 3 in the message is the triangle's
        // number.
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            glm::vec3 a = mesh->positions[mesh->indices[i]],
                      b = mesh->positions[mesh->indices[i + 1]],
                      c = mesh->positions[mesh->indices[i + 2]];
            // The cross product's direction depends on the order of the corners, so this tests the
            // winding of the indices and not any stored normals.
            glm::vec3 n = glm::cross(b - a, c - a);
            // The length is twice the triangle's area. A triangle with no area has no direction to
            // check.
            if (glm::length(n) < 1e-6f)
                continue;
            // The vector runs from the inner point to the triangle's middle. On the box's x = 0.5
            // side an outward normal (1, 0, 0) gives 0.5, and reversed corners would give -0.5.
            // The inner point has to lie strictly inside, since one on a face would give 0 and
            // fail.
            EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - centre), 0.0f)
                << name << " triangle " << i / 3;
        }
    }
    // Six sides of 1 x 1. A missing or doubled triangle would change the sum by 0.5.
    EXPECT_NEAR(Mesh::Builtin("box")->surfaceArea(), 6.0f, 1e-4f);
}

TEST(Registration, ComponentsExposeTheirFieldsByName) {
    Engine engine{test::WithModules()};
    struct Expect {
        const char* type;
        std::vector<const char*> fields;
    };
    // Names are looked up as plain strings, so renaming a field in its registration fails here.
    // Fields that are registered but not listed go unnoticed.
    const Expect all[] = {
        {"Camera",
         {"clearFlags", "backgroundColor", "orthographic", "fieldOfView", "cullingMask", "rect",
          "depth", "targetTexture"}},
        {"MeshRenderer", {"mesh", "material", "sortingOrder"}},
        {"Light", {"type", "color", "intensity"}},
        {"RenderSettings", {"ambientColor", "ambientIntensity", "skyMaterial"}},
        {"ParticleSystem",
         {"main", "emission", "shape", "noise", "renderer", "useAutoRandomSeed", "randomSeed"}},
        {"TrailRenderer", {"time", "startWidth", "endWidth", "startColor", "endColor", "material"}},
    };
    for (const Expect& e : all) {
        const ComponentType* t = engine.types().Find(e.type);
        // Fatal, because the loop below dereferences the type.
        ASSERT_NE(t, nullptr) << e.type;
        for (const char* f : e.fields) EXPECT_NE(t->FindField(f), nullptr) << e.type << "." << f;
    }
}

// A PNG's pixels are decoded off the loading thread: what the texture gives is the file's rows,
// top row first; a file whose header reads but whose pixels do not decode loads at its size,
// reports the file when the pixels are first read, and draws white. A file that is no image at
// all fails its load.
TEST_F(MaterialFiles, PngPixelsAsInTheFileAndABrokenBodyReported) {
    Image image(3, 2);  // rows bottom to top
    // Red depends on the column, green on the row and blue on both, so swapped rows, columns or
    // channels would show up as wrong bytes.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            image.SetPixel8(x, y, {uint8_t(40 * x), uint8_t(100 * y), uint8_t(7 + x + y), 200});
    }
    const auto file = root / "textures" / "grid.png";
    ASSERT_TRUE(image.SavePng(file.string()));
    // Takes a full file path, without going through the asset manager's root or cache.
    auto t = Texture::FromPngFile(file.string());
    ASSERT_TRUE(t) << t.error();
    ASSERT_EQ(t.value()->width(), 3);
    ASSERT_EQ(t.value()->height(), 2);
    const std::vector<uint8_t>& px = t.value()->pixels();
    ASSERT_EQ(px.size(), 3u * 2u * 4u);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = &px[static_cast<size_t>(row * 3 + x) * 4];
            // The image counts rows from the bottom and the texture from the top. Texture row 0 is
            // therefore image y = 1: its third pixel starts at byte 8 and reads 80, 100, 10, 200.
            const int y = 1 - row;
            EXPECT_EQ(p[0], 40 * x);
            EXPECT_EQ(p[1], 100 * y);
            EXPECT_EQ(p[2], 7 + x + y);
            EXPECT_EQ(p[3], 200);
        }
    }

    // The image data cut short: the header and size still read.
    std::string bytes;
    {
        // Binary mode keeps the bytes as they are, and the block closes the file before it goes
        // on.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const auto cut = root / "textures" / "cut.png";
    // A PNG chunk is a length, a four-letter type and then its data. Cutting 6 bytes past the
    // start of "IDAT" keeps the type and two bytes of data, so the header before it stays whole
    // but the pixels cannot be decoded.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, idat + 6);
    // Capturing has to start before the pixels are read, as that is when the report is due.
    LogCapture log;
    auto broken = Texture::FromPngFile(cut.string());
    ASSERT_TRUE(broken) << broken.error();
    EXPECT_EQ(broken.value()->width(), 3);
    const std::vector<uint8_t>& white = broken.value()->pixels();
    EXPECT_TRUE(log.Contains("cut.png")) << "the broken file is named when its pixels are read";
    ASSERT_EQ(white.size(), 3u * 2u * 4u);
    EXPECT_TRUE(std::all_of(white.begin(), white.end(), [](uint8_t b) { return b == 255; }));

    const auto text = root / "textures" / "text.png";
    std::ofstream(text) << "not an image";
    auto refused = Texture::FromPngFile(text.string());
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("text.png"), std::string::npos) << refused.error();
}

// A texture's settings file beside its PNG: repeating, mipmapped surfaces for the course; no file
// leaves the defaults; a wrong key names the file and line.
TEST_F(MaterialFiles, TextureSettingsFromAFileBesideThePng) {
    Image tile(4, 4);
    ASSERT_TRUE(tile.SavePng((root / "textures" / "tile.png").string()));
    // The settings file takes the PNG's name with `.texture.toml` in place of `.png`, and has to
    // exist before the load that reads it.
    std::ofstream(root / "textures" / "tile.texture.toml")
        << "wrap = \"repeat\"\nmipmaps = true\nfilter = \"nearest\"\n";
    auto t = Engine::Current().assets().Load<Texture>("textures/tile.png");
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t.value()->wrap, TextureWrap::Repeat);
    EXPECT_TRUE(t.value()->mipmaps);
    EXPECT_EQ(t.value()->filter, TextureFilter::Nearest);

    auto plain = Engine::Current().assets().Load<Texture>("textures/dot.png");
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain.value()->wrap, TextureWrap::Clamp);
    EXPECT_FALSE(plain.value()->mipmaps);

    ASSERT_TRUE(tile.SavePng((root / "textures" / "bad.png").string()));
    std::ofstream(root / "textures" / "bad.texture.toml")
        << "wrap = \"repeat\"\nwarp = \"clamp\"\n";
    auto bad = Engine::Current().assets().Load<Texture>("textures/bad.png");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("bad.texture.toml:2"), std::string::npos) << bad.error();
}

// A PNG's pixels are decoded ahead, on the engine's workers, only where a device will draw them;
// without one (headless runs) they wait for their first reader, and read the same either way.
TEST(TextureDecode, AheadOnlyWhereADeviceDraws) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("sl-render-ahead-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "textures");
    Image image(2, 1);
    // Two unlike pixels, one nearly transparent, so changed order or colours scaled by alpha would
    // be noticed.
    image.SetPixel8(0, 0, {9, 8, 7, 255});
    image.SetPixel8(1, 0, {1, 2, 3, 4});
    ASSERT_TRUE(image.SavePng((dir / "textures" / "pair.png").string()));
    struct Case {
        const char* what;
        bool withRenderSystem;
        PlatformBackendKind backend;
        bool ahead;
    };
    const Case cases[] = {
        {"no render system", false, PlatformBackendKind::Null, false},
        {"the null backend", true, PlatformBackendKind::Null, false},
        {"offscreen", true, PlatformBackendKind::Offscreen, true},
    };
    SetLogPrinting(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineSettings settings = test::WithModules();
        // With a single worker, holding it leaves no other thread to start a queued decode, so the
        // count below cannot change while it is read.
        settings.workerThreads = 1;
        settings.contentRoot = dir;
        Engine engine(settings);
        // Declared after the engine, so it is destroyed before the engine it was created with.
        std::unique_ptr<RenderSystem> render;
        if (c.withRenderSystem) {
            PlatformDesc desc;
            desc.backend = c.backend;
            desc.width = desc.height = 16;
            auto made = RenderSystem::Create(engine, desc);
            if (!made) {
                // Only offscreen rendering can be missing (the last case), as in the other tests.
                ASSERT_EQ(c.backend, PlatformBackendKind::Offscreen) << made.error();
                // GTEST_SKIP returns from the test at once, so the folder has to be removed first.
                std::filesystem::remove_all(dir);
                GTEST_SKIP() << "no offscreen rendering: " << made.error();
            }
            render = std::move(made.value());
        }
        // The hold must be in place before the load. Otherwise the worker could take the decode
        // off the queue before it is counted.
        WorkerHold hold(engine.workers());
        auto t = engine.assets().Load<Texture>("textures/pair.png");
        ASSERT_TRUE(t) << t.error();
        // One waiting decode where an offscreen device will draw the texture, none in the other
        // two cases.
        EXPECT_EQ(engine.workers().queuedCount(), c.ahead ? 1u : 0u);
        // Released before pixels() is called, since in the offscreen case the decode that fills
        // them is still queued behind the hold.
        hold.Release();
        const std::vector<uint8_t>& px = t.value()->pixels();
        // 2 x 1 pixels of 4 bytes. The bytes must match whether a worker or this reader decoded
        // them.
        ASSERT_EQ(px.size(), 8u);
        EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 4),
                  (std::vector<uint8_t>{9, 8, 7, 255}));
        EXPECT_EQ(std::vector<uint8_t>(px.begin() + 4, px.end()),
                  (std::vector<uint8_t>{1, 2, 3, 4}));
    }
    SetLogPrinting(true);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sl::test
