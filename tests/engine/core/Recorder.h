/*
 * Turns a component's lifecycle callbacks into "label.callback" strings, such as "a.enable", in a
 * journal that several recorders can share, while physics and after-frame callbacks are only
 * counted and frames are counted and listed just on request.
 */
#pragma once
// A component that writes each callback it receives into a shared journal, for order tests.
#include <string>
#include <vector>

#include <engine/core/Engine.h>

namespace sl::test {

struct Journal {
    std::vector<std::string> entries;
    void Add(const std::string& who, const char* what) { entries.push_back(who + "." + what); }
    void Clear() { entries.clear(); }
};

class Recorder : public Component {
  public:
    Recorder(Journal& journal, std::string label, bool everyFrame = false)
        : journal_(journal), label_(std::move(label)), everyFrame_(everyFrame) {}

    void OnCreate() override { journal_.Add(label_, "create"); }
    void OnEnable() override { journal_.Add(label_, "enable"); }
    void OnFirstFrame() override { journal_.Add(label_, "first"); }
    void OnFrame() override {
        ++frames;
        if (everyFrame_)
            journal_.Add(label_, "frame");
    }
    void OnPhysicsStep() override { ++steps; }
    void OnAfterFrame() override { ++afterFrames; }
    void OnDisable() override { journal_.Add(label_, "disable"); }
    void OnDestroy() override { journal_.Add(label_, "destroy"); }

    int frames = 0;
    int steps = 0;
    int afterFrames = 0;

  private:
    // Held by reference, so the journal must outlive the recorder: OnDestroy still writes here,
    // and that can come as late as the engine's own destruction.
    Journal& journal_;
    std::string label_;
    bool everyFrame_;
};

}  // namespace sl::test
