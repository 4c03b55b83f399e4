/*
 * Declares free functions of one shared signature through a macro that is undefined again after
 * the list, so it does not reach including files. Each takes the virtual machine by reference and
 * an untyped library pointer; a name added here needs a matching definition in the same namespace
 * once something refers to it.
 */
#pragma once
// The routines of the product library, as the machine calls them.

#include "engine/instruction.h"

namespace kv::kavrena {

// The expansion brings its own semicolon, so entries carry none: QuotedStr becomes void
// QuotedStr(TsxVirtualMachine&amp; m, void* library).
#define KV_KAVRENA_ROUTINE(Name) void Name(TsxVirtualMachine& m, void* library);
KV_KAVRENA_ROUTINE(APISearchBooks)
KV_KAVRENA_ROUTINE(QuotedStr)
KV_KAVRENA_ROUTINE(Ask)
KV_KAVRENA_ROUTINE(AskAndCall)
KV_KAVRENA_ROUTINE(InputAndCall)
KV_KAVRENA_ROUTINE(kvGetStringTo)
KV_KAVRENA_ROUTINE(kvGetStringAfter)
KV_KAVRENA_ROUTINE(kvGetStringReplace)
KV_KAVRENA_ROUTINE(kvFileExists)
KV_KAVRENA_ROUTINE(kvPathCombine)
KV_KAVRENA_ROUTINE(kvAnimateFloat)
KV_KAVRENA_ROUTINE(kvAnimateFloatWait)
KV_KAVRENA_ROUTINE(kvAnimateFloatDelay)
KV_KAVRENA_ROUTINE(kvDoClick)
KV_KAVRENA_ROUTINE(kvShowMessage)
KV_KAVRENA_ROUTINE(kvStrToLan)
KV_KAVRENA_ROUTINE(kvInteger)
KV_KAVRENA_ROUTINE(kvLoadFromFile)
KV_KAVRENA_ROUTINE(kvSaveToFile)
KV_KAVRENA_ROUTINE(kvRTMethod)
KV_KAVRENA_ROUTINE(kvRTGetProperty)
KV_KAVRENA_ROUTINE(kvRTSetProperty)
KV_KAVRENA_ROUTINE(BoolToStr)
KV_KAVRENA_ROUTINE(StrToBool)
KV_KAVRENA_ROUTINE(IfThenStr)
KV_KAVRENA_ROUTINE(IfThenInt)
KV_KAVRENA_ROUTINE(IfThenFloat)
KV_KAVRENA_ROUTINE(TryStrToInt)
KV_KAVRENA_ROUTINE(TryStrToFloat)
KV_KAVRENA_ROUTINE(TryStrToDate)
KV_KAVRENA_ROUTINE(TryStrToDateTime)
KV_KAVRENA_ROUTINE(CallProc)
#undef KV_KAVRENA_ROUTINE

} // namespace kv::kavrena
