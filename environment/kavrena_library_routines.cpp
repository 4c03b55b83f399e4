/*
 * Holds the bodies of the library's script routines. Each one reads its arguments from the virtual
 * machine by position through the small helpers at the top, does its work with the platform or the
 * application object, and hands a result back with ReturnOutputArg where it has one. The ignored
 * second parameter is the library instance. Routines that call back into the script go through the
 * application object or CallScriptRoutine, so they depend on the state the application holds at
 * that moment.
 */
#include "environment/kavrena_library_routines.h"

#include "engine/script_value.h"
#include "engine/type_info_bridge.h"
#include "engine/virtual_machine.h"
#include "environment/application_object.h"
#include "environment/routine_call.h"
#include "environment/rtti_access.h"
#include "platform/base/localization.h"
#include "platform/base/text_helpers.h"
#include "platform/net/http_text.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/path.h"
#include "platform/ui/animation.h"
#include "platform/ui/control.h"
#include "platform/ui/dialog_helpers.h"
#include "platform/ui/dialogs.h"

#include <QFileInfo>
#include <memory>

namespace kv::kavrena {

namespace {

// A position the call left out reads as empty.
const TScriptValue& Arg(TsxVirtualMachine& m, int i) {
    // Static because a reference is returned; a local empty value would be gone before the caller
    // read it.
    static const TScriptValue empty;
    return i < m.InputArgCount() ? m.InputArgRef(i) : empty;
}
QString Text(TsxVirtualMachine& m, int i) {
    return ScriptValueToString(Arg(m, i));
}
bool Flag(TsxVirtualMachine& m, int i) {
    return ScriptValueToBoolean(Arg(m, i));
}
TObject* Object(TsxVirtualMachine& m, int i) {
    return ScriptValueToObject(Arg(m, i));
}
// Empty reads as 0 for the numbers.
float Single(TsxVirtualMachine& m, int i) {
    // Tested before converting, so an omitted number never reaches the engine's conversion.
    const TScriptValue& v = Arg(m, i);
    return v.IsEmpty() || v.IsNull() ? 0.0f : static_cast<float>(ScriptValueToFloat(v));
}
std::int32_t Whole(TsxVirtualMachine& m, int i) {
    const TScriptValue& v = Arg(m, i);
    return v.IsEmpty() || v.IsNull() ? 0 : ScriptValueToInteger(v);
}

TKvaApp* App() {
    return AppObject();
}

// Seconds as scripts give them: above 10 they count tenths (15 is 1.5).
float Seconds(float value) {
    // Exactly 10 is still ten seconds, but 11 is 1.1. A longer time has to be given in tenths: 120
    // for twelve seconds.
    return value > 10 ? value / 10 : value;
}

// Guards the cast: an ordinal outside 0 to 2 would name no member. An omitted argument arrives as
// 0 and is therefore cast, not replaced by the fallback.
TAnimationType AnimationTypeOf(std::int32_t ordinal) {
    return ordinal >= 0 && ordinal <= 2 ? static_cast<TAnimationType>(ordinal) : TAnimationType::In;
}
// The same guard for ordinals 0 to 10; for example, 11 and -1 both become Linear.
TInterpolationType InterpolationOf(std::int32_t ordinal) {
    return ordinal >= 0 && ordinal <= 10 ? static_cast<TInterpolationType>(ordinal) : TInterpolationType::Linear;
}

// Target may be null, so each caller tests it before starting an animation.
struct TAnimation {
    TFmxObject* Target;
    QString Property;
    float Value;
    float Duration;
    TAnimationType Type;
    TInterpolationType Interpolation;
};

// Object, property, target value, duration, then (after the delay, when
// the form has one) type and interpolation.
TAnimation AnimationArgs(TsxVirtualMachine& m, int typeAt) {
    // typeAt is 4 without a delay and 5 with one; the interpolation is read from the position
    // right after it.
    return {ObjectAs<TFmxObject>(Object(m, 0)),  Text(m, 1),
            Single(m, 2),                         Seconds(Single(m, 3)),
            AnimationTypeOf(Whole(m, typeAt)),    InterpolationOf(Whole(m, typeAt + 1))};
}

// The platform's text-to-Boolean conversion.
bool TextToBool(const QString& s) {
    // The words are tried before numbers, in any case: "TRUE" is true, "0" is false, "2" is true,
    // and a text that is neither raises.
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    double number = 0;
    // The kv:: prefix is needed: inside this namespace the plain name finds the script routine of
    // the same name.
    if (kv::TryStrToFloat(s, number)) return number != 0;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
}

// Booleans, 32- and 64-bit integers and texts keep their kind; any other
// kind gives an empty value.
Variant TypedFromVariant(const Variant& value) {
    // Follows a reference first, so the kind tested and the value returned are those of the
    // variable referred to.
    const Variant& v = value.Deref();
    switch (v.VType()) {
    case varBoolean:
    case varInteger:
    case varInt64:
    case varString:
    case varUString:
    case varOleStr: return v;
    default: return Variant();
    }
}

} // namespace

void APISearchBooks(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(SearchBooks(Text(m, 0)));
}

void QuotedStr(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(QuotedWide(Text(m, 0)));
}

void Ask(TsxVirtualMachine& m, void*) {
    TKvaApp* app = App();
    // Without an application object there is nobody to ask, and the answer is False.
    m.ReturnOutputArg(Variant(app ? app->Ask(Text(m, 0)) : false));
}

void AskAndCall(TsxVirtualMachine& m, void*) {
    if (TKvaApp* app = App()) app->AskAndCall(Text(m, 0), Text(m, 1), Text(m, 2));
}

void InputAndCall(TsxVirtualMachine& m, void*) {
    const QString title = Text(m, 0);
    const QString value = Text(m, 1);
    const QString okRoutine = Text(m, 2);
    const QString cancelRoutine = Text(m, 3);
    TKvaApp* app = App();
    // A named routine needs a scripter to run in, so this is checked before the user is asked.
    // With both names empty the dialog appears even without one.
    if ((!okRoutine.isEmpty() || !cancelRoutine.isEmpty()) && (!app || !app->FActiveScripter)) {
        ShowMessage(QStringLiteral("ActiveScripter is Nil"));
        return;
    }
    // Modal here: the answer is known when the call returns. Shared, so that
    // a close handler run later writes nothing that has gone.
    struct TAnswer {
        bool Closed = false;
        bool Ok = false;
        QString Text;
    };
    auto answer = std::make_shared<TAnswer>();
    TDialogService::InputQuery(title, {QString()}, {value},
                               [answer](TModalResult result, const QStringList& values) {
                                   answer->Closed = true;
                                   // Any result other than mrOk counts as a cancel.
                                   answer->Ok = result == mrOk;
                                   // value(0) gives an empty text when the list has no entries,
                                   // where indexing would be out of range.
                                   answer->Text = values.value(0);
                               });
    // If the dialog has not closed by now, neither routine runs and no result is set.
    if (!answer->Closed) return;
    if (answer->Ok) {
        // Stored first: the OK routine reads it there.
        if (App()) App()->FGlobalResult = answer->Text;
        // This routine may change FGlobalResult; the call still returns the text typed in the
        // dialog. After a cancel no result is set.
        CallScriptRoutine(okRoutine);
        m.ReturnOutputArg(answer->Text);
    } else {
        CallScriptRoutine(cancelRoutine);
    }
}

void kvGetStringTo(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(TextBefore(Text(m, 0), Text(m, 1)));
}

void kvGetStringAfter(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(TextAfter(Text(m, 0), Text(m, 1)));
}

void kvGetStringReplace(TsxVirtualMachine& m, void*) {
    QString s = Text(m, 0);
    const QString oldText = Text(m, 1);
    // An empty search text would match between all characters and insert the new text there, so
    // the string is left alone. Case is ignored: replacing "ab" with "-" turns "xABy" into "x-y".
    if (!oldText.isEmpty()) s.replace(oldText, Text(m, 2), Qt::CaseInsensitive);
    m.ReturnOutputArg(s);
}

// The name comes first in the script call and the folder second, the reverse of Combine: ("a.txt",
// "data") looks for a.txt in data. A folder, or a link whose target is missing, gives False.
void kvFileExists(TsxVirtualMachine& m, void*) {
    // QFileInfo follows a link to what it names.
    const QFileInfo file(TPath::Combine(Text(m, 1), Text(m, 0)));
    m.ReturnOutputArg(Variant(file.exists() && !file.isDir()));
}

void kvPathCombine(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(TPath::Combine(Text(m, 1), Text(m, 0)));
}

void kvAnimateFloat(TsxVirtualMachine& m, void*) {
    const TAnimation a = AnimationArgs(m, 4);
    if (a.Target) TAnimator::AnimateFloat(a.Target, a.Property, a.Value, a.Duration, a.Type, a.Interpolation);
}

void kvAnimateFloatWait(TsxVirtualMachine& m, void*) {
    const TAnimation a = AnimationArgs(m, 4);
    if (a.Target)
        TAnimator::AnimateFloatWait(a.Target, a.Property, a.Value, a.Duration, a.Type, a.Interpolation);
}

// The delay takes position 4 and moves the type to 5 and the interpolation to 6. It follows the
// same rule as the duration, so 15 waits 1.5 seconds.
void kvAnimateFloatDelay(TsxVirtualMachine& m, void*) {
    const TAnimation a = AnimationArgs(m, 5);
    if (a.Target)
        TAnimator::AnimateFloatDelay(a.Target, a.Property, a.Value, a.Duration, Seconds(Single(m, 4)), a.Type,
                                     a.Interpolation);
}

// Calls the handler directly with the control as its sender; an object that is no control, or one
// without a handler, is passed over silently.
void kvDoClick(TsxVirtualMachine& m, void*) {
    if (TControl* control = ObjectAs<TControl>(Object(m, 0)))
        if (control->OnClick) control->OnClick(control);
}

void kvShowMessage(TsxVirtualMachine& m, void*) {
    TDialogService::ShowMessage(Text(m, 0));
}

void kvStrToLan(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(LocalizeText(Text(m, 0)));
}

// So 2.5 gives 2 and 3.5 gives 4.
void kvInteger(TsxVirtualMachine& m, void*) {
    // The variant conversion: floats to the nearest, halves to even.
    m.ReturnOutputArg(Variant(Arg(m, 0).AsInteger()));
}

void kvLoadFromFile(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(LoadTextFile(Text(m, 0)));
}

void kvSaveToFile(TsxVirtualMachine& m, void*) {
    SaveTextFile(Text(m, 0), Text(m, 1));
}

// The method gets no arguments, and whatever it returns is not passed on to the script.
void kvRTMethod(TsxVirtualMachine& m, void*) {
    InvokeMethod(Object(m, 0), Text(m, 1), {});
}

void kvRTGetProperty(TsxVirtualMachine& m, void*) {
    // The declared type travels with the value, so the result can be built from both and not from
    // the variant's kind alone.
    const TRttiValue value = GetPropertyValue(Object(m, 0), Text(m, 1));
    ReturnOutputArgValue(m, value.Type, value.Value);
}

void kvRTSetProperty(TsxVirtualMachine& m, void*) {
    SetPropertyValue(Object(m, 0), Text(m, 1), {nullptr, TypedFromVariant(Arg(m, 2))});
}

void BoolToStr(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Flag(m, 0) ? QStringLiteral("True") : QStringLiteral("False"));
}

