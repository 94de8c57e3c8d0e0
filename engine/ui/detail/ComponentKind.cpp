#include <engine/ui/detail/ComponentKind.h>

#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include <engine/core/Object.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Graphic.h>
#include <engine/ui/Selectable.h>
#include <engine/ui/UiRect.h>

namespace sl::ui::detail {

uint8_t KindOf(const Component& c) {
    // Keyed by the type_info's address: a type seen under two addresses just gets two entries.
    // The layout asks for every component of every UI object each frame: a small table in front
    // of the map answers most of those without hashing.
    struct Slot {
        const std::type_info* type = nullptr;
        uint8_t kind = 0;
    };
    static Slot recent[64];
    static std::unordered_map<const std::type_info*, uint8_t> kinds;
    const std::type_info* t = &typeid(c);
    Slot& slot = recent[(reinterpret_cast<uintptr_t>(t) >> 4) & 63];
    if (slot.type == t)
        return slot.kind;
    auto it = kinds.find(t);
    if (it != kinds.end()) {
        slot = {t, it->second};
        return it->second;
    }
    uint8_t k = 0;
    if (dynamic_cast<const Graphic*>(&c))
        k |= kGraphic;
    if (dynamic_cast<const Selectable*>(&c))
        k |= kSelectable;
    if (dynamic_cast<const UiRect*>(&c))
        k |= kUiRect;
    if (dynamic_cast<const Canvas*>(&c))
        k |= kCanvas;
    kinds.emplace(t, k);
    slot = {t, k};
    return k;
}

Graphic* FirstGraphic(const Object& o) {
    for (const auto& c : o.components()) {
        if (!c->destroyPending() && (KindOf(*c) & kGraphic))
            return static_cast<Graphic*>(c.get());
    }
    return nullptr;
}

UiRect* FirstUiRect(const Object& o) {
    for (const auto& c : o.components()) {
        if (!c->destroyPending() && (KindOf(*c) & kUiRect))
            return static_cast<UiRect*>(c.get());
    }
    return nullptr;
}

}  // namespace sl::ui::detail
