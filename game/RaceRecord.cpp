#include <game/RaceRecord.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <engine/store/Store.h>
#include <game/SaveKeys.h>

namespace game {

const char* MedalName(Medal medal) {
    switch (medal) {
        case Medal::Gold:
            return "Gold";
        case Medal::Silver:
            return "Silver";
        case Medal::Bronze:
            return "Bronze";
        case Medal::None:
            break;
    }
    return "None";
}

Medal MedalFor(int timeMs, int parMs) {
    if (parMs <= 0 || timeMs <= 0)
        return Medal::None;
    // Integer thresholds, so that a time on the line gets the same medal everywhere.
    const long long t = timeMs;
    if (t <= parMs)
        return Medal::Gold;
    if (t * 100 <= static_cast<long long>(parMs) * static_cast<long long>(kSilverShare * 100 + 0.5))
        return Medal::Silver;
    if (t * 100 <= static_cast<long long>(parMs) * static_cast<long long>(kBronzeShare * 100 + 0.5))
        return Medal::Bronze;
    return Medal::None;
}

namespace {
// The decimal digits of a value of 0 or more, zeros in front up to `width`.
void AppendDigits(std::string& out, int value, int width) {
    char digits[12];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto n = end - digits; n < width; ++n) out += '0';
    out.append(digits, static_cast<size_t>(end - digits));
}
}  // namespace

// Formatted by hand: the clock shows a new time every frame, and printf's machinery was most of
// the race HUD's cost.
std::string FormatRaceTime(int ms) {
    if (ms < 0)
        ms = 0;
    int hundredths = ms / 10;
    int minutes = hundredths / 6000;
    int seconds = (hundredths / 100) % 60;
    std::string out;  // short enough for the string's own buffer
    AppendDigits(out, minutes, 1);
    out += ':';
    AppendDigits(out, seconds, 2);
    out += '.';
    AppendDigits(out, hundredths % 100, 2);
    return out;
}

std::string FormatSplitDelta(int deltaMs) {
    int magnitude = std::abs(deltaMs) / 10;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%c%d.%02d", deltaMs < 0 ? '-' : '+', magnitude / 100,
                  magnitude % 100);
    return buf;
}

RaceRecordResult WriteRaceRecord(sl::StoreBatch& batch, int level, const RaceTimer& run,
                                 int parMs) {
    RaceRecordResult r;
    if (level < 0 || !run.finished())
        return r;
    r.written = true;
    r.timeMs = run.elapsedMs();
    r.medal = MedalFor(r.timeMs, parMs);
    const std::string bestKey = savekeys::LevelBestMs(level);
    r.previousBestMs = batch.GetInt(bestKey);
    // A stored value of 0 or below is no best (absent keys read 0).
    r.newBest = r.previousBestMs <= 0 || r.timeMs < r.previousBestMs;
    if (!r.newBest)
        return r;
    batch.SetInt(bestKey, r.timeMs);
    for (int k = 0; k < run.splitCount(); ++k)
        batch.SetInt(savekeys::LevelSplitMs(level, k), run.split(k));
    batch.SetInt(savekeys::LevelMedal(level), static_cast<int>(r.medal));
    return r;
}

}  // namespace game
