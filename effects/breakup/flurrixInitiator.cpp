/*
 * OnEnable walks the list once and either switches an entry on directly or hands its index to
 * executeFlurrix, one coroutine for each delayed entry.
 */
#include <effects/breakup/flurrixInitiator.h>

#include <engine/core/TypeRegistry.h>

#include <effects/breakup/flurrix.h>

namespace breakup {

void flurrixInitiator::OnEnable() {
    for (int i = 0; i < static_cast<int>(flurrixObjects.size()); ++i) {
        // With an interval of 0.01, entry 0 starts here and entry 3 waits 0.03 seconds; a zero or
        // negative interval starts the whole list in this loop.
        if (executionInterval * static_cast<float>(i) <= 0.0f) {
            // A wait always lasts until the next frame; a start without delay happens now.
            if (flurrix* f = flurrixObjects[static_cast<size_t>(i)].get())
                f->SetEnabled(true);
            continue;
        }
        StartCoroutine(executeFlurrix(i));
    }
}

void flurrixInitiator::OnDisable() {
    StopAllCoroutines();
    for (auto& f : flurrixObjects) {
        if (f)
            f->SetEnabled(false);
    }
}

sl::Routine flurrixInitiator::executeFlurrix(int i) {
    co_await sl::WaitGameSeconds(executionInterval * static_cast<float>(i));
    if (flurrix* f = flurrixObjects[static_cast<size_t>(i)].get())
        f->SetEnabled(true);
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::flurrixInitiator, "flurrixInitiator") {
    SL_FIELD(executionInterval);
    SL_FIELD(flurrixObjects);
}
