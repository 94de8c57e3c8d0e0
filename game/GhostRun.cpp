/*
 * Records a run as two growing buffers, a byte stream of control changes and a list of timed
 * poses, and converts both to and from one checksummed block of bytes. Recording goes through
 * AddStep and AddPose; replay reads back through DecodeSteps and PoseAt. Serialize and Parse must
 * agree on every field and its order, while Save and Load only put file handling around them. Each
 * step is encoded against last_, so Clear and Parse have to set it as carefully as AddStep does,
 * or later steps would decode wrongly.
 */
#include <game/GhostRun.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace game {

namespace {

constexpr char kMagic[4] = {'S', 'L', 'G', 'H'};
constexpr uint8_t kThrottle = 1, kSteer = 2, kBrake = 4, kHandbrake = 8;
// A run longer than this is no run the game makes (an hour of steps at the shortest step).
constexpr uint32_t kMaxSteps = 3600u * 400u;
// An hour of poses: 3600000 / 100 = 36000. Parse tests the header's counts against these limits
// before it reserves memory for them.
constexpr uint32_t kMaxPoses = 3600u * 1000u / GhostRun::kPoseIntervalMs;

// Appends to a vector the caller owns. Integers are split by shifts, low byte first, so the layout
// does not depend on the machine's byte order; floats go through their raw bits.
struct Writer {
    std::vector<uint8_t>& out;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) { U8(static_cast<uint8_t>(v)), U8(static_cast<uint8_t>(v >> 8)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
};

// Reads back what Writer wrote. The first read that does not fit clears ok for good, and later
// reads give 0 without moving on, so a caller may read many fields and test ok once. `end` may lie
// before the end of the vector.
struct Reader {
    const std::vector<uint8_t>& in;
    size_t at = 0;
    size_t end;
    bool ok = true;
    bool Need(size_t n) {
        // The subtraction is unsigned, so `at` must never pass `end`; code that moves `at` by hand
        // has to call Need first.
        if (!ok || end - at < n)
            ok = false;
        return ok;
    }
    uint8_t U8() { return Need(1) ? in[at++] : 0; }
    uint16_t U16() {
        uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (U8() << 8));
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
        return v;
    }
    uint64_t U64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(U8()) << (8 * i);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
};

void EncodeFloat(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Entry i is what eight single-bit steps of the reflected CRC-32 make of byte i. For i = 128,
// seven shifts bring it down to 1, and the eighth leaves 0xEDB88320.
std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

}  // namespace

// Takes a byte at a time through the table, which is built on the first call. The register starts
// as all ones and is inverted at the end, so empty input gives 0.
uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void GhostRun::Reserve(size_t steps, size_t poses) {
    // The worst case for a step is 13 bytes: the flags and three changed floats of 4 bytes each.
    steps_.reserve(steps * 13);
    poses_.reserve(poses);
    splits.reserve(kMaxSplits);
}

// Empties the recording but leaves level, car and seed alone. The vectors keep their capacity, so
// room made by Reserve serves the next run too. last_ returns to the default controls because
// DecodeSteps starts from those.
void GhostRun::Clear() {
    steps_.clear();
    stepCount_ = 0;
    last_ = {};
    poses_.clear();
    splits.clear();
    finishMs = 0;
    clockStartStep = 0;
}

// A first step with full throttle alone takes 5 bytes, the flags value 1 and a float; the same
// controls again take one byte, 0. The handbrake bit is the state itself, not a change, so it is
// written in every step.
void GhostRun::AddStep(const GhostInput& in) {
    uint8_t flags = in.handbrake ? kHandbrake : 0;
    if (in.throttle != last_.throttle)
        flags |= kThrottle;
    if (in.steer != last_.steer)
        flags |= kSteer;
    if (in.brake != last_.brake)
        flags |= kBrake;
    steps_.push_back(flags);
    // The order throttle, steer, brake is part of the format: DecodeSteps reads the values in the
    // same order.
    if (flags & kThrottle)
        EncodeFloat(steps_, in.throttle);
    if (flags & kSteer)
        EncodeFloat(steps_, in.steer);
    if (flags & kBrake)
        EncodeFloat(steps_, in.brake);
    last_ = in;
    ++stepCount_;
}

void GhostRun::AddPose(const GhostPose& pose) {
    // Rising times let PoseAt search by time, and keep the gap it divides by above zero.
    if (!poses_.empty() && pose.ms <= poses_.back().ms)
        return;
    poses_.push_back(pose);
}

std::vector<GhostInput> GhostRun::DecodeSteps() const {
    std::vector<GhostInput> out;
    out.reserve(stepCount_);
    Reader r{steps_, 0, steps_.size()};
    // Carries each unchanged control over from the step before.
    GhostInput cur;
    for (size_t i = 0; i < stepCount_ && r.ok; ++i) {
        uint8_t flags = r.U8();
        if (flags & kThrottle)
            cur.throttle = r.F32();
        if (flags & kSteer)
            cur.steer = r.F32();
        if (flags & kBrake)
            cur.brake = r.F32();
        cur.handbrake = (flags & kHandbrake) != 0;
        out.push_back(cur);
    }
    return out;
}

bool GhostRun::PoseAt(double ms, GhostPose& out) const {
    if (poses_.empty())
        return false;
    if (ms <= poses_.front().ms) {
        out = poses_.front();
        return true;
    }
    if (ms >= poses_.back().ms) {
        out = poses_.back();
        return true;
    }
    // Finds the first pose later than ms. The two end checks above mean it has a pose before it
    // and is not the end iterator. For ms = 250 between poses at 200 and 300, t is 0.5.
    auto next = std::upper_bound(poses_.begin(), poses_.end(), ms,
                                 [](double t, const GhostPose& p) { return t < p.ms; });
    const GhostPose& b = *next;
    const GhostPose& a = *(next - 1);
    const float t = static_cast<float>((ms - a.ms) / static_cast<double>(b.ms - a.ms));
    out.ms = static_cast<int>(ms);
    out.position = glm::mix(a.position, b.position, t);
    out.rotation = glm::slerp(a.rotation, b.rotation, t);
    return true;
}

std::vector<uint8_t> GhostRun::Serialize() const {
    std::vector<uint8_t> out;
    // The fixed header takes 42 bytes and the checksum 4, so 64 covers both; a pose is 4 + 12 + 16
    // = 32 bytes.
    out.reserve(64 + splits.size() * 4 + steps_.size() + poses_.size() * 32);
    Writer w{out};
    w.Bytes(kMagic, 4);
    w.U16(kVersion);
    w.U16(static_cast<uint16_t>(kPoseIntervalMs));
    w.I32(level);
    w.I32(car);
    w.U64(seed);
    w.I32(finishMs);
    w.U32(clockStartStep);
    w.U32(static_cast<uint32_t>(stepCount_));
    w.U32(static_cast<uint32_t>(poses_.size()));
    // Count and loop share this limit, since Parse refuses a file with more than kMaxSplits.
    const size_t splitCount = std::min<size_t>(splits.size(), kMaxSplits);
    w.U16(static_cast<uint16_t>(splitCount));
    for (size_t k = 0; k < splitCount; ++k) w.I32(splits[k]);
    w.Bytes(steps_.data(), steps_.size());
    for (const GhostPose& p : poses_) {
        w.I32(p.ms);
        w.F32(p.position.x), w.F32(p.position.y), w.F32(p.position.z);
        w.F32(p.rotation.w), w.F32(p.rotation.x), w.F32(p.rotation.y), w.F32(p.rotation.z);
    }
    w.U32(Crc32(out.data(), out.size()));
    return out;
}

// Checks the mark, then the checksum, then the version, and only then the contents. It fills a
// local run, so a failure hands back an error and no half-read run.
sl::Result<GhostRun> GhostRun::Parse(const std::vector<uint8_t>& bytes) {
    // Eight bytes hold the mark and the checksum; with fewer, the subtraction below could wrap or
    // leave no room for the mark.
    if (bytes.size() < 4 + 4 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return sl::Error{"not a ghost file"};
    const size_t body = bytes.size() - 4;
    Reader crc{bytes, body, bytes.size()};
    if (crc.U32() != Crc32(bytes.data(), body))
        return sl::Error{"damaged ghost file (checksum mismatch)"};
    // Starts behind the mark and ends at the checksum, so no field can be read out of the
    // checksum's bytes.
    Reader r{bytes, 4, body};
    const uint16_t version = r.U16();
    if (version != kVersion)
        return sl::Error{"ghost file version " + std::to_string(version) + " is not " +
                         std::to_string(kVersion)};
    // Read only to move past it; each pose carries its own time.
    const uint16_t interval = r.U16();
    (void)interval;
    GhostRun run;
    run.level = r.I32();
    run.car = r.I32();
    run.seed = r.U64();
    run.finishMs = r.I32();
    run.clockStartStep = r.U32();
    const uint32_t steps = r.U32();
    const uint32_t poses = r.U32();
    const uint16_t splits = r.U16();
    if (!r.ok || steps > kMaxSteps || poses > kMaxPoses || splits > kMaxSplits || run.level < 0 ||
        run.car < 0 || run.finishMs < 0) {
        return sl::Error{"damaged ghost file (header out of range)"};
    }
    // A short read here is caught by the test of r.ok after the steps.
    for (uint16_t k = 0; k < splits; ++k) run.splits.push_back(r.I32());
    // The steps: walk their flags to find where they end.
    const size_t stepsStart = r.at;
    for (uint32_t i = 0; i < steps && r.ok; ++i) {
        uint8_t flags = r.U8();
        // An unknown bit makes the step's length uncertain, so the file is refused.
        if (flags & ~(kThrottle | kSteer | kBrake | kHandbrake))
            r.ok = false;
        // Only lengths matter here: flags of 5, throttle and brake, skip 8 bytes.
        for (uint8_t bit : {kThrottle, kSteer, kBrake}) {
            if (flags & bit)
                r.Need(4) && (r.at += 4);
        }
    }
    if (!r.ok)
        return sl::Error{"damaged ghost file (steps cut short)"};
    run.steps_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(stepsStart),
                      bytes.begin() + static_cast<std::ptrdiff_t>(r.at));
    run.stepCount_ = steps;
    run.poses_.reserve(poses);
    for (uint32_t i = 0; i < poses && r.ok; ++i) {
        GhostPose p;
        p.ms = r.I32();
        // A braced list is evaluated left to right, so x, y and z come in file order. Arguments in
        // parentheses have no such order, which is why the rotation is read into variables first.
        p.position = {r.F32(), r.F32(), r.F32()};
        float w = r.F32(), x = r.F32(), y = r.F32(), z = r.F32();
        p.rotation = glm::quat(w, x, y, z);
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) ||
            !std::isfinite(p.position.z))
            r.ok = false;
        run.poses_.push_back(p);
    }
    if (!r.ok)
        return sl::Error{"damaged ghost file (poses cut short)"};
    if (r.at != body)
        return sl::Error{"damaged ghost file (" + std::to_string(body - r.at) +
                         " bytes left over)"};
    // The last step's controls, so that more steps continue the encoding.
    std::vector<GhostInput> decoded = run.DecodeSteps();
    if (!decoded.empty())
        run.last_ = decoded.back();
    return run;
}

