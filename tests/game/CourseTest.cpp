// Course files and what the builder makes of them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <string>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/physics/BoxCollider.h>
#include <engine/render/Mesh.h>
#include <engine/render/MeshRenderer.h>
#include <engine/render/ParticleSystem.h>
#include <game/CheckPoint.h>
#include <game/CourseBuilder.h>
#include <game/CourseDescription.h>
#include <game/CourseGeometry.h>
#include <game/LevelComplete.h>
#include <game/LevelFailed.h>
#include <props/TimeSpeed.h>
#include <tests/support/Registration.h>

namespace game::test {
namespace {

std::string LevelFile(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "/content/levels/level%02d.toml", i);
    return std::string(STUNTLINE_SOURCE_DIR) + name;
}

struct BadCourse {
    const char* what;
    const char* text;
    const char* message;  // part of the error
    const char* at;       // "line:column" of the error
};

class CourseErrors : public ::testing::TestWithParam<BadCourse> {};

TEST_P(CourseErrors, NameThePlaceAndWhatWasExpected) {
    const BadCourse& c = GetParam();
    auto course = CourseDescription::Parse(c.text, "bad.toml");
    ASSERT_FALSE(course.ok());
    EXPECT_NE(course.error().find(c.message), std::string::npos) << course.error();
    EXPECT_NE(course.error().find(std::string("bad.toml:") + c.at), std::string::npos)
        << course.error();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CourseErrors,
    ::testing::Values(
        BadCourse{"unknownPiece", "pieces = [\"checkpoint\", \"loop\", \"finish\"]",
                  "unknown piece \"loop\"", "1:25"},
        BadCourse{"twoKinds",
                  "pieces = [\"checkpoint\",\n  { straight = 10, ramp = 4 }, \"finish\"]",
                  "exactly one of", "2:3"},
        BadCourse{"rampWithoutRise", "pieces = [\"checkpoint\",\n { ramp = 10 }, \"finish\"]",
                  "needs rise", "2:2"},
        BadCourse{"negativeLength", "pieces = [\"checkpoint\",\n { straight = -5 }, \"finish\"]",
                  "above 0", "2:15"},
        BadCourse{"unknownKey",
                  "pieces = [\"checkpoint\",\n { straight = 5, colour = 3 }, \"finish\"]",
                  "unknown key 'colour'", "2:27"},
        BadCourse{"noFinish", "pieces = [\"checkpoint\", { straight = 5 }]",
                  "exactly one \"finish\"", ""},
        BadCourse{"noCheckPoint", "pieces = [{ straight = 5 }, \"finish\"]",
                  "at least one \"checkpoint\"", ""},
        BadCourse{"bankOnAStraight",
                  "pieces = [\"checkpoint\",\n { straight = 5, bank = 10 }, \"finish\"]",
                  "only a turn leans", "2:2"},
        BadCourse{"bankTooSteep",
                  "pieces = [\"checkpoint\",\n { turn = 90, radius = 20, bank = 45 }, \"finish\"]",
                  "at most 30", "2:35"},
        BadCourse{"slowMotionFaster", "pieces = [\"checkpoint\",\n { slowmo = 2 }, \"finish\"]",
                  "slowmo: expected a number above 0 and at most 1", "2:13"},
        BadCourse{"timeLimitText", "timeLimit = \"soon\"\npieces = [\"checkpoint\", \"finish\"]",
                  "timeLimit: expected a number", "1:13"},
        BadCourse{"brokenToml", "pieces = [\n{ straight = }", "", "2:"}),
    [](const auto& info) { return std::string(info.param.what); });

// The format's limits, on courses too long to write out: one piece too many, and a course that
// goes further than a float keeps millimetres, each refused at the piece that crosses the line.
TEST(CourseLimits, PieceCountAndReachAreRefusedAtTheirPiece) {
    auto course = [](size_t straights, const char* piece) {
        std::string text = "pieces = [\n\"checkpoint\",\n";  // the checkpoint is on line 2
        for (size_t i = 0; i < straights; ++i) text += std::string(piece) + ",\n";
        return text + "\"finish\",\n]\n";
    };
    // 19,998 straights + checkpoint + finish: the limit exactly.
    auto atLimit =
        CourseDescription::Parse(course(kMaxCoursePieces - 2, "{ straight = 1 }"), "l.toml");
    ASSERT_TRUE(atLimit.ok()) << atLimit.error();
    EXPECT_EQ(atLimit.value()->pieces.size(), kMaxCoursePieces);

    // One more: the finish (on line 20,002, after 19,999 straights) is piece 20,001.
    auto over =
        CourseDescription::Parse(course(kMaxCoursePieces - 1, "{ straight = 1 }"), "l.toml");
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.error().find("l.toml:" + std::to_string(kMaxCoursePieces + 2) +
                                ":1: pieces: a "
                                "course has at most 20000 pieces"),
              std::string::npos)
        << over.error().substr(0, 300);

