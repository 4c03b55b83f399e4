// The scripter's saved compiled code, streamed with the scripter as its
// binary property "PCode".

#include "engine/code_stream_io.h"
#include "engine/scripter.h"

namespace kv {

bool TsxCustomScripter::PCodeStored(const TsxCustomScripter* ancestor) const {
    if (!FCurrentScript || !FCurrentScript->Compiled() || !SaveCompiledCode) return false;
    if (ancestor && ancestor->FPCode->Size() > 0) return ancestor->FPCode->Size() != FPCode->Size();
    return true;
}

void TsxCustomScripter::WritePCode(TStream* stream) {
    CheckedCurrentScript()->SaveCodeToStream(FPCode.get());
    const auto size = static_cast<std::int32_t>(FPCode->Size());
    TCodeWriter out;
    out.Write(size);
    stream->WriteBuffer(out.Bytes().constData(), out.Size());
    stream->WriteBuffer(FPCode->Memory(), size);
}

void TsxCustomScripter::ReadPCode(TStream* stream) {
    std::int32_t size = 0;
    stream->ReadBuffer(&size, sizeof size);
    size = qFromLittleEndian(size);
    // The value ends where its count says, whatever follows it.
    if (size < 0 || size > stream->Size() - stream->Position())
        throw EReadError(QStringLiteral("Stream read error"));
    TMemoryStream code;
    if (size > 0) code.CopyFrom(stream, size);
    code.SetPosition(0);
    CheckedCurrentScript()->LoadCodeFromStream(&code);
    FPCode->Clear();
    FPCode->CopyFrom(&code, 0);
}

} // namespace kv
