/*
 * Makes the product's script routines and event handling known to a scripter. Init defines the
 * record class, registers the event adapters and turns each row of kRoutines into a script method.
 * When an event fires, TsxKavrenaDispatcher notes its type in ReceiveEvent; ExecuteRoutine reads
 * that note to choose a Dispatch method, which reshapes the arguments and runs the script routine
 * through RunWith. The note is shared state of the dispatcher, so it is restored after each event.
 */
#include "environment/kavrena_library.h"

#include "engine/class_registry_method.h"
#include "engine/event_adapters.h"
#include "engine/scripter.h"
#include "environment/kavrena_library_routines.h"
#include "environment/rtti_access.h"
#include "platform/rtl/method.h"
#include "platform/ui/ui_events.h"

#include <vector>

namespace kv {

namespace {

using namespace kavrena;

// One routine: its name, the most arguments and how many trailing ones a
// call may leave out, the result kind, the class-method flag, the hint text
// the engine keeps as its argument names, types and defaults.
struct TRoutine {
    const char* Name;
    int ArgCount;
    // Counted from the end: kvAnimateFloatDelay with 7 and 6 takes from one to seven arguments.
    int Omissible;
    TsxTypeKind Kind;
    bool ClassMethod;
    const char* Hint;
    TMachineProcCode Proc;
};

// Shared by kvAnimateFloat and kvAnimateFloatWait, which read the same positions. The order here
// must stay that of AnimationArgs.
constexpr const char* kAnimateHint =
    "AFMXObject:TFMXObject; APropertyName: string; NewValue: Single; Duration: Single = 0.2;  AType: "
    "TAnimationType = TAnimationType.In; AInterpolation: TInterpolationType = TInterpolationType.Linear";

// ArgCount must cover each position the routine reads. A count that is too small raises nothing in
// the routine, because a missing position just reads as empty.
const TRoutine kRoutines[] = {
    {"APISearchBooks", 1, 0, tkString, false, "", &APISearchBooks},
    {"QuotedStr", 1, 0, tkString, false, "", &QuotedStr},
    {"Ask", 1, 1, tkVariant, false, "AskStr:String", &Ask},
    {"AskAndCall", 3, 3, tkNone, false, "AskStr:WideString; CallYesProc:String; CallNoProc:String", &AskAndCall},
    {"InputAndCall", 4, 4, tkString, false,
     "TitleStr:WideString; DefaultStr:WideString; CallOKProc:String; CallCancelProc:String", &InputAndCall},
    {"kvGetStringTo", 2, 2, tkString, false, "MainString:WideString; ConditionString:String", &kvGetStringTo},
    {"kvGetStringAfter", 2, 2, tkString, false, "MainString:WideString; ConditionString:String",
     &kvGetStringAfter},
    {"kvGetStringReplace", 3, 3, tkString, false, "MainString:WideString; OldString:String; NewString:String",
     &kvGetStringReplace},
    {"kvFileExists", 2, 2, tkVariant, false, "FileNameString:WideString; CombinePathString:String",
     &kvFileExists},
    {"kvPathCombine", 2, 2, tkString, false, "FileNameString:WideString; CombinePathString:String",
     &kvPathCombine},
    {"kvAnimateFloat", 6, 6, tkVariant, true, kAnimateHint, &kvAnimateFloat},
    {"kvAnimateFloatWait", 6, 6, tkVariant, true, kAnimateHint, &kvAnimateFloatWait},
    {"kvAnimateFloatDelay", 7, 6, tkVariant, true,
     "AFMXObject:TFMXObject; APropertyName: string; NewValue: Single; Duration: Single = 0.2; Delay: Single = "
     "0.2; AType: TAnimationType = TAnimationType.In; AInterpolation: TInterpolationType = "
     "TInterpolationType.Linear",
     &kvAnimateFloatDelay},
    {"kvDoClick", 1, 1, tkVariant, true, "AFMXObject:TFMXObject", &kvDoClick},
    {"kvShowMessage", 1, 0, tkNone, false, "", &kvShowMessage},
    {"kvStrToLan", 1, 0, tkString, false, "", &kvStrToLan},
    {"kvInteger", 1, 0, tkInteger, false, "", &kvInteger},
    {"kvLoadFromFile", 1, 1, tkString, false, "AFileName:String", &kvLoadFromFile},
    {"kvSaveToFile", 2, 2, tkString, false, "AFileName:String; AContent:String", &kvSaveToFile},
    {"kvRTMethod", 2, 2, tkVariant, true, "MethodObject:TFmxObject; MethodName:String", &kvRTMethod},
    {"kvRTGetProperty", 2, 2, tkClass, false, "PropertyObject:TFmxObject; PropName:String", &kvRTGetProperty},
    {"kvRTSetProperty", 3, 3, tkNone, false, "PropertyObject:TFmxObject; PropName:String; PropValue:Variant",
     &kvRTSetProperty},
    {"BoolToStr", 1, 0, tkString, false, "AData:Boolean", &BoolToStr},
    {"StrToBool", 1, 0, tkVariant, false, "S:String", &StrToBool},
    {"IfThenStr", 3, 0, tkString, false, "Condition:Boolean; TrueValue:String; FalseValue:String", &IfThenStr},
    {"IfThenInt", 3, 0, tkInteger, false, "Condition:Boolean; TrueValue:Integer; FalseValue:Integer",
     &IfThenInt},
    {"IfThenFloat", 3, 0, tkFloat, false, "Condition:Boolean; TrueValue:Float; FalseValue:Float", &IfThenFloat},
    {"TryStrToInt", 2, 0, tkVariant, false, "S:String; Value:Integer", &TryStrToInt},
    {"TryStrToFloat", 2, 0, tkVariant, false, "S:String; Value:Float", &TryStrToFloat},
    {"TryStrToDate", 2, 0, tkVariant, false, "S:String; Value:Date", &TryStrToDate},
    {"TryStrToDateTime", 2, 0, tkVariant, false, "S:String; Value:DateTime", &TryStrToDateTime},
    {"CallProc", 1, 0, tkNone, false, "AProcStr:String", &CallProc},
};

// Runs with each Init, hence once per scripter, so registering the same event type again has to be
// harmless: the new adapter takes the old one's place.
void RegisterAdapters() {
    const TClass dispatcher = TsxKavrenaDispatcher::StaticClass();
    for (const TTypeInfo* type : {TypeOf<TNotifyEvent>(), TypeOf<TMouseEvent>(), TypeOf<TMouseMoveEvent>()})
        RegisterEventAdapter(type, dispatcher, type->Signature->ReceiverCode, true);
}

// The shift state as scripts take it: bit n for the member of ordinal n,
// read as a 2-byte set.
Variant ShiftBits(const Variant& shift) {
    // Members 0 and 2 give 1 + 4 = 5. The mask drops whatever lies above the two bytes of the set,
    // so 0x10005 also gives 5.
    return Variant(static_cast<std::int32_t>(shift.Deref().AsInteger() & 0xFFFF));
}

Variant Ordinal(const Variant& value) {
    return Variant(static_cast<std::int32_t>(value.Deref().AsInteger()));
}

// The input records point into this function's own vector, so it must neither grow nor go away
// before ExecuteSubroutine returns. The routine gets these copies, not the elements of the event's
// argument span.
void RunWith(TsxCustomScripter* scripter, const QString& routine, std::vector<Variant> values) {
    std::vector<TVarRec> input;
    input.reserve(values.size());
    for (Variant& v : values) input.emplace_back(&v);
    scripter->ExecuteSubroutine(routine, input);
}

} // namespace

void TsxKavrenaLibrary::Init() {
    FScripter->DefineClass(TSuperRecord::StaticClass(), QStringLiteral("TSuperRecord"));
    RegisterAdapters();
    for (const TRoutine& r : kRoutines) {
        // Only a tkClass result needs a class; kvRTGetProperty is the one such row, and its value
        // comes wrapped as a TkvValue.
        const TClass resultClass = r.Kind == tkClass ? TkvValue::StaticClass() : nullptr;
        TsxMethod* m = FScripter->DefineMethod(QString::fromLatin1(r.Name), r.ArgCount, r.Kind, resultClass,
                                               TMachineProc{r.Proc, this}, r.ClassMethod, r.Omissible,
                                               QString::fromLatin1(r.Hint));
        // Argument 1 is passed by reference, so that the value the routine stores with SetInputArg
        // reaches the caller's variable. The test goes by name: a new routine starting with
        // "TryStrTo" gets this too, while "StrToBool" does not match.
        if (QLatin1String(r.Name).startsWith(QLatin1String("TryStrTo"))) m->SetVarArgs({1});
    }
}

// A null record leaves the defaults: zeros and no list. Otherwise both records point to one list,
// which must outlive them both as neither frees it.
TSuperRecord::TSuperRecord(TSuperRecord* ARecord) {
    if (!ARecord) return;
    FX = ARecord->FX;
    FY = ARecord->FY;
    FDef = ARecord->FDef;
}

// ExecuteRoutine is not told the event type, so it is left in FFiring. Events can nest: if a mouse
// routine causes a click, the field goes from mouse to notify and back to mouse, which is why the
// outer value is kept.
void TsxKavrenaDispatcher::ReceiveEvent(const TTypeInfo* eventType, std::span<Variant> args, Variant& result) {
    const TTypeInfo* outer = FFiring;
    FFiring = eventType;
    try {
        TsxEventDispatcher::ReceiveEvent(eventType, args, result);
    } catch (...) {
        // Restored on failure as well; otherwise a later call could treat its arguments as those
        // of the wrong event.
        FFiring = outer;
        throw;
    }
    FFiring = outer;
}

// Types are compared by identity of their type information. The three known events yield an empty
// result; another type goes to the base class with its arguments unchanged, and the base's result
// is returned.
Variant TsxKavrenaDispatcher::ExecuteRoutine(TsxCustomScripter* scripter, const QString& routineName,
                                             std::span<Variant> args) {
    if (FFiring == TypeOf<TMouseEvent>())
        DispatchMouseEvent(scripter, routineName, args);
    else if (FFiring == TypeOf<TMouseMoveEvent>())
        DispatchMouseMoveEvent(scripter, routineName, args);
    else if (FFiring == TypeOf<TNotifyEvent>())
        DispatchNotifyEvent(scripter, routineName, args);
    else
        return TsxEventDispatcher::ExecuteRoutine(scripter, routineName, args);
    return Variant();
}

void TsxKavrenaDispatcher::DispatchNotifyEvent(TsxCustomScripter* scripter, const QString& routine,
                                               std::span<Variant> args) {
    // An event without arguments still runs its routine, with an empty sender.
    RunWith(scripter, routine, {args.size() > 0 ? args[0] : Variant()});
}

void TsxKavrenaDispatcher::DispatchMouseEvent(TsxCustomScripter* scripter, const QString& routine,
                                              std::span<Variant> args) {
    // Expected order: sender, button, shift state, X, Y. With fewer values the routine is not run
    // at all; extra ones are ignored.
    if (args.size() < 5) return;
    RunWith(scripter, routine, {args[0], Ordinal(args[1]), ShiftBits(args[2]), args[3], args[4]});
}

void TsxKavrenaDispatcher::DispatchMouseMoveEvent(TsxCustomScripter* scripter, const QString& routine,
                                                  std::span<Variant> args) {
    // A move has no button, so the shift state sits at position 1 and four values are enough.
    if (args.size() < 4) return;
    RunWith(scripter, routine, {args[0], ShiftBits(args[1]), args[2], args[3]});
}

void RegisterKavrenaLibrary() {
    // The static's initializer runs once, even with concurrent first calls, so repeated calls add
    // no second entry.
    static const bool registered = [] {
        RegisterScripterLibrary(LibraryClassOf<TsxKavrenaLibrary>(), true);
        return true;
    }();
    (void)registered;
}

} // namespace kv
