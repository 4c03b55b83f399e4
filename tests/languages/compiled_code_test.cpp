// The compiled-code stream with Base Language units: a unit saved and
// loaded into a fresh scripter has the same records, runs the same and
// fails at the same places; the layout; implicit classes and used units
// come back; truncated, corrupted and oversized streams are refused and
// leave the unit empty; files and the scripter's "PCode".

#include "base_language_support.h"
#include "compiled_stream_layout.h"

#include "engine/class_registry.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/form_text_writer.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace kv;
using kv::test::TBaseScripter;
using kv::test::LayoutOf;
using kv::test::RecordOffsets;
using kv::test::TLayout;

namespace {

class TStreamOther : public TObject {
    KV_OBJECT(TStreamOther, TObject)
};

class TStreamCounter : public TObject {
    KV_OBJECT(TStreamCounter, TObject)
public:
    int Value = 0;
    TStreamOther Other;
};

TStreamCounter& Self(TsxVirtualMachine& m) {
    return *static_cast<TStreamCounter*>(m.CurrentObject());
}
void GetValue(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Self(m).Value);
}
void SetValue(TsxVirtualMachine& m, void*) {
    Self(m).Value = m.GetInputArgAsInteger(0);
}
void GetOther(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(ObjectToScriptValue(&Self(m).Other));
}

// A scripter with the same registrations on both sides of a stream; the
// class of Other is registered only when code reaches it.
struct TStreamScripter : TBaseScripter {
    TStreamCounter Counter;
    TStreamScripter() {
        TsxClass* cls = DefineClass(TStreamCounter::StaticClass());
        cls->DefineProp(QStringLiteral("Value"), tkInteger, {&GetValue, nullptr}, {&SetValue, nullptr});
        cls->DefineProp(QStringLiteral("Other"), tkClass, {&GetOther, nullptr}, {},
                        TStreamOther::StaticClass());
        AddObject(QStringLiteral("Counter1"), &Counter);
        CurrentScript()->SetUnitName(QStringLiteral("Main"));
    }
};

// Every stored field of every record.
QStringList Records(const TsxScript* unit) {
    QStringList lines;
    for (const TSimplifiedCode* c = unit->FirstInstruction(); c; c = c->Next)
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 '%9' '%10'")
                     .arg(InstructionName(c->OpCode))
                     .arg(c->vByte)
                     .arg(c->vSmallInt)
                     .arg(c->vDebugInfo)
                     .arg(c->vInteger)
                     .arg(c->vInteger1)
                     .arg(c->vSave1)
                     .arg(c->vSave2)
                     .arg(c->vString, c->vString2);
    return lines;
}

QByteArray Saved(TsxCustomScripter& s) {
    TMemoryStream stream;
    s.SaveCodeToStream(&stream);
    return stream.Bytes();
}

void Load(TsxCustomScripter& s, const QByteArray& bytes) {
    TBytesStream stream(bytes);
    s.LoadCodeFromStream(&stream);
}

QByteArray Compiled(const char* source) {
    TStreamScripter s;
    s.CurrentScript()->SetSourceText(QString::fromUtf8(source));
    return Saved(s);
}

