#pragma once
// The grammar text of the Base Language.

namespace kv {

// 73 rules, one per line, each line followed by CR LF.
extern const char16_t* const kNXOPascalGrammar;
constexpr int kNXOPascalRuleCount = 73;

} // namespace kv
