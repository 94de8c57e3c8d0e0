/*
 * Shows the entry of `effects` at `count` and hides it again before moving on. The first frame
 * fills `ps` with one slot per object, and Show() relies on both lists sharing an index. next()
 * and prev() wrap around and turn the toggle on, while onOff() makes the current entry follow the
 * toggle.
 */
#include <effects/breakup/demo/toggleControlSingle.h>

#include <engine/core/TypeRegistry.h>

namespace breakup {

void toggleControlSingle::ShowLabel() {
    if (!toggleText)
        return;
    size_t k = static_cast<size_t>(count);
    toggleText->text = k < effects.size() && effects[k] ? effects[k]->name() : std::string();
}

void toggleControlSingle::Show(int i, bool on) {
    // A negative index becomes a huge unsigned value, so the one size test covers both ends.
    size_t k = static_cast<size_t>(i);
    if (k >= effects.size() || !effects[k])
        return;
    effects[k]->SetActive(on);
    sl::ParticleSystem* system = k < ps.size() ? ps[k].get() : nullptr;
    if (!system)
        return;
    if (on) {
        system->Play(true);
    } else {
        system->Stop(true);
    }
}

void toggleControlSingle::OnFirstFrame() {
    ShowLabel();
    ps.clear();
    // An empty handle or an object without a particle system still takes a slot, which keeps the
    // indexes matched.
    for (auto& e : effects) ps.emplace_back(e ? e->GetComponent<sl::ParticleSystem>() : nullptr);
    count = 0;
    Show(0, true);
}

void toggleControlSingle::onOff() {
    Show(count, toggleButton && toggleButton->isOn());
}

void toggleControlSingle::next() {
    Show(count, false);
    int n = static_cast<int>(effects.size());
    count = count + 1 < n ? count + 1 : 0;
    ShowLabel();
    Show(count, true);
    if (toggleButton)
        toggleButton->SetIsOn(true);
}

void toggleControlSingle::prev() {
    Show(count, false);
    int n = static_cast<int>(effects.size());
    // With four effects, 0 goes to 3; an empty list stays at 0.
    count = count - 1 >= 0 ? count - 1 : (n > 0 ? n - 1 : 0);
    ShowLabel();
    Show(count, true);
    if (toggleButton)
        toggleButton->SetIsOn(true);
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::toggleControlSingle, "toggleControlSingle") {
    SL_FIELD(effects);
    SL_FIELD(toggleButton);
    SL_FIELD(toggleText);
    SL_FIELD(count);
    type.Handler("next", &breakup::toggleControlSingle::next);
    type.Handler("prev", &breakup::toggleControlSingle::prev);
    type.Handler("onOff", &breakup::toggleControlSingle::onOff);
}
