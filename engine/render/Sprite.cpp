/*
 * Loads sprites, each a pixel rectangle and a pivot on a shared texture, from a built-in name, a
 * PNG or a TOML file. The registration at the end hands LoadSprite to the asset table, and
 * LoadSprite goes back to the same table for the texture. Failures come back as an Error, with
 * line and column where the TOML gives them. The rectangle stays in pixels and is turned into
 * texture coordinates on request.
 */
#include <engine/render/Sprite.h>

#include <toml++/toml.h>

#include <engine/core/Assets.h>

namespace sl {

Sprite::Sprite(std::shared_ptr<Texture> texture, glm::vec4 rect, glm::vec2 pivot)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot) {}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture) {
    // The size is read before the texture is moved into the sprite, since the pointer is null
    // after that. A null texture gives an empty rect.
    glm::vec4 rect(0, 0, texture ? texture->width() : 0, texture ? texture->height() : 0);
    return std::make_shared<Sprite>(std::move(texture), rect);
}

// With a 256 x 128 texture and rect (64, 32, 64, 32), uvMin is (0.25, 0.25) and uvMax (0.5, 0.5).
// Without a usable texture the pair spans 0 to 1, which also avoids dividing by zero.
glm::vec2 Sprite::uvMin() const {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0)
        return {0, 0};
    return {rect_.x / texture_->width(), rect_.y / texture_->height()};
}

glm::vec2 Sprite::uvMax() const {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0)
        return {1, 1};
    return {(rect_.x + rect_.z) / texture_->width(), (rect_.y + rect_.w) / texture_->height()};
}

namespace {

std::string Where(const std::filesystem::path& file, const toml::source_region& r) {
    return file.string() + ":" + std::to_string(r.begin.line) + ":" +
           std::to_string(r.begin.column);
}

// A sprite file: texture = "sprites/sheet.png", rect = [x, y, w, h] (pixels, y from the top),
// pivot = [x, y] (0..1). A PNG loads as a sprite of the whole texture.
Result<std::shared_ptr<Asset>> LoadSprite(Assets& assets, const std::filesystem::path& file,
                                          std::string_view name) {
    // An empty path means a built-in name rather than a file.
    if (file.empty()) {
        if (name == "white")
            return std::shared_ptr<Asset>(Sprite::Whole(Texture::White()));
        return Error{"RENDER: unknown builtin sprite '" + std::string(name) + "' (known: white)"};
    }
    if (file.extension() == ".png") {
        // Through the texture cache, so sprites and materials naming one PNG share its texture.
        auto t = assets.Load<Texture>(name);
        if (!t)
            return Error{t.error()};
        return std::shared_ptr<Asset>(Sprite::Whole(t.value()));
    }
    toml::table doc;
    // toml++ reports syntax errors by throwing; they are turned into an Error here so that callers
    // see only a Result.
    try {
        doc = toml::parse_file(file.string());
    } catch (const toml::parse_error& e) {
        return Error{"RENDER: " + Where(file, e.source()) + ": " + std::string(e.description())};
    }
    auto texPath = doc["texture"].value<std::string>();
    // Empty when the key is absent or is not a string. Past this check the texture node exists, so
    // its source position can be used in the next error.
    if (!texPath)
        return Error{"RENDER: " + file.string() + ": expected texture = \"path/to/image.png\""};
    auto texture = assets.Load<Texture>(*texPath);
    if (!texture)
        return Error{"RENDER: " + Where(file, doc["texture"].node()->source()) + ": " +
                     texture.error()};
    // The whole texture and a centred pivot hold unless the arrays below replace them.
    glm::vec4 rect(0, 0, texture.value()->width(), texture.value()->height());
    glm::vec2 pivot(0.5f, 0.5f);
    if (auto* arr = doc["rect"].as_array()) {
        if (arr->size() != 4)
            return Error{"RENDER: " + Where(file, arr->source()) +
                         ": expected rect = [x, y, width, height]"};
        for (size_t i = 0; i < 4; ++i) {
            // Reading as double accepts whole numbers too, so rect = [0, 0, 64, 32] needs no
            // decimal points.
            auto v = (*arr)[i].value<double>();
            if (!v)
                return Error{"RENDER: " + Where(file, (*arr)[i].source()) + ": expected a number"};
            rect[static_cast<int>(i)] = static_cast<float>(*v);
        }
    }
    if (auto* arr = doc["pivot"].as_array()) {
        if (arr->size() != 2)
            return Error{"RENDER: " + Where(file, arr->source()) + ": expected pivot = [x, y]"};
        for (size_t i = 0; i < 2; ++i) {
            auto v = (*arr)[i].value<double>();
            if (!v)
                return Error{"RENDER: " + Where(file, (*arr)[i].source()) + ": expected a number"};
            pivot[static_cast<int>(i)] = static_cast<float>(*v);
        }
    }
    return std::shared_ptr<Asset>(std::make_shared<Sprite>(texture.value(), rect, pivot));
}

}  // namespace

// A sprite names its texture: it loads through the same engine's table.
SL_REGISTRATION(Sprite) {
    // The loader outlives this block, so it captures the registry's asset table itself, not a
    // copy.
    Assets& assets = registry.assets();
    registry.Check(
        assets.RegisterLoader(typeid(Sprite), "sprite",
                              [&assets](const std::filesystem::path& file, std::string_view name) {
                                  return LoadSprite(assets, file, name);
                              }));
}

}  // namespace sl
