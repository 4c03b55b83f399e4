#pragma once
// The common root of every host object: TObject, its class descriptor
// (TClass) and the registry of live objects.
//
// Objects travel in script values as their address. Before such a number is
// used as an object again it is checked against the registry of live
// objects, so a stale or invented number is refused instead of crashing.

#include <QString>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace kv {

class TObject;
class TComponent;
class TCollection;
class TCollectionItem;
struct TClassInfo;
class TClassReflection;

// A class reference: the descriptor of a class, shared and immutable.
using TClass = const TClassInfo*;

// Free of an object whose code is running leaves it whole and frees it once
// that code has returned (deferred_free.h); true when the free was deferred.
bool FreeLaterIfBusy(TObject* object);

struct TClassInfo {
    using CreateProc = TObject* (*)();
    using CreateComponentProc = TComponent* (*)(TComponent* owner);
    using CreateItemProc = TCollectionItem* (*)(TCollection* collection);

    TClassInfo(const char* name, TClass parent, CreateProc create, CreateComponentProc createComponent,
               CreateItemProc createItem = nullptr)
        : FName(QString::fromLatin1(name)), FParent(parent), FCreate(create), FCreateComponent(createComponent),
          FCreateItem(createItem) {}

    QString FName;
    TClass FParent;
    // Default constructor (none for abstract classes or classes that need arguments).
    CreateProc FCreate;
    // The virtual component constructor Create(AOwner), for TComponent descendants.
    CreateComponentProc FCreateComponent;
    // The virtual collection-item constructor Create(Collection).
    CreateItemProc FCreateItem;
    // Members described by the reflection layer; filled at registration.
    mutable const TClassReflection* FReflection = nullptr;

    const QString& ClassName() const { return FName; }
    TClass ClassParent() const { return FParent; }
    bool InheritsFrom(TClass other) const {
        for (TClass c = this; c; c = c->FParent)
            if (c == other) return true;
        return false;
    }
    TObject* NewInstance() const { return FCreate ? FCreate() : nullptr; }
};

namespace detail {
template <class T> TClassInfo::CreateProc DefaultFactory() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return []() -> TObject* { return new T(); };
    else
        return nullptr;
}
template <class T> TClassInfo::CreateComponentProc ComponentFactory() {
    // The base test keeps out classes whose constructor merely accepts a
    // pointer (a bool parameter does).
    if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*> &&
                  !std::is_abstract_v<T>)
        return [](TComponent* owner) -> TComponent* { return new T(owner); };
    else
        return nullptr;
}
template <class T> TClassInfo::CreateItemProc CollectionItemFactory() {
    if constexpr (std::is_base_of_v<TCollectionItem, T> && std::is_constructible_v<T, TCollection*> &&
                  !std::is_abstract_v<T>)
        return [](TCollection* collection) -> TCollectionItem* { return new T(collection); };
    else
        return nullptr;
}
// Makes the descriptor of a class the first time its StaticClass is called;
// never freed. Out of line, so that StaticClass, called on every class test,
// is a load and a test. Threads that race here each make one and all keep
// the first that was stored.
template <class Self, class Parent>
[[gnu::noinline]] TClass MakeClassInfo(std::atomic<TClass>& info, const char* name) {
    const TClassInfo* made = new TClassInfo(name, Parent::StaticClass(), DefaultFactory<Self>(),
                                            ComponentFactory<Self>(), CollectionItemFactory<Self>());
    TClass stored = nullptr;
    if (info.compare_exchange_strong(stored, made, std::memory_order_acq_rel)) return made;
    delete made;
    return stored;
}
} // namespace detail

// Declares the class descriptor of a TObject descendant. Place it first in
// the class body: KV_OBJECT(TMyClass, TParent)
#define KV_OBJECT(Self, Parent)                                                                             \
public:                                                                                                     \
    using inherited = Parent;                                                                               \
    static ::kv::TClass StaticClass() {                                                                     \
        static constinit ::std::atomic<::kv::TClass> info = nullptr;                                        \
        if (const ::kv::TClass made = info.load(::std::memory_order_acquire)) [[likely]]                    \
            return made;                                                                                    \
        return ::kv::detail::MakeClassInfo<Self, Parent>(info, #Self);                                      \
    }                                                                                                       \
    ::kv::TClass ClassType() const override { return StaticClass(); }                                       \
    /* Defined by the class's KV_REFLECT block (reflection_builder.h). */                                   \
    static bool KvReflection();                                                                             \
                                                                                                            \
private:

class TObject {
public:
    TObject();
    TObject(const TObject&);
    TObject& operator=(const TObject&) { return *this; }
    virtual ~TObject();

    static TClass StaticClass();
    virtual TClass ClassType() const;
    // Installs the class's members for scripts; defined by its KV_REFLECT
    // block. Calling it (see ReflectedClass) keeps the block in the program.
    static bool KvReflection();

    QString ClassName() const { return ClassType()->ClassName(); }
    bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
    template <class T> bool Is() const { return InheritsFrom(T::StaticClass()); }

    // Called once after construction by code that creates objects by class
    // reference, and before destruction by Free; TComponent uses them.
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}

    // Whether code of the object is running now (a routine of a script form
    // or of a unit, a run of a scripter): freeing it then would pull the
    // ground from under that code.
    virtual bool CodeRunning() const { return false; }

    // Frees the object (nil-safe), as the platform's Free. An object whose
    // code is running, or that is held (TObjectHold), is freed once that
    // code has returned, as the framework's Release does.
    static void Free(TObject* obj) {
        if (obj && !FreeLaterIfBusy(obj)) {
            obj->BeforeDestruction();
            delete obj;
        }
    }
};

// The class with its members installed. A library's list of script classes
// names each class through this: the call refers to the class's KV_REFLECT
// block, so the static linker cannot leave the block out of the program (a
// block in a file nothing else refers to is dropped, and its class has no
// members), and a class without a block of its own does not link.
template <class T> TClass ReflectedClass() {
    T::KvReflection();
    return T::StaticClass();
}

// The registry of live objects.
bool IsLiveObject(const void* address);
// The object at the address when it is live, else nullptr.
TObject* LiveObject(std::int64_t address);
// Number of live objects (for tests and leak checks).
std::size_t LiveObjectCount();

// Checked down-cast: nullptr when obj is nil or not of class T.
template <class T> T* ObjectAs(TObject* obj) {
    return obj && obj->InheritsFrom(T::StaticClass()) ? static_cast<T*>(obj) : nullptr;
}

// Frees an object and clears the pointer, as the platform's FreeAndNil.
template <class T> void FreeAndNil(T*& obj) {
    T* p = obj;
    obj = nullptr;
    TObject::Free(p);
}

} // namespace kv
