#pragma once
// The ad layer's online test: the engine's platform reports the internet reachable by any means.
// Asked afresh by every ad operation; nothing is cached.
namespace sl {
class Engine;
}

bool IsInternetReachable(sl::Engine& engine);
