/*
 * Describes the test components, the enum and the note asset to the registry, so that scene files
 * can set them by name. A component's description lists the fields that can be written; Ball lists
 * none and takes size from Shape. Notes load through one function, from a file or from a bare
 * name.
 */
#include "TestTypes.h"

#include <fstream>
#include <sstream>

#include <engine/core/Assets.h>
#include <engine/core/TypeRegistry.h>

namespace sl::test {

namespace {
// An empty path means a built-in note, whose text is its name. Otherwise the whole file is read
// and the newlines at its end are dropped.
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

}  // namespace

}  // namespace sl::test

SL_REGISTRATION(sl::test::Mood) {
    registry.Check(
        registry.types().RegisterEnum<sl::test::Mood>({{"Calm", 0}, {"Angry", 1}, {"Sleepy", 5}}));
}

SL_REGISTER_ASSET_LOADER(sl::test::NoteAsset, "note", &sl::test::LoadNote);

SL_REGISTER_COMPONENT(sl::test::Shape, "Shape") {
    SL_FIELD(size);
}

SL_REGISTER_COMPONENT(sl::test::Ball, "Ball") {
    type.Base<sl::test::Shape>();
}

SL_REGISTER_COMPONENT(sl::test::Marker, "Marker") {
    SL_FIELD(id);
}

SL_REGISTER_COMPONENT(sl::test::Probe, "Probe") {
    SL_FIELD(count);
    SL_FIELD(speed);
    SL_FIELD(flag);
    SL_FIELD(label);
    SL_FIELD(offset);
    SL_FIELD(size);
    SL_FIELD(tint);
    SL_FIELD(glow);
    SL_FIELD(mood);
    SL_FIELD(numbers);
    SL_FIELD(names);
    SL_FIELD(target);
    SL_FIELD(other);
    SL_FIELD(shape);
    SL_FIELD(anything);
    SL_FIELD(asset);
    SL_FIELD(builtin);
    SL_FIELD(targets);
    SL_FIELD(turn);
}
