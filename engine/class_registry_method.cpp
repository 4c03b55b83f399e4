#include "engine/class_registry_method.h"

#include "engine/class_registry.h"

namespace kv {

namespace {

// Definitions every new method starts with (shared, never changed).
const TsxShared<TsxDataDefs>& EmptyDefs() {
    static const TsxShared<TsxDataDefs> empty(new TsxDataDefs);
    return empty;
}

// Strips characters up to and including the blank at both ends.
QString TrimText(const QString& text) {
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
    FName = source.FName;
    FDataType = source.FDataType;
    FModifier = source.FModifier;
    FDataTypeName = source.FDataTypeName;
    FDefaultValueText = source.FDefaultValueText;
}

TsxDataDefs::TsxDataDefs(const TsxDataDefs& other) : FItems(other.FItems) { Renumber(); }

TsxDataDefs& TsxDataDefs::operator=(const TsxDataDefs& other) {
    if (this != &other) {
        FItems = other.FItems;
        Renumber();
    }
    return *this;
}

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

TsxMethod::TsxMethod(TsxCustomScripter* scripter) : FScripter(scripter), FArgDefs(EmptyDefs()) {}

TsxMethod::~TsxMethod() {
    if (FCollection) FCollection->Detach(this);
}

TsxClass* TsxMethod::sxClass() const { return FCollection ? FCollection->sxClass() : nullptr; }

void TsxMethod::SetName(const QString& value) {
    const QString old = FName;
    FName = value;
    if (FCollection) FCollection->NameChanged(this, old);
}

void TsxMethod::SetArgCount(int value) {
    FArgCount = value;
    const int wanted = value < 0 ? 0 : value;
    if (ArgDefs().Count() != wanted) MutableArgDefs().Resize(wanted);
}

void TsxMethod::Assign(const TsxMethod& source) {
    SetName(source.FName);
    FProc = source.FProc;
    // A method bound to the source's scripter runs on this one's; one bound
    // to the source entry itself is bound to this entry.
    if (source.FScripter && FProc.Data == static_cast<void*>(source.FScripter))
        FProc.Data = FScripter;
    else if (FProc.Data == &source)
        FProc.Data = this;
    FResultDataType = source.FResultDataType;
    FResultType = source.FResultType;
    FArgCount = source.FArgCount;
    FDefArgCount = source.FDefArgCount;
    FCode = source.FCode;
    FResultClass = source.FResultClass;
    FResultVirtualClass = source.FResultVirtualClass;
    FArgDefs = source.FArgDefs;
    FIsClassMethod = source.FIsClassMethod;
    FByRefArgMask = source.FByRefArgMask;
}

TsxClass* TsxMethod::UpdateObjectInfo(TsxClass*& ACurrentClass) {
    TsxClass* result = nullptr;
    if (FResultDataType == tkClass) {
        TsxClass* owner = sxClass();
        TsxClasses* classes = owner ? owner->Collection() : nullptr;
        if (FResultVirtualClass) {
            result = FResultVirtualClass;
        } else if (!FResultClass || !classes || (classes->Host() && classes->Host()->DeferObjectResolution())) {
            result = GenericClass();
        } else if (classes->TestCheckLoaded(FResultClass, result, FResultClassName)) {
            result->SetImplicitElement(this);
        }
    } else if (FResultDataType == tkVariant) {
        result = GenericClass();
    }
    FResultVirtualClass = result;
    ACurrentClass = result;
    return result;
}

void TsxMethod::SetVarArgs(std::span<const std::uint8_t> argi) {
    TsxDataDefs& defs = MutableArgDefs();
    defs.Resize(FArgCount);
    FByRefArgMask = 0;
    for (std::uint8_t index : argi) {
        defs.GetItem(index)->SetModifier(moVar);
        FByRefArgMask |= 1u << (index % 32);
    }
    if (TsxClass* owner = sxClass())
        for (TsxClass* descendant : owner->Descendants()) {
            TsxMethod* same = descendant->MethodByName(FName);
            if (same && same->FArgCount == FArgCount) same->SetVarArgs(argi);
        }
}

bool TsxMethod::IsByRefArg(int n) const {
    const TsxDataDefs& defs = ArgDefs();
    return n >= 0 && n < defs.Count() && defs.GetItem(n)->Modifier() == moVar;
}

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

QString TsxMethod::ResultTypeName() const {
    if (FResultType) return FResultType->Name;
    if (!FResultClassName.isEmpty()) return FResultClassName;
    switch (FResultDataType) {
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

bool TsxMethod::ReturnsLibrary() const {
    const TClass library = ScripterLibraryClass().Class;
    return FResultClass && library && FResultClass->InheritsFrom(library);
}

// ------------------------------------------------------------ the list

namespace {
TsxCustomScripter* ScripterOf(const TsxClass* cls) {
    return cls && cls->Collection() ? cls->Collection()->Scripter() : nullptr;
}
} // namespace

TsxMethod* TsxMethods::Add() {
    auto* m = new TsxMethod(ScripterOf(FClass));
    m->FCollection = this;
    Append(m);
    return m;
}

TsxMethod* TsxMethods::AddCopy(const TsxMethod& source) {
    auto* m = new TsxMethod(ScripterOf(FClass));
    m->Assign(source);
    m->FCollection = this;
    Append(m);
    return m;
}

TsxMethod* TsxMethods::MethodByName(const QString& AName) const {
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : FItems[static_cast<std::size_t>(i)];
}

TsxMethod* TsxMethods::ClassMethodByName(const QString& AName) const {
    for (int i = Count() - 1; i >= 0; --i) {
        TsxMethod* m = FItems[static_cast<std::size_t>(i)];
        if (m->IsClassMethod() && SameName(m->Name(), AName)) return m;
    }
    return nullptr;
}

void TsxMethods::Assign(const TsxMethods& source) {
    if (&source == this) return;
    Clear();
    Reserve(source.Count());
    for (const TsxMethod* m : source) AddCopy(*m);
}

} // namespace kv
