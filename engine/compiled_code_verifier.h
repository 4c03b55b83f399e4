#pragma once
// The checks loaded code passes before anything of it runs: every jump
// and call lands inside the unit (a call on a routine's entry), protected
// blocks lie after their record, counts fit the stack, locals lie in their
// routine's frame and globals among the unit's globals, constants and
// packed texts exist, and a with-object record precedes the host call it
// serves. Records only the debugger places are refused. A failed check
// raises EReadError naming the record.

namespace kv {

class TsxScript;

void VerifyLoadedCode(const TsxScript& unit);

} // namespace kv