    // 25 km of straights reach the limit; the 26th kilometre (line 28) goes past it.
    auto far = CourseDescription::Parse(course(26, "{ straight = 1000 }"), "l.toml");
    ASSERT_FALSE(far.ok());
    EXPECT_NE(far.error().find("l.toml:28:1: the course ends this piece more than 25000 m"),
              std::string::npos)
        << far.error();
    EXPECT_TRUE(CourseDescription::Parse(course(25, "{ straight = 1000 }"), "l.toml").ok());
    // Up counts as well as along: 501 ramps of 50 m climb 25,050 m.
    auto high = CourseDescription::Parse(course(501, "{ ramp = 10, rise = 50 }"), "l.toml");
    ASSERT_FALSE(high.ok());
    EXPECT_NE(high.error().find("l.toml:503:1: the course ends"), std::string::npos)
        << high.error();
    // Going round stays in reach: 40 laps of an oval (1 km straights, half-turns of radius
    // 250 m) are over 100 km of centre line within 1 km of the start.
    std::string winding = "pieces = [\"checkpoint\",\n";
    for (int i = 0; i < 40; ++i)
        winding +=
            "{ straight = 1000 }, { turn = 180, radius = 250 },\n{ straight = 1000 }, { turn = "
            "180, radius = 250 },\n";
    winding += "\"finish\"]";
    auto wound = CourseDescription::Parse(winding, "w.toml");
    EXPECT_TRUE(wound.ok()) << wound.error().substr(0, 300);
}