TEST(CompiledCode, AUnitLoadedIntoAFreshScripterHasTheSameRecordsAndRunsTheSame) {
    const struct {
        const char* Source;
        const char* Expected;
    } rows[] = {
        {"Result := 1 + 2 * 3", "7"},
        {"var s, i; begin s := ''; for i := 1 to 3 do s := s + 'ab'; Result := s end", "ababab"},
        {"function Fib(n); begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end;\r\n"
         "begin Result := Fib(12) end",
         "144"},
        // Arguments by reference, globals shadowed by locals.
        {"var g, n;\r\nprocedure P(a; var b); var g; begin g := 5; a := a + g; b := b + a end;\r\n"
         "begin g := 1; n := 1; P(g, n); Result := g * 100 + n end",
         "107"},
        {"var x, r; begin r := ''; for x := 0 to 5 do case x of 1, 3: r := r + 'o'; 2, 4, 5: r := r + 'e' "
         "else r := r + '-' end; Result := r end",
         "-oeoee"},
        {"var r; begin r := 0; try try r := 1 div 0 finally r := r + 100 end except r := r + 10 end; Result "
         ":= r end",
         "110"},
        {"var a: array[0..4]; i; begin for i := 0 to 4 do a[i] := i * i; Result := a[3] + a[4] end", "25"},
        {"var i; begin i := 10; repeat i := i - 3 until i < 0; while i < 5 do i := i + 2; Result := i end",
         "6"},
        // Host members; the class of Other is loaded implicitly.
        {"Counter1.Value := 20; with Counter1 do Value := Value + 1; Result := Counter1.Value", "21"},
        {"var o; begin o := Counter1.Other; Result := o is TStreamOther end", "True"},
    };
    for (const auto& r : rows) {
        TStreamScripter a;
        a.CurrentScript()->SetSourceText(QString::fromUtf8(r.Source));
        const QByteArray bytes = Saved(a);
        const QStringList records = Records(a.CurrentScript());
        EXPECT_EQ(a.Execute().AsString(), QString::fromUtf8(r.Expected)) << r.Source;

        TStreamScripter b;
        Load(b, bytes);
        EXPECT_TRUE(b.Compiled());
        EXPECT_EQ(Records(b.CurrentScript()), records) << r.Source;
        // The reader rebuilds exactly what the writer wrote.
        EXPECT_EQ(Saved(b), bytes) << r.Source;
        try {
            EXPECT_EQ(b.Execute().AsString(), QString::fromUtf8(r.Expected)) << r.Source;
        } catch (const Exception& e) {
            ADD_FAILURE() << r.Source << ": " << e.Message().toStdString();
        }
    }
}

TEST(CompiledCode, ErrorsOfLoadedCodeReportTheSameRowsAndColumns) {
    const char* source = "var x;\r\nbegin\r\n  x := 0;\r\n  Result := 10 div x\r\nend";
    auto failure = [](TsxCustomScripter& s) {
        try {
            s.Execute();
        } catch (const EsxScripterRuntime& e) {
            return QStringLiteral("%1,%2 %3").arg(e.Row()).arg(e.Col()).arg(e.Message());
        }
        return QString();
    };
    TStreamScripter a;
    a.CurrentScript()->SetSourceText(QString::fromUtf8(source));
    const QByteArray bytes = Saved(a);
    const QString expected = failure(a);
    EXPECT_TRUE(expected.startsWith(QLatin1String("4,"))) << expected.toStdString();
    TStreamScripter b;
    Load(b, bytes);
    EXPECT_EQ(failure(b), expected);
}

TEST(CompiledCode, LayoutOfTheStream) {
    TStreamScripter s;
    s.CurrentScript()->SetSourceText(QStringLiteral("var o; begin o := Counter1.Other; Result := 'x' end"));
    const QByteArray bytes = Saved(s);
    const QString signature = QStringLiteral("Morvelan Executable File") + QChar(0x1A);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), 25), signature);
    EXPECT_EQ(bytes[50], 4);
    EXPECT_EQ(bytes.mid(64, 28), QByteArray(28, '\0'));
    const TLayout layout = LayoutOf(bytes);
    EXPECT_EQ(layout.ClassRefs, 1); // TStreamOther, reached through Other
    EXPECT_EQ(layout.UsedUnits, 0);
    // Records are 40 bytes and their texts: the sizes add up to the end.
    const TsxScript* unit = s.CurrentScript();
    int records = 0;
    for (const TSimplifiedCode* c = unit->FirstInstruction(); c; c = c->Next)
        records += 40 + 2 * int(c->vString.size() + c->vString2.size());
    EXPECT_EQ(layout.RecordsStart + records, bytes.size());
    EXPECT_EQ(int(RecordOffsets(bytes).size()), unit->InstructionCount());
    // The class reference names the class, its element and the element's class.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 92 + 28), 12),
              QStringLiteral("TStreamOther"));
    EXPECT_TRUE(s.ClassByName(QStringLiteral("TStreamOther"))->IsImplicit());
    TStreamScripter fresh;
    EXPECT_EQ(fresh.ClassByName(QStringLiteral("TStreamOther")), nullptr);
    Load(fresh, bytes);
    EXPECT_TRUE(fresh.ClassByName(QStringLiteral("TStreamOther"))->IsImplicit());
}

