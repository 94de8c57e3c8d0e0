#pragma once
// Which UI roles a component plays, found once per concrete type: a dynamic_cast across shared
// libraries compares type names, and the layout asks for every component of every element every
// frame. Private to engine/ui.
#include <cstdint>

namespace sl {
class Component;
class Object;
}  // namespace sl

namespace sl::ui {

class Canvas;
class Graphic;
class Selectable;
class UiRect;

namespace detail {

enum KindBits : uint8_t { kGraphic = 1, kSelectable = 2, kUiRect = 4, kCanvas = 8 };

uint8_t KindOf(const Component& c);

// The first live component of a kind on an object, or null.
Graphic* FirstGraphic(const Object& o);
UiRect* FirstUiRect(const Object& o);

}  // namespace detail
}  // namespace sl::ui
