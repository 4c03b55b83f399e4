#include "engine/external_call.h"

#include "engine/engine_errors.h"
#include "engine/script.h"
#include "engine/script_info.h"
#include "engine/scripter.h"
#include "engine/virtual_machine.h"

#include <deque>
#include <string>

namespace kv {

namespace {

TNativeCallBridge gBridge = nullptr;

// What a by-reference argument points the native function at. The cell
// lives from the preparation of the call to the write-back after it.
struct TRefCell {
    union {
        std::int32_t I32;
        bool Bool;
        std::uint16_t U16;
        float F32;
        double F64;
        std::int64_t I64;
        void* Pointer = nullptr;
    };
    // The characters a text variable points at while the call runs.
    std::u16string Wide;
    QByteArray Bytes;
    Variant Value;
    // The cell holds the argument (a by-reference argument of a type with
    // no cell form has none and is not written back).
    bool Filled = false;
};

// One call's arguments and the cells behind them.
struct TExternalCall {
    std::vector<TVarRec> Args;
    std::vector<std::int32_t> Types;
    std::deque<TRefCell> Cells; // one per prepared argument, in order
};

// Character and narrow integer arguments: a text gives its first
// character, a number its low bits, whatever integer kind it has.
std::uint16_t CharArg(TsxVirtualMachine& m, int i, std::uint16_t mask) {
    const TScriptValue v = m.GetInputArg(i).Deref();
    if (v.IsStringKind()) {
        const QString text = v.AsString();
        return text.isEmpty() ? 0 : text[0].unicode() & mask;
    }
    return static_cast<std::uint16_t>(ScriptValueToInt64(v) & mask);
}

// Unsigned 32-bit arguments take the low 32 bits of any integer.
std::int32_t Int32Arg(TsxVirtualMachine& m, int i, int code) {
    if (code == 200 || code == 300) return static_cast<std::int32_t>(m.GetInputArgAsInt64(i));
    return m.GetInputArgAsInteger(i);
}

bool IsCharCode(int code) {
    return code == 2 || code == 502 || code == 602 || code == 9 || code == 709 || code == 809;
}
bool IsFloatCode(int code) {
    return code == 3 || code == 912 || code == 1012 || code == 1112;
}

TVarRec PointerElement(void* p, TVarRecType type = vtPointer) {
    TVarRec e = TVarRec::OfType(type);
    e.VPointer = p;
    return e;
}

// The element of a value argument: the argument read by its declared type,
// in the element kind the bridge makes that type's native value from. A
// type without a native form (an untyped argument among them) goes to the
// bridge as it is, which refuses it with its own text.
TVarRec ValueElement(TsxVirtualMachine& m, int i, int code, TRefCell& cell) {
    switch (code) {
    case 0:
    case 100:
    case 200:
    case 300: return TVarRec(Int32Arg(m, i, code));
    case 1: return TVarRec(m.GetInputArgAsBoolean(i));
    case 2:
    case 502:
    case 602: return TVarRec::Char(static_cast<char>(CharArg(m, i, 0xFF)));
    case 9:
    case 709:
    case 809: return TVarRec::WideChar(CharArg(m, i, 0xFFFF));
    case 3:
    case 912:
    case 1012:
    case 1112:
    case 400:
    case 12: return TVarRec(m.GetInputArgAsFloat(i));
    case 16: return TVarRec(m.GetInputArgAsInt64(i));
    case 1212: return TVarRec(static_cast<std::int64_t>(m.GetInputArgAsInteger(i)));
    case 4:
    case 6:
    case 10:
    case 11:
    case 17: return TVarRec(m.GetInputArgAsString(i));
    case 15: return TVarRec(m.GetInputArgAsWideString(i));
    case 5:
    case 14: return PointerElement(ScriptValueToPointer(m.GetInputArg(i)));
    case 7: return PointerElement(m.GetInputArgAsObject(i), vtObject);
    case 8: return PointerElement(const_cast<TClassInfo*>(m.GetInputArgAsClass(i)), vtClass);
    case 13: cell.Value = m.GetInputArg(i).Deref(); return TVarRec(&cell.Value);
    default: return TVarRec();
    }
}

// Fills the cell of a by-reference argument, whose address is the element;
// false for a type that has no cell form.
bool FillRefCell(TsxVirtualMachine& m, int i, int code, TRefCell& cell) {
    switch (code) {
    case 0:
    case 100:
    case 200:
    case 300: cell.I32 = Int32Arg(m, i, code); return true;
    case 1: cell.Bool = m.GetInputArgAsBoolean(i); return true;
    case 2:
    case 502:
    case 602: cell.U16 = CharArg(m, i, 0xFF); return true;
    case 9:
    case 709:
    case 809: cell.U16 = CharArg(m, i, 0xFFFF); return true;
    case 3:
    case 912:
    case 1012:
    case 1112: cell.F64 = m.GetInputArgAsFloat(i); return true;
    case 400: cell.F32 = static_cast<float>(m.GetInputArgAsFloat(i)); return true;
    case 12: cell.I64 = Variant(m.GetInputArgAsFloat(i)).AsCurrencyScaled(); return true;
    case 16: cell.I64 = m.GetInputArgAsInt64(i); return true;
    case 1212: cell.I64 = m.GetInputArgAsInteger(i); return true;
    case 4:
    case 10:
    case 15:
    case 17: {
        const QString text = code == 15 ? m.GetInputArgAsWideString(i) : m.GetInputArgAsString(i);
        cell.Wide.assign(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
        cell.Pointer = cell.Wide.data();
        return true;
    }
    case 6:
    case 11:
        cell.Bytes = m.GetInputArgAsString(i).toLocal8Bit();
        cell.Pointer = cell.Bytes.data();
        return true;
    case 5:
    case 14: cell.Pointer = ScriptValueToPointer(m.GetInputArg(i)); return true;
    case 7: cell.Pointer = m.GetInputArgAsObject(i); return true;
    case 8: cell.Pointer = const_cast<TClassInfo*>(m.GetInputArgAsClass(i)); return true;
    case 13: cell.Value = m.GetInputArg(i).Deref(); return true;
    default: return false;
    }
}

QString Utf16Text(const void* p) {
    return p ? QString::fromUtf16(static_cast<const char16_t*>(p)) : QString();
}

// What a by-reference argument's variable holds after the call.
TScriptValue RefCellValue(int code, const TRefCell& cell) {
    if (IsCharCode(code)) return Variant(QString(QChar(cell.U16)));
    if (IsFloatCode(code)) return Variant(cell.F64);
    switch (code) {
    case 0:
    case 100:
    case 200:
    case 300: return Variant(cell.I32);
    case 1: return Variant(cell.Bool);
    case 400: return Variant(static_cast<double>(cell.F32));
    case 12: return Variant::FromCurrencyScaled(cell.I64);
    case 16: return Variant::FromInt64(cell.I64);
    case 1212: return Variant(static_cast<double>(cell.I64));
    case 4:
    case 15:
    case 17: return Variant(Utf16Text(cell.Pointer));
    case 11:
        return Variant(cell.Pointer ? QString::fromLocal8Bit(static_cast<const char*>(cell.Pointer))
                                    : QString());
    // A text pointer the function left on the script's own copy gives the
    // copy's text back: its address dies with the call.
    case 6:
        if (cell.Pointer == cell.Bytes.constData())
            return Variant(QString::fromLocal8Bit(cell.Bytes.constData()));
        return PointerToScriptValue(cell.Pointer);
    case 10:
        if (cell.Pointer == cell.Wide.data()) return Variant(Utf16Text(cell.Wide.data()));
        return PointerToScriptValue(cell.Pointer);
    case 13: return cell.Value;
    default: return PointerToScriptValue(cell.Pointer);
    }
}

int ArgumentCount(const TsxRoutineInfo& routine) {
    const int n = routine.Variables().Count();
    return routine.IsFunction ? n - 1 : n;
}

} // namespace

void SetNativeCallBridge(TNativeCallBridge bridge) {
    gBridge = bridge;
}

void CallExternalFunction(TsxVirtualMachine& machine, void* data) {
    const auto& routine = *static_cast<const TsxRoutineInfo*>(data);
    const TsxScriptInfo* info = routine.ScriptInfo();
    const TsxScript* unit = info ? info->Script() : nullptr;
    const TsxCustomScripter* scripter = unit ? unit->Scripter() : nullptr;
    if (!scripter || !scripter->AllowDLLCalls || !gBridge)
        RaiseRuntimeError(
            QStringLiteral("Cannot call external function \"%1\". DLL calls not allowed in scripter.")
                .arg(routine.Name));

    const int n = ArgumentCount(routine);
    const int resultType = routine.IsFunction ? routine.Variables().Items(n)->SystemType : 0;
    TExternalCall call;
    call.Args.reserve(static_cast<std::size_t>(n));
    call.Types.reserve(static_cast<std::size_t>(n));
    // The variables get what their cells hold, last to first, whether the
    // call succeeded or not; value arguments' cells simply go.
    const auto writeBack = [&] {
        for (int i = static_cast<int>(call.Cells.size()) - 1; i >= 0; --i) {
            const TsxVariableInfo& v = *routine.Variables().Items(i);
            if (v.Modifier == moVar && call.Cells[i].Filled)
                machine.SetInputArg(i, RefCellValue(v.SystemType, call.Cells[i]));
        }
    };
    try {
        for (int i = 0; i < n; ++i) {
            const TsxVariableInfo& v = *routine.Variables().Items(i);
            TRefCell& cell = call.Cells.emplace_back();
            if (v.Modifier == moVar) {
                cell.Filled = FillRefCell(machine, i, v.SystemType, cell);
                // A variant travels as the native variant record the bridge
                // makes of it, and comes back the same way.
                if (!cell.Filled) {
                    call.Args.emplace_back();
                    call.Types.push_back(v.SystemType);
                } else if (v.SystemType == 13) {
                    call.Args.emplace_back(&cell.Value);
                    call.Types.push_back(13);
                } else {
                    call.Args.push_back(PointerElement(&cell.Pointer));
                    call.Types.push_back(5);
                }
            } else {
                call.Args.push_back(ValueElement(machine, i, v.SystemType, cell));
                call.Types.push_back(v.SystemType);
            }
        }
        const TScriptValue result = gBridge(routine.ExternalDll, routine.ExternalName, call.Args, call.Types,
                                            resultType, routine.CallingConvention);
        if (routine.IsFunction) machine.ReturnOutputArg(result);
    } catch (...) {
        writeBack();
        throw;
    }
    writeBack();
}

} // namespace kv
