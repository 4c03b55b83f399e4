#pragma once
// The native call bridge: calls one exported function of a shared library,
// given by file name and function name, with arguments described by type
// codes, and returns its result as a script value. Script routines declared
// external build their argument lists and call this; nothing here knows the
// engine's units or machines.
//
// Type codes 0 to 17 are the open-array element kinds (vtInteger ...
// vtUnicodeString); the codes from 100 on name sized types:
//   100 int32   200, 300 uint32   400 float   502 uint8   602 int8
//   709 uint16   809 int16   912 double   1012 real (double)
//   1112 date-time (double)   1212 comp (int64 used as a float type)
//
// Each argument is read from its element by its type code, converted where
// the element holds a value of another kind that converts without doubt
// (an integer for a float, a text for a text pointer), and refused with
// "Argument #%d value (%s) not supported" otherwise; an element's bytes are
// never reinterpreted as another kind. What each code accepts:
//   integers (0, 100, 200, 300, 502, 602, 709, 809, 16, 1212): integer,
//       Int64, Boolean and character elements, cut to the native width;
//   1 Boolean: the same elements, any non-zero value true;
//   2 and 9 characters: the same, or the first character of a text;
//   floats (3, 400, 912, 1012, 1112): float, integer and currency elements;
//   12 currency: a currency element as it stands (value x 10000), an
//       integer or float element scaled, rounded half to even;
//   4 short string: a text or 8-bit string, cut to 255 bytes;
//   text pointers (6 and 11 single-byte, 10, 15 and 17 UTF-16): a text or
//       8-bit string, passed as a zero-terminated copy that lives for the
//       call, or a pointer element passed as it stands;
//   5, 7, 8 pointer, object, class: pointer, object and class elements;
//   13 variant: a variant element, passed as a pointer to the platform's
//       24-byte variant record (numbers, Booleans, Empty, Null; texts as
//       OLE strings); a record the function changed comes back into the
//       element's value;
//   14 interface, and any code not listed: refused.
//
// Single-byte texts are in the system code page, which on this platform is
// UTF-8; 8-bit string elements carry their bytes as they are.
//
// Results by code: the integer codes give integers of their kind, 1 a
// Boolean, 2 and 9 a one-character text, the float codes a double (1112 a
// date-time, 1212 the comp's value), 12 currency, 4, 6, 10, 11, 15 and 17 the
// text the function returns (nil gives ''), 5 and 8 a pointer value, 7 an
// object value when it is a live object (else a pointer value), 13 the
// variant. Code 14 is refused before the call with
// "Result value (vtInterface) not supported". Every other code, 0 among
// them, reads the result as a 32-bit signed integer. Returned texts stay the
// library's: they are copied, never freed.
//
// Libraries load through the system loader with the name as given (a bare
// name searches the loader's path, never the current directory) and stay
// loaded for the rest of the process. Every error is the base Exception:
//   "Cannot load library %s", "Function %s not found in library %s",
//   "%d argument values but %d types", "Argument #%d value (%s) not supported",
// and for results nothing could read, "Result value (%s) not supported".
// A refused argument stops the call before the function runs.
//
// On x86-64 Linux there is one C calling convention: stdcall, register,
// pascal, cdecl and safecall all call by it.

#include "engine/script_value.h"
#include "platform/rtl/var_rec.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kv {

// The element kind names for codes 0 to 17, the decimal text of any other.
QString VarTypeCodeName(int ACode);

TScriptValue CallDLLFunction(const QString& ALibName, const QString& AFuncName,
                             const std::vector<TVarRec>& AArgs, const std::vector<std::int32_t>& ATypes,
                             int AResultType, std::uint8_t ACallingConvention);

} // namespace kv
