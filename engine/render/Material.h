#pragma once
// A material: a shader name and named properties (colours, floats, textures). Material files
// (content/materials/NAME.toml) give the shader and property values; see docs/rendering.md.
// Renderers share a material until one asks for its own instance (MeshRenderer::material()).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include <engine/core/Asset.h>
#include <engine/core/Color.h>
#include <engine/core/Result.h>
#include <engine/render/Shader.h>
#include <engine/render/Texture.h>

namespace sl {

struct MaterialProperty {
    int id = 0;  // Material::PropertyId of the name
    PropertyType type = PropertyType::Color;
    glm::vec4 value{1.0f};
    std::shared_ptr<Texture> texture;
};

class Material : public Asset {
  public:
    // An unknown shader name falls back to "Lit" with a log line; use Create to get an error.
    explicit Material(std::string_view shaderName = "Lit");
    static Result<std::shared_ptr<Material>> Create(std::string_view shaderName);
    // A copy with the same shader and property values (a new id, no asset path).
    std::shared_ptr<Material> Clone() const;

    const ShaderInfo& shader() const { return *shader_; }
    const std::string& shaderName() const { return shader_->name; }
    // Keeps the values of properties the new shader also has.
    Status SetShader(std::string_view shaderName);

    // Properties the shader does not declare can still be set (and read back); reading a property
    // that is neither declared nor set gives transparent black, 0 or null.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& c);
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
    bool HasProperty(std::string_view property) const;

    // -1 = the shader's queue.
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->queue; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    const std::vector<MaterialProperty>& properties() const { return properties_; }
    // Unique per material object; batches are keyed by it.
    uint64_t id() const { return id_; }
    std::string name;

    // Interned property names, shared by materials and the backend's uniform tables.
    static int PropertyId(std::string_view name);
    static const std::string& PropertyName(int id);

  private:
    MaterialProperty* Find(int id);
    const MaterialProperty* Find(int id) const;
    MaterialProperty& Slot(std::string_view property, PropertyType type);

    const ShaderInfo* shader_ = nullptr;
    std::vector<MaterialProperty> properties_;
    int renderQueue_ = -1;
    uint64_t id_ = 0;
};

}  // namespace sl
