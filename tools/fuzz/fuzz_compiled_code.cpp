// Loads arbitrary bytes as a unit's compiled code and, when they load, runs
// the code within a budget of instructions and bytes, then, when that run ended
// within the bound, in the machine's execution form (stream_run.h).
//
// Seeds: with KV_CODE_SEEDS set to a folder, the program writes the
// compiled code of a few sample units there and ends, so that
//   KV_CODE_SEEDS=corpus ./fuzz_compiled_code && ./fuzz_compiled_code corpus
// starts from valid streams.

#include "compiled_code_samples.h"
#include "stream_run.h"

#include <QDir>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

namespace {
void WriteSeeds(const QString& folder) {
    QDir().mkpath(folder);
    int n = 0;
    for (const QByteArray& seed : CompiledCodeSamples())
        TFileStream(QDir(folder).filePath(QStringLiteral("seed%1").arg(n++)), fmCreate)
            .WriteBuffer(seed.constData(), seed.size());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("KV_CODE_SEEDS")) {
        WriteSeeds(QString::fromLocal8Bit(folder));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 100000) return 0;
    CheckStream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
