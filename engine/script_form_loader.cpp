/*
 * Loads a form text and completes the form from two lists of name=value lines that it holds, saved
 * events and saved properties. While the reader works, two callbacks cooperate: one keeps the name
 * of a method that was not found, the other turns the error that follows into a saved event. The
 * form's read-state notification leads to ApplySaved, which binds the events and then sets the
 * ordinary properties. The placing properties wait until ReadRootComponent has returned.
 */
#include "engine/script_form_loader.h"

#include "engine/script.h"
#include "engine/scripter.h"
#include "platform/rtl/component.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/reflection_values.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/strings.h"

namespace kv {

namespace {

// Splits the saved properties into two groups; ApplySavedProps applies one group per call.
bool IsPlacingProperty(const QString& name) {
    return SameText(name, QStringLiteral("Position")) || SameText(name, QStringLiteral("BorderStyle"));
}

[[noreturn]] void InvalidSavedValue(const QString& propName, const QString& text) {
    throw EReadError(QStringLiteral("Invalid value '%1' for property %2").arg(text, propName));
}

// Whether a form class handles one of its own events itself (the handler
// is a method of the form): that handling must not be lost to the form
// text's routine, which then runs after it.
bool HasOwnHandler(TComponent* form, const QString& propName) {
    const TPropertyInfo* prop = GetProperty(form->ClassType(), propName);
    if (!prop || !prop->IsEvent() || !prop->IsReadable()) return false;
    // A method value carries the object it runs on, so a handler whose Data is the form itself is
    // the form's own.
    return prop->GetMethodValue(form).Data == static_cast<void*>(form);
}

} // namespace

TScriptFormLoader::TScriptFormLoader(IScriptBasedForm* AForm) : FForm(AForm) {
    FForm->SetOnReadState(TNotifyEvent::Bind<&TScriptFormLoader::ApplySaved>(this));
}

TScriptFormLoader::~TScriptFormLoader() {
    // The form must not call a loader that is gone.
    FForm->SetOnReadState({});
}

void TScriptFormLoader::LoadFormResource(const QString& AFormRes, bool ALoadEvents) {
    TFormTextReader reader;
    // A name left by an earlier reading that failed would turn the first unrelated error into an
    // event.
    FLastSearchedMethod.clear();
    if (ALoadEvents) {
        reader.OnFindMethod =
            TFormTextReader::TFindMethodEvent::Bind<&TScriptFormLoader::RememberMissingMethod>(this);
        reader.OnError =
            TFormTextReader::TReaderError::Bind<&TScriptFormLoader::TurnReadErrorIntoEvent>(this);
    }
    reader.ReadRootComponent(AFormRes, FForm->GetFormComponent());
    ApplySavedProps(true);
}

void TScriptFormLoader::RememberMissingMethod(TFormTextReader*, const QString& MethodName, TMethod&, bool&) {
    // The error stays set: the reader reports the property, and that report
    // becomes a saved event.
    FLastSearchedMethod = MethodName;
}

void TScriptFormLoader::TurnReadErrorIntoEvent(TFormTextReader* Reader, const QString&, bool& Handled) {
    // With no method name pending, the error is about something else, and Handled stays as the
    // reader set it.
    if (FLastSearchedMethod.isEmpty() || Reader->ErrorComponent().isEmpty()) return;
    // Method Button1Click missing for OnClick of Button1 becomes "Button1.OnClick=Button1Click".
    FForm->GetSaveEvents()->Add(
        QStringLiteral("%1.%2=%3").arg(Reader->ErrorComponent(), Reader->ErrorProperty(), FLastSearchedMethod));
    // The name is used up, so that the next error is not taken for another missing method.
    FLastSearchedMethod.clear();
    Handled = true;
}

void TScriptFormLoader::ApplySaved(TObject*) {
    ApplySavedEvents();
    ApplySavedProps(false);
}

TComponent* TScriptFormLoader::FindFormComponent(const QString& AName) const {
    TComponent* form = FForm->GetFormComponent();
    return form ? form->FindComponent(AName) : nullptr;
}

void TScriptFormLoader::ApplySavedEvents() {
    TStrings* events = FForm->GetSaveEvents();
    TsxScript* unit = FForm->GetFormRunScript();
    TsxCustomScripter* scripter = unit ? unit->Scripter() : nullptr;
    for (int i = 0; i < events->Count(); ++i) {
        const QString target = events->Names(i);
        // Splits at the first dot: "Button1.OnClick" gives Button1 and OnClick. Without a dot the
        // whole name is the component and the property stays empty.
        const qsizetype dot = target.indexOf(u'.');
        const QString componentName = dot < 0 ? target : target.left(dot);
        const QString propName = dot < 0 ? QString() : target.mid(dot + 1);
        // Text read with events names the form by its own name.
        TComponent* form = FForm->GetFormComponent();
        TObject* instance = SameText(componentName, QStringLiteral("SELF")) ||
                                    (form && !form->Name().isEmpty() && SameText(componentName, form->Name()))
                                ? static_cast<TObject*>(form)
                                : FindFormComponent(componentName);
        // A line that names no known component is passed over, as is every line of a form without
        // a run unit or scripter.
        if (!instance || !unit || !scripter) continue;
        const TsxEventPlacement placement =
            instance == form && HasOwnHandler(form, propName) ? epBottomCall : epReplaceCall;
        scripter->EventBroker().SetEvent(instance, propName, events->ValueFromIndex(i), scripter, placement,
                                         unit);
    }
}

void TScriptFormLoader::ApplySavedProps(bool APlacingOnly) {
    TStrings* props = FForm->GetSaveProps();
    TComponent* form = FForm->GetFormComponent();
    for (int i = 0; i < props->Count(); ++i) {
        const QString name = props->Names(i);
        if (IsPlacingProperty(name) != APlacingOnly) continue;
        // A setting the form class does not publish (saved by another
        // version of the designer) is left out.
        if (const TPropertyInfo* prop = GetPropInfo(form->ClassType(), name))
            SetPropertyFromText(prop, props->ValueFromIndex(i));
    }
}

// Converts the text by the kind of the property. A kind without a case below is ignored without an
// error.
void TScriptFormLoader::SetPropertyFromText(const TPropertyInfo* AProp, const QString& AText) {
    TObject* form = FForm->GetFormComponent();
    const TTypeInfo* type = AProp->PropertyType();
    switch (AProp->Kind()) {
    case TTypeKind::tkInteger: AProp->SetValue(form, Variant(StrToInt(AText))); break;
    case TTypeKind::tkEnumeration: {
        // An unknown name is refused rather than stored as an ordinal the
        // type does not have.
        const int ordinal = type->EnumType ? type->EnumType->OrdinalOf(AText) : -1;
        if (ordinal < 0) InvalidSavedValue(AProp->Name(), AText);
        AProp->SetValue(form, Variant(ordinal));
        break;
    }
    case TTypeKind::tkFloat: AProp->SetValue(form, Variant(StrToFloat(AText))); break;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
    case TTypeKind::tkVariant: AProp->SetValue(form, Variant(AText)); break;
    case TTypeKind::tkSet:
        try {
            // The bits are widened from an unsigned type, so a set that uses bit 31 does not
            // become a negative number.
            AProp->SetValue(form, Variant(static_cast<long long>(SetFromText(type->SetType, AText))));
        } catch (const EReadError&) {
            // SetFromText knows only the element; the error raised here names the property and the
            // whole text.
            InvalidSavedValue(AProp->Name(), AText);
        }
        break;
    // The text is a component name, looked up on the form; an unknown name is passed on as a null
    // object.
    case TTypeKind::tkClass: AProp->SetValue(form, ObjectToVariant(FindFormComponent(AText))); break;
    case TTypeKind::tkInt64: AProp->SetValue(form, Variant::FromInt64(StrToInt64(AText))); break;
    default: break;
    }
}

std::uint32_t TScriptFormLoader::SetFromText(const TSetTypeInfo* ASetType, const QString& AText) {
    // The empty set "[]" has two characters and ends here; split would otherwise yield one empty
    // name, which is refused below.
    if (AText.size() < 3) return 0;
    QString inner = AText;
    if (inner.startsWith(u'[')) inner.remove(0, 1);
    if (inner.endsWith(u']')) inner.chop(1);
    const TEnumTypeInfo* elements = ASetType ? ASetType->ElementType : nullptr;
    std::uint32_t bits = 0;
    for (const QString& part : inner.split(u',')) {
        // Form text writes "[a, b]": the blank belongs to the separator.
        const QString name = part.trimmed();
        const qsizetype index = elements ? elements->ElementNames.indexOf(name) : -1;
        if (index < 0) throw EReadError(QStringLiteral("Unknown set element '%1'").arg(name));
        // The bit number comes from the element's ordinal. With elements a and b and MinValue 0,
        // "[a, b]" sets bits 0 and 1 and gives 3; with MinValue 1 it sets bits 1 and 2 and gives
        // 6.
        bits |= 1u << ((elements->MinValue + static_cast<int>(index)) % 32);
    }
    return bits;
}

} // namespace kv
