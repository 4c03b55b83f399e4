#pragma once
// The fuzz targets' assertion: a broken invariant ends the run as a crash,
// which libFuzzer reports with the input that broke it.

#include <cstdlib>

namespace kv::fuzz {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace kv::fuzz
