// The floating-point unit's settings as the "Math" library offers them. The
// unqualified routines act on the SSE unit, which does all arithmetic; the
// settings belong to the thread and stay as a script leaves them.

#include "languages/math_library_args.h"
#include "languages/math_library_routines.h"

namespace kv::math {

namespace {
void Result(TsxVirtualMachine& m, int value) {
    m.ReturnOutputArg(value);
}
// Mode and mask arguments keep their defined bits only.
TRoundingMode RoundArg(TsxVirtualMachine& m) {
    return static_cast<TRoundingMode>(IntArg(m, 0) & 3);
}
TArithmeticExceptions MaskArg(TsxVirtualMachine& m, int index) {
    return static_cast<TArithmeticExceptions>(IntArg(m, index) & 0xFF);
}
} // namespace

void GetFPURoundMode(TsxVirtualMachine& m, void*) {
    Result(m, kv::GetFPURoundMode());
}
void GetSSERoundMode(TsxVirtualMachine& m, void*) {
    Result(m, kv::GetSSERoundMode());
}
void GetRoundMode(TsxVirtualMachine& m, void*) {
    Result(m, kv::GetRoundMode());
}
void SetFPURoundMode(TsxVirtualMachine& m, void*) {
    Result(m, kv::SetFPURoundMode(RoundArg(m)));
}
void SetSSERoundMode(TsxVirtualMachine& m, void*) {
    Result(m, kv::SetSSERoundMode(RoundArg(m)));
}
void SetRoundMode(TsxVirtualMachine& m, void*) {
    Result(m, kv::SetRoundMode(RoundArg(m)));
}
void GetPrecisionMode(TsxVirtualMachine& m, void*) {
    Result(m, kv::GetPrecisionMode());
}

void SetPrecisionMode(TsxVirtualMachine& m, void*) {
    Result(m, kv::SetPrecisionMode(static_cast<TFPUPrecisionMode>(IntArg(m, 0) & 3)));
}

void GetFPUExceptionMask(TsxVirtualMachine& m, void*) {
    Result(m, kv::GetFPUExceptionMask());
}
void GetSSEExceptionMask(TsxVirtualMachine& m, void*) {
    Result(m, kv::GetSSEExceptionMask());
}
void GetExceptionMask(TsxVirtualMachine& m, void*) {
    Result(m, kv::GetExceptionMask());
}
void SetFPUExceptionMask(TsxVirtualMachine& m, void*) {
    Result(m, kv::SetFPUExceptionMask(MaskArg(m, 0)));
}
void SetSSEExceptionMask(TsxVirtualMachine& m, void*) {
    Result(m, kv::SetSSEExceptionMask(MaskArg(m, 0)));
}
void SetExceptionMask(TsxVirtualMachine& m, void*) {
    Result(m, kv::SetExceptionMask(MaskArg(m, 0)));
}

void ClearFPUExceptions(TsxVirtualMachine& m, void*) {
    kv::ClearFPUExceptions(Passed(m, 0) ? BoolArg(m, 0) : true);
}

// The arguments of the SSE routines have no effect, as on the platform.
void ClearSSEExceptions(TsxVirtualMachine&, void*) {
    kv::ClearExceptions();
}
void ClearExceptions(TsxVirtualMachine&, void*) {
    kv::ClearExceptions();
}
void GetExceptions(TsxVirtualMachine& m, void*) {
    Result(m, kv::GetExceptions());
}
void SetExceptions(TsxVirtualMachine& m, void*) {
    Result(m, kv::SetExceptions(MaskArg(m, 0)));
}
void RaiseExceptions(TsxVirtualMachine&, void*) {
    kv::ClearExceptions();
}

} // namespace kv::math
