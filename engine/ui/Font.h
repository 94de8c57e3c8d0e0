#pragma once
// A TrueType font asset. Glyphs are baked into an atlas texture per pixel size on first use
// (white pixels whose alpha is the glyph's coverage), so text is drawn at exactly the size it
// shows on screen. Sizes known ahead (a scene's texts, the ad card's) can be baked on worker
// threads meanwhile (BakeAhead); the first use of such a size waits for its bake. The atlas holds
// printable ASCII, Latin-1 and a few common symbols (dashes, quotes, ellipsis, euro, arrows); other
// characters draw as '?'.
//
// Content refers to fonts by path ("fonts/Some.ttf") or as "builtin:default": DejaVu Sans, read
// from content/fonts/DejaVuSans.ttf when the build copied it there, else from the system's
// fonts-dejavu-core package.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include <engine/core/Asset.h>
#include <engine/core/Result.h>
#include <engine/core/WorkerPool.h>

namespace sl {

class Engine;
class Texture;

class Font : public Asset {
  public:
    struct Glyph {
        // The glyph's quad relative to the pen on the baseline, whole pixels, y up.
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        glm::vec2 uvMin{0.0f};  // top-left corner in the atlas
        glm::vec2 uvMax{0.0f};
        float advance = 0.0f;
    };
    struct Face {
        int pixelSize = 0;
        float ascent = 0.0f;   // pixels above the baseline
        float descent = 0.0f;  // pixels below it (negative)
        float lineHeight = 0.0f;
        std::shared_ptr<Texture> atlas;
        // In code point order: one list made once (a bake makes no node per glyph), searched
        // for the few code points above Latin-1 and read through `latin1` below it.
        std::vector<std::pair<uint32_t, Glyph>> glyphs;
        std::array<int16_t, 256> latin1{};  // index in glyphs + 1, 0 where the atlas has none
        // The glyph of a code point, or of '?' when the atlas lacks it.
        const Glyph& Get(uint32_t codepoint) const;
        // Orders `glyphs` and fills `latin1` once they are all in.
        void Index();
    };

    static Result<std::shared_ptr<Font>> FromFile(const std::filesystem::path& file);
    static Result<std::shared_ptr<Font>> FromMemory(std::vector<uint8_t> ttf);
    // DejaVu Sans, from the engine's content folder else the system's, read once for each engine;
    // an error says where it was looked for.
    static Result<std::shared_ptr<Font>> Default(Engine& engine);
    // The default font once Default has loaded it, else null: for paths that ask every frame
    // (no copy of the shared pointer, no result to make).
    static Font* LoadedDefault(const Engine& engine);
    ~Font() override;

    // Pixel sizes are the em size in pixels, held to 1..256.
    static int ClampPixelSize(float size);
    const Face& FaceAt(int pixelSize);
    // Starts baking a size on `workers` unless it is baked or being baked; FaceAt takes the
    // result (waiting if the bake is not done, baking it itself if no worker has started it). A
    // pool without threads (the browser build) bakes it here at once.
    void BakeAhead(int pixelSize, WorkerPool& workers);
    // Whether a size is baked or being baked (FaceAt will not bake it on the caller's thread).
    bool HasFace(int pixelSize) const {
        const int px = std::clamp(pixelSize, 1, 256);
        return faces_.count(px) != 0;
    }
    // Sizes baked or being baked.
    size_t faceCount() const { return faces_.size(); }
    // Extra advance between two characters at a size (usually 0 or negative).
    float Kerning(int pixelSize, uint32_t left, uint32_t right) const;

  private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    int KernUnits(uint32_t left, uint32_t right) const;

    // A size's face, or its bake given to a worker: the worker reads only impl_'s bytes and font
    // info, which never change, and writes only its own entry's face (a map's entries stay put).
    // The entry is made when the bake starts, so taking a face baked ahead allocates nothing.
    struct Entry {
        std::unique_ptr<Face> face;
        WorkerPool::Job job;
        bool baking = false;
        std::string atlasPath;  // given to the atlas when the bake is taken
    };
    // Names the atlas and warns when nothing fitted, once a face is taken.
    void Finish(Entry& entry, int pixelSize);

    std::unique_ptr<Impl> impl_;
    std::map<int, Entry> faces_;
    // Kerning in font units by pair: the font's tables are slow to search and text is laid out
    // again whenever it changes. A fixed table (no allocation in play); a pair that finds its
    // slot taken is looked up in the font again.
    struct KernEntry {
        uint64_t key = 0;  // left << 32 | right, + 1 so that 0 means empty
        int units = 0;
    };
    mutable std::vector<KernEntry> kernCache_;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);
// The same into `out` (its storage reused).
void DecodeUtf8Into(std::string_view text, std::vector<uint32_t>& out);

}  // namespace sl