TEST(CompiledCode, RefusedStreamsLeaveTheUnitEmpty) {
    const QByteArray good =
        Compiled("var i, s; begin s := 0; for i := 1 to 3 do s := s + i; Result := s end");
    const std::vector<int> records = RecordOffsets(good);
    auto jumpRecord = [&] {
        for (int p : records)
            if (good[p + 8] == inJump || good[p + 8] == inJumpIfFalse) return p;
        return -1;
    };
    ASSERT_GE(jumpRecord(), 0);
    auto with = [&](int offset, std::int32_t value) {
        QByteArray b = good;
        qToLittleEndian(value, b.data() + offset);
        return b;
    };
    auto withByte = [&](int offset, char value) {
        QByteArray b = good;
        b[offset] = value;
        return b;
    };
    const int last = records.back();
    const int jump = jumpRecord();
    const int store = [&] {
        for (int p : records)
            if (good[p + 8] == inStoreVar) return p;
        return -1;
    }();
    ASSERT_GE(store, 0);
    const int storeIndex = int(std::find(records.begin(), records.end(), store) - records.begin());
    const int jumpIndex = int(std::find(records.begin(), records.end(), jump) - records.begin());
    const struct {
        QByteArray Bytes;
        QString Expected;
    } rows[] = {
        {withByte(10, 'x'), "Invalid executable file signature"},
        {withByte(48, 0x1B), "Invalid executable file signature"},
        {withByte(50, 3), "3 not is a valid executable file version, expected 4"},
        {good.left(60), "Unable to read stream (Stream read error)"},
        // A record cut short; a single byte after the last one is ignored.
        {good.left(last + 20), "Unable to read stream (Stream read error)"},
        // Counts and lengths beyond the stream.
        {with(52, 0x7FFFFFFF), "Unable to read stream (Invalid class reference count 2147483647)"},
        {with(56, -1), "Unable to read stream (Invalid used unit count -1)"},
        {with(60, good.size()),
         QStringLiteral("Unable to read stream (Invalid symbol table byte count %1)").arg(good.size())},
        {with(60, 20), "Unable to read stream (Stream read error)"},
        {with(records[0], 0x40000000), "Unable to read stream (Stream read error)"},
        // Records the machine must not see.
        {withByte(records[1] + 8, char(83)), "Unable to read stream (Invalid opcode 83)"},
        {withByte(records[1] + 8, char(inBreakPoint)),
         "Unable to read stream (Invalid opcode 71 in instruction 1 (BreakPoint))"},
        {with(jump + 16, 100000),
         QStringLiteral("Unable to read stream (Invalid jump target 100000 in instruction "
                        "%1 (%2))")
             .arg(jumpIndex)
             .arg(InstructionName(good[jump + 8]))},
        // A slot outside the routine's frame.
        {with(store + 16, 2999),
         QStringLiteral("Unable to read stream (Invalid local variable 2999 in instruction %1 (StoreVar))")
             .arg(storeIndex)},
    };
    for (const auto& r : rows) {
        TStreamScripter s;
        s.CurrentScript()->SetSourceText(QStringLiteral("Result := 1"));
        s.Compile();
        try {
            Load(s, r.Bytes);
            ADD_FAILURE() << "loaded: " << r.Expected.toStdString();
        } catch (const EsxInternalError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("INTERNAL ERROR\r\n") + r.Expected);
        }
        const TsxScript* unit = s.CurrentScript();
        EXPECT_EQ(unit->InstructionCount(), 0) << r.Expected.toStdString();
        EXPECT_FALSE(unit->Compiled());
        EXPECT_EQ(unit->ScriptInfo()->Routines().Count(), 0);
    }
    TStreamScripter s;
    Load(s, good + QByteArray(1, 'x'));
    EXPECT_EQ(s.Execute().AsString(), QStringLiteral("6"));
}

