/*
 * Turns a unit's symbol table into one self-describing byte block and rebuilds the table from it.
 * WriteScriptInfo drives a TInfoWriter, and ReadScriptInfo drives a TInfoReader through the same
 * sequence, matching each name it meets against the one it expects. No field can be skipped or
 * reordered, so a change to what one side handles must be made on the other side at the same
 * position. References are stored as names and resolved again while reading, which is why routines
 * come before the main routine's name.
 */
#include "engine/script_info_stream.h"

#include "engine/code_stream_io.h"
#include "engine/script_info.h"

namespace kv {

namespace {

// Value tags, numbered as the platform's component streams number them.
enum TValueTag : std::uint8_t {
    vaNull = 0, // ends a property list, an item, a collection
    vaList = 1, // starts a collection item
    vaInt32 = 4,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaCollection = 14,
    vaWString = 18,
};

// Each table is indexed by the numeric value of its enum, so its entries must stay in the enum's
// order: ccPascal is 2 and picks the third entry. Since the block holds the texts, renaming an
// entry makes blocks written earlier unreadable.
const char* const kBehaviors[] = {"sbNormal", "sbClass", "sbForm"};
const char* const kModifiers[] = {"moNone", "moConst", "moVar"};
const char* const kConventions[] = {"ccStdCall", "ccRegister", "ccPascal", "ccCDecl", "ccSafeCall"};
const char* const kRoutineVisibilities[] = {"rvPublic", "rvPrivate"};
const char* const kVariableVisibilities[] = {"vvPublic", "vvPrivate"};

// Appends values in call order and does not check nesting. The caller must close each item, each
// collection and the whole block with vaNull.
class TInfoWriter {
public:
    void Name(const char* name) {
        // The length takes one byte and no terminator follows, so a name may have at most 255
        // characters.
        const auto length = static_cast<std::uint8_t>(std::strlen(name));
        FOut.Write(length);
        FOut.WriteBytes(name, length);
    }
    // Int("ArgCount", 2) writes the length 8, the eight letters, tag 4 and the four-byte value, 14
    // bytes in all.
    void Int(const char* name, std::int32_t value) {
        Name(name);
        FOut.Write<std::uint8_t>(vaInt32);
        FOut.Write(value);
    }
    void Bool(const char* name, bool value) {
        Name(name);
        // The tag itself is the value; nothing follows it.
        FOut.Write<std::uint8_t>(value ? vaTrue : vaFalse);
    }
    void Text(const char* name, const QString& value) {
        Name(name);
        FOut.Write<std::uint8_t>(vaWString);
        // The count is in UTF-16 units, as QString counts them, not in bytes. An empty text is
        // written as count 0.
        FOut.Write<std::int32_t>(static_cast<std::int32_t>(value.size()));
        FOut.WriteText(value);
    }
    template <std::size_t N> void Ident(const char* name, int value, const char* const (&names)[N]) {
        Name(name);
        FOut.Write<std::uint8_t>(vaIdent);
        // The identifier has the same form as a name, a length byte and its letters. A value
        // outside the table is written as the first entry, so a calling convention of 7 would come
        // back as ccStdCall.
        Name(value >= 0 && value < static_cast<int>(N) ? names[value] : names[0]);
    }
    void Tag(TValueTag tag) { FOut.Write<std::uint8_t>(tag); }
    const QByteArray& Bytes() const { return FOut.Bytes(); }

private:
    TCodeWriter FOut;
};

// Serves both a routine's variables and the globals. An empty list is just the name, vaCollection
// and vaNull.
void WriteVariables(TInfoWriter& w, const char* name, const TsxVariablesInfo& variables) {
    w.Name(name);
    w.Tag(vaCollection);
    for (int i = 0; i < variables.Count(); ++i) {
        const TsxVariableInfo& v = *variables.Items(i);
        w.Tag(vaList);
        w.Text("VarName", v.VarName);
        w.Int("DeclarationSourcePos", v.DeclarationSourcePos);
        w.Int("ArgIndex", v.ArgIndex);
        w.Ident("Modifier", v.Modifier, kModifiers);
        w.Bool("Global", v.Global);
        w.Text("DeclaredClassName", v.DeclaredClassName());
        w.Text("TypeDecl", v.TypeDecl);
        w.Int("SystemType", v.SystemType);
        w.Ident("Visibility", v.Visibility, kVariableVisibilities);
        w.Tag(vaNull);
    }
    w.Tag(vaNull);
}

// Consumes the block strictly forwards. A mismatch ends the read through Invalid, so callers need
// no error checks of their own.
class TInfoReader {
public:
    explicit TInfoReader(const QByteArray& block) : FIn(block) {}

