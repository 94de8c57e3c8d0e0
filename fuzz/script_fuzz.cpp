// Fuzzes the script reader: any text is split into lines and words, every word becomes a value
// and is printed as JSON, the whole text is read as one word too, and the driver loads it as a
// script (without running it). Deep nesting, unclosed quotes and lists, stray bytes: each must
// come back as a value or a refusal with a column, never a crash or a stack overflow.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <engine/automation/ScriptDriver.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (sl::SetLogPrinting(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        size_t column = 0;
        auto words = sl::SplitScriptLine(line, &column);
        if (words) {
            for (const std::string& word : words.value()) (void)sl::ParseScriptValue(word).ToJson();
        } else if (column == 0 || column > line.size()) {
            std::abort();  // a refusal always points into its line
        }
        start = end + 1;
    }
    (void)sl::ParseScriptValue(text).ToJson();

    static sl::Engine engine;
    static sl::ScriptDriver driver(engine);
    (void)driver.LoadText(text, "fuzz.script");
    return 0;
}
