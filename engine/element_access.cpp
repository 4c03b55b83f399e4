// Indexed access of the machine: elements of arrays (nested arrays consume
// their dimensions' index values level by level) and characters of texts.

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/machine_ops.h"
#include "engine/operand_paths.h"
#include "engine/script_based_object.h"
#include "engine/script_value.h"
#include "engine/scripter.h"

namespace kv {

namespace {
constexpr int kMaxDims = 64;

// Reads the d index values of one level, starting at slot first.
void ReadIndices(TsxVirtualMachine& m, int first, int d, int* out) {
    for (int i = 0; i < d; ++i) out[i] = m.StackSlot(first + i).Deref().AsInteger();
}

} // namespace

TScriptValue TsxMachineOps::GetArrayElement(TsxVirtualMachine& m, const TSimplifiedCode& at,
                                            const TScriptValue& source, int p, int n, int indexBase) {
    const TScriptValue& v = source.Deref();
    if (v.IsArray()) {
        const int d = v.ArrayDimCount();
        // An array with more dimensions than index values left.
        if (d > kMaxDims || p + d - 1 > n) throw EVariantBadIndexError();
        int idx[kMaxDims];
        ReadIndices(m, indexBase + p - 1, d, idx);
        TScriptValue e = v.ArrayGet(idx, d);
        if (p + d != n + 1) return GetArrayElement(m, at, e, p + d, n, indexBase);
        return e;
    }
    if (v.IsStringKind()) {
        if (p != n) Report(m, at, QStringLiteral("String variable has only one dimension"));
        int i = m.StackSlot(indexBase + p - 1).Deref().AsInteger();
        const QString s = v.AsString();
        if (i < 1) i = 1;
        return i > s.size() ? TScriptValue(QString()) : TScriptValue(QString(s[i - 1]));
    }
    Report(m, at, QStringLiteral("Variable is not an array"));
}

// An object's element is its class's default indexed property: the setter
// gets the new value as argument 0 and this level's index values after it,
// as a host call does. A number that is no live object has no elements.
bool TsxMachineOps::SetDefaultPropertyElement(TsxVirtualMachine& m, const TSimplifiedCode& at,
                                              const TScriptValue& t, int p, int indexBase,
                                              const TScriptValue& value) {
    if (t.VType() != varInteger && t.VType() != varInt64) return false;
    TObject* object = LiveObject(t.VType() == varInt64 ? t.RawInt64() : t.RawInt());
    TsxCustomScripter* scripter = m.Scripter();
    if (!object || !scripter) return false;
    TsxClass* cls = nullptr;
    scripter->Classes().TestCheckLoaded(object->ClassType(), cls, ScriptClassNameOf(m, object));
    const TsxProperty* property = cls ? cls->DefaultProperty() : nullptr;
    if (!property || !property->Setter().Assigned()) return false;
    m.StackSlot(indexBase) = value;
    for (int i = 0; i < property->IndexCount(); ++i)
        if (p != 1) m.StackSlot(indexBase + 1 + i) = m.StackSlot(indexBase + p + i);
    m.FRegs.CurrentInputArgBase = indexBase;
    m.FRegs.CurrentArrayIndexBase = indexBase + 1;
    m.SetCurrentObject(object);
    m.FTempCurrentPropertyName = property->Name();
    // The setter sees a property write (its value the one argument) at the
    // place of the indexed store.
    TSimplifiedCode write = at;
    write.vByte = 255;
    write.vInteger1 = property->IndexCount();
    write.vString = property->Name();
    write.Next = nullptr;
    struct TWriteScope {
        TsxVirtualMachine& M;
        TSimplifiedCode* Current;
        ~TWriteScope() {
            M.FTempCurrentPropertyName.clear();
            M.FRegs.CurrentInstruction = Current;
        }
    } scope{m, m.FRegs.CurrentInstruction};
    m.FRegs.CurrentInstruction = &write;
    property->Setter()(m);
    return true;
}

void TsxMachineOps::SetArrayElement(TsxVirtualMachine& m, const TSimplifiedCode& at, TScriptValue& target,
                                    int p, int n, int indexBase, const TScriptValue& value) {
    TScriptValue& t = target.Deref();
    if (t.IsArray()) {
        const int d = t.ArrayDimCount();
        if (d > kMaxDims || p + d - 1 > n) throw EVariantBadIndexError();
        int idx[kMaxDims];
        ReadIndices(m, indexBase + p, d, idx);
        if (p + d == n + 1) {
            t.ArrayPut(idx, d, value);
        } else {
            // The inner value is changed where it lies: the outer array is
            // made unshared first, which is the copy and write-back.
            TScriptValue& e = t.ArrayElement(idx, d);
            SetArrayElement(m, at, e, p + d, n, indexBase, value);
        }
        return;
    }
    if (t.IsStringKind()) {
        if (p != n) Report(m, at, QStringLiteral("String variable has only one dimension"));
        const int i = m.StackSlot(indexBase + p).Deref().AsInteger();
        QString s = t.AsString();
        const QString piece = value.Deref().AsString();
        operand_paths::CheckTextLength(s.size() + piece.size());
        if (i >= 1 && i <= s.size()) s.remove(i - 1, 1);
        const int at = i < 1 ? 0 : (i - 1 > s.size() ? s.size() : i - 1);
        s.insert(at, piece);
        t.SetString(s);
        return;
    }
    if (SetDefaultPropertyElement(m, at, t, p, indexBase, value)) return;
    Report(m, at, QStringLiteral("Variable is not an array"));
}

} // namespace kv