    void Name(const char* expected) {
        const auto length = FIn.Read<std::uint8_t>();
        // The comparison covers length and letter case, so "Varname" does not pass for "VarName".
        if (FIn.ReadBytes(length) != QByteArray(expected)) Invalid();
    }
    void Tag(TValueTag expected) {
        if (FIn.Read<std::uint8_t>() != expected) Invalid();
    }
    std::int32_t Int(const char* name) {
        Name(name);
        Tag(vaInt32);
        return FIn.Read<std::int32_t>();
    }
    bool Bool(const char* name) {
        Name(name);
        const auto tag = FIn.Read<std::uint8_t>();
        if (tag != vaFalse && tag != vaTrue) Invalid();
        return tag == vaTrue;
    }
    QString Text(const char* name) {
        Name(name);
        Tag(vaWString);
        return FIn.ReadText(FIn.Read<std::int32_t>());
    }
    // Returns the position in the table, which is the enum's value, so callers can cast it without
    // a range check. An unknown text is refused rather than mapped to a default.
    template <std::size_t N> int Ident(const char* name, const char* const (&names)[N]) {
        Name(name);
        Tag(vaIdent);
        const auto length = FIn.Read<std::uint8_t>();
        const QByteArray ident = FIn.ReadBytes(length);
        for (std::size_t i = 0; i < N; ++i)
            if (ident == names[i]) return static_cast<int>(i);
        Invalid();
    }
    // Starts a collection; each call of NextItem then says whether an item follows.
    void Collection(const char* name) {
        Name(name);
        Tag(vaCollection);
    }
    // After true, the caller must read the item's fields and its closing vaNull before calling
    // again, or a field's length byte would be taken for a tag.
    bool NextItem() {
        const auto tag = FIn.Read<std::uint8_t>();
        if (tag == vaNull) return false;
        if (tag != vaList) Invalid();
        return true;
    }
    void EndItem() { Tag(vaNull); }
    void End() {
        Tag(vaNull);
        // Bytes left after the closing tag mean that the block's length and its contents disagree.
        if (FIn.Remaining() != 0) Invalid();
    }
    [[noreturn]] void Invalid() const {
        TCodeReader::Fail(QStringLiteral("Invalid symbol table at %1").arg(FIn.Position()));
    }

private:
    TCodeReader FIn;
};

// Holds one variable until it is complete, because DeclareVariable wants name, position, argument
// index and modifier together, and the index has to be checked before a variable is created from
// it.
struct TVariableFields {
    QString VarName, DeclaredClassName, TypeDecl;
    int DeclarationSourcePos = -1, ArgIndex = -1, SystemType = -1;
    TsxArgumentModifier Modifier = moNone;
    bool Global = false;
    TsxVariableVisibility Visibility = vvPublic;
};

TVariableFields ReadVariable(TInfoReader& r) {
    TVariableFields f;
    f.VarName = r.Text("VarName");
    f.DeclarationSourcePos = r.Int("DeclarationSourcePos");
    f.ArgIndex = r.Int("ArgIndex");
    f.Modifier = static_cast<TsxArgumentModifier>(r.Ident("Modifier", kModifiers));
    f.Global = r.Bool("Global");
    f.DeclaredClassName = r.Text("DeclaredClassName");
    f.TypeDecl = r.Text("TypeDecl");
    f.SystemType = r.Int("SystemType");
    f.Visibility = static_cast<TsxVariableVisibility>(r.Ident("Visibility", kVariableVisibilities));
    r.EndItem();
    return f;
}

// Sets what both kinds of variable share; name, position, argument index and modifier are left to
// the caller. The type text and type code come after the class name, so the streamed values
// prevail over whatever SetTypeFromString derives from that name.
void Apply(TsxVariableInfo& v, const TVariableFields& f) {
    v.Global = f.Global;
    // The class is looked up by name in the reading scripter.
    v.SetDeclaredClassName(f.DeclaredClassName);
    v.TypeDecl = f.TypeDecl;
    v.SystemType = f.SystemType;
    v.Visibility = f.Visibility;
}

} // namespace

// Instruction pointers and prototypes are not written. After loading,
// TsxScriptInfo::RelinkRoutines has to point the routines at their code.
QByteArray WriteScriptInfo(const TsxScriptInfo& info) {
    TInfoWriter w;
    w.Name("TsxScriptInfo");
    w.Name("Routines");
    w.Tag(vaCollection);
    for (int i = 0; i < info.Routines().Count(); ++i) {
        const TsxRoutineInfo& r = *info.Routines().Items(i);
        w.Tag(vaList);
        w.Text("Name", r.Name);
        WriteVariables(w, "Variables", r.Variables());
        w.Bool("IsFunction", r.IsFunction);
        w.Int("ArgCount", r.ArgCount);
        w.Int("ByRefArgMask", r.ByRefArgMask());
        w.Int("ResultIndex", r.ResultIndex);
        w.Ident("CallingConvention", r.CallingConvention, kConventions);
        w.Text("ExternalDll", r.ExternalDll);
        w.Text("ExternalName", r.ExternalName);
        w.Text("ResultTypeDecl", r.ResultTypeDecl());
        w.Ident("Visibility", r.Visibility, kRoutineVisibilities);
        w.Tag(vaNull);
    }
    w.Tag(vaNull);
    WriteVariables(w, "Globals", info.Globals());
    w.Text("MainRoutineName", info.MainRoutineName());
    w.Text("ScriptClassName", info.ScriptClassName);
    w.Text("FormResource", info.FormResource);
    w.Ident("Behavior", info.Behavior, kBehaviors);
    w.Text("UnitName", info.UnitName);
    w.Tag(vaNull);
    return w.Bytes();
}

// Entries are added as they are read, so an exception leaves the table partly filled and the
// caller should discard it.
void ReadScriptInfo(TsxScriptInfo& info, const QByteArray& block) {
    TInfoReader r(block);
    r.Name("TsxScriptInfo");
    r.Collection("Routines");
    while (r.NextItem()) {
        TsxRoutineInfo* routine = info.Routines().Add();
        routine->Name = r.Text("Name");
        r.Collection("Variables");
        // This loop consumes the terminator of the inner collection, so the next read is at
        // IsFunction.
        while (r.NextItem()) {
            const TVariableFields f = ReadVariable(r);
            // The by-reference marks grow with the index: no routine has
            // more arguments than the block has bytes.
            if (f.ArgIndex < -1 || f.ArgIndex >= block.size()) r.Invalid();
            // Declared as the front ends declare them, so that by-reference
            // arguments beyond the streamed mask's 32 keep their marks.
            Apply(*routine->DeclareVariable(f.VarName, f.DeclarationSourcePos, f.ArgIndex, f.Modifier), f);
        }
        routine->IsFunction = r.Bool("IsFunction");
        routine->ArgCount = r.Int("ArgCount");
        // Can only be checked once the variables are in. It keeps LocalVarCount from going
        // negative: with 3 variables, an ArgCount of 2 leaves 1 local, and 4 is refused.
        if (routine->ArgCount < 0 || routine->ArgCount > routine->Variables().Count()) r.Invalid();
        routine->SetByRefArgMask(r.Int("ByRefArgMask"));
        routine->ResultIndex = r.Int("ResultIndex");
        routine->CallingConvention =
            static_cast<TsxCallingConvention>(r.Ident("CallingConvention", kConventions));
        routine->ExternalDll = r.Text("ExternalDll");
        routine->ExternalName = r.Text("ExternalName");
        routine->SetResultTypeDecl(r.Text("ResultTypeDecl"));
        routine->Visibility = static_cast<TsxRoutineVisibility>(r.Ident("Visibility", kRoutineVisibilities));
        r.EndItem();
    }
    r.Collection("Globals");
    while (r.NextItem()) {
        const TVariableFields f = ReadVariable(r);
        TsxVariableInfo* v = info.Globals().Add();
        v->VarName = f.VarName;
        v->DeclarationSourcePos = f.DeclarationSourcePos;
        v->ArgIndex = f.ArgIndex;
        v->Modifier = f.Modifier;
        Apply(*v, f);
    }
    // Looks the name up among the routines, so they must already be in the table.
    info.SetMainRoutineName(r.Text("MainRoutineName"));
    info.ScriptClassName = r.Text("ScriptClassName");
    info.FormResource = r.Text("FormResource");
    info.Behavior = static_cast<TsxScriptBehavior>(r.Ident("Behavior", kBehaviors));
    info.UnitName = r.Text("UnitName");
    r.End();
}

} // namespace kv
