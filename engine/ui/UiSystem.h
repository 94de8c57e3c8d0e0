#pragma once
// engine/ui: canvases, rectangle layout, images, raw images, text, buttons, toggles, sliders and
// fonts. It owns the layout of UI elements, which element a tap reaches and the triangles they
// draw; it draws only through the renderer's 2D overlay (no GL here), reads input only through
// sl::Input, and calls game code only through the type registry (UiCall) or listeners. It works
// the same in every platform backend; in the null backend nothing but the pixels is missing.
//
// Coordinates: screen points are pixels from the bottom-left corner of the screen, y up (as input
// and cameras have them); the overlay's top-left pixels are made only when submitting.
//
// Each frame:
//   frame begin   hand this frame's pointer input (touches; the left mouse button when no touch
//                 device was seen) to the controls, on a layout made fresh for it; button, toggle
//                 and slider handlers run here
//   render        lay out again (game code ran since) and submit every visible graphic to the
//                 overlay, canvases by sort order, elements in hierarchy order (children on top)
// Systems add themselves when made. Make the InputSystem first, so the UI reads this frame's
// input. The UI must submit before the renderer draws the overlay: make it before the
// RenderSystem; a UiSystem made later notices in its first frame and moves the renderer behind it
// (that one frame's UI is dropped rather than shown twice).
//
// In a camera canvas the elements' transforms are set by the layout (their pivots on the canvas
// plane, the canvas scaled to world units); in an overlay canvas they hold screen points. Move UI
// elements through their UiRect, never their transform.
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include <engine/core/Engine.h>
#include <engine/core/Handle.h>
#include <engine/core/Result.h>
#include <engine/render/Overlay.h>
#include <engine/ui/UiGeometry.h>
#include <engine/ui/UiRect.h>

namespace sl {
class Camera;
class Texture;
}  // namespace sl

namespace sl::ui {

class Canvas;
class Graphic;
class Selectable;

// One graphic to draw, in drawing order.
struct UiDrawItem {
    Handle<Graphic> graphic;
    ObjectHandle canvasObject;  // the object of the root canvas it is on
    Rect screenRect;
    float scale = 1.0f;
    int order = 0;          // the overlay order it is submitted with
    bool onScreen = true;   // false for canvases of cameras that draw into a render target
    uint32_t sequence = 0;  // hierarchy order, which breaks ties between equal orders
};

struct UiHit {
    Graphic* graphic = nullptr;        // the top-most raycast target under the point
    Selectable* selectable = nullptr;  // the control it belongs to, if any
};

class UiSystem : public EngineSystem {
  public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The engine's system is `engine.Get<ui::UiSystem>()`: the most recently made one that
    // still lives, or null.

    // The screen: the render system's drawable size when one runs, else the size set here
    // (default 1920 x 1080).
    void SetScreenSize(glm::ivec2 size) { screenSize_ = size; }
    glm::ivec2 screenSize() const;

    // Off: the system ignores sl::Input (automation and tests drive pointers directly).
    bool readInput = true;

    // Lays out every canvas now (the frame hooks do this; tests and tools may call it). A screen
    // canvas in which nothing changed since its last layout keeps it: the same hierarchy and live
    // parts (StructureVersion), screen rectangle, scale, sort orders and every element's anchors,
    // pivot, position and size. Texts and images notice their own changes when drawn. While every
    // canvas keeps its layout and they are the last layout's canvases in the same order, the draw
    // list is the last one, as it was sorted then.
    void Layout();
    // Forgets the kept layouts: the next Layout works every canvas out again (tests compare).
    void ForgetKeptLayouts() { keptCanvases_.clear(); }
    const std::vector<UiDrawItem>& drawList() const { return items_; }

    // The top-most raycast target at a screen point (lays out first).
    UiHit HitTest(glm::vec2 screenPoint);
    bool IsPointerOverUi(glm::vec2 screenPoint) { return HitTest(screenPoint).graphic != nullptr; }

    // Pointer events in screen points; `id` is a touch id, or -1 for the mouse.
    void PointerDown(int id, glm::vec2 screenPoint);
    void PointerMove(int id, glm::vec2 screenPoint);
    void PointerUp(int id, glm::vec2 screenPoint);
    void PointerCancel(int id);

    // A player's tap on a button (or toggle) object, for the automation driver: only when the
    // object is active, its control enabled and interactable, its canvases enabled and its centre
    // on screen and not covered by another element. Otherwise nothing happens and the error says
    // why. Lays out first.
    Status PressButton(Object& buttonObject);
    // The checks of PressButton without the click: where a player would tap the control (the
    // centre of its graphic), or why it cannot be tapped.
    Result<glm::vec2> TapPoint(Object& buttonObject);
    // Clicks delivered so far (pointer releases over their control, PressButton), and the path
    // of the last one's control as it was when clicked (the click may have removed it).
    uint64_t clickCount() const { return clickCount_; }
    const std::string& lastClickedPath() const { return lastClickedPath_; }
    // The controls a player could tap now (what PressButton accepts), in drawing order.
    std::vector<Object*> PressableControls();
    // A tap at a screen point, pressed and released at once. Returns the object of the control
    // that was clicked, or null when the tap reached no interactable control.
    Object* Tap(glm::vec2 screenPoint);
    // Press at `from`, `steps` moves to `to`, release there.
    Object* Drag(glm::vec2 from, glm::vec2 to, int steps = 8);

