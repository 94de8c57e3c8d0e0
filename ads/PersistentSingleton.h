#pragma once
// One live instance of a component type for the whole run, kept through scene loads and reached
// from any scene as T::Instance(). The first T to come into being wins; copies that arrive with
// later scenes remove their whole scene object when they are created. Main thread only.
#include <engine/core/Engine.h>
#include <engine/core/Handle.h>

template <class T>
class PersistentSingleton : public sl::Component {
  public:
    // The surviving T: the registered one, else the first live T in the loaded scenes, else a new
    // T on a new object. Never null while an engine runs.
    static T* Instance() {
        if (!Alive())
            _instance = sl::Engine::Current().template FindComponent<T>();
        // A scene still being built has not switched its objects on yet: a configured copy in it
        // is the one to serve, not a blank new one. A copy on an object that is switched off (or
        // under one) is no live instance: it would never run its creation step, never be kept
        // through loads, and a later Instance() would replace it.
        if (!Alive()) {
            for (T* t : sl::Engine::Current().template FindComponents<T>(true)) {
                if (SwitchedOn(*t)) {
                    _instance = t;
                    break;
                }
            }
        }
        if (!Alive()) {
            sl::Engine& engine = sl::Engine::Current();
            sl::Object* object = engine.CreateObject();
            T* added = object->template AddComponent<T>();
            // Inside an object batch the creation step waits for the batch's end; the new instance
            // must be the registered, surviving one already.
            _instance = added;
            engine.DontDestroyOnLoad(object);
        }
        return _instance.get();
    }

    // The creation step.
    void OnCreate() override {
        if (!Alive())
            _instance = static_cast<T*>(this);
        if (_instance.get() == this) {
            engine().DontDestroyOnLoad(&object());
        } else {
            engine().Destroy(&object());
        }
    }

  private:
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
    static bool Alive() {
        T* t = _instance.get();
        return t && !t->destroyPending();
    }

    inline static sl::Handle<T> _instance;
};
