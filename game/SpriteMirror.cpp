#include <game/SpriteMirror.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/ui/Image.h>

void SpriteMirror::Copy() {
    sl::ui::Image* own = object().GetComponent<sl::ui::Image>();
    if (!own || !source || own->sprite == source->sprite)
        return;
    own->sprite = source->sprite;
}

SL_REGISTER_COMPONENT(SpriteMirror, "SpriteMirror") {
    SL_FIELD(source);
}