// A course file read by path (tools, tests) that is a pipe is refused at once instead of
// blocking the reader; the game reads courses as assets, which checks the same.
TEST(CourseFiles, APipeIsRefused) {
    const auto pipe = std::filesystem::temp_directory_path() /
                      ("sl_course_pipe_" + std::to_string(::getpid()) + ".toml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto course = CourseDescription::LoadFile(pipe.string());
    std::filesystem::remove(pipe);
    ASSERT_FALSE(course.ok());
    EXPECT_NE(course.error().find("not a regular file"), std::string::npos) << course.error();
}

// How hard a course is to drive: metres of gap to jump, sharpness of its turns, narrow stretches,
// and the lack of side walls.
float Difficulty(const CourseDescription& c) {
    float score = 0.0f;
    for (const CoursePiece& p : c.pieces) {
        if (p.kind == CoursePieceKind::Gap)
            score += p.length;
        if (p.kind == CoursePieceKind::Turn)
            score += std::abs(p.angle) / p.radius * 8.0f;
        if (p.width > 0.0f)
            score += (c.width - p.width) * 3.0f;
    }
    return score + (c.walls ? 0.0f : 15.0f) + (14.0f - c.width) * 4.0f;
}

// Every level file loads, and each builds a course with its chain, its finish and a fail zone
// under the whole track.
TEST(Courses, EveryLevelBuildsACompleteCourse) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    float previousLength = 0.0f;
    float previousDifficulty = -1.0f;
    for (int i = 0; i < 15; ++i) {
        auto course = CourseDescription::LoadFile(LevelFile(i));
        ASSERT_TRUE(course.ok()) << course.error();
        EXPECT_GT(course.value()->timeLimit, 0.0f) << "level " << i << " has a time limit";
        sl::Object* level = engine.CreateObject("Level" + std::to_string(i));
        level->SetActive(false);
        auto* builder = level->AddComponent<CourseBuilder>();
        builder->course = course.value();
        level->SetActive(true);
        ASSERT_TRUE(builder->built()) << "builds when its level is first switched on";
        sl::Object* chain = builder->checkPointParent();
        ASSERT_NE(chain, nullptr);
        ASSERT_EQ(static_cast<int>(chain->childCount()), course.value()->checkPointCount()) << i;
        for (size_t k = 0; k < chain->childCount(); ++k) {
            EXPECT_EQ(chain->child(k)->activeSelf(), k == 0)
                << "level " << i << " checkpoint " << k;
            EXPECT_NE(chain->child(k)->GetComponent<CheckPoint>(), nullptr);
            auto* trigger = chain->child(k)->GetComponent<sl::BoxCollider>();
            ASSERT_NE(trigger, nullptr);
            EXPECT_TRUE(trigger->isTrigger);
        }
        ASSERT_NE(builder->finish(), nullptr);
        EXPECT_NE(builder->finish()->GetComponent<LevelComplete>(), nullptr);
        EXPECT_NE(builder->finish()->GetComponent<LevelComplete>()->celebration.get(), nullptr);
        ASSERT_NE(builder->failZone(), nullptr);
        EXPECT_NE(builder->failZone()->GetComponent<LevelFailed>(), nullptr);
        // The fail zone lies below every point of the track.
        float lowest = 1e9f;
        for (const auto& p : builder->path()) lowest = std::min(lowest, p.position.y);
        EXPECT_LT(builder->failZone()->transform().position().y + 2.0f, lowest - 1.0f) << i;
        // Harder as they go, and not much shorter than the one before.
        float difficulty = Difficulty(*course.value());
        EXPECT_GT(difficulty, previousDifficulty) << "level " << i;
        EXPECT_GE(builder->length(), previousLength * 0.9f) << "level " << i;
        previousLength = builder->length();
        previousDifficulty = difficulty;
        engine.Destroy(level);
        engine.RunFrames(1);
    }
}

// The speed asked for at a ramp's foot carries the car over the gap after it: a projectile from
// the lip at that speed (less what the climb costs) reaches past the far edge.
TEST(Courses, JumpSpeedsClearTheirGaps) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    for (int i = 0; i < 15; ++i) {
        auto course = CourseDescription::LoadFile(LevelFile(i));
        ASSERT_TRUE(course.ok());
        sl::Object* level = engine.CreateObject("L");
        level->SetActive(false);
        auto* builder = level->AddComponent<CourseBuilder>();
        builder->course = course.value();
        level->SetActive(true);
        ASSERT_TRUE(builder->built());
        const auto& pieces = course.value()->pieces;
        const auto& path = builder->path();
        // path[0] is the start; piece k (other than checkpoints, finish and turns) ends at a point.
        size_t point = 1;
        for (size_t k = 0; k < pieces.size(); ++k) {
            const CoursePiece& p = pieces[k];
            if (p.kind == CoursePieceKind::CheckPoint || p.kind == CoursePieceKind::SlowMotion)
                continue;
            if (p.kind == CoursePieceKind::Finish)
                break;
            if (p.kind == CoursePieceKind::Turn) {
                point += static_cast<size_t>(CourseBuilder::BendSteps(p.angle));
                continue;
            }
            if (p.kind == CoursePieceKind::Ramp && k + 1 < pieces.size() &&
                pieces[k + 1].kind == CoursePieceKind::Gap) {
                const CoursePiece& gap = pieces[k + 1];
                float foot = path[point - 1].speed;
                float lip = std::sqrt(std::max(0.0f, foot * foot - 2.0f * 9.81f * p.rise));
                float theta = std::atan2(p.rise, p.length);
                // Horizontal distance when the car has come down to the far side's height.
                float vx = lip * std::cos(theta), vy = lip * std::sin(theta);
                float t = (vy + std::sqrt(vy * vy + 2.0f * 9.81f * gap.drop)) / 9.81f;
                EXPECT_GT(vx * t, gap.length + 2.0f) << "level " << i << " piece " << k;
                EXPECT_LE(foot, 34.0f);
            }
            ++point;
        }
    }
}

