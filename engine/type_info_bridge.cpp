// The definitions of the type-information bridge: registry entries made
// from what host classes and records say about themselves.

#include "engine/type_info_bridge.h"

#include "engine/class_registry.h"
#include "engine/record_wrapper.h"
#include "engine/scripter.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/names.h"

#include <algorithm>

namespace kv {

// ------------------------------------------------------------ type mappings

TsxTypeKind ScrTypeKind(const TTypeInfo* AType) {
    if (!AType) return tkNone;
    const auto kind = static_cast<int>(AType->Kind);
    // Records reach scripts inside wrapper objects, so they count as tkClass; ScrClassOfType and
    // ScrRecordTypeName supply the wrapper class and the record's name to go with it.
    if (AType->Kind == TTypeKind::tkRecord) return tkClass;
    // The cast carries the number over unchanged, so TTypeKind and TsxTypeKind must agree number
    // by number from 1 up to tkUString. A kind beyond that range maps to tkNone.
    if (kind >= 1 && kind <= static_cast<int>(tkUString)) return static_cast<TsxTypeKind>(kind);
    return tkNone;
}

TClass ScrClassOfType(const TTypeInfo* AType) {
    if (!AType) return nullptr;
    if (AType->Kind == TTypeKind::tkRecord) return TGenericRecordWrapper::StaticClass();
    if (AType->Kind == TTypeKind::tkClass) return AType->ClassType;
    return AType->Name.isEmpty() ? nullptr : GetClass(AType->Name);
}

QString ScrRecordTypeName(const TTypeInfo* AType) {
    // All records share one wrapper class, so this name is what tells one record type from another
    // in a registered member.
    return AType && AType->Kind == TTypeKind::tkRecord ? AType->Name : QString();
}

namespace {

TsxCustomScripter* ScripterOf(TsxClasses& classes) {
    return classes.Scripter();
}

TMachineProc Bound(TMachineProcCode code, TsxClasses& classes) {
    // The scripter goes along as the procedure's data. The accessors bound this way ignore that
    // pointer and take their context from the machine; the published accessors are bound in
    // AddByRTTI because they need a TsxProperty there.
    return {code, ScripterOf(classes)};
}

// Result kind, class and record-type name of a method as registered.
struct TResultOf {
    TsxTypeKind Kind;
    TClass Class;
    QString RecordName;
};
TResultOf ResultOf(const TMethodInfo& method, TClass ownClass) {
    // A class constructor returns the class being defined, whatever its declared return type.
    // Record methods come with a null ownClass and so use the declared type.
    if (method.IsConstructor() && ownClass) return {tkClass, ownClass, QString()};
    const TTypeInfo* r = method.ReturnType();
    return {ScrTypeKind(r), ScrClassOfType(r), ScrRecordTypeName(r)};
}

// The overloads of a name stand as one registry method. It takes the
// signature of the overload with the most parameters (the last of those)
// and lets the calls leave out the parameters the shortest overload does
// not have, so every overload can be reached; the call picks the overload
// by the number of arguments passed.
struct TOverloadSpan {
    const TMethodInfo* Widest = nullptr;
    int MinCount = 0;
};
TOverloadSpan OverloadsOf(const std::vector<TMethodInfo>& methods, const TMethodInfo& method,
                          TMemberVisibilitySet filter) {
    // The span starts at the given method, so it is usable even if no other overload passes the
    // filter. With overloads of 1, 3 and 3 parameters, MinCount ends at 1 and Widest at the second
    // 3-parameter one, because the comparison lets an equal count replace the earlier choice.
    TOverloadSpan span{&method, method.ParameterCount()};
    for (const TMethodInfo& other : methods) {
        if (!other.HasExtendedInfo() || !InVisibilitySet(filter, other.Visibility())) continue;
        if (!SameName(other.Name(), method.Name())) continue;
        if (other.ParameterCount() >= span.Widest->ParameterCount()) span.Widest = &other;
        span.MinCount = std::min(span.MinCount, other.ParameterCount());
    }
    return span;
}

// minCount is the fewest arguments a call must pass; the rest are registered as parameters that
// may be left out. For a widest overload of 3 parameters and a shortest of 1, count - minCount is
// 2.
TsxMethod* RegisterMethod(TsxClass& entry, const TMethodInfo& info, const TResultOf& result, int minCount,
                          const TMachineProc& proc) {
    const int count = info.ParameterCount();
    TsxMethod* method = entry.DefineMethod(info.Name(), count, result.Kind, result.Class, proc,
                                           info.IsStatic(), count - minCount);
    method->SetResultClassName(result.RecordName);
    method->SetResultType(info.ReturnType());
    TsxDataDefs& defs = method->MutableArgDefs();
    defs.Resize(count);
    std::uint32_t mask = 0;
    for (int i = 0; i < count; ++i) {
        const TParamInfo& p = info.Parameters()[static_cast<std::size_t>(i)];
        TsxDataDef* def = defs.Items(i);
        def->SetName(p.Name);
        def->SetDataType(ScrTypeKind(p.Type));
        def->SetDataTypeName(TypeInfoName(p.Type));
        def->SetDefaultValueText(QString());
        def->SetModifier(p.IsByRef() ? moVar : moNone);
        // Bit i marks parameter i as by reference: with parameters 0 and 2 so marked, the mask is
        // 1 | 4 = 5. It has to agree with the moVar modifier and with the write-back in
        // CallWithMachineArgs, which test the same IsByRef.
        if (p.IsByRef()) mask |= 1u << (i % 32);
    }
    method->SetByRefArgMask(mask);
    return method;
}

// Makes sure the record type of a property has an entry, looking through one level of dynamic
// array. Types of the fields inside that record are not followed further.
void DefineRecordsOf(TsxClasses& classes, const TTypeInfo* type) {
    if (!type) return;
    if (type->Kind == TTypeKind::tkRecord)
        DefineRecordByRTTI(classes, type);
    else if (type->Kind == TTypeKind::tkDynArray && type->ElementType &&
             type->ElementType->Kind == TTypeKind::tkRecord)
        DefineRecordByRTTI(classes, type->ElementType);
}

} // namespace

// ------------------------------------------------------------ extended definition

TsxClass* TsxClasses::DefineClass(TClass AClass, const TDefineClassOptions& Options,
                                  const QString& AClassName) {
    if (!AClass) return nullptr;
    TRegLevelGuard level(*this);
    const QString ownName = AClass->ClassName();
    const QString name = AClassName.isEmpty() ? ownName : AClassName;
    TsxClass* entry = ClassByName(name);
    if (!entry) entry = Add();
    ApplyLibContext(entry);
    if (entry->ClassRef()) {
        // Under roNone a registered class is returned untouched. Ancestors are defined with the
        // same options, so this also ends the climb at the first registered parent; under
        // roOverwrite the clearing below reaches the ancestors as well.
        if (Options.Redefine() == roNone) return entry;
        if (Options.Redefine() == roOverwrite) {
            entry->Methods().Clear();
            entry->Properties().Clear();
            if (TsxClass* ancestor = entry->FAncestor) {
                auto& siblings = ancestor->FDescendants;
                // The entry leaves its old ancestor's list before LinkAncestor runs again, so that
                // no old link remains beside the new one.
                siblings.erase(std::remove(siblings.begin(), siblings.end(), entry), siblings.end());
                entry->FAncestor = nullptr;
            }
        }
    }
    entry->SetName(name);
    // Name and class are set before any recursion. A parent or member type that refers back to
    // this class then finds the entry by name, and recurse does not define it again; set later,
    // mutually referring classes could recurse without end.
    entry->SetClassRef(AClass);

    // An entry under another name gets no members here. The class is defined under its own name
    // and made the ancestor: TFoo registered as Foo gives an entry Foo linked to TFoo, where the
    // members stand.
    if (!SameName(name, ownName)) {
        DefineClass(AClass, Options, QString());
        entry->SetAncestorName(ownName);
        entry->LinkAncestor(ownName);
        return entry;
    }
    if (TClass parent = AClass->ClassParent()) {
        DefineClass(parent, Options, QString());
        entry->SetAncestorName(parent->ClassName());
        if (!entry->AncestorName().isEmpty()) entry->LinkAncestor(entry->AncestorName());
    }

    const TClassReflection* reflection = GetReflection(AClass);
    if (!reflection) return entry;
    const TMemberVisibilitySet filter = Options.VisibilityFilter();
    const bool include = Options.Redefine() == roInclude;
    // Follows the types that members use, if the options ask for it. Enumerations go to the
    // scripter, Boolean excepted; a class is defined when its name has no entry yet, which stops
    // the walk on cycles. Records are left to DefineRecordsOf, which runs even when Recursive is
    // off.
    auto recurse = [&](const TTypeInfo* type) {
        if (!Options.Recursive() || !type) return;
        if (type->Kind == TTypeKind::tkEnumeration) {
            if (FScripter && !type->IsBoolean()) FScripter->AddEnumeration(type);
        } else if (TClass cls = ScrClassOfType(type); cls && type->Kind == TTypeKind::tkClass) {
            if (!ClassByName(cls->ClassName())) DefineClass(cls, Options, QString());
        }
    };

    bool definedConstructor = false;
    // Script forms are made by the scripter's own "Create" (owner), which
    // gives them their run unit.
    const TClass formClass = FScripter ? FScripter->ScriptFormClass() : nullptr;
    const bool scriptForm = formClass && AClass->InheritsFrom(formClass);
    const std::vector<TMethodInfo>& methods = reflection->Methods();
    for (const TMethodInfo& m : methods) {
        if (m.HasExtendedInfo() && InVisibilitySet(filter, m.Visibility())) {
            // Under roInclude a name already present is kept, except that the first constructor to
            // qualify is registered even so; later constructors then obey the rule again.
            bool skip = (include && entry->MethodByName(m.Name()) && !(m.IsConstructor() && !definedConstructor)) ||
                        (scriptForm && SameName(m.Name(), u"Create"));
            if (!skip) {
                const TOverloadSpan span = OverloadsOf(methods, m, filter);
                // Every overload met registers the widest one's signature.
                const TMethodInfo& shown = *span.Widest;
                RegisterMethod(*entry, shown, ResultOf(shown, AClass), span.MinCount,
                               Bound(&ScrCallMethod, *this));
                if (m.IsConstructor()) definedConstructor = true;
            }
        }
        // Stands outside the filter test, so types used by methods that are not registered are
        // followed as well.
        if (m.ReturnType() && !(m.IsConstructor() || m.ReturnType()->ClassType == AClass))
            recurse(m.ReturnType());
        for (const TParamInfo& p : m.Parameters()) recurse(p.Type);
    }

    std::vector<const TPropertyInfo*> declared;
    if (!Options.CustomProperties())
        for (const TPropertyInfo& p : reflection->Properties()) declared.push_back(&p);
    // A custom list replaces the reflected properties entirely, but its entries still pass the
    // visibility filter, and null entries are skipped.
    for (const TPropertyInfo* p : Options.CustomProperties() ? Options.Properties() : declared) {
        if (!p || !InVisibilitySet(filter, p->Visibility()) || !p->PropertyType()) continue;
        const TTypeInfo* type = p->PropertyType();
        if (!(include && entry->PropertyByName(p->Name()))) {
            TsxProperty* prop =
                entry->DefineProp(p->Name(), ScrTypeKind(type),
                                  p->IsReadable() ? Bound(&ScrGetProperty, *this) : TMachineProc{},
                                  p->IsWritable() ? Bound(&ScrSetProperty, *this) : TMachineProc{},
                                  ScrClassOfType(type), false, 0);
            if (prop) {
                prop->SetPropertyClassName(ScrRecordTypeName(type));
                prop->SetPropType(type);
            }
        }
        DefineRecordsOf(*this, type);
        recurse(type);
    }

    for (const TIndexedPropertyInfo& p : reflection->IndexedProperties()) {
        if (!InVisibilitySet(filter, p.Visibility())) continue;
        const TTypeInfo* type = p.PropertyType();
        if (!(include && entry->PropertyByName(p.Name()))) {
            // The reader's parameters are the indices; without a reader they come from the writer,
            // whose last parameter is the new value. A writer with 3 parameters gives 2 indices,
            // the same count ScrSetIndexedProperty fetches.
            const int indexCount = p.ReadMethod()
                                       ? p.ReadMethod()->ParameterCount()
                                       : (p.WriteMethod() ? p.WriteMethod()->ParameterCount() - 1 : 0);
            TsxProperty* prop =
                entry->DefineProp(p.Name(), ScrTypeKind(type),
                                  p.IsReadable() ? Bound(&ScrGetIndexedProperty, *this) : TMachineProc{},
                                  p.IsWritable() ? Bound(&ScrSetIndexedProperty, *this) : TMachineProc{},
                                  ScrClassOfType(type), false, indexCount);
            if (prop) {
                prop->SetPropertyClassName(ScrRecordTypeName(type));
                prop->SetPropType(type);
                if (p.IsDefault()) entry->SetDefaultProperty(prop);
            }
        }
        DefineRecordsOf(*this, type);
        recurse(type);
    }

    std::vector<const TFieldInfo*> fields;
    if (!Options.CustomFields())
        for (const TFieldInfo& f : reflection->Fields()) fields.push_back(&f);
    for (const TFieldInfo* f : Options.CustomFields() ? Options.Fields() : fields) {
        if (!f || !InVisibilitySet(filter, f->Visibility())) continue;
        const TTypeInfo* type = f->FieldType();
        if (!(include && entry->PropertyByName(f->Name()))) {
            TsxProperty* prop =
                entry->DefineProp(f->Name(), ScrTypeKind(type), Bound(&ScrGetField, *this),
                                  f->IsWritable() ? Bound(&ScrSetField, *this) : TMachineProc{},
                                  ScrClassOfType(type), false, 0);
            if (prop) {
                prop->SetPropertyClassName(ScrRecordTypeName(type));
                prop->SetPropType(type);
            }
        }
        recurse(type);
    }
    return entry;
}

TsxClass* DefineClassByRTTI(TsxClasses& classes, TClass AClass, const TDefineClassOptions& Options,
                            const QString& AClassName) {
    return classes.DefineClass(AClass, Options, AClassName);
}

// ------------------------------------------------------------ records

TsxClass* DefineRecord(TsxClasses& classes, const TTypeInfo* ATypeInfo, const QString& ARecordName) {
    if (!ATypeInfo || ATypeInfo->Kind != TTypeKind::tkRecord) return nullptr;
    TsxClass* entry = nullptr;
    {
        // The guard covers finding and creating the entry and is released before Create and Free
        // are defined.
        TsxClasses::TRegLevelGuard level(classes);
        const QString name = ARecordName.isEmpty() ? ATypeInfo->Name : ARecordName;
        entry = classes.ClassByName(name);
        if (!entry) entry = classes.Add();
        classes.ApplyLibContext(entry);
        // An entry that already carries a record type keeps it; a second call with another type
        // under that name does not replace it.
        if (!entry->RecordRef()) {
            entry->SetName(name);
            entry->SetRecordRef(ATypeInfo);
        }
    }
    entry->DefineMethod(QStringLiteral("Create"), 0, tkClass, nullptr, Bound(&ScrCreateRecord, classes),
                        true);
    entry->DefineMethod(QStringLiteral("Free"), 0, tkNone, nullptr, Bound(&ScrFreeRecord, classes), false);
    return entry;
}

TsxClass* DefineRecordByRTTI(TsxClasses& classes, const TTypeInfo* ATypeInfo) {
    // A null type skips this branch and makes DefineRecord return null below.
    if (ATypeInfo && ATypeInfo->Kind != TTypeKind::tkRecord) {
        // Another kind of type (a set) is known by its name, without members.
        TsxClasses::TRegLevelGuard level(classes);
        TsxClass* entry = classes.ClassByName(ATypeInfo->Name);
        if (!entry) {
            entry = classes.Add();
            entry->SetName(ATypeInfo->Name);
        }
        classes.ApplyLibContext(entry);
        return entry;
    }
    TsxClass* entry = DefineRecord(classes, ATypeInfo);
    if (!entry) return nullptr;
    const TRecordInfo* record = ATypeInfo->RecordType;
    if (!record) return entry;
    for (const TFieldInfo& f : record->Fields()) {
        const TTypeInfo* type = f.FieldType();
        TsxProperty* prop =
            entry->DefineProp(f.Name(), ScrTypeKind(type), Bound(&ScrGetRecordField, classes),
                              Bound(&ScrSetRecordField, classes), ScrClassOfType(type), false, 0);
        if (prop) {
            prop->SetPropertyClassName(ScrRecordTypeName(type));
            prop->SetPropType(type);
        }
    }
    // The first overload of a name is the one registered; the record's own
    // Create and Free stay.
    for (const TMethodInfo& m : record->Methods()) {
        if (!m.HasExtendedInfo() || entry->MethodByName(m.Name())) continue;
        // Passing the method's own parameter count as the minimum makes each argument required, in
        // contrast to the span DefineClass works out.
        RegisterMethod(*entry, m, ResultOf(m, nullptr), m.ParameterCount(),
                       Bound(&ScrCallRecordMethod, classes));
    }
    return entry;
}

// ------------------------------------------------------------ published definition

TsxProperty* AddByRTTI(TsxClass& entry, const TPropertyInfo* APropInfo) {
    if (!APropInfo) return nullptr;
    const TTypeInfo* type = APropInfo->PropertyType();
    const auto kind = type ? static_cast<int>(type->Kind) : 0;
    // Differs from ScrTypeKind in that a record is not turned into tkClass. A missing type gives
    // 0, and the cast again needs both enumerations to agree in their numbers up to tkUString.
    const TsxTypeKind dataType =
        kind <= static_cast<int>(tkUString) ? static_cast<TsxTypeKind>(kind) : tkNone;
    // The property is added without accessors first, because its getter and setter take the
    // finished TsxProperty as their data pointer. GetPublishedValue and SetPublishedValue cast it
    // back and read PropInfo from it, so the property must outlive calls to them and PropInfo must
    // be set.
    TsxProperty* prop = entry.AddProp(APropInfo->Name(), dataType, {}, {},
                                      type && type->Kind == TTypeKind::tkClass ? type->ClassType : nullptr);
    prop->SetPropInfo(APropInfo);
    prop->SetPropType(type);
    if (APropInfo->IsReadable()) prop->SetGetter({&GetPublishedValue, prop});
    if (APropInfo->IsWritable()) prop->SetSetter({&SetPublishedValue, prop});
    return prop;
}

// Does nothing for an entry without a class reference. Array properties are passed over even if
// the filter admits them.
void AddPublishedPropertiesOf(TsxClass& entry, TTypeKinds filter) {
    if (!entry.ClassRef()) return;
    for (const TPropertyInfo* p : GetPropList(entry.ClassRef(), filter))
        if (p->Kind() != TTypeKind::tkArray) AddByRTTI(entry, p);
}

} // namespace kv
