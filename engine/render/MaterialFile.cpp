// Material asset files and the builtin materials.
//
//   shader = "Cutout"
//   renderQueue = 2450                      # optional; default: the shader's
//   [properties]
//   _Color = [1, 0.5, 0, 1]                 # or "#ff8000" / "#ff8000ff"
//   _Cutoff = 0.3
//   _MainTex = "textures/dissolve.png"      # a texture path under content/, or "builtin:checker"
#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/FieldCodec.h>
#include <engine/render/Material.h>
#include <engine/render/detail/Defaults.h>

#include <toml++/toml.h>

namespace sl {

namespace detail {

// The lambda runs once, on the first call, and each later call returns the same pointer. The
// pointer is const but the Material behind it is not, so a change made through it shows for every
// holder; LoadMaterial clones it for that reason.
const std::shared_ptr<Material>& DefaultMaterial() {
    static const std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>("Lit");
        mat->name = "Default";
        mat->SetAssetPath("builtin:default");
        return mat;
    }();
    return m;
}

const std::shared_ptr<Material>& DefaultParticleMaterial() {
    static const std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>("Particles");
        mat->name = "Default-Particle";
        mat->SetTexture("_MainTex", ParticleDotTexture());
        mat->SetAssetPath("builtin:particles");
        return mat;
    }();
    return m;
}

const std::shared_ptr<Material>& DefaultSkyMaterial() {
    static const std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>("Sky");
        mat->name = "Default-Sky";
        mat->SetAssetPath("builtin:sky");
        return mat;
    }();
    return m;
}

}  // namespace detail

