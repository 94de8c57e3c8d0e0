// Course files and what the builder makes of them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/physics/BoxCollider.h>
#include <game/CheckPoint.h>
#include <game/CourseBuilder.h>
#include <game/CourseDescription.h>
#include <game/LevelComplete.h>
#include <game/LevelFailed.h>
#include <engine/render/ParticleSystem.h>

namespace gametest {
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
    EXPECT_NE(course.error().find(std::string("bad.toml:") + c.at), std::string::npos) << course.error();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CourseErrors,
    ::testing::Values(
        BadCourse{"unknownPiece", "pieces = [\"checkpoint\", \"loop\", \"finish\"]", "unknown piece \"loop\"", "1:25"},
        BadCourse{"twoKinds", "pieces = [\"checkpoint\",\n  { straight = 10, ramp = 4 }, \"finish\"]", "exactly one of", "2:3"},
        BadCourse{"rampWithoutRise", "pieces = [\"checkpoint\",\n { ramp = 10 }, \"finish\"]", "needs rise", "2:2"},
        BadCourse{"negativeLength", "pieces = [\"checkpoint\",\n { straight = -5 }, \"finish\"]", "above 0", "2:15"},
        BadCourse{"unknownKey", "pieces = [\"checkpoint\",\n { straight = 5, colour = 3 }, \"finish\"]", "unknown key 'colour'", "2:27"},
        BadCourse{"noFinish", "pieces = [\"checkpoint\", { straight = 5 }]", "exactly one \"finish\"", ""},
        BadCourse{"noCheckPoint", "pieces = [{ straight = 5 }, \"finish\"]", "at least one \"checkpoint\"", ""},
        BadCourse{"brokenToml", "pieces = [\n{ straight = }", "", "2:"}),
    [](const auto& info) { return std::string(info.param.what); });

// How hard a course is to drive: metres of gap to jump, sharpness of its turns, narrow stretches,
// and the lack of side walls.
float Difficulty(const CourseDescription& c) {
    float score = 0.0f;
    for (const CoursePiece& p : c.pieces) {
        if (p.kind == CoursePieceKind::Gap) score += p.length;
        if (p.kind == CoursePieceKind::Turn) score += std::abs(p.angle) / p.radius * 8.0f;
        if (p.width > 0.0f) score += (c.width - p.width) * 3.0f;
    }
    return score + (c.walls ? 0.0f : 15.0f) + (14.0f - c.width) * 4.0f;
}

// Every level file loads, and each builds a course with its chain, its finish and a fail zone
// under the whole track.
TEST(Courses, EveryLevelBuildsACompleteCourse) {
    sl::SetLogPrinting(false);
    sl::Engine engine;
    float previousLength = 0.0f;
    float previousDifficulty = -1.0f;
    for (int i = 0; i < 15; ++i) {
        auto course = CourseDescription::LoadFile(LevelFile(i));
        ASSERT_TRUE(course.ok()) << course.error();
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
            EXPECT_EQ(chain->child(k)->activeSelf(), k == 0) << "level " << i << " checkpoint " << k;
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
    sl::Engine engine;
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
            if (p.kind == CoursePieceKind::CheckPoint) continue;
            if (p.kind == CoursePieceKind::Finish) break;
            if (p.kind == CoursePieceKind::Turn) {
                point += static_cast<size_t>(std::max(2, static_cast<int>(std::ceil(std::abs(p.angle) / 7.5f))));
                continue;
            }
            if (p.kind == CoursePieceKind::Ramp && k + 1 < pieces.size() && pieces[k + 1].kind == CoursePieceKind::Gap) {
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

}  // namespace
}  // namespace gametest