void StrToBool(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Variant(TextToBool(Text(m, 0))));
}

// Only the chosen argument is converted, so a value in the other position that would not convert
// raises nothing. IfThenInt and IfThenFloat work the same way.
void IfThenStr(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Text(m, Flag(m, 0) ? 1 : 2));
}

void IfThenInt(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Variant(Whole(m, Flag(m, 0) ? 1 : 2)));
}

void IfThenFloat(TsxVirtualMachine& m, void*) {
    // Read directly and not through Single, which would cut the value to float precision.
    const TScriptValue& v = Arg(m, Flag(m, 0) ? 1 : 2);
    m.ReturnOutputArg(Variant(v.IsEmpty() || v.IsNull() ? 0.0 : ScriptValueToFloat(v)));
}

// The number goes back through argument 1, which Init marks as passed by reference, and the result
// tells whether it worked. "12" stores 12 and gives True; "x" gives False and leaves the caller's
// variable as it was. The other TryStrTo routines keep to this too.
void TryStrToInt(TsxVirtualMachine& m, void*) {
    std::int32_t value = 0;
    const bool ok = kv::TryStrToInt(Text(m, 0), value);
    if (ok) m.SetInputArg(1, Variant(value));
    m.ReturnOutputArg(Variant(ok));
}

void TryStrToFloat(TsxVirtualMachine& m, void*) {
    double value = 0;
    // Reads the text by the current format settings, so the decimal separator it accepts depends
    // on them.
    const bool ok = kv::TryStrToFloat(Text(m, 0), value, FormatSettings());
    if (ok) m.SetInputArg(1, Variant(value));
    m.ReturnOutputArg(Variant(ok));
}

void TryStrToDate(TsxVirtualMachine& m, void*) {
    TDateTime value = 0;
    const bool ok = kv::TryStrToDate(Text(m, 0), value, FormatSettings());
    // FromDateTime marks the value as a date; a plain Variant of it would reach the script as a
    // number.
    if (ok) m.SetInputArg(1, Variant::FromDateTime(value));
    m.ReturnOutputArg(Variant(ok));
}

void TryStrToDateTime(TsxVirtualMachine& m, void*) {
    TDateTime value = 0;
    const bool ok = kv::TryStrToDateTime(Text(m, 0), value, FormatSettings());
    if (ok) m.SetInputArg(1, Variant::FromDateTime(value));
    m.ReturnOutputArg(Variant(ok));
}

void CallProc(TsxVirtualMachine& m, void*) {
    const QString routine = Text(m, 0);
    // An empty name or a missing application object makes the call do nothing, without an error.
    if (!routine.isEmpty() && App()) CallScriptRoutine(routine);
}

} // namespace kv::kavrena