// A revive puts the car down at rest on its last checkpoint: every checkpoint leaves a run-up of
// flat track before the next ramp, so that the car can reach the jump's speed again.
TEST(Courses, EveryCheckPointLeavesARunUpBeforeTheNextRamp) {
    constexpr float kRunUp = 30.0f;  // m
    for (int i = 0; i < 15; ++i) {
        auto course = CourseDescription::LoadFile(LevelFile(i));
        ASSERT_TRUE(course.ok()) << course.error();
        const auto& pieces = course.value()->pieces;
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].kind != CoursePieceKind::CheckPoint)
                continue;
            float run = 0.0f;
            for (size_t j = k + 1; j < pieces.size(); ++j) {
                const CoursePiece& p = pieces[j];
                if (p.kind == CoursePieceKind::Straight)
                    run += p.length;
                if (p.kind == CoursePieceKind::Turn)
                    run += p.radius * glm::radians(std::abs(p.angle));
                if (p.kind == CoursePieceKind::Ramp || p.kind == CoursePieceKind::Finish) {
                    if (p.kind == CoursePieceKind::Ramp) {
                        EXPECT_GE(run, kRunUp)
                            << "level " << i << ": checkpoint at " << pieces[k].location.ToString();
                    }
                    break;
                }
            }
        }
    }
}

sl::Object* BuildCourse(sl::Engine& engine, const char* text) {
    auto course = CourseDescription::Parse(text, "test.toml");
    EXPECT_TRUE(course.ok()) << course.error();
    if (!course.ok())
        return nullptr;
    sl::Object* level = engine.CreateObject("L");
    auto* builder = level->AddComponent<CourseBuilder>();
    builder->course = course.value();
    builder->Build();
    return level;
}

// A slow-motion zone stands before its ramp with the time scale asked for, and a zone just past
// the landing brings time back; the autopilot's path gets no extra points for them.
TEST(Courses, SlowMotionZoneBeforeTheJumpAndNormalTimeAfterTheLanding) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    sl::Object* level = BuildCourse(engine, R"(
pieces = [
  { straight = 40 }, "checkpoint", { slowmo = 0.4 },
  { ramp = 12, rise = 3 }, { gap = 10, drop = 1 }, { landing = 14, drop = 2 },
  { straight = 40 }, "finish",
])");
    ASSERT_NE(level, nullptr);
    auto* builder = level->GetComponent<CourseBuilder>();
    ASSERT_EQ(builder->timeZones().size(), 2u);
    sl::Object* slow = builder->timeZones()[0].get();
    sl::Object* normal = builder->timeZones()[1].get();
    ASSERT_NE(slow->GetComponent<TimeSpeed>(), nullptr);
    ASSERT_NE(normal->GetComponent<TimeSpeed>(), nullptr);
    EXPECT_FLOAT_EQ(slow->GetComponent<TimeSpeed>()->timeSpeed, 0.4f);
    EXPECT_FLOAT_EQ(normal->GetComponent<TimeSpeed>()->timeSpeed, 1.0f);
    EXPECT_TRUE(slow->GetComponent<sl::BoxCollider>()->isTrigger);
    EXPECT_TRUE(normal->GetComponent<sl::BoxCollider>()->isTrigger);
    // Course runs along +z: the zone at the ramp's foot (40 m), time back past the landing (76 m).
    EXPECT_NEAR(slow->transform().position().z, 40.0f, 0.01f);
    EXPECT_GT(normal->transform().position().z, 76.0f);
    EXPECT_LT(normal->transform().position().z, 86.0f);
    EXPECT_NEAR(normal->transform().position().y, -0.0f, 0.01f)
        << "on the landing's foot, 3 up and 3 down";
    // start, straight, ramp, gap, landing, straight, past the line, stop.
    EXPECT_EQ(builder->path().size(), 8u);
}

