#pragma once
// References to objects that someone else frees.
//
// A host object's slot that a script can fill with an object (a form, a
// bitmap, a dataset, a list the script made) cannot know when the script
// frees that object. TObjectRef remembers the object with its construction
// number in the registry of live objects and reads nil once the object is
// gone, even when a new object has taken its address. The reflection layer
// reads and writes it as the plain object pointer.
//
// TOwnedRef is the slot its holder fills with an object of its own making
// (created on first use, say) and a script may fill with one of its own:
// the holder frees what it made, never what a script put there.
//
// TDefaultedRef is the slot its holder cannot do without (the window it
// writes to): with nil written, or its object freed, it reads the holder's
// own object again.

#include "platform/rtl/live_objects.h"
#include "platform/rtl/object.h"

#include <cstdint>

namespace kv {

template <class T> class TObjectRef {
public:
    TObjectRef() = default;
    TObjectRef(T* object) { Set(object); }
    TObjectRef& operator=(T* object) {
        Set(object);
        return *this;
    }

    // The object while it lives, else nil.
    T* Get() const { return FObject && LiveObjectSerial(FBase) == FSerial ? FObject : nullptr; }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

private:
    void Set(T* object) {
        FObject = object;
        FBase = object;
        FSerial = object ? LiveObjectSerial(FBase) : 0;
    }

    // Kept as well as the object, so that reading the slot needs no more
    // than a declaration of T.
    T* FObject = nullptr;
    const TObject* FBase = nullptr;
    std::uint64_t FSerial = 0;
};

template <class T> class TOwnedRef {
public:
    TOwnedRef() = default;
    TOwnedRef(const TOwnedRef&) = delete;
    TOwnedRef& operator=(const TOwnedRef&) = delete;
    ~TOwnedRef() { TObject::Free(FMade.Get()); }

    // Another object in the slot, the holder's own or not; what the holder
    // made stays its own until the holder goes.
    TOwnedRef& operator=(T* object) {
        FShown = object;
        return *this;
    }
    // An object the holder made, shown in the slot and freed with it (the
    // one it made before goes now, unless that is the one shown).
    T* Keep(T* made) {
        if (T* previous = FMade.Get(); previous && previous != made) TObject::Free(previous);
        FMade = made;
        FShown = made;
        return made;
    }

    // Empties the slot, freeing the holder's own object.
    void Release() {
        T* made = FMade.Get();
        FMade = nullptr;
        FShown = nullptr;
        TObject::Free(made);
    }

    T* Get() const { return FShown.Get(); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

private:
    TObjectRef<T> FShown;
    TObjectRef<T> FMade;
};

template <class T> class TDefaultedRef {
public:
    void SetDefault(T* object) { FDefault = object; }
    TDefaultedRef& operator=(T* object) {
        FSet = object;
        return *this;
    }

    T* Get() const {
        if (T* set = FSet.Get()) return set;
        return FDefault.Get();
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

private:
    TObjectRef<T> FSet;
    TObjectRef<T> FDefault;
};

} // namespace kv
