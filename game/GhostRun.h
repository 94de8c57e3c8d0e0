#pragma once
// A recorded attempt: the controls the car applied in every physics step from the scene start
// (the engine is deterministic for a seed, so they replay the run exactly), and the car's pose
// along the race clock (so a ghost car can show the run beside a live one without simulating it).
//
// File (little-endian): header "SLGH", u16 version, u16 pose interval ms, i32 level, i32 car,
// u64 seed, i32 finish ms (0 = not finished), u32 clock start step, u32 steps, u32 poses,
// u16 splits, then i32 split ms each; the steps (a flags byte: bit 0/1/2 = throttle/steer/brake
// changed, each followed by its new f32; bit 3 = handbrake held); the poses (i32 ms, 3 f32
// position, 4 f32 rotation w x y z); a CRC-32 of everything before it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/core/Result.h>

namespace game {

struct GhostInput {
    float throttle = 0.0f;
    float steer = 0.0f;
    float brake = 0.0f;
    bool handbrake = false;
    bool operator==(const GhostInput&) const = default;
};

struct GhostPose {
    int ms = 0;  // race-clock time of the pose
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class GhostRun {
  public:
    static constexpr uint16_t kVersion = 1;
    static constexpr int kPoseIntervalMs = 100;
    static constexpr int kMaxSplits = 16;

    int level = 0;
    int car = 0;
    uint64_t seed = 0;
    int finishMs = 0;
    uint32_t clockStartStep = 0;
    std::vector<int> splits;

    // Makes room for a run of this many steps and poses, so that recording allocates nothing.
    void Reserve(size_t steps, size_t poses);
    void Clear();

    // One physics step's applied controls (encoded at once, as a change from the step before).
    void AddStep(const GhostInput& in);
    // The car's pose at race-clock time `ms`; ignored unless later than the last pose.
    void AddPose(const GhostPose& pose);

    size_t stepCount() const { return stepCount_; }
    const std::vector<GhostPose>& poses() const { return poses_; }
    // Every step's controls, decoded (replay).
    std::vector<GhostInput> DecodeSteps() const;
    // The pose at race-clock time `ms`, between the two nearest poses; the first before the first,
    // the last after the last. False when there are none.
    bool PoseAt(double ms, GhostPose& out) const;

    std::vector<uint8_t> Serialize() const;
    static sl::Result<GhostRun> Parse(const std::vector<uint8_t>& bytes);

    // Writes through a temporary file and a rename, so a crash leaves the old file or the new one.
    sl::Status Save(const std::filesystem::path& file) const;
    static sl::Result<GhostRun> Load(const std::filesystem::path& file);

  private:
    std::vector<uint8_t> steps_;  // encoded
    size_t stepCount_ = 0;
    GhostInput last_;
    std::vector<GhostPose> poses_;
};

uint32_t Crc32(const uint8_t* data, size_t size);

// Where the best run of each level is kept: <folder>/level<NN>.ghost. The folder is empty (no
// ghost files) until the application sets it; tests set their own.
namespace ghostfiles {
void SetFolder(std::filesystem::path folder);
const std::filesystem::path& Folder();
std::filesystem::path BestRunFile(int level);  // empty without a folder
}  // namespace ghostfiles

}  // namespace game
