#pragma once
// The grammar text of the Basic language.

namespace kv {

// 81 rules, one per line, lines separated by CR LF.
extern const char16_t* const kBasicGrammar;
constexpr int kBasicRuleCount = 81;

} // namespace kv
