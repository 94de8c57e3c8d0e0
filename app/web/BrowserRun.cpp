#ifdef __EMSCRIPTEN__
#include <app/web/BrowserRun.h>

#include <cstdio>
#include <memory>

#include <emscripten.h>

#include <engine/store/Store.h>

namespace sl {

namespace {

struct BrowserFrames {
    std::function<bool()> frame;
    std::function<int()> finish;
};

// The page (app/web/page.js) defines these; a page without them (a bare test harness) still runs.
EM_JS(void, JsSaveCommitted, (), {
    if (Module["stuntlineSaveCommitted"])
        Module["stuntlineSaveCommitted"]();
});
EM_JS(void, JsFrameDone, (), {
    if (Module["stuntlineFrameDone"])
        Module["stuntlineFrameDone"]();
});
EM_JS(void, JsRunEnded, (int code), {
    if (Module["stuntlineRunEnded"])
        Module["stuntlineRunEnded"](code);
});

void Tick(void* arg) {
    auto* frames = static_cast<BrowserFrames*>(arg);
    const bool more = frames->frame();
    JsFrameDone();
    if (more)
        return;
    emscripten_cancel_main_loop();
    // Owned here from now on: the run's objects go when the run has reported.
    std::unique_ptr<BrowserFrames> owned(frames);
    const int code = owned->finish();
    std::fflush(stdout);
    std::fflush(stderr);
    JsRunEnded(code);
}

}  // namespace

void RunBrowserFrames(std::function<bool()> frame, std::function<int()> finish) {
    auto* frames = new BrowserFrames{std::move(frame), std::move(finish)};
    // 0 frames per second: one call per animation frame, at the display's own rate.
    emscripten_set_main_loop_arg(Tick, frames, 0, 0);
}

void WatchStoreCommits(Store& store) {
    if (store.path().empty())
        return;  // an in-memory store has nothing to hand on
    store.SetOnCommitted([] { JsSaveCommitted(); });
    // The save as opened (a new file, or a fresh one beside a damaged file moved aside) goes to
    // lasting storage at once, not with the first commit of play.
    JsSaveCommitted();
}

}  // namespace sl
#endif  // __EMSCRIPTEN__
