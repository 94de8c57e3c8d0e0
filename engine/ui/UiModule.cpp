/*
 * Registers the UI's component types with the engine's registry in one call, then adds the UI
 * script commands.
 */
#include <engine/ui/UiModule.h>

#include <engine/ui/Button.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Font.h>
#include <engine/ui/Graphic.h>
#include <engine/ui/Image.h>
#include <engine/ui/RawImage.h>
#include <engine/ui/Selectable.h>
#include <engine/ui/Slider.h>
#include <engine/ui/Text.h>
#include <engine/ui/Toggle.h>
#include <engine/ui/UiRect.h>

namespace sl::ui {
// Declared here rather than through a header; the definition must keep this exact signature and
// namespace, or linking fails.
void AddUiCommands(Registry& registry);
}

namespace sl {

void RegisterUi(Registry& registry) {
    registry.Add<sl::ui::Button, sl::ui::Canvas, sl::Font, sl::ui::Graphic, sl::ui::Image,
                 sl::ui::RawImage, sl::ui::Selectable, sl::ui::Slider, sl::ui::Text, sl::ui::Toggle,
                 sl::ui::UiRect>();
    ui::AddUiCommands(registry);
}

}  // namespace sl
