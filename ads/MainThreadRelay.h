#pragma once
// SDK events arrive on the SDK's thread. OnMainThread turns a component's handler into an event
// handler that may be called on any thread: it posts the call to the engine's dispatch queue, where
// it runs at the start of the next frame if the component is still there. The engine must outlive
// the SDK objects' events (the simulated networks are removed before their engine).
#include <engine/core/Engine.h>
#include <engine/core/Handle.h>
#include <kit/adsdk/AdEvent.h>

template <class C, class Args>
typename sl::adsdk::AdEvent<Args>::Handler OnMainThread(
    C& component, void (C::*handler)(const sl::adsdk::AdSender&, const Args&)) {
    sl::DispatchQueue* queue = &component.engine().dispatch();
    sl::Handle<C> target(&component);
    return [queue, target, handler](const sl::adsdk::AdSender& sender, const Args& args) {
        queue->Post([target, handler, sender, args] {
            if (C* c = target.get())
                (c->*handler)(sender, args);
        });
    };
}
