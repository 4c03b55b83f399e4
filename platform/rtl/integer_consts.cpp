/*
 * Keeps a pair of conversion functions for each integer type record, in one map under a mutex. The
 * key is the address of the record, not its name, so two records with the same name have separate
 * entries.
 */
#include "platform/rtl/integer_consts.h"

#include <mutex>
#include <unordered_map>

namespace kv {

namespace {
struct TIntegerConsts {
    TIdentToInt IdentToInt;
    TIntToIdent IntToIdent;
};
struct TConstsRegistry {
    std::mutex Lock;
    std::unordered_map<const TTypeInfo*, TIntegerConsts> Types;
};
TConstsRegistry& Registry() {
    // Made on first use and never freed, so it works during static initialisation and is still
    // there while the process shuts down.
    static TConstsRegistry* registry = new TConstsRegistry;
    return *registry;
}
} // namespace

void RegisterIntegerConsts(const TTypeInfo* integerType, TIdentToInt identToInt, TIntToIdent intToIdent) {
    if (!integerType) return;
    TConstsRegistry& r = Registry();
    std::lock_guard held(r.Lock);
    // Registering a type again replaces both of its conversions.
    r.Types[integerType] = {identToInt, intToIdent};
}

TIdentToInt FindIdentToInt(const TTypeInfo* integerType) {
    TConstsRegistry& r = Registry();
    std::lock_guard held(r.Lock);
    auto it = r.Types.find(integerType);
    return it == r.Types.end() ? nullptr : it->second.IdentToInt;
}

TIntToIdent FindIntToIdent(const TTypeInfo* integerType) {
    TConstsRegistry& r = Registry();
    std::lock_guard held(r.Lock);
    auto it = r.Types.find(integerType);
    return it == r.Types.end() ? nullptr : it->second.IntToIdent;
}

const TTypeInfo* MakeIntegerTypeWithConsts(const char* name, int size, TOrdType ordType,
                                           TIdentToInt identToInt, TIntToIdent intToIdent) {
    // Never freed, since its address stays behind as a key in the registry.
    auto* type = new TTypeInfo;
    type->Kind = TTypeKind::tkInteger;
    type->Name = QString::fromLatin1(name);
    type->Size = size;
    type->OrdType = ordType;
    RegisterIntegerConsts(type, identToInt, intToIdent);
    return type;
}

} // namespace kv
