#include "platform/rtl/names.h"

#include <cstring>

namespace kv {

bool SameName(QStringView a, QStringView b) noexcept {
    const qsizetype n = a.size();
    if (n != b.size()) return false;
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i)
        if (pa[i] != pb[i] && FoldAscii(pa[i]) != FoldAscii(pb[i])) return false;
    return true;
}

int CompareNames(QStringView a, QStringView b) noexcept {
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = FoldAscii(pa[i]), cb = FoldAscii(pb[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::uint32_t NameHash(QStringView name) noexcept {
    // Setting bit 5 of every code unit folds A-Z onto a-z (and merges a few
    // other pairs, which only costs a comparison): names that compare equal
    // hash equal. Four units at a time.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(name.size());
    const char16_t* p = name.utf16();
    qsizetype n = name.size();
    for (; n >= 4; n -= 4, p += 4) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        h = (h ^ (w | 0x0020002000200020ull)) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; n > 0; --n, ++p) h = (h ^ (std::uint64_t(*p) | 0x20u)) * 0x100000001B3ull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

} // namespace kv
