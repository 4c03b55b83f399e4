// Changes single fields of valid compiled-code streams: the input picks a
// sample stream, then fields (of the header, the class references, the
// used units and the instruction records) and the values they get, mostly
// edge values. The stream then loads and runs as in fuzz_compiled_code.

#include "compiled_code_samples.h"
#include "stream_run.h"

#include <QtEndian>

#include <climits>
#include <cstddef>
#include <cstdint>

using namespace kv;

namespace {

struct TField {
    int Offset;
    int Size; // 1, 2 or 4 bytes
};

std::int32_t At(const QByteArray& b, int offset) {
    return qFromLittleEndian<std::int32_t>(b.constData() + offset);
}

// The fields of a stream, from its layout.
std::vector<TField> FieldsOf(const QByteArray& b) {
    std::vector<TField> fields{{52, 4}, {56, 4}, {60, 4}};
    int p = 92;
    for (int i = 0; i < At(b, 52); ++i) {
        for (int f : {0, 4, 12, 16, 20, 24}) fields.push_back({p + f, 4});
        fields.push_back({p + 8, 1});
        p += 28 + 2 * (At(b, p + 12) + At(b, p + 16) + At(b, p + 24));
    }
    for (int i = 0; i < At(b, 56); ++i) {
        fields.push_back({p, 4});
        fields.push_back({p + 8, 4});
        p += 12 + 2 * At(b, p);
    }
    p += At(b, 60);
    while (p + 40 <= b.size()) {
        for (int f : {0, 4, 12, 16, 20, 24, 28, 32, 36}) fields.push_back({p + f, 4});
        fields.push_back({p + 8, 1});
        fields.push_back({p + 9, 1});
        fields.push_back({p + 10, 2});
        p += 40 + 2 * (At(b, p) + At(b, p + 4));
    }
    return fields;
}

const std::int32_t kEdgeValues[] = {0,          1,       -1,      2,         -2,      255,  256,
                                    2999,       3000,    32767,   65535,     1 << 20, 1 << 30,
                                    INT_MAX,    INT_MIN, INT_MAX - 1, INT_MIN + 1};

void Store(QByteArray& b, const TField& f, std::int32_t value) {
    char* at = b.data() + f.Offset;
    if (f.Size == 1) *at = static_cast<char>(value);
    else if (f.Size == 2) qToLittleEndian(static_cast<std::int16_t>(value), at);
    else qToLittleEndian(value, at);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<QByteArray>& samples = CompiledCodeSamples();
    if (size < 1 || samples.empty()) return 0;
    QByteArray bytes = samples[data[0] % samples.size()];
    const std::vector<TField> fields = FieldsOf(bytes);
    // Each change: two bytes pick the field, one the kind of value, four the value.
    for (std::size_t i = 1; i + 7 <= size && i < 1 + 7 * 8; i += 7) {
        const TField& field = fields[(data[i] | data[i + 1] << 8) % fields.size()];
        const std::int32_t raw = qFromLittleEndian<std::int32_t>(data + i + 3);
        const std::uint8_t kind = data[i + 2] % 4;
        const std::int32_t value =
            kind == 0   ? raw
            : kind == 1 ? kEdgeValues[static_cast<std::uint32_t>(raw) % std::size(kEdgeValues)]
            : kind == 2 ? static_cast<std::int32_t>(raw % 64) - 8 // near a real count or index
                        : static_cast<std::int32_t>(raw % 83);   // an opcode
        Store(bytes, field, value);
    }
    CheckStream(bytes);
    return 0;
}
