#pragma once
// The browser build's side of a run (compiled only there): the page's animation frames drive the
// frame loop, and the save is handed on to the browser's lasting storage after each commit.
#include <functional>

namespace sl {

class Store;

// Calls `frame` once per animation frame until it returns false, then `finish`, whose exit code
// goes to the page (window.stuntline.exitCode). Returns at once; the browser keeps calling.
void RunBrowserFrames(std::function<bool()> frame, std::function<int()> finish);

// After every commit of `store`, copies the save folder to IndexedDB (one flush at a time; commits
// made while one is under way are taken by the next).
void WatchStoreCommits(Store& store);

}  // namespace sl
