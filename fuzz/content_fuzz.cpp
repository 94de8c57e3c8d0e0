// Fuzzes the scene loader: any text is read as a scene (or, for odd sizes, a prefab) and, when
// it loads, is built, copied and torn down. A content root with a few prefabs and a note asset
// gives the input real files to refer to, a prefab that instances itself among them.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <engine/content/Content.h>
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

namespace {

struct Note : sl::Asset {
    std::string text;
};

enum class Mood { Calm, Angry, Sleepy };

class Shape : public sl::Component {
  public:
    float size = 1.0f;
};
class Ball : public Shape {};
class Marker : public sl::Component {
  public:
    int id = 0;
};

// Fields of many kinds, so that input text can reach the loader's handling of numbers, text,
// vectors, colours, enums, lists, assets and references to objects and components.
class Probe : public sl::Component {
  public:
    int count = 0;
    float speed = 0.0f;
    bool flag = false;
    std::string label;
    glm::vec3 offset{0.0f};
    sl::Color tint;
    Mood mood = Mood::Calm;
    std::vector<int> numbers;
    sl::Handle<sl::Object> target;
    sl::Handle<Probe> other;
    sl::Handle<Shape> shape;
    std::shared_ptr<Note> asset;
    std::vector<sl::Handle<sl::Object>> targets;
    // glm's constructor takes w first, so this is the identity rotation.
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

sl::Result<std::shared_ptr<sl::Asset>> LoadNote(const std::filesystem::path& file,
                                                std::string_view name) {
    auto note = std::make_shared<Note>();
    // The file is not opened: the note holds its path, or the asset's name when there is no file.
    note->text = file.empty() ? std::string(name) : file.generic_string();
    return std::shared_ptr<sl::Asset>(note);
}

}  // namespace

SL_REGISTER_ASSET_LOADER(Note, "note", &LoadNote);
SL_REGISTER_COMPONENT(Shape, "Shape") {
    SL_FIELD(size);
}
SL_REGISTER_COMPONENT(Ball, "Ball") {
    // Ball has no fields of its own; size comes from Shape, which is what the crate prefab sets
    // through components.Ball.size.
    type.Base<Shape>();
}
SL_REGISTER_COMPONENT(Marker, "Marker") {
    SL_FIELD(id);
}
SL_REGISTER_COMPONENT(Probe, "Probe") {
    SL_FIELD(count);
    SL_FIELD(speed);
    SL_FIELD(flag);
    SL_FIELD(label);
    SL_FIELD(offset);
    SL_FIELD(tint);
    SL_FIELD(mood);
    SL_FIELD(numbers);
    SL_FIELD(target);
    SL_FIELD(other);
    SL_FIELD(shape);
    SL_FIELD(asset);
    SL_FIELD(targets);
    SL_FIELD(turn);
}

namespace {

void Write(const std::filesystem::path& file, const char* text) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the engine is built.
    std::ofstream(file) << text;
}

// Set once by LLVMFuzzerInitialize and shared by the inputs that follow.
sl::Engine* gEngine = nullptr;

void RegisterTypes(sl::Registry& registry) {
    // The numbers must match the order of Mood's enumerators, which count up from 0.
    registry.Check(registry.types().RegisterEnum<Mood>({{"Calm", 0}, {"Angry", 1}, {"Sleepy", 2}}));
    registry.Add<Note, Shape, Ball, Marker, Probe>();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sl::SetLogPrinting(false);
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/content_fuzz.XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    std::filesystem::path root(dir);
    // Crate refers to Lid before Lid is defined, and Lid refers back, so references forward and in
    // a circle are both present.
    Write(root / "prefabs/Crate.toml", R"([[node]]
name = "Crate"
components.Probe = { count = 5, target = "Crate/Lid", other = "Crate/Lid" }
[[node]]
name = "Lid"
parent = "Crate"
components.Probe.target = "Crate"
components.Ball.size = 2
)");
    // Instances the crate inside another prefab and overrides one field of its Lid.
    Write(root / "prefabs/Stack.toml", R"([[node]]
name = "Stack"
[[node]]
parent = "Stack"
prefab = "prefabs/Crate.toml"
overrides.Lid.components.Probe.label = "stacked"
)");
    // Expanding this prefab without a limit would never end, so an input that names it tests how
    // the loader stops.
    Write(root / "prefabs/Self.toml", R"([[node]]
name = "Self"
[[node]]
parent = "Self"
prefab = "prefabs/Self.toml"
)");
    Write(root / "notes/a.txt", "a note\n");
    sl::EngineSettings settings;
    settings.modules = &RegisterTypes;
    settings.contentRoot = root;
    // Static, so that the engine outlives this call and gEngine stays valid.
    static sl::Engine engine(settings);
    if (!engine.registration())
        std::abort();
    gEngine = &engine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto kind = size % 2 ? sl::SceneFilePlan::Kind::Prefab : sl::SceneFilePlan::Kind::Scene;
    auto plan = sl::SceneFilePlan::FromText(std::move(text), "fuzz.toml", kind);
    // Zero budget: one slice per step, the way a slow asynchronous load runs.
    float previous = -1.0f;
    for (;;) {
        auto step = plan->Step(0.0);
        // A step without a value ends the loop; the checks below then look at the plan's errors.
        if (!step)
            break;
        // previous starts at -1, so a first progress of 0 passes, and a repeated value is allowed
        // too.
        if (step.value() < previous)
            std::abort();  // progress never goes back
        previous = step.value();
        if (step.value() >= 1.0f)
            break;
    }
    // A plan must be ready exactly when it has no errors; ready with errors, or not ready without
    // one, aborts.
    if (plan->ready() != plan->errors().empty())
        std::abort();
    if (plan->ready()) {
        gEngine->BeginObjectBatch();
        sl::Object* root = plan->Build(*gEngine, nullptr);
        gEngine->EndObjectBatch();
        // Build may give no root, and then there is nothing to copy. The copy is made after the
        // batch has ended and before the frame runs.
        if (root)
            sl::CloneObject(*root);
        gEngine->RunFrame(1.0 / 60);
        // The engine is reused, so this input's objects must go before the next input is built.
        gEngine->DestroySceneObjects();
    }
    return 0;
}
