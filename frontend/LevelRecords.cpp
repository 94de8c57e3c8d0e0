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

sl::Color MedalColor(Medal medal) {
    switch (medal) {
        case Medal::Gold:
            return {1.0f, 0.82f, 0.2f, 1.0f};
        case Medal::Silver:
            return {0.85f, 0.88f, 0.92f, 1.0f};
        case Medal::Bronze:
            return {0.86f, 0.55f, 0.3f, 1.0f};
        case Medal::None:
            break;
    }
    return sl::Color::White();
}

}  // namespace

void LevelRecords::OnFirstFrame() {
    sl::Object* parent = levelsParent.get();
    if (!parent)
        return;
    sl::Store& store = sl::Store::Current();
    for (size_t i = 0; i < parent->childCount(); ++i) {
        sl::Object* record = parent->child(i)->FindChild("Record");
        auto* text = record ? record->GetComponent<sl::ui::Text>() : nullptr;
        if (!text)
            continue;
        const int level = static_cast<int>(i);
        const int best = store.GetInt(savekeys::LevelBestMs(level));
        if (best <= 0) {
            text->text.clear();
            continue;
        }
        int stored = store.GetInt(savekeys::LevelMedal(level));
        Medal medal = stored >= 0 && stored <= static_cast<int>(Medal::Gold)
                          ? static_cast<Medal>(stored)
                          : Medal::None;
        text->text = (medal == Medal::None ? std::string() : std::string(MedalName(medal)) + " ") +
                     FormatRaceTime(best);
        text->color = MedalColor(medal);
    }
}
