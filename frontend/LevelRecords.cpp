/*
 * Fills the text under each level button from the saved best time and medal, once, on the first
 * frame. A child's index under the parent is the level number used in the save keys, so the order
 * of the children decides which record each one shows. Buttons without a "Record" child or a Text
 * on it are skipped.
 */
#include <frontend/LevelRecords.h>

#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>
#include <engine/store/Store.h>
#include <engine/ui/Text.h>
#include <game/RaceRecord.h>
#include <game/SaveKeys.h>

SL_REGISTER_COMPONENT(LevelRecords, "LevelRecords") {
    SL_FIELD(levelsParent);
}

namespace {

sl::Color MedalColor(game::Medal medal) {
    switch (medal) {
        case game::Medal::Gold:
            return {1.0f, 0.82f, 0.2f, 1.0f};
        case game::Medal::Silver:
            return {0.85f, 0.88f, 0.92f, 1.0f};
        case game::Medal::Bronze:
            return {0.86f, 0.55f, 0.3f, 1.0f};
        case game::Medal::None:
            break;
    }
    return sl::Color::White();
}

}  // namespace

void LevelRecords::OnFirstFrame() {
    sl::Object* parent = levelsParent.get();
    if (!parent)
        return;
    sl::Store& store = sl::Store::Of(engine());
    for (size_t i = 0; i < parent->childCount(); ++i) {
        sl::Object* record = parent->child(i)->FindChild("Record");
        auto* text = record ? record->GetComponent<sl::ui::Text>() : nullptr;
        if (!text)
            continue;
        const int level = static_cast<int>(i);
        const int best = store.GetInt(game::savekeys::LevelBestMs(level));
        // Zero or less counts as no record: the label is emptied and its colour left alone.
        if (best <= 0) {
            text->text.clear();
            continue;
        }
        int stored = store.GetInt(game::savekeys::LevelMedal(level));
        // The range is checked before the cast, so a saved number below 0 or above Gold becomes
        // None, and the time is shown alone in white.
        game::Medal medal = stored >= 0 && stored <= static_cast<int>(game::Medal::Gold)
                                ? static_cast<game::Medal>(stored)
                                : game::Medal::None;
        text->text = (medal == game::Medal::None ? std::string()
                                                 : std::string(game::MedalName(medal)) + " ") +
                     game::FormatRaceTime(best);
        text->color = MedalColor(medal);
    }
}
