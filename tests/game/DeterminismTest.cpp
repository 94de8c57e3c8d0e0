// A seeded run of level 0 with the autopilot, against the car's path recorded in
// tests/game/golden/level0_autopilot.txt. Any change to physics, the car, the course or the
// frame order that moves the car shows up here; when such a change is meant, record the new
// path on purpose and commit it with the change:
//
//   STUNTLINE_RECORD_GOLDEN=1 build/release/tests/game/game_tests --gtest_filter='Determinism.*'
#include "GamePlayWorld.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <game/GameAutopilot.h>
#include <game/SaveKeys.h>

namespace game::test {
namespace {

struct Sample {
    int frame = 0;
    float x = 0, y = 0, z = 0;
};

// FNV-1a over the floats' bits: the same path to the last bit, or another hash.
uint64_t HashPath(const std::vector<Sample>& path) {
    uint64_t h = 1469598103934665603ull;
    for (const Sample& s : path) {
        for (float f : {s.x, s.y, s.z}) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            for (int i = 0; i < 4; ++i) {
                h ^= (bits >> (8 * i)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

std::string GoldenFile() {
    return std::string(STUNTLINE_SOURCE_DIR) + "/tests/game/golden/level0_autopilot.txt";
}

// 20 s of level 0 from its start marker, seed 7, the first car, no ads; the car's position
// every half second.
std::vector<Sample> DriveLevel0() {
    GamePlayWorld::Options o;
    o.saved = {{std::string(savekeys::kCurrentLevelNum), 0},
               {std::string(savekeys::kSelectedPlayer), 0}};
    o.online = false;
    o.seed = 7;
    GamePlayWorld w(o);
    EXPECT_TRUE(SetGameAutopilot(true));
    std::vector<Sample> path;
    for (int frame = 30; frame <= 1200; frame += 30) {
        w.engine.RunFrames(30);
        glm::vec3 p = w.car().transform().position();
        path.push_back({frame, p.x, p.y, p.z});
    }
    return path;
}

// "hash H" then "frame x y z" lines; %.9g gives a float back exactly.
std::string Format(const std::vector<Sample>& path) {
    std::ostringstream out;
    char line[128];
    std::snprintf(line, sizeof line, "hash %016" PRIx64 "\n", HashPath(path));
    out << line;
    for (const Sample& s : path) {
        std::snprintf(line, sizeof line, "%d %.9g %.9g %.9g\n", s.frame, s.x, s.y, s.z);
        out << line;
    }
    return out.str();
}

bool Parse(const std::string& text, uint64_t& hash, std::vector<Sample>& path) {
    std::istringstream in(text);
    std::string word;
    if (!(in >> word) || word != "hash" || !(in >> std::hex >> hash >> std::dec))
        return false;
    Sample s;
    while (in >> s.frame >> s.x >> s.y >> s.z) path.push_back(s);
    return !path.empty();
}

TEST(Determinism, Level0WithTheAutopilotFollowsTheRecordedPath) {
    const std::vector<Sample> path = DriveLevel0();
    ASSERT_EQ(path.size(), 40u);
    if (std::getenv("STUNTLINE_RECORD_GOLDEN")) {
        std::ofstream(GoldenFile()) << Format(path);
        GTEST_SKIP() << "recorded " << GoldenFile();
    }
    std::ifstream file(GoldenFile());
    ASSERT_TRUE(file) << "no recorded path at " << GoldenFile();
    std::stringstream text;
    text << file.rdbuf();
    uint64_t goldenHash = 0;
    std::vector<Sample> golden;
    ASSERT_TRUE(Parse(text.str(), goldenHash, golden)) << GoldenFile() << " is not a recorded path";
    ASSERT_EQ(HashPath(golden), goldenHash) << GoldenFile() << " was edited by hand";

    if (HashPath(path) == goldenHash)
        return;
    // Say where the car left the recorded path.
    for (size_t i = 0; i < std::min(path.size(), golden.size()); ++i) {
        const Sample& a = path[i];
        const Sample& b = golden[i];
        if (a.x != b.x || a.y != b.y || a.z != b.z) {
            ADD_FAILURE()
                << "the car leaves the recorded path at frame " << a.frame << ": (" << a.x << ", "
                << a.y << ", " << a.z << ") instead of (" << b.x << ", " << b.y << ", " << b.z
                << "); if the change is meant, record the path again (see the top of this file)";
            return;
        }
    }
    ADD_FAILURE() << "the path has " << path.size() << " samples, the recorded one "
                  << golden.size();
}

}  // namespace
}  // namespace game::test
