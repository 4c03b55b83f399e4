#pragma once
// The checks loaded code passes before anything of it runs: every jump
// and call lands inside the unit (a call on a routine's entry), protected
// blocks lie after their record, counts fit the stack, locals lie in their
// routine's frame and globals among the unit's globals, constants and
// packed texts exist, and a with-object record precedes the host call it
// serves, class and output indexes are in reach. Records only the debugger places are refused. A failed check
// raises EReadError naming the record.

#include <cstdint>

namespace kv {

class TsxClassRef;
class TsxScript;

// streamSize: the bytes the code was read from, which bound its indexes.
void VerifyLoadedCode(const TsxScript& unit, std::int64_t streamSize);
// A class reference's indexes, before any is used to find its class.
void VerifyLoadedClassRef(const TsxScript& unit, const TsxClassRef& ref, std::int64_t streamSize);

} // namespace kv
