#pragma once
// The ad layer's online test: the platform reports the internet reachable by any means. Asked
// afresh by every ad operation; nothing is cached.
bool IsInternetReachable();
