#pragma once
// What a method and a property of a registry class have alike: their list
// and position in it, the registry whose arena holds them, the name, the
// body they share with their copies (copied on the first change), the kept
// class of the value scripts see, and the mostly empty texts out of line.
//
// Bodies are shared inside one registry only: members outside every
// registry may belong to different threads.

#include "engine/class_registry_collection.h"

#include <QString>
#include <cstdint>
#include <memory_resource>
#include <type_traits>

namespace kv {

// Constant-initialised: no guard on every read of an absent text.
inline const QString kNoMemberText;

// Item is the member class, List its list, Body the shared body (with
// FRefs, FName and FNameHash).
template <class Item, class List, class Body> class TsxMember {
public:
    TsxMember(const TsxMember&) = delete;
    TsxMember& operator=(const TsxMember&) = delete;

    List* Collection() const { return FCollection; }
    int Index() const { return FIndex; }
    QString DisplayName() const { return Name(); }
    TsxCustomScripter* Scripter() const { return ScripterOf(FRegistry); }
    // The class the member belongs to.
    TsxClass* sxClass() const { return FCollection ? FCollection->sxClass() : nullptr; }

    const QString& Name() const { return FBody->FName; }
    std::uint32_t NameHash() const { return FBody->FNameHash; }
    void SetName(const QString& value) {
        const bool renamed = !SameName(Name(), value);
        const bool wasUnnamed = Name().isEmpty();
        Body& body = MutableBody();
        body.FName = value;
        if (!renamed) return;
        body.FNameHash = kv::NameHash(value);
        if (FCollection) FCollection->NameChanged(static_cast<Item*>(this), wasUnnamed);
    }
    const QString& LibContext() const { return FTexts ? FTexts->FLibContext : kNoMemberText; }
    void SetLibContext(const QString& value) {
        if (FTexts || !value.isEmpty()) Texts().FLibContext = value;
    }

protected:
    using TCollection = List;

    TsxMember(TsxClasses* registry, Body* body) : FRegistry(registry), FBody(body) {}
    // The item leaves its list first (the item's own destructor does it,
    // as the list knows items by their own type).
    ~TsxMember() {
        ReleaseBody();
        if (FTexts) DeleteIn(Arena(), FTexts);
    }

    static bool CanShareBodies(const TsxArena* a, const TsxArena* b) { return a && a == b; }
    // A body of its own, equal to `from`, in the arena.
    static Body* CopyBody(TsxArena* arena, const Body& from) {
        Body* own;
        if constexpr (std::is_constructible_v<Body, const Body&, std::pmr::memory_resource*>)
            own = NewIn<Body>(arena, from, ResourceOf(arena));
        else
            own = NewIn<Body>(arena, from);
        own->FRefs = 1;
        return own;
    }
    // One reference to the source's body for a member in `arena`: the body
    // itself where it can be shared, else a copy.
    static Body* BodyFor(const TsxMember& source, TsxArena* arena) {
        if (!CanShareBodies(source.Arena(), arena)) return CopyBody(arena, *source.FBody);
        ++source.FBody->FRefs;
        return source.FBody;
    }
    // Takes the source's body (shared or copied) in place of its own.
    void TakeBody(const TsxMember& source) {
        if (source.FBody == FBody) return;
        Body* body = BodyFor(source, Arena());
        ReleaseBody();
        FBody = body;
    }

    TsxArena* Arena() const { return ArenaOf(FRegistry); }
    // The body for changing it: copied first when shared.
    Body& MutableBody() {
        if (FBody->FRefs > 1) {
            Body* own = CopyBody(Arena(), *FBody);
            --FBody->FRefs;
            FBody = own;
        }
        return *FBody;
    }
    void ReleaseBody() {
        if (FBody && --FBody->FRefs == 0) DeleteIn(Arena(), FBody);
        FBody = nullptr;
    }
    TsxMemberTexts& Texts() {
        if (!FTexts) FTexts = NewIn<TsxMemberTexts>(Arena());
        return *FTexts;
    }
    // The name of the class of the value (the record-type name).
    const QString& ClassNameText() const { return FTexts ? FTexts->FClassName : kNoMemberText; }
    void SetClassNameText(const QString& value) {
        if (FTexts || !value.isEmpty()) Texts().FClassName = value;
    }
    TsxClass* KeptClass() const { return FKeptClass; }
    void SetKeptClass(TsxClass* value) { FKeptClass = value; }

    List* FCollection = nullptr;
    int FIndex = 0;
    TsxClasses* FRegistry; // none outside every registry
    Body* FBody;
    // The class of the value as scripts see it, once resolved.
    TsxClass* FKeptClass = nullptr;
    TsxMemberTexts* FTexts = nullptr;
};

} // namespace kv
