#pragma once
// Pictures of the simulated networks' house ad, drawn in code so the simulation needs no files.
#include <memory>

namespace sl {
class Texture;
}

namespace sl::adsdk {

// 64 x 64: a ramp against an orange sky.
std::shared_ptr<Texture> MakeHouseAdIcon();
// 16 x 16: the small mark that says "this is an ad".
std::shared_ptr<Texture> MakeAdChoicesLogo();

}  // namespace sl::adsdk
