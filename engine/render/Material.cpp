/*
 * Holds a material's properties as a small list searched by integer id, with names turned into ids
 * by one table shared across the process. The constructor fills the list with the shader's
 * defaults; after that, getters look entries up with Find and setters go through Slot, which adds
 * an entry or changes its type.
 */
#include <engine/render/Material.h>

#include <atomic>
#include <deque>
#include <unordered_map>

#include <engine/core/Log.h>

namespace sl {

namespace {
// Starts at 1, so 0, the default of id_, names no material.
std::atomic<uint64_t> gNextMaterialId{1};

struct PropertyNames {
    std::unordered_map<std::string, int> ids;
    // PropertyName hands out references to these strings; a deque leaves them in place as it grows
    // at the end, where a vector could move them.
    std::deque<std::string> names;
};
PropertyNames& Names() {
    static PropertyNames names;
    return names;
}
}  // namespace

// An id is the name's index in `names`, so both containers must grow together and entries must
// never be removed. Looking up an unknown name also adds it, even from a getter.
int Material::PropertyId(std::string_view name) {
    auto& n = Names();
    auto it = n.ids.find(std::string(name));
    if (it != n.ids.end())
        return it->second;
    int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Material::PropertyName(int id) {
    static const std::string none;
    auto& n = Names();
    return id >= 0 && static_cast<size_t>(id) < n.names.size() ? n.names[static_cast<size_t>(id)]
                                                               : none;
}

Material::Material(std::string_view shaderName) : id_(gNextMaterialId++) {
    shader_ = FindShader(shaderName);
    if (!shader_) {
        LogWarning("RENDER: unknown shader '" + std::string(shaderName) + "', using Lit");
        // "Lit" must exist, because the loop below dereferences the result.
        shader_ = FindShader("Lit");
    }
    for (const auto& p : shader_->properties) {
        MaterialProperty mp;
        mp.id = PropertyId(p.name);
        mp.type = p.type;
        mp.value = p.defaultValue;
        properties_.push_back(std::move(mp));
    }
}

Result<std::shared_ptr<Material>> Material::Create(std::string_view shaderName) {
    // Checking first means the constructor's fallback to "Lit" is not reached from here.
    if (!FindShader(shaderName)) {
        std::string known;
        for (const auto& s : AllShaders()) known += (known.empty() ? "" : ", ") + s.name;
        return Error{"unknown shader '" + std::string(shaderName) + "' (known: " + known + ")"};
    }
    return std::make_shared<Material>(shaderName);
}

std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(shader_->name);
    // Replaces the defaults the constructor just filled in. Textures are shared with the original,
    // not duplicated.
    m->properties_ = properties_;
    m->renderQueue_ = renderQueue_;
    m->name = name.empty() ? std::string("(instance)") : name + " (instance)";
    return m;
}

Status Material::SetShader(std::string_view shaderName) {
    const ShaderInfo* s = FindShader(shaderName);
    if (!s)
        return Error{"unknown shader '" + std::string(shaderName) + "'"};
    shader_ = s;
    for (const auto& p : s->properties) {
        int id = PropertyId(p.name);
        // Adds only what is missing. Entries the new shader lacks stay too, so switching away and
        // back keeps their values.
        if (!Find(id))
            properties_.push_back({id, p.type, p.defaultValue, nullptr});
    }
    return {};
}

MaterialProperty* Material::Find(int id) {
    for (auto& p : properties_) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

const MaterialProperty* Material::Find(int id) const {
    for (const auto& p : properties_) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

MaterialProperty& Material::Slot(std::string_view property, PropertyType type) {
    int id = PropertyId(property);
    if (MaterialProperty* p = Find(id)) {
        // Only the type changes here; the setter then writes its own field. After SetFloat on a
        // colour property, GetColor returns clear.
        p->type = type;
        return *p;
    }
    // Growing the list can move its entries, so the returned reference is good only until the next
    // addition; the setters use it at once.
    properties_.push_back({id, type, glm::vec4(0.0f), nullptr});
    return properties_.back();
}

Color Material::GetColor(std::string_view property) const {
    const MaterialProperty* p = Find(PropertyId(property));
    return p && p->type == PropertyType::Color ? Color(p->value) : Color::Clear();
}

void Material::SetColor(std::string_view property, const Color& c) {
    Slot(property, PropertyType::Color).value = c.vec4();
}

float Material::GetFloat(std::string_view property) const {
    const MaterialProperty* p = Find(PropertyId(property));
    return p && p->type == PropertyType::Float ? p->value.x : 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
    Slot(property, PropertyType::Float).value = glm::vec4(value, 0, 0, 0);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    const MaterialProperty* p = Find(PropertyId(property));
    return p && p->type == PropertyType::Texture ? p->texture : nullptr;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    Slot(property, PropertyType::Texture).texture = std::move(texture);
}

bool Material::HasProperty(std::string_view property) const {
    return Find(PropertyId(property)) != nullptr;
}

}  // namespace sl
