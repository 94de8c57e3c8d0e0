#pragma once
// A UI text label: a string drawn with a font in its element's rectangle. `fontSize` is in canvas
// units, so labels scale with their canvas; glyphs are baked at the size they show in pixels.
#include <memory>
#include <string>

#include <engine/ui/Graphic.h>
#include <engine/ui/TextLayout.h>

namespace sl {
class Font;
}

namespace sl::ui {

class Text : public Graphic {
  public:
    Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }

    std::string text;
    std::shared_ptr<Font> font;  // null: the default font
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool clipVertical = false;
    float lineSpacing = 1.0f;

    void Build(const Rect& screenRect, float scale, UiTriangles& out) override;
    const Texture* drawTexture() const override { return atlas_; }
    // The glyph quads of the last layout, kept while the layout, the position and the colour
    // stay: a label that does not change costs a copy a frame, not a layout.
    const std::vector<OverlayVertex>* KeptOverlay(const Rect& screenRect, float scale,
                                                  float screenHeight) override;
    // The font drawn with (the default when `font` is null); null when none can be loaded.
    Font* drawFont() const;
    // Room for the longer of its text and a line of kReservedGlyphs characters.
    void ReserveForDrawing() override;
    static constexpr size_t kReservedGlyphs = 64;

  private:
    // The last layout, kept while nothing that shapes it changes.
    struct Cache {
        std::string text;
        const Font* font = nullptr;
        int pixelSize = 0;
        glm::vec2 box{-1.0f};
        glm::vec2 subpixel{0.0f};
        TextAnchor alignment{};
        bool wrap = false, clip = false;
        float lineSpacing = 0.0f;
        TextLayoutResult layout;
    };
    // Lays out again if what shapes the layout changed; false when there is nothing to draw.
    bool UpdateLayout(const Rect& screenRect, float scale);

    // The quads of a layout in overlay pixels, and what they were made from.
    struct Kept {
        std::vector<OverlayVertex> vertices;
        uint64_t layoutVersion = 0;
        glm::vec2 origin{0.0f};
        Color color;
        float screenHeight = -1.0f;
    };
    Cache cache_;
    uint64_t layoutVersion_ = 0;  // counts the layouts made
    Kept kept_;
    const Texture* atlas_ = nullptr;
};

}  // namespace sl::ui
