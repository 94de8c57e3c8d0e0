/*
 * Copies the source image's sprite onto this object's own image when the two differ, and does
 * nothing while either image is missing.
 */
#include <game/SpriteMirror.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Image.h>

namespace game {

void SpriteMirror::Copy() {
    sl::ui::Image* own = object().GetComponent<sl::ui::Image>();
    if (!own || !source || own->sprite == source->sprite)
        return;
    own->sprite = source->sprite;
}

}  // namespace game

SL_REGISTER_COMPONENT(game::SpriteMirror, "SpriteMirror") {
    SL_FIELD(source);
}
