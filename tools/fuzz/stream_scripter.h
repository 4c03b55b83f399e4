#pragma once
// The scripter that the stream targets compile their sample units in and
// load every stream into: the product scripter with the string list
// registered as the client registers host classes, so that samples and
// streams can reach a host class's methods and properties.

#include "languages/product_scripter.h"
#include "platform/rtl/string_list.h"

#include <memory>

namespace kv {

inline std::unique_ptr<NXOScripter> NewStreamScripter() {
    auto scripter = std::make_unique<NXOScripter>(nullptr, slPascal);
    // The ancestor first: the list carries the members of its nearest
    // registered ancestor (Add, Count).
    for (TClass cls : {TStrings::StaticClass(), TStringList::StaticClass()}) scripter->DefineClassByRTTI(cls);
    return scripter;
}

} // namespace kv
