#pragma once
// Names of host members, registry entries, units and routines. Scripts may
// write a name in any letter case, so names compare ignoring the case of the
// ASCII letters A to Z only: no locale rule may change what a name means.

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace kv {


constexpr char16_t FoldAscii(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool SameName(QStringView a, QStringView b) noexcept;
// Orders names as SameName compares them (negative, 0, positive).
int CompareNames(QStringView a, QStringView b) noexcept;
std::uint32_t NameHash(QStringView name) noexcept;

// Hash and equality for standard containers keyed by names.
struct TNameHash {
    using is_transparent = void;
    std::size_t operator()(QStringView name) const noexcept { return NameHash(name); }
};
struct TNameEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return SameName(a, b); }
};

template <class V> using TNameMap = std::unordered_map<QString, V, TNameHash, TNameEqual>;
using TNameSet = std::unordered_set<QString, TNameHash, TNameEqual>;

} // namespace kv