sl::Status GhostRun::Save(const std::filesystem::path& file) const {
    std::error_code ec;
    // A bare file name has no parent to create. A failure here is not reported by itself; it shows
    // when the temporary file cannot be opened.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        // The enclosing block closes the stream before the rename, which Windows may refuse for an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return sl::Error{"cannot write " + temp.string()};
        const std::vector<uint8_t> bytes = Serialize();
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out so that a failed write shows in the test below, before the old
        // file is replaced.
        out.flush();
        if (!out)
            return sl::Error{"cannot write " + temp.string()};
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return sl::Error{"cannot replace " + file.string()};
    }
    return {};
}

sl::Result<GhostRun> GhostRun::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return sl::Error{"no file " + file.string()};
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    auto run = Parse(bytes);
    if (!run)
        return sl::Error{file.string() + ": " + run.error()};
    return run;
}

namespace ghostfiles {
namespace {
// The folder is made on first use, so it is ready even for a caller that runs during static
// initialisation.
std::filesystem::path& FolderRef() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

void SetFolder(std::filesystem::path folder) {
    FolderRef() = std::move(folder);
}
const std::filesystem::path& Folder() {
    return FolderRef();
}

// Level 3 gives level03.ghost and level 100 gives level100.ghost; two digits are a minimum. A
// negative level gives an empty path.
std::filesystem::path BestRunFile(int level) {
    if (FolderRef().empty() || level < 0)
        return {};
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.ghost", level);
    return FolderRef() / name;
}
}  // namespace ghostfiles

}  // namespace game
