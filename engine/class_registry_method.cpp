/*
 * Implements the methods a registry class shows to scripts: their argument definitions, the
 * entries themselves and the list that owns them. Name, procedure, result and arguments sit in a
 * reference-counted body that copies inside one registry share, so code that changes an entry goes
 * through MutableBody, which first splits off a body of its own. Linking a class appends copies of
 * its ancestor's methods, left as pending slots where the body can be shared unchanged and made
 * into entries on lookup. Entries and bodies live in the registry's arena, or on the heap when the
 * class belongs to no registry.
 */
#include "engine/class_registry_method.h"

#include "engine/class_registry.h"

namespace kv {

namespace {

// Strips characters up to and including the blank at both ends.
QString TrimText(const QString& text) {
    // Text of blanks alone ends with begin equal to end and gives an empty string.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ') ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ') --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

[[noreturn]] void RaiseListIndex(int index) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

// ------------------------------------------------------------ argument definitions

void TsxDataDef::Assign(const TsxDataDef& source) {
    // The list pointer and the index are left out, so the target keeps its own place in its list.
    FName = source.FName;
    FDataType = source.FDataType;
    FModifier = source.FModifier;
    FDataTypeName = source.FDataTypeName;
    FDefaultValueText = source.FDefaultValueText;
}

TsxDataDefs::TsxDataDefs(const TsxDataDefs& other, std::pmr::memory_resource* resource)
    : FItems(other.FItems, resource) {
    // The copied entries still carry the other list's pointer until they are renumbered.
    Renumber();
}

// The entries are copied into the memory this list already uses; the source's memory resource is
// not taken over.
TsxDataDefs& TsxDataDefs::operator=(const TsxDataDefs& other) {
    if (this != &other) {
        FItems = other.FItems;
        Renumber();
    }
    return *this;
}

// Entries are held by value and know their list and position, so this has to run after every
// change to FItems.
void TsxDataDefs::Renumber() {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        FItems[i].FCollection = this;
        FItems[i].FIndex = static_cast<int>(i);
    }
}

TsxDataDef* TsxDataDefs::GetItem(int index) {
    if (index < 0 || index >= Count()) RaiseListIndex(index);
    return &FItems[static_cast<std::size_t>(index)];
}

const TsxDataDef* TsxDataDefs::GetItem(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndex(index);
    return &FItems[static_cast<std::size_t>(index)];
}

// The returned pointer lasts only until the list next changes, as growing or erasing can move the
// entries.
TsxDataDef* TsxDataDefs::Add(const QString& AName, TsxTypeKind ADataType, TsxArgumentModifier AModifier) {
    TsxDataDef& d = FItems.emplace_back();
    d.FName = AName;
    d.FDataType = ADataType;
    d.FModifier = AModifier;
    Renumber();
    return &d;
}

void TsxDataDefs::Delete(int index) {
    if (index < 0 || index >= Count()) RaiseListIndex(index);
    FItems.erase(FItems.begin() + index);
    Renumber();
}

void TsxDataDefs::Resize(int count) {
    if (count < 0) count = 0;
    FItems.resize(static_cast<std::size_t>(count));
    Renumber();
}

// ------------------------------------------------------------ methods

TsxMethodBody::TsxMethodBody(const TsxMethodBody& other, std::pmr::memory_resource* resource)
    : FName(other.FName), FNameHash(other.FNameHash), FProc(other.FProc),
      FResultDataType(other.FResultDataType), FIsClassMethod(other.FIsClassMethod),
      FResultType(other.FResultType), FArgCount(other.FArgCount), FDefArgCount(other.FDefArgCount),
      FByRefArgMask(other.FByRefArgMask), FCode(other.FCode), FResultClass(other.FResultClass),
      FArgDefs(other.FArgDefs, resource) {}

// Leaves the list while the entry is still whole; the base destructor then releases the body.
// Clear sets FCollection to null beforehand, so entries freed that way skip the search-free but
// costly erase and renumbering.
TsxMethod::~TsxMethod() {
    if (FCollection) FCollection->Detach(this);
}

// Lets a plain delete work for both kinds of entry. The arena is read before the destructor runs,
// because afterwards the entry can no longer be asked; DeleteIn then returns the memory to the
// heap only when there is no arena.
void TsxMethod::operator delete(TsxMethod* method, std::destroying_delete_t) {
    TsxArena* arena = method->Arena();
    DeleteIn(arena, method);
}

// A negative count is stored as given but leaves no definitions: -1 gives FArgCount -1 and an
// empty list. The early return keeps an unchanged count from splitting a shared body.
void TsxMethod::SetArgCount(int value) {
    const int wanted = value < 0 ? 0 : value;
    if (FBody->FArgCount == value && FBody->FArgDefs.Count() == wanted) return;
    TsxMethodBody& body = MutableBody();
    body.FArgCount = value;
    if (body.FArgDefs.Count() != wanted) body.FArgDefs.Resize(wanted);
}

namespace {
// A method bound to the source's scripter runs on the copy's; one bound to
// the source entry itself is bound to the copy.
TGenericProc Rebound(const TsxMethod& source, const TsxMethod& target, bool sameRegistry) {
    // Within one registry the scripter is the same, so only a binding to the entry itself needs
    // changing there.
    TGenericProc proc = source.Proc();
    if (!sameRegistry && source.Scripter() && proc.Data == static_cast<void*>(source.Scripter()))
        proc.Data = target.Scripter();
    else if (proc.Data == &source)
        proc.Data = const_cast<TsxMethod*>(&target);
    return proc;
}
} // namespace

void TsxMethod::Assign(const TsxMethod& source) {
    if (&source == this) return;
    // Both name facts are taken before TakeBody replaces the body that holds the old name.
    const bool renamed = !SameName(Name(), source.Name());
    const bool wasUnnamed = Name().isEmpty();
    const TGenericProc proc = Rebound(source, *this, source.FRegistry == FRegistry);
    TakeBody(source);
    // A private body is needed only when rebinding changed the procedure; otherwise the source's
    // body stays shared.
    if (!(FBody->FProc == proc)) MutableBody().FProc = proc;
    FKeptClass = source.FKeptClass;
    // Told last, since the list reads the new name through the body when it updates its table.
    if (renamed && FCollection) FCollection->NameChanged(this, wasUnnamed);
}

TsxClass* TsxMethod::UpdateObjectInfo(TsxClass*& ACurrentClass) {
    TsxClass* result = nullptr;
    if (ResultDataType() == tkClass) {
        TsxClass* owner = sxClass();
        TsxClasses* classes = owner ? owner->Collection() : nullptr;
        // A class resolved earlier, or carried over from the copied entry, wins over a new
        // resolution.
        if (FKeptClass) {
            result = FKeptClass;
        } else if (!ResultClass() || !classes ||
                   (classes->Host() && classes->Host()->DeferObjectResolution())) {
            result = GenericClass();
        } else if (classes->TestCheckLoaded(ResultClass(), result, ResultClassName())) {
            result->SetImplicitElement(this);
        }
    } else if (ResultDataType() == tkVariant) {
        result = GenericClass();
    }
    // Kept for later calls, including the generic class; a result that is neither class nor
    // variant resets it to none.
    FKeptClass = result;
    ACurrentClass = result;
    return result;
}

// Marks the listed arguments as var and rebuilds the mask: indices 0 and 2 give 1 | 4 = 5. Each
// index must be below the argument count, or GetItem raises the list error.
void TsxMethod::SetVarArgs(std::span<const std::uint8_t> argi) {
    TsxMethodBody& body = MutableBody();
    body.FArgDefs.Resize(body.FArgCount);
    body.FByRefArgMask = 0;
    for (std::uint8_t index : argi) {
        body.FArgDefs.GetItem(index)->SetModifier(moVar);
        body.FByRefArgMask |= 1u << (index % 32);
    }
    // MutableBody has separated this entry from copies that shared its body, so descendants must
    // be changed one by one. A method of the same name with another argument count is left alone.
    if (TsxClass* owner = sxClass())
        for (TsxClass* descendant : owner->Descendants()) {
            TsxMethod* same = descendant->MethodByName(Name());
            if (same && same->ArgCount() == ArgCount()) same->SetVarArgs(argi);
        }
}

// Reads the definition's modifier, not the mask; a position out of range answers false.
bool TsxMethod::IsByRefArg(int n) const {
    const TsxDataDefs& defs = ArgDefs();
    return n >= 0 && n < defs.Count() && defs.GetItem(n)->Modifier() == moVar;
}

// Gives each semicolon-separated part to the argument at the same position. "A: Integer = 5; B"
// names the first argument A with type Integer and default 5, and the second B with both texts
// empty. Surplus parts are ignored, and arguments beyond the last part keep their definitions.
void TsxMethod::UpdateParameterHints(const QString& AParameterHints) {
    QString text = TrimText(AParameterHints);
    for (int i = 0; !text.isEmpty() && i < ArgDefs().Count(); ++i) {
        QString segment;
        const qsizetype semicolon = text.indexOf(u';');
        if (semicolon < 0) {
            segment = text;
            text.clear();
        } else {
            segment = text.left(semicolon);
            text = text.mid(semicolon + 1);
        }
        QString defaultText, typeName;
        // The default is cut off before the colon is looked for, so a colon inside the default
        // text is not taken for the type separator.
        if (const qsizetype eq = segment.indexOf(u'='); eq >= 0) {
            defaultText = TrimText(segment.mid(eq + 1));
            segment.truncate(eq);
        }
        if (const qsizetype colon = segment.indexOf(u':'); colon >= 0) {
            typeName = TrimText(segment.mid(colon + 1));
            segment.truncate(colon);
        }
        TsxDataDef* def = MutableArgDefs().GetItem(i);
        def->SetName(TrimText(segment));
        def->SetDataTypeName(typeName);
        def->SetDefaultValueText(defaultText);
    }
}

// Type information comes first, then the recorded class name, then a general name for the kind;
// other kinds give an empty string.
QString TsxMethod::ResultTypeName() const {
    if (ResultType()) return ResultType()->Name;
    if (!ResultClassName().isEmpty()) return ResultClassName();
    switch (ResultDataType()) {
    case tkInteger:
    case tkInt64: return QStringLiteral("Integer");
    case tkFloat: return QStringLiteral("Double");
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: return QStringLiteral("string");
    default: return QString();
    }
}

// False as long as no script library class has been set.
bool TsxMethod::ReturnsLibrary() const {
    const TClass library = ScripterLibraryClass().Class;
    return ResultClass() && library && ResultClass()->InheritsFrom(library);
}

// ------------------------------------------------------------ the list

TsxMethod* TsxMethod::Make(TsxClasses* registry, TsxMethodBody* body) {
    return NewIn<TsxMethod>(ArenaOf(registry), registry, body);
}

TsxClasses* TsxMethods::Registry() const {
    return FRegistry;
}

TsxMethod* TsxMethods::Add() {
    TsxClasses* registry = Registry();
    TsxArena* arena = ArenaOf(registry);
    auto* m = NewIn<TsxMethod>(arena, registry, NewIn<TsxMethodBody>(arena, ResourceOf(arena)));
    // Append sets only the index, so the list pointer has to be set here.
    m->FCollection = this;
    Append(m);
    return m;
}

TsxMethod* TsxMethods::AddCopy(const TsxMethod& source) {
    TsxClasses* registry = Registry();
    TsxArena* arena = ArenaOf(registry);
    TsxMethodBody* body = TsxMethod::BodyFor(source, arena);
    auto* m = NewIn<TsxMethod>(arena, registry, body);
    // The entry must exist before rebinding, because a method bound to its source entry needs the
    // copy's address.
    const TGenericProc proc = Rebound(source, *m, source.FRegistry == registry);
    if (!(body->FProc == proc)) m->MutableBody().FProc = proc;
    m->FKeptClass = source.FKeptClass;
    m->FCollection = this;
    Append(m);
    return m;
}

void TsxMethods::AppendCopiesOf(const TsxMethods& source, const QString& library) {
    const bool wasEmpty = Count() == 0;
    // A copy can stay pending while it shares its body unchanged: same
    // registry, no library context to stamp, not bound to its source entry.
    const bool sameArena =
        TsxMethod::CanShareBodies(ArenaOf(source.Registry()), ArenaOf(Registry())) && library.isEmpty();
    Reserve(source.Count() + kOwnMembersGuess);
    for (int i = 0; i < source.Count(); ++i) {
        const TsxMethod* made = source.MadeAt(i);
        // Only a made entry can be bound to itself, as a pending slot has no entry to point to.
        const bool canShare = sameArena && !(made && made->Proc().Data == made);
        AppendCopyOf(source, i, canShare, [&](const TsxMethod& m) {
            TsxMethod* copy = AddCopy(m);
            if (copy->LibContext().isEmpty()) copy->SetLibContext(library);
        });
    }
    // The source's table stores positions, which match here only if the copies start at position
    // 0.
    if (wasEmpty) TakeNamesFrom(source);
}

TsxMethod* TsxMethods::MethodByName(const QString& AName) const {
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : Materialised(i);
}

// Walks the list instead of using the name table, which finds just the newest entry of a name: an
// instance method there would hide an older class method. Reading the bodies leaves pending slots
// unmade until one matches.
TsxMethod* TsxMethods::ClassMethodByName(const QString& AName) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (BodyAt(i).FIsClassMethod && SameName(NameAt(i), AName)) return Materialised(i);
    return nullptr;
}

void TsxMethods::Assign(const TsxMethods& source) {
    if (&source == this) return;
    // Frees the old entries, so pointers to them end here.
    Clear();
    AppendCopiesOf(source, QString());
}

} // namespace kv