// A saved unit with one record's field changed.
struct TCrafted {
    QByteArray Bytes;
    int Record = -1; // the index of the changed record
};
TCrafted WithRecordField(const char* source, TInstruction opcode, int field, std::int32_t value) {
    const QByteArray good = Compiled(source);
    const std::vector<int> records = RecordOffsets(good);
    for (int i = 0; i < int(records.size()); ++i)
        if (good[records[i] + 8] == char(opcode)) {
            QByteArray b = good;
            qToLittleEndian(value, b.data() + records[i] + field);
            return {b, i};
        }
    ADD_FAILURE() << "no " << InstructionName(opcode).toStdString() << " in " << source;
    return {};
}
// A saved unit whose symbol table was changed before it was written.
QByteArray WithSymbols(const char* source, const std::function<void(TsxScriptInfo&)>& change) {
    TStreamScripter s;
    s.CurrentScript()->SetSourceText(QString::fromUtf8(source));
    s.Compile();
    change(*s.CurrentScript()->ScriptInfo());
    TMemoryStream stream;
    s.CurrentScript()->WriteCompiledCode(&stream);
    return stream.Bytes();
}

// What a crafted stream reaches: each is refused on load or ends in a
// run-time error, whatever index it carries.
TEST(CompiledCode, CraftedIndexesAreRefusedOrFailAtRunTime) {
    constexpr int kVInteger = 16;
    const char* const classes = "var o; begin o := Counter1.Other; Result := 'x' end";
    const auto classRef = [&](int field, std::int32_t value) {
        QByteArray b = Compiled(classes);
        qToLittleEndian(value, b.data() + 92 + field);
        return b;
    };
    const auto refused = [](const TCrafted& c, const char* what, std::int32_t value) {
        return QStringLiteral("Unable to read stream (Invalid %1 %2 in instruction %3")
            .arg(QLatin1String(what))
            .arg(value)
            .arg(c.Record);
    };
    const char* const isClass = "Result := Counter1 is TStreamCounter";
    const char* const create = "var o; begin o := TStreamCounter.Create; o.Free; Result := 1 end";
    std::vector<std::pair<QByteArray, QString>> rows;
    for (const std::int32_t index : {INT_MAX, INT_MIN, 1 << 30}) {
        rows.emplace_back(classRef(0, index), QStringLiteral("Invalid class reference index %1").arg(index));
        rows.emplace_back(classRef(4, index), QStringLiteral("Invalid class reference index %1").arg(index));
        rows.emplace_back(classRef(20, index), QStringLiteral("Invalid class reference index %1").arg(index));
        const TCrafted pushClass = WithRecordField(isClass, inPushClass, kVInteger, index);
        rows.emplace_back(pushClass.Bytes, refused(pushClass, "class index", index));
        const TCrafted callClass = WithRecordField(create, inCallClassProc, kVInteger, index);
        rows.emplace_back(callClass.Bytes, refused(callClass, "class index", index));
        const TCrafted callObject = WithRecordField(isClass, inCallProc, kVInteger, index);
        rows.emplace_back(callObject.Bytes, refused(callObject, "object index", index));
    }
    // A record turned into another opcode keeps operands it was not checked for.
    {
        QByteArray b = Compiled(isClass);
        const int record = RecordOffsets(b)[1];
        b[record + 8] = char(inPushOutput);
        qToLittleEndian<std::int32_t>(INT_MAX, b.data() + record + kVInteger);
        rows.emplace_back(b, QStringLiteral("Invalid output index 2147483647 in instruction 1 (PushOutput)"));
    }
    // Two bytes away from a valid stream: a variable that refers to itself.
    {
        QByteArray b = Compiled("function F; var a, b; begin a := 1; b := a; Result := b end; begin Result := F end");
        const std::vector<int> records = RecordOffsets(b);
        int copy = -1;
        for (int i = 0; i + 1 < int(records.size()); ++i)
            if (b[records[i] + 8] == char(inCopyVar)) copy = i;
        ASSERT_GE(copy, 0);
        const std::int32_t slot = qFromLittleEndian<std::int32_t>(b.constData() + records[copy] + kVInteger);
        b[records[copy] + 8] = char(inPushVarByRef);
        b[records[copy + 1] + 8] = char(inStoreVar);
        qToLittleEndian(slot, b.data() + records[copy + 1] + kVInteger);
        rows.emplace_back(b, QStringLiteral("Invalid reference: a variable cannot refer to itself"));
    }
    // Symbols: an argument index that would size the by-reference marks,
    // an external function without the variable for its result.
    rows.emplace_back(WithSymbols("procedure P(var b); begin b := 1 end; var n; begin P(n); Result := n end",
                                  [](TsxScriptInfo& info) {
                                      info.RoutineByName(QStringLiteral("P"))->Variables().Items(0)->ArgIndex =
                                          INT_MAX;
                                  }),
                      QStringLiteral("Unable to read stream (Invalid symbol table"));
    rows.emplace_back(WithSymbols("procedure Q; begin end; begin Q; Result := 1 end",
                                  [](TsxScriptInfo& info) {
                                      TsxRoutineInfo* q = info.RoutineByName(QStringLiteral("Q"));
                                      q->IsFunction = true;
                                      q->ExternalDll = QStringLiteral("libc.so.6");
                                      q->ExternalName = QStringLiteral("abs");
                                  }),
                      QStringLiteral("Unable to read stream (Invalid external routine Q)"));
    for (const auto& [bytes, expected] : rows) {
        TStreamScripter s;
        s.AllowDLLCalls = true;
        QString error;
        try {
            Load(s, bytes);
            s.Execute();
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_TRUE(error.contains(expected)) << expected.toStdString() << "\n got: " << error.toStdString();
    }
}

// One record of a saved unit changed: its opcode and, where given, its
// integer operand (a slot, a count or an index) or its argument count.
struct TRecordEdit {
    int Record;
    TInstruction From, To;
    std::optional<std::int32_t> Operand = std::nullopt;
    std::optional<std::uint8_t> ArgCount = std::nullopt;
};

// Streams a few records away from valid ones, where pushes land on slots
// that the emitted records write and the fused records of the execution
// form do not, and something reads those slots afterwards: both forms of
// execution end the same, or the stream is refused.
TEST(CompiledCode, CraftedStreamsEndTheSameInBothForms) {
    const char* const fib =
        "function Fib(n); begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end;\r\n"
        "begin Result := Fib(10) end";
    const char* const loop = "var a: array[0..4]; i; begin for i := 0 to 4 do a[i] := i * i; Result := a[3] + a[4] end";
    // P's locals lie where the main block's pushes go once P has returned;
    // 1 + (x + 7) pushes three deep in the emitted records, two in the fused ones.
    const char* const kept =
        "var g, x; procedure P; var a, b, c; begin a := 5; c := 6; g := a end; begin P; x := 1; "
        "x := 1 + (x + 7); Result := g end";
    const struct {
        const char* Source;
        std::vector<TRecordEdit> Edits;
        const char* Outcome = ""; // part of the outcome, where it matters
    } rows[] = {
        // The compare of n pops the local the copy wrote; the result read is one nothing pushed.
        {fib, {{2, inPushVar, inCopyVarRef}}},
        // The loop pops its locals, then pushes its bound onto the bound's own slot.
        {"var s, i; begin s := ''; for i := 1 to 3 do s := s + 'ab'; Result := s end",
         {{4, inPushInteger, inOperNE}}},
        // The multiplication pops the loop's bound, whose slot the step's pushes then write.
        {loop, {{14, inPushGlobalVar, inJumpIfTrue}}},
        // A reference to the array stored into its own element: a copy goes in, not the array itself.
        {loop, {{15, inOperMul, inPushGlobalVarByRef}}},
        // The second call gone, its result is read after pushes that wrote the callee's output slot
        // in the emitted records only: a result is read right after its call or not at all.
        {fib, {{16, inCall, inOperGreater}}, "Invalid output read 0 in instruction 17 (PushOutput)"},
        // The output of a property write, which writes none, reads as Null, not as a push's leftover.
        {"var x; begin x := 5; x := 1 + (x + 7); Counter1.Value := 3; Result := x end",
         {{14, inPushGlobalVar, inPushOutput, 0}},
         "1:"},
        // F returns a reference to its local b, which G keeps: G sees what b held as F returned.
        {"function F; var a, b; begin a := 5; b := 6; Result := a end;\r\n"
         "function G; var y, x; begin y := F; x := 1; x := 1 + (x + 7); Result := y end;\r\n"
         "begin Result := G end",
         {{5, inPushVar, inPushVarByRef, 2}},
         "6"},
        // A global keeps a reference to P's local c as c's value; so do the temporary stack and an array.
        {kept, {{5, inPushVar, inPushVarByRef, 2}}, "6"},
        {kept,
         {{5, inPushVar, inPushVarByRef, 2},
          {6, inStoreGlobalVar, inSaveStackValue, 1},
          {18, inPushGlobalVar, inLoadStackValue, 1}},
         "6"},
        {"var g, x; procedure P; var a, b, c; begin a := 5; c := 6; g := [a] end; begin P; x := 1; "
         "x := 1 + (x + 7); Result := g[0] end",
         {{5, inPushVar, inPushVarByRef, 2}},
         "6"},
        // Inputs read past F's arguments (it has none) are Null, not what lies above F's locals.
        {"var x; function F; var a; begin a := 1; a := 2; a := 3; Result := a end;\r\n"
         "begin x := 5; x := 1 + (x + 7); Result := F end",
         {{3, inStoreVarInteger, inStoreInput},
          {4, inStoreVarInteger, inStoreInput},
          {5, inStoreVarInteger, inStoreInput}},
         "1:"},
        // F called with one argument of its two would take the caller's 3 for its a, and keep a
        // reference to its local c there: a call passes at least the arguments its routine takes.
        {"var y; function F(a, b); var c; begin c := 9; a := c + 0; Result := 1 end;\r\n"
         "begin y := 2 + (F(3, 4) + (5 + 6)); Result := y end",
         {{4, inPushVar, inPushVarByRef},
          {5, inPushInteger, inDrop},
          {6, inOperAdd, inDrop},
          {15, inCall, inCall, std::nullopt, 1}},
         "Invalid argument count 1 in instruction 15 (Call)"},
    };
    for (const auto& r : rows) {
        QByteArray b = Compiled(r.Source);
        const std::vector<int> records = RecordOffsets(b);
        for (const TRecordEdit& e : r.Edits) {
            const int record = records[std::size_t(e.Record)];
            ASSERT_EQ(b[record + 8], char(e.From)) << r.Source << " record " << e.Record;
            b[record + 8] = char(e.To);
            if (e.Operand) qToLittleEndian(*e.Operand, b.data() + record + 16);
            if (e.ArgCount) b[record + 9] = char(*e.ArgCount);
        }
        QString outcome[2];
        for (const bool executionForm : {false, true}) {
            TStreamScripter s;
            try {
                Load(s, b);
                s.CurrentScript()->VirtualMachine()->SetUseExecutionForm(executionForm);
                const TScriptValue v = s.Execute();
                outcome[executionForm] = QStringLiteral("%1:%2").arg(v.VType()).arg(v.AsString());
            } catch (const Exception& e) {
                outcome[executionForm] = e.Message();
            }
        }
        EXPECT_EQ(outcome[1], outcome[0]) << r.Source;
        EXPECT_TRUE(outcome[0].contains(QLatin1String(r.Outcome)))
            << r.Source << "\n got: " << outcome[0].toStdString();
    }
}

TEST(CompiledCode, AnyFlippedBitLoadsOrIsRefused) {
    const QByteArray good =
        Compiled("var a: array[0..2]; i; begin for i := 0 to 2 do a[i] := i; with Counter1 do "
                 "Value := a[2]; Result := Counter1.Value end");
    int refused = 0;
    TStreamScripter s;
    for (int bit = 0; bit < good.size() * 8; bit += 5) {
        QByteArray b = good;
        b[bit / 8] = char(b[bit / 8] ^ (1 << (bit % 8)));
        try {
            Load(s, b);
        } catch (const EsxInternalError&) {
            ++refused;
            EXPECT_EQ(s.CurrentScript()->InstructionCount(), 0);
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(CompiledCode, AZeroBlockLengthLoadsInstructionsAndUsesWithoutSymbols) {
    QByteArray bytes = Compiled("begin Result := 6 * 7 end");
    const TLayout layout = LayoutOf(bytes);
    bytes.remove(layout.RecordsStart - layout.BlockLength, layout.BlockLength);
    qToLittleEndian<std::int32_t>(0, bytes.data() + 60);
    TStreamScripter s;
    Load(s, bytes);
    const TsxScriptInfo* info = s.CurrentScript()->ScriptInfo();
    EXPECT_EQ(info->Globals().Count(), 0);
    EXPECT_EQ(info->MainRoutine(), nullptr);
    // Routines come back from their entry records, without variables.
    ASSERT_GT(info->Routines().Count(), 0);
    EXPECT_EQ(info->Routines().Items(0)->Variables().Count(), 0);
    EXPECT_EQ(info->CodeSize, s.CurrentScript()->InstructionCount());
}

TEST(CompiledCode, UsedUnitsAreLoadedWithTheCode) {
    TStreamScripter a;
    TsxScript* lib = a.AddScript();
    lib->SetUnitName(QStringLiteral("Lib"));
    lib->SetSourceText(QStringLiteral("begin end."));
    a.CurrentScript()->SetSourceText(QStringLiteral("uses Lib;\r\nbegin Result := 5 end."));
    const QByteArray bytes = Saved(a);
    EXPECT_EQ(LayoutOf(bytes).UsedUnits, 1);

    TStreamScripter b;
    b.AddScript()->SetUnitName(QStringLiteral("Lib"));
    Load(b, bytes);
    ASSERT_EQ(b.CurrentScript()->UsedUnits().Count(), 1);
    EXPECT_EQ(b.CurrentScript()->UsedUnits().Items(0)->UnitName, QStringLiteral("Lib"));
    EXPECT_TRUE(b.CurrentScript()->UsedUnits().Items(0)->IsScript);
    EXPECT_EQ(b.Execute().AsString(), QStringLiteral("5"));

    TStreamScripter alone;
    try {
        Load(alone, bytes);
        ADD_FAILURE() << "loaded";
    } catch (const EsxInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("INTERNAL ERROR\r\nLibrary 'Lib' not found"));
    }
}

QString gLoadError;
void ReloadRunningUnit(TsxVirtualMachine& m, void*) {
    TMemoryStream stream;
    try {
        m.Scripter()->LoadCodeFromStream(&stream);
    } catch (const EsxScripterFatal& e) {
        gLoadError = e.Message();
    }
}

TEST(CompiledCode, SavingCompilesFirstAndLoadingIsRefusedWhileTheUnitRuns) {
    TStreamScripter s;
    s.DefineMethod(QStringLiteral("Reload"), 0, tkNone, nullptr, {&ReloadRunningUnit, nullptr});
    s.CurrentScript()->SetSourceText(QStringLiteral("begin Reload; Result := 3 end"));
    EXPECT_FALSE(s.Compiled());
    const QByteArray bytes = Saved(s);
    EXPECT_TRUE(s.Compiled());
    EXPECT_EQ(s.Execute().AsString(), QStringLiteral("3"));
    EXPECT_EQ(gLoadError, QStringLiteral("Cannot load code from stream while script is running."));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.kvc"));
    s.SaveCodeToFile(path);
    TStreamScripter fromFile;
    fromFile.DefineMethod(QStringLiteral("Reload"), 0, tkNone, nullptr, {&ReloadRunningUnit, nullptr});
    fromFile.LoadCodeFromFile(path);
    EXPECT_EQ(Saved(fromFile), bytes);

    TStreamScripter broken;
    broken.CurrentScript()->SetSourceText(QStringLiteral("Result := ("));
    try {
        broken.SaveCodeToFile(path);
        ADD_FAILURE() << "saved";
    } catch (const EsxInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("INTERNAL ERROR\r\nUnable to save file ") + path);
    }
    EXPECT_THROW(broken.LoadCodeFromFile(dir.filePath(QStringLiteral("missing.kvc"))), EFOpenError);
}

TEST(CompiledCode, TheScriptersPCodeProperty) {
    TStreamScripter a;
    a.CurrentScript()->SetSourceText(QStringLiteral("Result := 'pcode'"));
    EXPECT_FALSE(a.PCodeStored());
    a.Compile();
    EXPECT_FALSE(a.PCodeStored());
    a.SaveCompiledCode = true;
    EXPECT_TRUE(a.PCodeStored());
    TMemoryStream stream;
    a.WritePCode(&stream);
    const QByteArray value = stream.Bytes();
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(value.constData()), value.size() - 4);
    EXPECT_EQ(value.mid(4), Saved(a));
    // Against an ancestor with code of the same size it is not stored again.
    EXPECT_FALSE(a.PCodeStored(&a));

    // The value ends where its count says, whatever follows.
    const QByteArray trailer("rest of the component");
    stream.Write(trailer.constData(), trailer.size());
    stream.SetPosition(0);
    TStreamScripter b;
    b.ReadPCode(&stream);
    EXPECT_EQ(stream.Position(), value.size());
    EXPECT_EQ(b.pcode()->Size(), value.size() - 4);
    EXPECT_EQ(b.Execute().AsString(), QStringLiteral("pcode"));
    b.CurrentScript()->SetSourceText(QStringLiteral("Result := 1"));
    EXPECT_EQ(b.pcode()->Size(), 0);
}

TEST(CompiledCode, AStreamedScripterKeepsItsCodeAsPCodeWhenItSavesCompiledCode) {
    TStreamScripter a;
    a.SetName(QStringLiteral("Scripter1"));
    a.CurrentScript()->SetSourceText(QStringLiteral("Result := 'streamed'"));
    a.Compile();
    const QString plain = WriteFormText(&a);
    EXPECT_FALSE(plain.contains(QStringLiteral("PCode"))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("Compiled = "))) << plain.toStdString();
    a.SaveCompiledCode = true;
    const QString text = WriteFormText(&a);
    EXPECT_TRUE(text.contains(QStringLiteral("PCode = {"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Compiled = True"))) << text.toStdString();

    TStreamScripter b;
    ReadFormText(&b, text);
    EXPECT_EQ(b.pcode()->Size(), Saved(a).size());
    EXPECT_EQ(b.Execute().AsString(), QStringLiteral("streamed"));
}

} // namespace