namespace {

// Gives the "file:line:column" prefix of the load errors, for example "glow.toml:4:10". toml++
// counts both lines and columns from 1.
std::string Where(const std::filesystem::path& file, const toml::source_region& r) {
    return file.string() + ":" + std::to_string(r.begin.line) + ":" +
           std::to_string(r.begin.column);
}

// Colours as the scene files write them: [r, g, b], [r, g, b, a] or "#rrggbb(aa)".
Result<Color> ReadColor(const toml::node& node) {
    // The TOML node is first turned into an engine Value, so that FieldCodec<Color> decides what a
    // colour is. The number of components and the hex digits are not checked here but left to the
    // codec.
    Value v;
    if (auto* arr = node.as_array()) {
        Value::List list;
        for (auto& item : *arr) {
            // value<double>() also takes TOML integers, so [1, 0.5, 0, 1] passes; a string inside
            // the array ends the read with an error.
            auto d = item.value<double>();
            if (!d)
                return Error{"expected a number in the colour"};
            list.push_back(*d);
        }
        v = Value(std::move(list));
    } else if (auto s = node.value<std::string>()) {
        v = Value(*s);
    } else {
        return Error{"expected a colour ([r, g, b, a] or \"#rrggbb\")"};
    }
    // The codec's Read needs a FieldContext. Both overrides return an error, so a value that asked
    // for an object or an asset would fail instead of reaching the scene or the asset table.
    struct NoRefs final : FieldContext {
        Result<Object*> ResolveObject(const Value&) override {
            return Error{"no references in materials"};
        }
        Result<std::shared_ptr<Asset>> LoadAsset(std::type_index, const Value&) override {
            return Error{"no assets here"};
        }
    } ctx;
    Color c;
    if (Status s = FieldCodec<Color>::Read(v, c, ctx); !s)
        return Error{s.error()};
    return c;
}

// The shader comes first because the Material is created from it and its declared properties
// decide how the values are read. A failure at any step returns an Error and drops the half-filled
// material.
Result<std::shared_ptr<Asset>> LoadMaterialFile(Assets& assets, const std::filesystem::path& file) {
    toml::table doc;
    try {
        doc = toml::parse_file(file.string());
    } catch (const toml::parse_error& e) {
        return Error{"RENDER: " + Where(file, e.source()) + ": " + std::string(e.description())};
    }
    // A missing key and a value that is not a string both give an empty optional. The key may have
    // no node at all, so this error names only the file, while the one for a failed Create can
    // also give the position.
    auto shaderName = doc["shader"].value<std::string>();
    if (!shaderName)
        return Error{"RENDER: " + file.string() +
                     ": expected shader = \"Lit\" (or another shader name)"};
    auto created = Material::Create(*shaderName);
    if (!created)
        return Error{"RENDER: " + Where(file, doc["shader"].node()->source()) + ": " +
                     created.error()};
    std::shared_ptr<Material> m = created.value();
    // The file name without its extension: "fx/glow.toml" gives "glow".
    m->name = file.stem().string();
    if (auto* q = doc.get("renderQueue")) {
        auto v = q->value<int64_t>();
        if (!v)
            return Error{"RENDER: " + Where(file, q->source()) +
                         ": expected an integer render queue"};
        m->SetRenderQueue(static_cast<int>(*v));
    }
    if (auto* props = doc["properties"].as_table()) {
        for (auto& [key, node] : *props) {
            std::string name(key.str());
            // Null when the shader does not declare the property; the type is then guessed from
            // the TOML value.
            const ShaderProperty* declared = m->shader().FindProperty(name);
            std::string where =
                "RENDER: " + Where(file, node.source()) + ": property " + name + ": ";
            // For an undeclared name, "textures/a.png" is a texture, "#ff8000" a colour, 0.3 a
            // float and [1, 0, 0, 1] a colour. The is_string() test must stay in front, since the
            // optional after it is dereferenced unchecked.
            bool isTexture =
                declared ? declared->type == PropertyType::Texture
                         : (node.is_string() && !node.value<std::string>()->starts_with("#"));
            // A declared type wins over the look of the value: 0.3 for a property declared as a
            // colour goes to ReadColor and is refused there.
            bool isFloat = declared ? declared->type == PropertyType::Float : node.is_number();
            if (isTexture) {
                auto path = node.value<std::string>();
                if (!path)
                    return Error{where + "expected a texture path"};
                // An empty path stores a null texture and never reaches assets.Load.
                if (path->empty()) {
                    m->SetTexture(name, nullptr);
                    continue;
                }
                // A nested load: the texture is fetched through the same Assets while this
                // material is still being loaded. Its error gets the property's position in front.
                auto tex = assets.Load<Texture>(*path);
                if (!tex)
                    return Error{where + tex.error()};
                m->SetTexture(name, tex.value());
            } else if (isFloat) {
                auto v = node.value<double>();
                if (!v)
                    return Error{where + "expected a number"};
                m->SetFloat(name, static_cast<float>(*v));
            } else {
                auto c = ReadColor(node);
                if (!c)
                    return Error{where + c.error()};
                m->SetColor(name, c.value());
            }
        }
    }
    return std::shared_ptr<Asset>(m);
}

Result<std::shared_ptr<Asset>> LoadMaterial(Assets& assets, const std::filesystem::path& file,
                                            std::string_view name) {
    // An empty path means that name is a builtin's; otherwise name is not used.
    if (!file.empty())
        return LoadMaterialFile(assets, file);
    // Builtins hand out copies, so that one scene changing "builtin:default" cannot change
    // another's.
    if (name == "default")
        return std::shared_ptr<Asset>(detail::DefaultMaterial()->Clone());
    if (name == "particles")
        return std::shared_ptr<Asset>(detail::DefaultParticleMaterial()->Clone());
    if (name == "sky")
        return std::shared_ptr<Asset>(detail::DefaultSkyMaterial()->Clone());
    // A fresh material of a shader: "builtin:Unlit".
    auto m = Material::Create(name);
    // Create's own error text is replaced by one that lists the accepted names.
    if (!m)
        return Error{"RENDER: unknown builtin material '" + std::string(name) +
                     "' (known: default, particles, sky, or a shader name)"};
    return std::shared_ptr<Asset>(m.value());
}

}  // namespace

// A material file names its textures: they load through the same engine's table.
SL_REGISTRATION(Material) {
    // The loader keeps this reference for later loads, so it must refer to the engine's Assets and
    // not to a local copy.
    Assets& assets = registry.assets();
    registry.Check(
        assets.RegisterLoader(typeid(Material), "material",
                              [&assets](const std::filesystem::path& file, std::string_view name) {
                                  return LoadMaterial(assets, file, name);
                              }));
}

}  // namespace sl
