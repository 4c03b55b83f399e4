// The compiled-code stream of a unit: a 92-byte header, the class
// references of the registry classes the registry made implicitly, the
// uses list, the symbol-table block and one record per instruction, all
// little-endian, texts as UTF-16 code units whose lengths stand in the
// fixed part of their record.

#include "engine/class_registry.h"
#include "engine/code_stream_io.h"
#include "engine/compiled_code_verifier.h"
#include "engine/engine_errors.h"
#include "engine/script.h"
#include "engine/script_info_stream.h"
#include "engine/scripter.h"
#include "platform/rtl/names.h"

namespace kv {

namespace {

// The text every stream starts with. It is 25 UTF-16 units with the closing 0x1A character, so it
// takes 50 bytes; changing its length would also change the header size.
const QString& Signature() {
    static const QString signature = QStringLiteral("Morvelan Executable File") + QChar(0x1A);
    return signature;
}
// The reader accepts only this exact number, neither older nor newer.
constexpr std::uint8_t kVersion = 4;
// 50 bytes of signature, the version and a zero byte (52), three 32-bit counts (64) and 28 zero
// bytes make 92.
constexpr int kHeaderSize = 92;
// This and the two sizes below count only the fixed part of a record, which is also the least it
// can take, since its texts may be empty. They must follow any change to the fields written.
constexpr int kClassRefSize = 28;
constexpr int kUsedUnitSize = 12;
constexpr int kInstructionSize = 40;

// Only for implicit classes, as the class reference is dereferenced unchecked. Lengths are in
// UTF-16 units, so a six-letter name is stored as 6 and takes 12 bytes after the fixed part.
void WriteClassRef(TCodeWriter& out, const TsxClass& cls) {
    const TsxClassRef& ref = *cls.ImplicitClassRef();
    out.Write<std::int32_t>(cls.Index());
    out.Write<std::int32_t>(ref.ElementIndex());
    out.Write<std::uint8_t>(ref.ElementIsMethod() ? 1 : 0);
    out.WriteZeros(3);
    out.Write<std::int32_t>(static_cast<std::int32_t>(cls.Name().size()));
    out.Write<std::int32_t>(static_cast<std::int32_t>(ref.ElementName().size()));
    out.Write<std::int32_t>(ref.ElementClassIndex());
    out.Write<std::int32_t>(static_cast<std::int32_t>(ref.ElementClassName().size()));
    out.WriteText(cls.Name());
    out.WriteText(ref.ElementName());
    out.WriteText(ref.ElementClassName());
}

// Each field is read into a local first, because the order in which constructor arguments are
// evaluated is not fixed while the stream's order is.
TsxClassRef ReadClassRef(TCodeReader& in) {
    const auto classIndex = in.Read<std::int32_t>();
    const auto elementIndex = in.Read<std::int32_t>();
    const bool isMethod = in.Read<std::uint8_t>() != 0;
    in.Skip(3);
    const auto classNameLength = in.Read<std::int32_t>();
    const auto elementNameLength = in.Read<std::int32_t>();
    const auto elementClassIndex = in.Read<std::int32_t>();
    const auto elementClassNameLength = in.Read<std::int32_t>();
    const QString className = in.ReadText(classNameLength);
    const QString elementName = in.ReadText(elementNameLength);
    const QString elementClassName = in.ReadText(elementClassNameLength);
    return TsxClassRef(classIndex, elementIndex, isMethod, elementName, className, elementClassName,
                       elementClassIndex);
}

// Field order and widths must match the reading loop in ReadCode. Handlers and the record's index
// are not written; BindCode sets them again before the code runs.
void WriteInstruction(TCodeWriter& out, const TSimplifiedCode& c) {
    out.Write<std::int32_t>(static_cast<std::int32_t>(c.vString.size()));
    out.Write<std::int32_t>(static_cast<std::int32_t>(c.vString2.size()));
    out.Write<std::uint8_t>(c.OpCode);
    out.Write<std::uint8_t>(c.vByte);
    out.Write<std::int16_t>(c.vSmallInt);
    out.Write<std::int32_t>(c.vDebugInfo);
    out.Write<std::int32_t>(c.vInteger);
    out.Write<std::int32_t>(c.vInteger1);
    // The value part's first word holds whichever view the opcode uses.
    out.Write<std::int64_t>(c.vSave1);
    out.Write<std::int64_t>(c.vSave2);
    out.WriteText(c.vString);
    out.WriteText(c.vString2);
}

} // namespace

// ---------------------------------------------------------------- writing

void TsxScript::WriteCompiledCode(TStream* stream) {
    try {
        // Loaded code is marked as having its debug info expanded, so it is expanded here before
        // any record is written.
        ExpandDebugInfo(false);
        // Made ahead of the header, which has to state its length.
        const QByteArray block = WriteScriptInfo(*FScriptInfo);
        std::vector<const TsxClass*> implicit;
        if (FScripter)
            for (const TsxClass* cls : FScripter->Classes())
                if (cls->IsImplicit()) implicit.push_back(cls);

        TCodeWriter out;
        out.WriteText(Signature());
        out.Write<std::uint8_t>(kVersion);
        out.WriteZeros(1);
        out.Write<std::int32_t>(static_cast<std::int32_t>(implicit.size()));
        out.Write<std::int32_t>(FUsedUnits.Count());
        out.Write<std::int32_t>(static_cast<std::int32_t>(block.size()));
        out.WriteZeros(28);
        for (const TsxClass* cls : implicit) WriteClassRef(out, *cls);
        for (int i = 0; i < FUsedUnits.Count(); ++i) {
            const TsxUsedUnit& u = *FUsedUnits.Items(i);
            out.Write<std::int32_t>(static_cast<std::int32_t>(u.UnitName.size()));
            out.Write<std::uint8_t>(u.IsDefault ? 1 : 0);
            out.Write<std::uint8_t>(u.IsScript ? 1 : 0);
            out.WriteZeros(2);
            out.Write<std::int32_t>(u.DeclSourcePos);
            out.WriteText(u.UnitName);
        }
        out.WriteBytes(block);
        // A record's place in this chain is the index that jump targets refer to, so none may be
        // left out or reordered.
        for (const TSimplifiedCode* c = FirstInstruction(); c; c = c->Next) WriteInstruction(out, *c);

        // The target is emptied only once the whole unit has been built in memory; an error before
        // this point leaves its old content.
        stream->SetSize(0);
        stream->SetPosition(0);
        stream->WriteBuffer(out.Bytes().constData(), out.Size());
    } catch (const Exception& e) {
        RaiseInternalError(QStringLiteral("Unable to write stream (%1)").arg(e.Message()));
    }
}

void TsxScript::SaveCodeToStream(TStream* stream) {
    if (!FCompiled) Compile();
    stream->SetSize(0);
    stream->SetPosition(0);
    stream->WriteBuffer(FCodeStream->Memory(), FCodeStream->Size());
}

// Whatever goes wrong, a failing compilation included, is reported as one internal error naming
// the file.
void TsxScript::SaveCodeToFile(const QString& fileName) {
    try {
        TFileStream file(fileName, fmCreate);
        SaveCodeToStream(&file);
    } catch (...) {
        RaiseInternalError(QStringLiteral("Unable to save file %1").arg(fileName));
    }
}

// ---------------------------------------------------------------- reading

void TsxScript::LoadCodeFromStream(TStream* stream) {
    ReadCompiledCode(stream, true);
}

void TsxScript::LoadCodeFromFile(const QString& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadCodeFromStream(&file);
}

// Both refusals come before Clear, so a unit that is running or has no machine keeps its present
// code. From Clear on, any failure in reading leaves the unit empty rather than half loaded.
void TsxScript::ReadCompiledCode(TStream* stream, bool prepare) {
    if (!FVirtualMachine) RaiseNoMachineClass();
    if (InUse()) RaiseScripterFatal(QStringLiteral("Cannot load code from stream while script is running."));
    Clear();
    if (FScripter) FScripter->BeforeLoadCode();
    try {
        ReadCode(stream->ReadAll(), prepare);
    } catch (const EsxInternalError&) {
        // Caught ahead of the general handler so that its own message gets through without the
        // "Unable to read stream" wrapping.
        Clear();
        throw;
    } catch (const Exception& e) {
        Clear();
        RaiseInternalError(QStringLiteral("Unable to read stream (%1)").arg(e.Message()));
    } catch (...) {
        Clear();
        throw;
    }
    // SaveCodeToStream copies this stream without compiling when the unit counts as compiled, so
    // it is filled from the loaded records.
    WriteCompiledCode(FCodeStream.get());
    // Registry members named in the code are bound by index and name.
    FVirtualMachine->SetFastSolving(false);
}

void TsxScript::ReadCode(const QByteArray& bytes, bool prepare) {
    // The reader keeps a reference to the bytes, not a copy; they must outlive it.
    TCodeReader in(bytes);
    // One check covers the whole header, so none of the reads up to the skipped 28 bytes can run
    // short.
    in.Need(kHeaderSize);
    if (in.ReadText(Signature().size()) != Signature())
        RaiseInternalError(QStringLiteral("Invalid executable file signature"));
    const auto version = in.Read<std::uint8_t>();
    if (version != kVersion)
        RaiseInternalError(QStringLiteral("%1 not is a valid executable file version, expected %2")
                               .arg(version)
                               .arg(kVersion));
    in.Skip(1);
    const auto classRefCount = in.Read<std::int32_t>();
    const auto usedUnitCount = in.Read<std::int32_t>();
    const auto blockLength = in.Read<std::int32_t>();
    in.Skip(28);

    // Counts and lengths are checked against the bytes left before anything
    // is made for them.
    const auto checkCount = [&](std::int32_t count, int recordSize, const char* what) {
        // The product is taken in 64 bits: a count of 1,000,000,000 with 28-byte records would
        // overflow 32 bits and might pass. The texts are not included; ReadText checks each length
        // itself.
        if (count < 0 || static_cast<std::int64_t>(count) * recordSize > in.Remaining())
            TCodeReader::Fail(QStringLiteral("Invalid %1 count %2").arg(QLatin1String(what)).arg(count));
    };
    checkCount(classRefCount, kClassRefSize, "class reference");
    std::vector<TsxClassRef> classRefs;
    for (int i = 0; i < classRefCount; ++i) classRefs.push_back(ReadClassRef(in));

    checkCount(usedUnitCount, kUsedUnitSize, "used unit");
    for (int i = 0; i < usedUnitCount; ++i) {
        // The name's length comes first but its text last, so it is held until the fixed fields
        // are read.
        const auto nameLength = in.Read<std::int32_t>();
        TsxUsedUnit* used = FUsedUnits.Add();
        used->IsDefault = in.Read<std::uint8_t>() != 0;
        used->IsScript = in.Read<std::uint8_t>() != 0;
        in.Skip(2);
        used->DeclSourcePos = in.Read<std::int32_t>();
        used->UnitName = in.ReadText(nameLength);
    }

    checkCount(blockLength, 1, "symbol table byte");
    if (blockLength > 0) ReadScriptInfo(*FScriptInfo, in.ReadBytes(blockLength));
    // A class or form unit defines its class (and makes its form) as its
    // compilation did; an instance's copy is set up by its instance.
    if (prepare) {
        if (FScriptInfo->IsForm()) PrepareScriptForm();
        else if (FScriptInfo->IsClass()) PrepareScriptClass();
    }

    for (const TsxClassRef& ref : classRefs) {
        // Indexes may exceed the registry, but only within bounds: with 50 classes and a 1000-byte
        // stream the limit is 1051, so 1050 passes. This runs before CheckLoaded uses the
        // reference.
        VerifyLoadedClassRef(*this, ref, bytes.size());
        ref.CheckLoaded(*this);
    }

    // A single byte left at the end is ignored; a record cut short is not.
    while (in.Remaining() > 1) {
        in.Need(kInstructionSize);
        const auto stringLength = in.Read<std::int32_t>();
        const auto string2Length = in.Read<std::int32_t>();
        const auto opcode = in.Read<std::uint8_t>();
        // Tested before the cast, so no record is made with an opcode outside the table.
        if (opcode >= kInstructionCount) TCodeReader::Fail(QStringLiteral("Invalid opcode %1").arg(opcode));
        TSimplifiedCode* c = EmitInstruction(static_cast<TInstruction>(opcode));
        c->vByte = in.Read<std::uint8_t>();
        c->vSmallInt = in.Read<std::int16_t>();
        c->vDebugInfo = in.Read<std::int32_t>();
        c->vInteger = in.Read<std::int32_t>();
        c->vInteger1 = in.Read<std::int32_t>();
        c->vSave1 = in.Read<std::int64_t>();
        c->vSave2 = in.Read<std::int64_t>();
        c->vString = in.ReadText(stringLength);
        c->vString2 = in.ReadText(string2Length);
    }
    // Waits for the last record, because jumps may lead forward and some checks look at the
    // following record. It also needs the globals and routines from the symbol table.
    VerifyLoadedCode(*this, bytes.size());

    // After verification, so this call loads no library for refused code.
    LoadUsedUnits();
    // Makes the next BindCode bind the new records, while FCompiled below keeps it from compiling
    // the unit.
    FSolvedAddressing = false;
    FCompiled = FSilentCompiled = FExpandedDebugInfo = true;
    // The routines came with the symbol table, before any record existed, so they are linked to
    // the records only now.
    FScriptInfo->RelinkRoutines(FirstInstruction());
    const TsxRoutinesInfo& routines = FScriptInfo->Routines();
    for (int i = 0; i < routines.Count(); ++i)
        if (!routines.Items(i)->ExternalDll.isEmpty()) routines.Items(i)->PrepareExternalClass();
}

// Follows the order of the uses list; without a scripter there is nothing to load into.
void TsxScript::LoadUsedUnits() {
    if (!FScripter) return;
    // As its compilation did: libraries, units used as libraries and
    // "_DLL_" for units with external routines.
    for (int i = 0; i < FUsedUnits.Count(); ++i) {
        const TsxUsedUnit& used = *FUsedUnits.Items(i);
        FScripter->LoadLibrary(used.UnitName, used.IsDefault, false);
    }
}

} // namespace kv
