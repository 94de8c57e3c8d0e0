/*
 * Lays out canvases, routes pointers to controls and hands the graphics to the overlay. Layout
 * walks each root canvas's tree and leaves one list of draw items, sorted from back to front; hit
 * tests read that list from its end and Submit from its start, so what is seen on top is also what
 * is pressed. Layouts of canvases without a camera are kept and reused until one of their recorded
 * inputs changes. Layout must have run before the list is read, which is why the entry points call
 * Layout or EnsureLayout first.
 */
#include <engine/ui/UiSystem.h>

#include <algorithm>
#include <cmath>

#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/core/StructureVersion.h>
#include <engine/input/Input.h>
#include <engine/render/Camera.h>
#include <engine/render/Overlay.h>
#include <engine/render/RenderSystem.h>
#include <engine/ui/Button.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Font.h>
#include <engine/ui/Graphic.h>
#include <engine/ui/Selectable.h>
#include <engine/ui/Text.h>
#include <engine/ui/detail/ComponentKind.h>

namespace sl::ui {
namespace {

// Overlay canvases above camera canvases, each by sort order.
constexpr int kOverlayBase = 65536;
constexpr int kCameraBase = -65536;
// The clamp keeps the two ranges apart: camera canvases get -98303 to -32769, overlays 32769 to
// 98303. Without it a large sort order could lift a camera canvas over an overlay.
int OverlayOrder(bool cameraCanvas, int sortOrder) {
    return (cameraCanvas ? kCameraBase : kOverlayBase) + std::clamp(sortOrder, -32767, 32767);
}

// Serves positions and scales alike, so a change below 0.0001 on each axis is not written. NaN is
// near nothing and does get written.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = glm::abs(a - b);
    return d.x < 1e-4f && d.y < 1e-4f && d.z < 1e-4f;
}

// Transforms change only when the layout moved them, so their versions stay still otherwise.
void PlaceLocal(Object& o, glm::vec2 local) {
    glm::vec3 p(local, 0.0f);
    if (!Near(o.transform().localPosition(), p))
        o.transform().SetLocalPosition(p);
}

bool IsRootCanvasInTree(const Canvas& c) {
    return c.isRootCanvas();
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    // Remembers the system that was provided before, so that the destructor can put it back.
    previousActive_ = engine_.Get<UiSystem>();
    engine_.Provide<UiSystem>(this);
    engine_.AddSystem(this);
}

UiSystem::~UiSystem() {
    engine_.RemoveSystem(this);
    // Only the current holder hands the place back; if another system has been provided since,
    // that one stays.
    if (engine_.Get<UiSystem>() == this)
        engine_.Provide<UiSystem>(previousActive_);
}

void UiSystem::OnSceneLoaded(const std::string&) {
    BakeTextFaces();
    // Hidden panels too: what they keep for drawing is made now, not when they first show.
    size_t graphics = 0, canvases = 0;
    engine_.ForEachComponent([&](Component& c) {
        const auto kind = detail::KindOf(c);
        if (kind & detail::kGraphic) {
            static_cast<Graphic&>(c).ReserveForDrawing();
            ++graphics;
        }
        canvases += (kind & detail::kCanvas) ? 1 : 0;
    });
    items_.reserve(graphics);
    keptCanvases_.reserve(canvases);
    passScratch_.reserve(canvases);
    lastCanvases_.reserve(canvases);
}

// Bakes each pair of font and pixel size once, however many texts use it, and returns how many of
// those faces did not exist before.
int UiSystem::BakeTextFaces() {
    int baked = 0;
    std::vector<std::pair<Font*, int>> done;
    engine_.ForEachComponent([&](Component& c) {
        auto* text = dynamic_cast<Text*>(&c);
        if (!text)
            return;
        // The root canvas above the text sets its scale, as the layout does.
        Canvas* canvas = nullptr;
        // No break on a match: the walk goes to the top of the tree, so the highest root canvas
        // wins.
        for (Object* o = &text->object(); o; o = o->parent()) {
            if (auto* found = o->GetComponent<Canvas>(); found && found->isRootCanvas())
                canvas = found;
        }
        Font* font = text->drawFont();
        if (!canvas || !font)
            return;
        bool onScreen = true;
        // The face must have the size in screen pixels, not canvas units: font size 20 at a canvas
        // scale of 1.5 asks for 30 before clamping. The scale is computed afresh because no layout
        // need have run yet.
        const int px = Font::ClampPixelSize(
            text->fontSize * canvas->ComputeScale(CanvasScreenRect(*canvas, onScreen).size()));
        if (std::find(done.begin(), done.end(), std::make_pair(font, px)) != done.end())
            return;
        done.emplace_back(font, px);
        // Asked before BakeAhead, which could change the answer.
        baked += font->HasFace(px) ? 0 : 1;
        font->BakeAhead(px, engine_.workers());
    });
    return baked;
}

glm::ivec2 UiSystem::screenSize() const {
    if (RenderSystem* rs = engine_.Get<RenderSystem>())
        return rs->screenSize();
    return screenSize_;
}

// ---------------------------------------------------------------------------------------------
// Layout

Rect UiSystem::CanvasScreenRect(Canvas& canvas, bool& onScreen) const {
    onScreen = true;
    if (Camera* cam = canvas.drawCamera()) {
        PixelRect r = cam->pixelRect();
        // A camera that draws into a texture has its canvas laid out as usual, but hit tests and
        // the overlay skip its items.
        onScreen = cam->targetTexture == nullptr;
        return {r.x, r.y, r.width, r.height};
    }
    glm::ivec2 s = screenSize();
    return {0.0f, 0.0f, static_cast<float>(s.x), static_cast<float>(s.y)};
}

void UiSystem::LayoutCanvas(Canvas& canvas, const Rect& screen, bool onScreen,
                            std::vector<UiDrawItem>& out, bool applyLooks, KeptCanvas* keep) {
    // Visits the tree depth first with an explicit stack and appends one item per enabled graphic
    // to `out`. Rectangles are worked out in canvas units and scaled to screen points at the end.
    // With `keep`, the walk also records the inputs it read, which KeptLayoutOf compares later.
    const float scale = canvas.ComputeScale(screen.size());
    const size_t firstItem = out.size();
    canvas.SetLayoutResult(scale, screen);
    Camera* cam = canvas.drawCamera();
    // The root rectangle in canvas units: a 1920x1080 screen at scale 1.5 is 1280x720.
    const Rect units{0.0f, 0.0f, screen.width / scale, screen.height / scale};
    const int baseOrder = OverlayOrder(cam != nullptr, canvas.sortOrder);

    // The canvas object stands at the canvas's centre: in screen points for an overlay, on the
    // plane planeDistance in front of the camera for a camera canvas.
    Object& root = canvas.object();
    {
        Transform& t = root.transform();
        glm::vec2 c = screen.center();
        glm::vec3 pos(c, 0.0f);
        glm::quat rot(1.0f, 0.0f, 0.0f, 0.0f);
        float worldScale = scale;
        if (cam) {
            pos = cam->ScreenToWorldPoint(glm::vec3(c, canvas.planeDistance));
            rot = cam->transform().rotation();
            // Half the height the camera sees at the plane, in world units. A 60° view at distance
            // 10 gives 5.77, so on a 1080 pixel high view one pixel is 11.55 / 1080 = 0.0107
            // units, and at canvas scale 1.5 the world scale is 0.016.
            float h = cam->orthographic
                          ? cam->orthographicSize
                          : std::tan(glm::radians(cam->fieldOfView) * 0.5f) * canvas.planeDistance;
            worldScale = screen.height > 0.0f ? (h + h) / screen.height * scale : scale;
        }
        if (!Near(t.position(), pos))
            t.SetPosition(pos);
        // The absolute value is needed because a quaternion and its negative are the same
        // rotation.
        if (std::fabs(glm::dot(t.rotation(), rot)) < 0.99999f)
            t.SetRotation(rot);
        glm::vec3 s(worldScale);
        if (!Near(t.localScale(), s))
            t.SetLocalScale(s);
    }

    auto toScreen = [&](const Rect& r) {
        return Rect{screen.x + r.x * scale, screen.y + r.y * scale, r.width * scale,
                    r.height * scale};
    };

    std::vector<LayoutFrame>& stack = layoutStack_;
    stack.clear();
    stack.push_back({&root, units, units.center(), baseOrder, true});
    while (!stack.empty()) {
        LayoutFrame f = stack.back();
        stack.pop_back();
        Object* o = f.object;
        // Skipping here drops the whole subtree, as children are pushed only at the end of the
        // loop body.
        if (!o->activeInHierarchy() || o->destroyPending())
            continue;
        int order = f.order;
        Rect r = f.parent;
        glm::vec2 pivot = r.center();
        // One walk over the components: dynamic casts are costly here, the kinds are cached.
        UiRect* ur = nullptr;
        Canvas* nested = nullptr;
        for (const auto& c : o->components()) {
            if (c->destroyPending())
                continue;
            uint8_t k = detail::KindOf(*c);
            if ((k & detail::kUiRect) && !ur)
                ur = static_cast<UiRect*>(c.get());
            if ((k & detail::kCanvas) && !nested)
                nested = static_cast<Canvas*>(c.get());
        }
        // A nested canvas that is switched off hides everything below it. The root is exempt: its
        // state is checked by the callers and its order is already in the frame.
        if (!f.isRoot && nested) {
            if (!nested->enabled())
                continue;
            if (keep)
                keep->nested.push_back({nested, nested->sortOrder, nested->overrideSorting});
            // The new order is passed on to the children below, so it holds for the subtree until
            // another canvas overrides it. Without the override the parent's order carries
            // through.
            if (nested->overrideSorting)
                order = OverlayOrder(cam != nullptr, nested->sortOrder);
        }
        // Without a UiRect the element keeps the parent's rectangle, with the pivot at its centre.
        if (!f.isRoot && ur) {
            r = ur->Compute(f.parent);
            pivot = r.min() + ur->pivot * r.size();
            if (keep) {
                keep->rects.push_back({ur, ur->anchorMin, ur->anchorMax, ur->pivot,
                                       ur->anchoredPosition, ur->sizeDelta});
            }
        }
        Rect sr = toScreen(r);
        // A root canvas's own UiRect is given the whole canvas here, since Compute was skipped for
        // it.
        if (ur)
            ur->SetLayoutResult(r, sr);
        // Local positions are measured between pivots in canvas units; the root's scale does the
        // rest. A pivot at (60, 30) under a parent pivot at (100, 50) becomes (-40, -20).
        if (!f.isRoot)
            PlaceLocal(*o, pivot - f.parentPivot);

        for (const auto& c : o->components()) {
            if (c->destroyPending())
                continue;
            uint8_t k = detail::KindOf(*c);
            // Enabled controls are also recorded, because their look must be refreshed even in
            // frames where the layout is reused.
            if (applyLooks && (k & detail::kSelectable) && c->enabled()) {
                static_cast<Selectable*>(c.get())->UpdateLook();
                if (keep)
                    keep->selectables.push_back(static_cast<Selectable*>(c.get()));
            }
            if ((k & detail::kGraphic) && c->enabled()) {
                UiDrawItem item;
                item.graphic = static_cast<Graphic*>(c.get());
                item.canvasObject = &root;
                item.screenRect = sr;
                item.scale = scale;
                item.order = order;
                item.onScreen = onScreen;
                // The place in the visiting order, parents before children and earlier siblings
                // before later ones. SortItems uses it to break ties, so it must be unique within
                // the list.
                item.sequence = static_cast<uint32_t>(out.size());
                out.push_back(item);
            }
        }
        // Children in order: pushed backwards so the first child is visited first.
        const auto& kids = o->children();
        for (size_t i = kids.size(); i-- > 0;) stack.push_back({kids[i], r, pivot, order, false});
    }
    if (keep) {
        // Kept sequences start at 0, so the items can be put anywhere in a later list: items 40 to
        // 44 of this one are stored as 0 to 4.
        keep->items.assign(out.begin() + static_cast<std::ptrdiff_t>(firstItem), out.end());
        for (UiDrawItem& item : keep->items) item.sequence -= static_cast<uint32_t>(firstItem);
    }
}

// Room for everything under the canvas, hidden panels too, so that a panel shown in play is laid
// out without growing a list.
UiSystem::KeptCanvas& UiSystem::NewKeptCanvas(Canvas& canvas) {
    // May move the other entries, so pointers and references to them must not be held across this
    // call; Layout holds indexes instead.
    KeptCanvas& keep = keptCanvases_.emplace_back();
    keep.canvas = &canvas;
    size_t objects = 0, rects = 0, graphics = 0, selectables = 0, canvases = 0;
    std::vector<Object*>& pending = reserveScratch_;
    pending.assign(1, &canvas.object());
    while (!pending.empty()) {
        Object* o = pending.back();
        pending.pop_back();
        ++objects;
        for (const auto& c : o->components()) {
            // A component can count under several kinds, as the kinds are bits.
            const uint8_t k = detail::KindOf(*c);
            rects += (k & detail::kUiRect) ? 1 : 0;
            graphics += (k & detail::kGraphic) ? 1 : 0;
            selectables += (k & detail::kSelectable) ? 1 : 0;
            canvases += (k & detail::kCanvas) ? 1 : 0;
        }
        pending.insert(pending.end(), o->children().begin(), o->children().end());
    }
    keep.rects.reserve(rects);
    keep.items.reserve(graphics);
    keep.selectables.reserve(selectables);
    keep.nested.reserve(canvases);
    // Each object is pushed at most once per walk, so the object count is enough for the stack.
    layoutStack_.reserve(objects);
    return keep;
}

// Returns the kept layout if every recorded input still has its old value, otherwise null, which
// makes Layout walk the canvas again. Anything new that LayoutCanvas reads from must be compared
// here too, or changes to it would go unseen.
UiSystem::KeptCanvas* UiSystem::KeptLayoutOf(Canvas& canvas, const Rect& screen, float scale) {
    for (KeptCanvas& k : keptCanvases_) {
        if (k.canvas != &canvas)
            continue;
        // Compared first, so the recorded rectangles and nested canvases below are looked at only
        // while the structure is the one they were recorded from. The transform version notices a
        // canvas object moved from outside.
        if (k.structureVersion != CurrentStructureVersion(engine_) || !(k.screen == screen) ||
            k.scale != scale || k.sortOrder != canvas.sortOrder ||
            k.rootTransformVersion != canvas.object().transform().version())
            return nullptr;
        for (const RectInputs& in : k.rects) {
            const UiRect& r = *in.rect;
            if (!(in == RectInputs{in.rect, r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition,
                                   r.sizeDelta}))
                return nullptr;
        }
        for (const NestedCanvasInputs& in : k.nested) {
            if (in.canvas->sortOrder != in.sortOrder ||
                in.canvas->overrideSorting != in.overrideSorting)
                return nullptr;
        }
        return &k;
    }
    return nullptr;
}

// Sort orders first; within one order the hierarchy order stays. An in-place sort on the
// recorded sequence, since a stable sort takes a buffer from the heap every frame.
void UiSystem::SortItems(std::vector<UiDrawItem>& items) {
    std::sort(items.begin(), items.end(), [](const UiDrawItem& a, const UiDrawItem& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
}

// Works in two steps: first it finds which root canvases still have a valid kept layout, then it
// rebuilds the sorted list from kept items and fresh walks. If all are valid and the canvases are
// the same in the same order, the second step is skipped and the old list stays.
void UiSystem::Layout() {
    // A copy: handlers of nothing run here, but a canvas list changing under us must not hurt.
    canvasScratch_ = Canvas::enabledCanvases(engine_);
    ++layoutCount_;
    // Each canvas to lay out, and whether its kept layout holds (by index: keeping a new canvas's
    // layout below may move the others').
    passScratch_.clear();
    bool allKept = true;
    for (Canvas* c : canvasScratch_) {
        if (&c->object().engine() != &engine_ || !c->isActiveAndEnabled() || c->destroyPending())
            continue;
        if (!IsRootCanvasInTree(*c))
            continue;
        CanvasPass pass{c, {}, true, -1};
        pass.screen = CanvasScreenRect(*c, pass.onScreen);
        // A camera canvas follows its camera: laid out every time.
        if (!c->drawCamera()) {
            if (KeptCanvas* kept =
                    KeptLayoutOf(*c, pass.screen, c->ComputeScale(pass.screen.size())))
                pass.kept = static_cast<int>(kept - keptCanvases_.data());
        }
        // One canvas without a kept layout is enough to rebuild the list; the others still
        // contribute their kept items.
        allKept = allKept && pass.kept >= 0;
        passScratch_.push_back(pass);
    }
    // Every canvas keeps its layout, and they are the ones of the last layout in the same order:
    // the sorted list made then still holds.
    bool sameCanvases = allKept && passScratch_.size() == lastCanvases_.size();
    for (size_t i = 0; sameCanvases && i < passScratch_.size(); ++i)
        sameCanvases = passScratch_[i].canvas == lastCanvases_[i];
    if (sameCanvases && hasLayout_) {
        for (const CanvasPass& pass : passScratch_) {
            KeptCanvas& kept = keptCanvases_[static_cast<size_t>(pass.kept)];
            // Looks are refreshed even though nothing is laid out again. If one changes a recorded
            // input, the next call notices it.
            for (Selectable* s : kept.selectables) s->UpdateLook();
            kept.lastUsed = layoutCount_;
        }
        layoutFrame_ = engine_.time().frameCount();
        return;
    }
    items_.clear();
    lastCanvases_.clear();
    for (const CanvasPass& pass : passScratch_) {
        Canvas* c = pass.canvas;
        if (pass.kept >= 0) {
            KeptCanvas* kept = &keptCanvases_[static_cast<size_t>(pass.kept)];
            const auto base = static_cast<uint32_t>(items_.size());
            // Copied by value, so the kept sequences stay based at 0 while the copies move behind
            // the items already in the list: with 40 there, 0 to 4 become 40 to 44.
            for (UiDrawItem item : kept->items) {
                item.sequence += base;
                items_.push_back(item);
            }
            for (Selectable* s : kept->selectables) s->UpdateLook();
            // Marks the entry as used in this pass; entries without the current count are erased
            // after the loop. Erasing any sooner would shift the indexes stored in passScratch_.
            kept->lastUsed = layoutCount_;
            lastCanvases_.push_back(c);
            continue;
        }
        if (c->drawCamera()) {
            LayoutCanvas(*c, pass.screen, pass.onScreen, items_, true);
            lastCanvases_.push_back(c);  // never kept: a list with one is never reused
            continue;
        }
        auto found = std::find_if(keptCanvases_.begin(), keptCanvases_.end(),
                                  [c](const KeptCanvas& k) { return k.canvas == c; });
        // An outdated entry is filled again rather than replaced, so its lists keep their room.
        // Its items need no clearing, as LayoutCanvas assigns them whole.
        KeptCanvas& keep = found != keptCanvases_.end() ? *found : NewKeptCanvas(*c);
        keep.rects.clear();
        keep.nested.clear();
        keep.selectables.clear();
        // Read first: a change made while laying out (a control's look) is noticed next time.
        keep.structureVersion = CurrentStructureVersion(engine_);
        LayoutCanvas(*c, pass.screen, pass.onScreen, items_, true, &keep);
        // Read after the walk, since LayoutCanvas may itself move the root. An earlier reading
        // would then differ next time and cost a needless layout.
        keep.rootTransformVersion = c->object().transform().version();
        keep.screen = pass.screen;
        keep.scale = c->scale();
        keep.sortOrder = c->sortOrder;
        keep.lastUsed = layoutCount_;
        lastCanvases_.push_back(c);
    }
    // Canvases that are gone (or became camera canvases) keep nothing.
    std::erase_if(keptCanvases_,
                  [this](const KeptCanvas& k) { return k.lastUsed != layoutCount_; });
    SortItems(items_);
    layoutFrame_ = engine_.time().frameCount();
    hasLayout_ = true;
}

// Lays out at most once per frame number. Changes made after that layout are not seen until the
// next one, so code that needs them calls Layout itself.
void UiSystem::EnsureLayout() {
    if (!hasLayout_ || layoutFrame_ != engine_.time().frameCount())
        Layout();
}

// ---------------------------------------------------------------------------------------------
// Hits and pointers

UiHit UiSystem::HitTest(glm::vec2 p) {
    Layout();
    return HitTestLaidOut(p);
}

// Returns the topmost graphic under the point and the control it belongs to. A graphic that takes
// hits but has no control still ends the search, so a plain panel blocks the buttons behind it;
// the hit then has a graphic and no control.
UiHit UiSystem::HitTestLaidOut(glm::vec2 p) const {
    UiHit hit;
    for (size_t i = items_.size(); i-- > 0;) {
        const UiDrawItem& item = items_[i];
        if (!item.onScreen || !item.screenRect.Contains(p))
            continue;
        Graphic* g = item.graphic.get();
        // These let the point through to whatever lies below.
        if (!g || !g->raycastTarget || !g->isActiveAndEnabled())
            continue;
        hit.graphic = g;
        // The control is the nearest one up the tree, within the canvas.
        for (Object* o = &g->object(); o; o = o->parent()) {
            for (Selectable* s : o->GetComponents<Selectable>()) {
                // Only a disabled control is passed over. One that is enabled but not interactable
                // is still returned, so a press on it doesn't reach a control further up;
                // PointerDown refuses it.
                if (s->enabled()) {
                    hit.selectable = s;
                    return hit;
                }
            }
            // Tested after the object's own controls, so one on the canvas object itself still
            // counts.
            if (o == item.canvasObject.get())
                break;
        }
        return hit;
    }
    return hit;
}

// The result points into pointers_ and is invalid after an entry is added or erased.
UiSystem::PointerState* UiSystem::FindPointer(int id) {
    for (auto& p : pointers_) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

void UiSystem::PointerDown(int id, glm::vec2 p) {
    // Presses are rare; they see every change made since the frame began.
    Layout();
    // A second press with the same id means the release was missed: the old press is ended without
    // a click, so one id has at most one entry.
    if (PointerState* old = FindPointer(id)) {
        if (Selectable* s = old->pressed.get())
            s->PressEnded();
        std::erase_if(pointers_, [id](const PointerState& s) { return s.id == id; });
    }
    UiHit hit = HitTestLaidOut(p);
    PointerState state;
    state.id = id;
    if (hit.selectable && hit.selectable->IsInteractable()) {
        state.pressed = hit.selectable;
        hit.selectable->PressBegan();
        hit.selectable->OnPointerDown(p);
    }
    // Stored even when nothing was pressed; moves and the release then find the entry and do
    // nothing more.
    pointers_.push_back(state);
}

void UiSystem::PointerMove(int id, glm::vec2 p) {
    PointerState* state = FindPointer(id);
    if (!state)
        return;
    Selectable* s = state->pressed.get();
    if (!s)
        return;
    EnsureLayout();
    // The press stays with its first control: sliding off only marks the pointer as outside, and
    // drags go on reaching it there, so a drag may leave the control's rectangle.
    s->SetPointerInside(HitTestLaidOut(p).selectable == s);
    if (s->IsInteractable())
        s->OnDrag(p);
}

void UiSystem::PointerUp(int id, glm::vec2 p) {
    PointerState* state = FindPointer(id);
    if (!state)
        return;
    // Copied out first, because erasing the entry ends the life of `state`. The entry is gone
    // before any handler runs.
    Handle<Selectable> pressed = state->pressed;
    std::erase_if(pointers_, [id](const PointerState& s) { return s.id == id; });
    Selectable* s = pressed.get();
    if (!s)
        return;
    s->PressEnded();
    // The handlers may have moved or hidden things since the press, so the release is tested
    // against a fresh layout.
    Layout();
    // A click needs the release over the same control, and that control still pressable.
    if (s->IsInteractable() && HitTestLaidOut(p).selectable == s)
        Click(*s);
}

// Ends the press without a click and forgets the pointer; an unknown id is ignored.
void UiSystem::PointerCancel(int id) {
    PointerState* state = FindPointer(id);
    if (!state)
        return;
    if (Selectable* s = state->pressed.get())
        s->PressEnded();
    std::erase_if(pointers_, [id](const PointerState& s) { return s.id == id; });
}

void UiSystem::ReadInput() {
    const Input& in = Input::Of(engine_);
    // Pointers claimed by a layer above the UI (an ad) never reach it: neither the press nor
    // its release. A release over such a layer that came up while the pointer was held clicks
    // nothing either.
    auto release = [&](int id, glm::vec2 p) {
        if (in.PositionClaimed(p)) {
            PointerCancel(id);
        } else {
            PointerUp(id, p);
        }
    };
    if (in.touchSupported()) {
        for (const Touch& t : in.touches()) {
            if (in.PointerClaimed(t.id))
                continue;
            switch (t.phase) {
                case TouchPhase::Began:
                    PointerDown(t.id, t.position);
                    break;
                case TouchPhase::Moved:
                    PointerMove(t.id, t.position);
                    break;
                case TouchPhase::Ended:
                    release(t.id, t.position);
                    break;
                case TouchPhase::Canceled:
                    PointerCancel(t.id);
                    break;
                case TouchPhase::Stationary:
                    break;
            }
        }
        // Where touch is supported the mouse is not read at all.
        return;
    }
    // The mouse's left button is one more finger.
    constexpr int kMouseId = Input::kMousePointer;
    if (in.PointerClaimed(kMouseId))
        return;
    glm::vec2 m = in.mousePosition();
    if (in.GetMouseButtonDown(kMouseLeft))
        PointerDown(kMouseId, m);
    else if (in.GetMouseButton(kMouseLeft) && in.mouseDelta() != glm::vec2(0.0f))
        PointerMove(kMouseId, m);
    // Not an else of the tests above: a press and release within one frame must run both, in this
    // order, to make a click.
    if (in.GetMouseButtonUp(kMouseLeft))
        release(kMouseId, m);
}

// ---------------------------------------------------------------------------------------------
// Automation

void UiSystem::Click(Selectable& s) {
    // Count and path are noted before OnClick, since the handler may change the tree or destroy
    // the control.
    ++clickCount_;
    lastClickedPath_ = s.object().Path();
    s.OnClick();
}

// Clicks directly, without the pointer steps, but only if TapPoint finds that a real tap would get
// through. Otherwise its error is passed on.
Status UiSystem::PressButton(Object& o) {
    auto point = TapPoint(o);
    if (!point)
        return Error{point.error()};
    // The same choice as in TapPoint, a Button before any other control, so after its success `s`
    // is not null.
    Selectable* s = o.GetComponent<Button>();
    if (!s)
        s = o.GetComponent<Selectable>();
    Click(*s);
    return {};
}

// Returns the centre of the control's own graphic, or the first reason why a tap there would not
// press it. The tests that need no layout come first, so a switched-off object is reported as such
// and not as invisible.
Result<glm::vec2> UiSystem::TapPoint(Object& o) {
    if (o.destroyPending())
        return Error{"'" + o.name() + "' is being destroyed"};
    const std::string path = o.Path();
    if (!o.activeInHierarchy())
        return Error{"'" + path + "' is not active"};
    Selectable* s = o.GetComponent<Button>();
    if (!s)
        s = o.GetComponent<Selectable>();
    if (!s)
        return Error{"'" + path + "' has no button"};
    if (!s->enabled())
        return Error{"the button of '" + path + "' is switched off"};
    bool onCanvas = false;
    // Goes all the way up, so one disabled canvas at any level is reported, even above an enabled
    // one.
    for (Object* a = &o; a; a = a->parent()) {
        if (Canvas* c = a->GetComponent<Canvas>()) {
            if (!c->enabled())
                return Error{"'" + path + "' is on canvas '" + a->Path() +
                             "', which is switched off"};
            onCanvas = true;
        }
    }
    if (!onCanvas)
        return Error{"'" + path + "' is not on a canvas"};
    if (!s->interactable)
        return Error{"'" + path + "' is not interactable"};

    Layout();
    const UiDrawItem* own = nullptr;
    Graphic* g = s->graphic();
    for (const UiDrawItem& item : items_) {
        if (item.graphic.get() == g)
            own = &item;
    }
    if (!own)
        return Error{"'" + path + "' has nothing visible to tap"};
    if (!own->onScreen)
        return Error{"'" + path + "' is drawn into a render target, not on the screen"};
    glm::vec2 centre = own->screenRect.center();
    glm::ivec2 screen = screenSize();
    // The far edges are outside: on a 1920 wide screen x = 1919 still counts and 1920 does not.
    if (own->screenRect.empty() || centre.x < 0 || centre.y < 0 || centre.x >= screen.x ||
        centre.y >= screen.y) {
        return Error{"'" + path + "' is off screen"};
    }
    UiHit hit = HitTestLaidOut(centre);
    // The same test a real press goes through, so something drawn over the centre is found and
    // named, even if the control's edges are free.
    if (hit.selectable != s) {
        if (hit.graphic)
            return Error{"'" + path + "' is covered by '" + hit.graphic->object().Path() + "'"};
        return Error{"'" + path + "' takes no taps at its centre"};
    }
    return centre;
}

// Lists, from back to front, the controls whose centre can be tapped now. The last test leaves out
// those with something else over their centre.
std::vector<Object*> UiSystem::PressableControls() {
    Layout();
    std::vector<Object*> out;
    glm::ivec2 screen = screenSize();
    for (const UiDrawItem& item : items_) {
        Graphic* g = item.graphic.get();
        if (!g || !item.onScreen)
            continue;
        // A control counts once, through its own graphic.
        for (Selectable* s : g->object().GetComponents<Selectable>()) {
            if (!s->IsInteractable() || s->graphic() != g)
                continue;
            glm::vec2 c = item.screenRect.center();
            if (item.screenRect.empty() || c.x < 0 || c.y < 0 || c.x >= screen.x || c.y >= screen.y)
                continue;
            if (HitTestLaidOut(c).selectable == s)
                out.push_back(&s->object());
        }
    }
    return out;
}

Object* UiSystem::Tap(glm::vec2 p) {
    // With no steps there are no moves, just a press and a release at one point.
    return Drag(p, p, 0);
}

// Plays a whole press, move and release through the same functions real pointers use. Returns the
// object that was clicked, or null if the release clicked nothing.
Object* UiSystem::Drag(glm::vec2 from, glm::vec2 to, int steps) {
    constexpr int kDriverId = -1000;
    Layout();
    PointerDown(kDriverId, from);
    PointerState* state = FindPointer(kDriverId);
    Handle<Selectable> pressed = state ? state->pressed : Handle<Selectable>();
    for (int i = 1; i <= steps; ++i) {
        // Starts at one step and ends at 1, so the last move lands exactly on `to`: four steps
        // give 0.25, 0.5, 0.75 and 1.
        float t = static_cast<float>(i) / static_cast<float>(steps);
        PointerMove(kDriverId, from + (to - from) * t);
    }
    Selectable* s = pressed.get();
    Layout();
    // Decided before PointerUp with the test PointerUp makes itself, because the click's handler
    // may change the tree and spoil the answer.
    bool clicks = s && s->IsInteractable() && HitTestLaidOut(to).selectable == s;
    Object* target = s ? &s->object() : nullptr;
    PointerUp(kDriverId, to);
    return clicks ? target : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::vector<UiSystem::Batch> UiSystem::Batches(const std::vector<UiDrawItem>& items,
                                               bool onScreenOnly) {
    // Only the last batch can be extended, which keeps the drawing order: textures A, A, B, A give
    // three batches, not two.
    std::vector<Batch> out;
    UiTriangles tris;
    for (const UiDrawItem& item : items) {
        if (onScreenOnly && !item.onScreen)
            continue;
        Graphic* g = item.graphic.get();
        if (!g)
            continue;
        tris.clear();
        g->Build(item.screenRect, item.scale, tris);
        if (tris.empty())
            continue;
        const Texture* tex = g->drawTexture();
        // Neighbours with the same texture and order share a batch.
        if (out.empty() || out.back().texture != tex || out.back().order != item.order) {
            out.push_back(Batch{tex, item.order, {}});
        }
        out.back().triangles.insert(out.back().triangles.end(), tris.begin(), tris.end());
    }
    return out;
}

std::vector<UiSystem::Batch> UiSystem::BuildBatches(bool onScreenOnly) {
    EnsureLayout();
    return Batches(items_, onScreenOnly);
}

// Lays the camera's canvases out afresh into a list of its own, so items_ and the kept layouts
// stay untouched. The results stored in the elements and their transforms are still written.
std::vector<UiSystem::Batch> UiSystem::BuildCameraBatches(const Camera& camera,
                                                          uint32_t cullingMask) {
    std::vector<UiDrawItem> items;
    std::vector<Canvas*> canvases = Canvas::enabledCanvases(engine_);
    for (Canvas* c : canvases) {
        if (&c->object().engine() != &engine_ || !c->isActiveAndEnabled() ||
            !IsRootCanvasInTree(*c))
            continue;
        if (c->drawCamera() != &camera)
            continue;
        int layer = c->object().layer();
        // The range test must come before the shift, which is undefined for a negative layer or
        // one above 31.
        if (layer < 0 || layer > 31 || !(cullingMask & (1u << layer)))
            continue;
        PixelRect r = camera.pixelRect();
        LayoutCanvas(*c, {r.x, r.y, r.width, r.height}, true, items, true);
    }
    SortItems(items);
    return Batches(items, false);
}

void UiSystem::Submit() {
    EnsureLayout();
    const float height = static_cast<float>(screenSize().y);
    std::vector<OverlayVertex>& verts = overlayScratch_;
    UiTriangles& tris = trianglesScratch_;
    Overlay& overlay = Overlay::Of(engine_);
    // Graphic by graphic in drawing order; the overlay joins neighbours with one texture and
    // order into one batch, as BuildBatches does. Graphics that keep their vertices (texts) are
    // only copied while they do not change.
    for (const UiDrawItem& item : items_) {
        if (!item.onScreen)
            continue;
        Graphic* g = item.graphic.get();
        if (!g)
            continue;
        // Null means the graphic keeps nothing and is built below. An empty list is an answer too:
        // there is nothing to draw, and no build follows.
        if (const std::vector<OverlayVertex>* kept =
                g->KeptOverlay(item.screenRect, item.scale, height)) {
            if (!kept->empty())
                overlay.Add(g->drawTexture(), kept->data(), kept->size(), item.order);
            continue;
        }
        tris.clear();
        g->Build(item.screenRect, item.scale, tris);
        if (tris.empty())
            continue;
        verts.clear();
        verts.reserve(tris.size());
        // The overlay counts y from the top, the UI from the bottom: on a 1080 high screen, y =
        // 100 becomes 980.
        for (const UiVertex& v : tris)
            verts.push_back(OverlayVertex{{v.position.x, height - v.position.y}, v.uv, v.color});
        overlay.Add(g->drawTexture(), verts.data(), verts.size(), item.order);
    }
}

void UiSystem::OnFrameBegin() {
    // Pointer events lay out when they need to; a frame without taps costs nothing here.
    if (readInput)
        ReadInput();
}

// The UI's phase comes before the renderer's, so what it submits is drawn in this frame.
void UiSystem::OnRender() {
    // Forced, so that changes made during the frame are drawn in it. Submit's EnsureLayout then
    // finds this frame's layout and adds no second pass.
    Layout();
    Submit();
}

}  // namespace sl::ui
