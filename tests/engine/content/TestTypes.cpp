#include "TestTypes.h"

#include <fstream>
#include <sstream>

#include <engine/core/Assets.h>
#include <engine/core/TypeRegistry.h>

namespace sl::test {

namespace {
Result<std::shared_ptr<Asset>> LoadNote(const std::filesystem::path& file, std::string_view name) {
    auto note = std::make_shared<NoteAsset>();
    if (file.empty()) {
        note->text = std::string(name);
        return std::shared_ptr<Asset>(note);
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    note->text = text.str();
    while (!note->text.empty() && note->text.back() == '\n') note->text.pop_back();
    return std::shared_ptr<Asset>(note);
}

[[maybe_unused]] const bool kMoodNames = [] {
    TypeRegistry::Global().RegisterEnum<Mood>({{"Calm", 0}, {"Angry", 1}, {"Sleepy", 5}});
    return true;
}();
}  // namespace

SL_REGISTER_ASSET_LOADER(NoteAsset, "note", &LoadNote);

SL_REGISTER_COMPONENT(Shape, "Shape") { type.Field("size", &Shape::size); }

SL_REGISTER_COMPONENT(Ball, "Ball") { type.Base<Shape>(); }

SL_REGISTER_COMPONENT(Marker, "Marker") { type.Field("id", &Marker::id); }

SL_REGISTER_COMPONENT(Probe, "Probe") {
    type.Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("flag", &Probe::flag)
        .Field("label", &Probe::label)
        .Field("offset", &Probe::offset)
        .Field("size", &Probe::size)
        .Field("tint", &Probe::tint)
        .Field("glow", &Probe::glow)
        .Field("mood", &Probe::mood)
        .Field("numbers", &Probe::numbers)
        .Field("names", &Probe::names)
        .Field("target", &Probe::target)
        .Field("other", &Probe::other)
        .Field("shape", &Probe::shape)
        .Field("anything", &Probe::anything)
        .Field("asset", &Probe::asset)
        .Field("builtin", &Probe::builtin)
        .Field("targets", &Probe::targets)
        .Field("turn", &Probe::turn);
}

}  // namespace sl::test