// A banked turn leans into the bend (outside edge up) and lets the autopilot through faster than
// the same turn flat; the lean comes in and goes out smoothly, so the bend meets the flat
// straights on either side edge to edge (the builder's own check finds no step).
TEST(Courses, BankedTurnLeansInAndIsTakenFaster) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    const char* flat =
        R"(pieces = [{ straight = 20 }, "checkpoint", { turn = 90, radius = 30 }, { straight = 20 }, "finish"])";
    const char* banked =
        R"(pieces = [{ straight = 20 }, "checkpoint", { turn = 90, radius = 30, bank = 15 }, { straight = 20 }, "finish"])";
    sl::Object* a = BuildCourse(engine, flat);
    sl::Object* b = BuildCourse(engine, banked);
    ASSERT_TRUE(a && b);
    // Point 2 is the first step of the turn.
    float flatSpeed = a->GetComponent<CourseBuilder>()->path()[2].speed;
    float bankedSpeed = b->GetComponent<CourseBuilder>()->path()[2].speed;
    EXPECT_GT(bankedSpeed, flatSpeed + 1.0f);
    EXPECT_TRUE(b->GetComponent<CourseBuilder>()->faults().empty())
        << b->GetComponent<CourseBuilder>()->faults()[0].message;
    // The bend's top surface: a right turn from (0, 0, 20) round a centre at (30, 0, 20). Its
    // highest point is on the outside of the turn and its lowest on the inside.
    auto topOfBend = [](sl::Object* level, glm::vec3& highest, glm::vec3& lowest) {
        sl::Object* bend =
            level->FindChild("Track") ? level->FindChild("Track")->FindChild("Bend") : nullptr;
        ASSERT_NE(bend, nullptr);
        auto* r = bend->GetComponent<sl::MeshRenderer>();
        ASSERT_TRUE(r && r->mesh);
        highest = glm::vec3(0, -1e9f, 0);
        lowest = glm::vec3(0, 1e9f, 0);
        for (size_t k = 0; k < r->mesh->positions.size(); ++k) {
            if (r->mesh->normals[k].y < 0.5f)
                continue;  // the top faces only
            const glm::vec3& p = r->mesh->positions[k];
            if (p.y > highest.y)
                highest = p;
            if (p.y < lowest.y)
                lowest = p;
        }
    };
    glm::vec3 high, low;
    topOfBend(b, high, low);
    const glm::vec2 centre(30.0f, 20.0f);
    EXPECT_GT(high.y, 1.0f) << "the outside edge rises (5 m x sin 15 degrees)";
    EXPECT_LT(low.y, -1.0f) << "the inside edge dips";
    EXPECT_GT(glm::distance(glm::vec2(high.x, high.z), centre), 30.0f) << "highest on the outside";
    EXPECT_LT(glm::distance(glm::vec2(low.x, low.z), centre), 30.0f) << "lowest on the inside";
    topOfBend(a, high, low);
    EXPECT_NEAR(high.y, 0.0f, 1e-3f) << "a flat bend stays flat";
    EXPECT_NEAR(low.y, 0.0f, 1e-3f);
}

// The campaign's courses pass the builder's own check: no wall inside the track, no step or gap
// between pieces.
TEST(Courses, EveryLevelPassesTheBuildersOwnCheck) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    for (int i = 0; i < 15; ++i) {
        auto course = CourseDescription::LoadFile(LevelFile(i));
        ASSERT_TRUE(course.ok());
        sl::Object* level = engine.CreateObject("L");
        auto* builder = level->AddComponent<CourseBuilder>();
        builder->course = course.value();
        builder->Build();
        for (const CourseFault& f : builder->faults())
            ADD_FAILURE() << "level " << i << ": " << f.message;
        engine.Destroy(level);
        engine.RunFrames(1);
    }
}

// The check finds real faults in built geometry and names the piece's place in its file.
struct GeometryCase {
    const char* what;
    glm::vec3 nextStartShift;  // moves the second piece's start
    float nextRoll;            // rad: leans the second piece's start about its centre
    glm::vec3 wallShift;       // moves the second piece's right wall
    const char* fault;         // part of the expected message, or "" for none
};

