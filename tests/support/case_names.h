#pragma once
// Names for the cases of parameterised suites, taken from a text of the
// case (its expression, its statement), so that a listing or a failure
// says which case it is. Without a name generator GoogleTest names a case
// after the raw bytes of its parameter, pointers included.
//
//   INSTANTIATE_TEST_SUITE_P(Texts, GeneralLibrary, ::testing::Values(...),
//                            NameCasesBy(&TCase::Expression));

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace kv::test {

// A case's name: the text's letters and digits, each run of anything else
// as one "_", cut short, then the case's index, which keeps names unique.
inline std::string CaseName(std::string_view text, std::size_t index) {
    constexpr std::size_t kLongest = 40;
    std::string name;
    for (const char c : text) {
        if (name.size() >= kLongest) break;
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (!name.empty() && name.back() != '_') name += '_';
    return name + std::to_string(index);
}

// A name generator that names each case after one text field of it.
template <class Case, class Text> auto NameCasesBy(Text Case::*field) {
    return [field](const ::testing::TestParamInfo<Case>& info) { return CaseName(info.param.*field, info.index); };
}

} // namespace kv::test
