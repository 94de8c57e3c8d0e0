#pragma once
// The base of loaded assets (textures, sprites, clips, meshes, materials, fonts). Assets are loaded
// once by path and shared; the path they came from is kept for dumps and saved references.
#include <string>

namespace sl {

class Asset {
  public:
    virtual ~Asset() = default;
    const std::string& assetPath() const { return assetPath_; }
    void SetAssetPath(std::string path) { assetPath_ = std::move(path); }

  private:
    std::string assetPath_;
};

}  // namespace sl