class CourseCheck : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(CourseCheck, FindsStepsGapsAndWallsInTheTrack) {
    const GeometryCase& c = GetParam();
    // Two 10 m wide straights end to end along +z, walls on both sides, the second at line 7.
    auto straight = [](size_t index, float z0, float z1, int line) {
        BuiltPiece p;
        p.piece = index;
        p.kind = "straight";
        p.location = {"course.toml", line, 3};
        p.surfaced = true;
        p.joinsPrevious = true;
        p.width = 10.0f;
        p.start.centre = {0, 0, z0};
        p.end.centre = {0, 0, z1};
        p.start.width = p.end.width = 10.0f;
        p.centreLine = {p.start.centre, p.end.centre};
        for (int s = 0; s < 2; ++s) {
            float x = s == 0 ? -5.0f : 5.0f;
            p.wall[s] = true;
            p.wallStart[s] = {x, -1.0f, z0};
            p.wallEnd[s] = {x, -1.0f, z1};
            for (float y : {-1.0f, 1.2f}) {
                for (float z : {z0, z1}) p.wallCorners.push_back({x, y, z});
            }
        }
        return p;
    };
    std::vector<BuiltPiece> pieces{straight(0, 0, 20, 5), straight(1, 20, 40, 7)};
    BuiltPiece& next = pieces[1];
    next.start.centre += c.nextStartShift;
    next.centreLine[0] = next.start.centre;
    next.start.right = glm::vec3(std::cos(c.nextRoll), std::sin(c.nextRoll), 0.0f);
    for (glm::vec3& corner : next.wallCorners) {
        if (corner.x > 0.0f)
            corner += c.wallShift;
    }
    next.wallStart[1] += c.wallShift;
    next.wallEnd[1] += c.wallShift;

    std::vector<CourseFault> faults = CheckCourseGeometry(pieces, 0.03f);
    if (*c.fault == '\0') {
        EXPECT_TRUE(faults.empty()) << faults[0].message;
        return;
    }
    ASSERT_FALSE(faults.empty());
    bool found = false;
    std::string all;
    for (const CourseFault& f : faults) {
        all += f.message + "\n";
        found |= f.message.find(c.fault) != std::string::npos;
        EXPECT_EQ(f.message.rfind("course.toml:7:3 (straight)", 0), 0u)
            << "names the second piece: " << f.message;
    }
    EXPECT_TRUE(found) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CourseCheck,
    ::testing::Values(
        GeometryCase{"sound", {0, 0, 0}, 0.0f, {0, 0, 0}, ""},
        GeometryCase{"withinTolerance", {0, 0.02f, 0}, 0.0f, {0.01f, 0, 0}, ""},
        GeometryCase{"stepUp", {0, 0.08f, 0}, 0.0f, {0, 0, 0}, "0.08 m away"},
        GeometryCase{"gapAlong", {0, 0, 0.5f}, 0.0f, {0, 0, 0}, "a step or a gap"},
        // A slab leaning 12 degrees where it meets a flat one: its edges 1 m off.
        GeometryCase{"bankedSlabMeetsFlat", {0, 0, 0}, 0.21f, {0, 0, 0}, "1.05 m away"},
        GeometryCase{"wallSticksIn", {0, 0, 0}, 0.0f, {-0.4f, 0, 0}, "into the track of"}),
    [](const auto& info) { return std::string(info.param.what); });

// Jumps stacked with no straight between them: the landing's end asks for the next jump's speed.
TEST(Courses, StackedJumpAsksForItsSpeedAtTheLanding) {
    sl::SetLogPrinting(false);
    sl::Engine engine{sl::test::WithModules()};
    sl::Object* level = BuildCourse(engine, R"(
pieces = [
  { straight = 60 }, "checkpoint",
  { ramp = 12, rise = 3 }, { gap = 10, drop = 1 }, { landing = 14, drop = 2 },
  { ramp = 12, rise = 3 }, { gap = 14, drop = 1 }, { landing = 14, drop = 2 },
  { straight = 40 }, "finish",
])");
    ASSERT_NE(level, nullptr);
    const auto& path = level->GetComponent<CourseBuilder>()->path();
    // start, straight, ramp, gap, landing(4), ramp(5), gap, landing(7), straight...
    ASSERT_GT(path.size(), 8u);
    EXPECT_GT(path[4].speed, 20.0f) << "the foot of the second ramp";
    EXPECT_GE(path[4].speed, path[1].speed)
        << "the longer gap needs at least the first one's speed";
    EXPECT_LT(path[7].speed, path[4].speed) << "after the last landing the course cruises";
}

}  // namespace
}  // namespace game::test
