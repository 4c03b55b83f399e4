#include "platform/rtl/reflection_names.h"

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
    // FNV-1a over the folded code units.
    std::uint32_t h = 2166136261u;
    const char16_t* p = name.utf16();
    for (qsizetype i = 0, n = name.size(); i < n; ++i) {
        h ^= FoldAscii(p[i]);
        h *= 16777619u;
    }
    return h;
}

void TNameIndex::Reserve(int count) {
    std::size_t want = 8;
    while (want < static_cast<std::size_t>(count) * 2) want *= 2;
    if (want <= FSlots.size()) return;
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.assign(want, TSlot{});
    const std::size_t mask = want - 1;
    for (const TSlot& s : old) {
        if (s.Position < 0) continue;
        std::size_t i = s.Hash & mask;
        while (FSlots[i].Position >= 0) i = (i + 1) & mask;
        FSlots[i] = s;
    }
}

void TNameIndex::Grow() { Reserve(FCount + 1 > 4 ? FCount * 2 : 8); }

} // namespace kv
