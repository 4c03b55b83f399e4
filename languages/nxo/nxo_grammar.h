#pragma once
// The grammar text of the NXObject language.

namespace kv {

// 73 rules, one per line, each line followed by CR LF.
extern const char16_t* const kNXObjectGrammar;
constexpr int kNXObjectRuleCount = 73;

} // namespace kv
