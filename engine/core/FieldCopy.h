#pragma once
// Copying a described field from a component into another of its type, as a template object's
// copy does: the value by assignment (so assets made in code and whole module structs come along
// as they are), then every reference in it that points into the copied tree re-pointed at the
// copy. The registry makes one such copy for every field it describes (FieldInfo::copy), so a
// field added to a type's description is copied with no further code.
//
// FieldCopy<F>::Remap re-points the references a value of F holds: handles and lists of them do;
// plain values hold none. A struct that holds references specialises it next to its FieldCodec.
#include <type_traits>
#include <vector>

#include <engine/core/Handle.h>

namespace sl {

class Component;
class Object;

// Where the references into a copied tree point in the copy.
class CopyReferences {
  public:
    virtual ~CopyReferences() = default;
    // The copy of `original`, or `original` itself when it lies outside the copied tree.
    virtual Object* CopyOf(Object* original) const = 0;
    // The copy of `original`; `original` itself when it lies outside the copied tree, null when
    // its object was copied but it was not.
    virtual Component* CopyOf(Component* original) const = 0;

    template <class T>
    Handle<T> Remap(const Handle<T>& reference) const {
        T* target = reference.get();
        if (!target)
            return {};
        if constexpr (std::is_same_v<T, Object>) {
            return Handle<T>(CopyOf(target));
        } else {
            return Handle<T>(dynamic_cast<T*>(CopyOf(static_cast<Component*>(target))));
        }
    }
};

template <class F, class = void>
struct FieldCopy {
    static void Remap(F&, const CopyReferences&) {}
};

template <class T>
struct FieldCopy<Handle<T>> {
    static void Remap(Handle<T>& reference, const CopyReferences& refs) {
        reference = refs.Remap(reference);
    }
};

template <class T>
struct FieldCopy<std::vector<T>> {
    static void Remap(std::vector<T>& list, const CopyReferences& refs) {
        if constexpr (!std::is_same_v<T, bool>) {
            for (T& element : list) FieldCopy<T>::Remap(element, refs);
        }
    }
};

}  // namespace sl
