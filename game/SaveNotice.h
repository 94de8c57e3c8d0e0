#pragma once
// A small line at the top of the screen when saving goes wrong ("could not save: disk full") or
// the run plays on without its save file. It never blocks play: no panel, no input, gone after a
// few seconds; every new notice of the store shows again.
#include <engine/core/Engine.h>

#include <string>

namespace game {

class SaveNotice final : public sl::EngineSystem {
  public:
    static constexpr double kShowSeconds = 5.0;

    explicit SaveNotice(sl::Engine& engine);
    ~SaveNotice() override;

    // The notice is a 2D overlay, drawn in the frame it is laid out in.
    sl::SystemPhase phase() const override { return sl::SystemPhase::Ui; }
    void OnFrameBegin() override;
    void OnRender() override;

    // The line on screen now; empty when there is none.
    const std::string& visibleText() const { return text_; }

  private:
    sl::Engine& engine_;
    uint64_t shownSerial_ = 0;
    double shownAt_ = 0.0;
    std::string text_;
    struct Art;
    Art* art_ = nullptr;
};

}  // namespace game
