#ifdef __EMSCRIPTEN__
#include <engine/app/internal/BrowserPlatform.h>

#include <emscripten.h>

namespace sl::browser {

namespace {

// JavaScript: not C++ to the formatter, which would split its === into "== =".
// clang-format off
EM_JS(int, JsIsOnline, (), {
    return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0;
});
// clang-format on

// noopener: the opened page gets no handle back to the game's page.
// With noopener the browser returns null even when the tab opened: only an exception (a page
// without a window, a blocked call) counts as a failure.
EM_JS(int, JsOpenInNewTab, (const char* url), {
    try {
        window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

bool IsOnline() {
    return JsIsOnline() != 0;
}

bool OpenInNewTab(const std::string& url) {
    return JsOpenInNewTab(url.c_str()) != 0;
}

}  // namespace sl::browser
#endif  // __EMSCRIPTEN__