    // Triangles of every graphic, as they would be submitted this frame (tests, dumps).
    struct Batch {
        const Texture* texture = nullptr;
        int order = 0;
        UiTriangles triangles;
    };
    std::vector<Batch> BuildBatches(bool onScreenOnly = true);
    // Submits BuildBatches()'s triangles to the overlay (texts that did not change are copied,
    // not built again).
    void Submit();

    // The triangles of the canvases drawn for `camera` whose object's layer is in `cullingMask`,
    // laid out for that camera now, with positions in pixels of the camera's target (bottom-left
    // origin): what a renderer draws when it renders that camera into a render target.
    std::vector<Batch> BuildCameraBatches(const Camera& camera, uint32_t cullingMask);

    SystemPhase phase() const override { return SystemPhase::Ui; }
    void OnFrameBegin() override;
    void OnRender() override;
    // Bakes the glyphs of every text of the new scene, shown or not, at the size it has on this
    // screen, so that a panel appearing in play does not stall its first frame baking them. The
    // sizes bake side by side on worker threads (Font::BakeAhead): the first frame waits only for
    // the sizes it draws, the hidden panels' go on baking while the game runs.
    void OnSceneLoaded(const std::string& name) override;
    // The same for the objects there are now; returns how many sizes were started.
    int BakeTextFaces();

  private:
    struct PointerState {
        int id = 0;
        Handle<Selectable> pressed;
    };

    // What a screen canvas's layout was worked out from, and its result.
    struct RectInputs {
        UiRect* rect;
        glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        bool operator==(const RectInputs&) const = default;
    };
    struct NestedCanvasInputs {
        Canvas* canvas;
        int sortOrder;
        bool overrideSorting;
        bool operator==(const NestedCanvasInputs&) const = default;
    };
    struct KeptCanvas {
        Canvas* canvas = nullptr;
        uint64_t structureVersion = 0;
        uint64_t rootTransformVersion = 0;
        Rect screen;
        float scale = 0.0f;
        int sortOrder = 0;
        std::vector<RectInputs> rects;
        std::vector<NestedCanvasInputs> nested;
        std::vector<UiDrawItem> items;  // sequences from 0
        std::vector<Selectable*> selectables;
        uint64_t lastUsed = 0;  // the Layout call that last laid it out or used it
    };
    KeptCanvas& NewKeptCanvas(Canvas& canvas);
    // Kept layout of a canvas, when it still holds.
    KeptCanvas* KeptLayoutOf(Canvas& canvas, const Rect& screen, float scale);
    void LayoutCanvas(Canvas& canvas, const Rect& canvasScreen, bool onScreen,
                      std::vector<UiDrawItem>& out, bool applyLooks, KeptCanvas* keep = nullptr);
    Rect CanvasScreenRect(Canvas& canvas, bool& onScreen) const;
    void ReadInput();
    PointerState* FindPointer(int id);
    void Click(Selectable& control);
    // Lays out unless this frame already has a layout.
    void EnsureLayout();
    // On the last layout.
    UiHit HitTestLaidOut(glm::vec2 screenPoint) const;
    static std::vector<Batch> Batches(const std::vector<UiDrawItem>& items, bool onScreenOnly);
    static void SortItems(std::vector<UiDrawItem>& items);

    struct LayoutFrame {
        Object* object;
        Rect parent;
        glm::vec2 parentPivot;
        int order;
        bool isRoot;
    };
    std::vector<LayoutFrame> layoutStack_;
    std::vector<Canvas*> canvasScratch_;
    struct CanvasPass {
        Canvas* canvas;
        Rect screen;
        bool onScreen;
        int kept;  // index in keptCanvases_ of a kept layout that still holds, or -1
    };
    std::vector<CanvasPass> passScratch_;
    std::vector<Canvas*> lastCanvases_;  // the canvases items_ was made from, in order
    std::vector<Object*> reserveScratch_;
    UiTriangles trianglesScratch_;
    std::vector<OverlayVertex> overlayScratch_;

    Engine& engine_;
    glm::ivec2 screenSize_{1920, 1080};
    std::vector<UiDrawItem> items_;
    std::vector<KeptCanvas> keptCanvases_;
    uint64_t layoutCount_ = 0;
    std::vector<PointerState> pointers_;
    uint64_t clickCount_ = 0;
    std::string lastClickedPath_;
    uint64_t layoutFrame_ = 0;
    bool hasLayout_ = false;
    UiSystem* previousActive_ = nullptr;
};

}  // namespace sl::ui
