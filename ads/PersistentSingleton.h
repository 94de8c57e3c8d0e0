#pragma once
// One live instance of a component type for the whole run, kept through scene loads and reached
// from any scene of that engine as T::Instance(engine). The first T to come into being wins; copies
// that arrive with later scenes remove their whole scene object when they are created. Main thread
// only.
#include <engine/core/Engine.h>
#include <engine/core/Handle.h>

template <class T>
class PersistentSingleton : public sl::Component {
  public:
    // The engine's surviving T: the registered one, else the first live T in its loaded scenes,
    // else a new T on a new object. Never null.
    static T* Instance(sl::Engine& engine) {
        sl::Handle<T>& instance = Registered(engine);
        if (!Alive(instance))
            instance = engine.template FindComponent<T>();
        // A scene still being built has not switched its objects on yet: a configured copy in it
        // is the one to serve, not a blank new one. A copy on an object that is switched off (or
        // under one) is no live instance: it would never run its creation step, never be kept
        // through loads, and a later Instance() would replace it.
        if (!Alive(instance)) {
            for (T* t : engine.template FindComponents<T>(true)) {
                if (SwitchedOn(*t)) {
                    instance = t;
                    break;
                }
            }
        }
        if (!Alive(instance)) {
            sl::Object* object = engine.CreateObject();
            T* added = object->template AddComponent<T>();
            // Inside an object batch the creation step waits for the batch's end; the new instance
            // must be the registered, surviving one already.
            instance = added;
            engine.DontDestroyOnLoad(object);
        }
        return instance.get();
    }

    // The creation step.
    void OnCreate() override {
        sl::Handle<T>& instance = Registered(engine());
        if (!Alive(instance))
            instance = static_cast<T*>(this);
        if (instance.get() == this) {
            engine().DontDestroyOnLoad(&object());
        } else {
            engine().Destroy(&object());
        }
    }

  private:
    // The registered instance, one per engine (kept by the engine, so none outlives it).
    struct Slot {
        sl::Handle<T> instance;
    };
    static sl::Handle<T>& Registered(sl::Engine& engine) {
        return engine.template GetOrMake<Slot>().instance;
    }

    // Not destroyed, and its object and every ancestor switched on: active now, or once the
    // scene being built switches its objects on.
    static bool SwitchedOn(const T& t) {
        if (t.destroyPending())
            return false;
        for (const sl::Object* o = &t.object(); o; o = o->parent()) {
            if (!o->activeSelf())
                return false;
        }
        return true;
    }

    // A destroyed instance, or one whose destroy is pending, counts as none.
    static bool Alive(const sl::Handle<T>& instance) {
        T* t = instance.get();
        return t && !t->destroyPending();
    }
};
