/*
 * Declares the functions behind the script's built-in calls, all with one signature: the running
 * machine and an untyped pointer. Arguments are counted from 0, results leave through the machine,
 * and a routine that changes a script variable writes the new value back into that argument's
 * slot. Errors leave as C++ exceptions. Many names equal those of platform functions in kv, so the
 * nested namespace keeps the two apart and the definitions call the platform ones with an explicit
 * kv:: prefix.
 */
#pragma once
// The host routines of the "General" library, by family. Each reads its
// arguments from the running machine and returns its result through it;
// `library` is the scripter's TsxSystemLibrary.

#include "engine/virtual_machine.h"

namespace kv::general {

// Texts and conversions (general_library_text.cpp).
void UpperCase(TsxVirtualMachine& m, void*);
void LowerCase(TsxVirtualMachine& m, void*);
void CompareStr(TsxVirtualMachine& m, void*);
void CompareText(TsxVirtualMachine& m, void*);
void AnsiUpperCase(TsxVirtualMachine& m, void*);
void AnsiLowerCase(TsxVirtualMachine& m, void*);
void AnsiCompareStr(TsxVirtualMachine& m, void*);
void AnsiCompareText(TsxVirtualMachine& m, void*);
void Trim(TsxVirtualMachine& m, void*);
void TrimLeft(TsxVirtualMachine& m, void*);
void TrimRight(TsxVirtualMachine& m, void*);
void IsValidIdent(TsxVirtualMachine& m, void*);
void IntToStr(TsxVirtualMachine& m, void*);
void IntToHex(TsxVirtualMachine& m, void*);
void StrToInt(TsxVirtualMachine& m, void*);
void StrToIntDef(TsxVirtualMachine& m, void*);
void FloatToStr(TsxVirtualMachine& m, void*);
void Format(TsxVirtualMachine& m, void*);
void FormatFloat(TsxVirtualMachine& m, void*);
void StrToFloat(TsxVirtualMachine& m, void*);
void Copy(TsxVirtualMachine& m, void*);
// Changes argument 0 in place, while Insert changes argument 1; neither returns a result.
void Delete(TsxVirtualMachine& m, void*);
void Insert(TsxVirtualMachine& m, void*);
void Pos(TsxVirtualMachine& m, void*);
void Length(TsxVirtualMachine& m, void*);
void VarToStr(TsxVirtualMachine& m, void*);
void Chr(TsxVirtualMachine& m, void*);
void Ord(TsxVirtualMachine& m, void*);
void SetOf(TsxVirtualMachine& m, void*);

// Dates and times (general_library_dates.cpp).
void EncodeDate(TsxVirtualMachine& m, void*);
void EncodeTime(TsxVirtualMachine& m, void*);
void DecodeDate(TsxVirtualMachine& m, void*);
void DecodeTime(TsxVirtualMachine& m, void*);
void DayOfWeek(TsxVirtualMachine& m, void*);
void Date(TsxVirtualMachine& m, void*);
void Time(TsxVirtualMachine& m, void*);
void Now(TsxVirtualMachine& m, void*);
void IncMonth(TsxVirtualMachine& m, void*);
void IsLeapYear(TsxVirtualMachine& m, void*);
void DateToStr(TsxVirtualMachine& m, void*);
void TimeToStr(TsxVirtualMachine& m, void*);
void DateTimeToStr(TsxVirtualMachine& m, void*);
void StrToDate(TsxVirtualMachine& m, void*);
void StrToTime(TsxVirtualMachine& m, void*);
void StrToDateTime(TsxVirtualMachine& m, void*);
void FormatDateTime(TsxVirtualMachine& m, void*);

// Values, arrays and numbers (general_library_values.cpp).
void VarIsNull(TsxVirtualMachine& m, void*);
void Round(TsxVirtualMachine& m, void*);
void Trunc(TsxVirtualMachine& m, void*);
void Dec(TsxVirtualMachine& m, void*);
void Inc(TsxVirtualMachine& m, void*);
void High(TsxVirtualMachine& m, void*);
void Low(TsxVirtualMachine& m, void*);
void VarArrayHighBound(TsxVirtualMachine& m, void*);
void VarArrayLowBound(TsxVirtualMachine& m, void*);
void VarArrayCreate(TsxVirtualMachine& m, void*);
void Random(TsxVirtualMachine& m, void*);
void Assigned(TsxVirtualMachine& m, void*);
void Sin(TsxVirtualMachine& m, void*);
void Cos(TsxVirtualMachine& m, void*);
void Abs(TsxVirtualMachine& m, void*);
void ArcTan(TsxVirtualMachine& m, void*);
void Exp(TsxVirtualMachine& m, void*);
void Frac(TsxVirtualMachine& m, void*);
void Int(TsxVirtualMachine& m, void*);
void Ln(TsxVirtualMachine& m, void*);
void Odd(TsxVirtualMachine& m, void*);
void Sqr(TsxVirtualMachine& m, void*);
void Sqrt(TsxVirtualMachine& m, void*);

// The machine, dialogs, errors and host objects (general_library_host.cpp).
void Beep(TsxVirtualMachine& m, void*);
void ShowMessage(TsxVirtualMachine& m, void*);
void InputQuery(TsxVirtualMachine& m, void*);
// Throws argument 0 as the message of an EsxRuntimeError, so control does not come back to the
// caller.
void Raise(TsxVirtualMachine& m, void*);
// This and GetActiveOleObject throw on every call, with the requested name in the message.
void CreateOleObject(TsxVirtualMachine& m, void*);
void GetActiveOleObject(TsxVirtualMachine& m, void*);
// Machine and Scripter hand live engine objects to the script; TObjectFree refuses to free either
// of them.
void Machine(TsxVirtualMachine& m, void*);
void Scripter(TsxVirtualMachine& m, void*);
void Interpret(TsxVirtualMachine& m, void*);
// The platform call leaves its error code in IOResult, which is read once into a local right
// afterwards, because reading it also clears it.
void Chdir(TsxVirtualMachine& m, void*);
void GetLastExceptionMessage(TsxVirtualMachine& m, void*);
void GetLastExceptionHelpContext(TsxVirtualMachine& m, void*);
void GetLastExceptionClassName(TsxVirtualMachine& m, void*);
void GetLastExceptionLine(TsxVirtualMachine& m, void*);
void GetLastExceptionCol(TsxVirtualMachine& m, void*);
void TObjectCreate(TsxVirtualMachine& m, void*);
// Does nothing without a current object. The scripter's record of the object is dropped before the
// object is freed, so the record does not keep a dangling pointer.
void TObjectFree(TsxVirtualMachine& m, void*);
// Checks all components before it touches one, so a single refusal leaves the whole set in place.
void TComponentDestroyComponents(TsxVirtualMachine& m, void*);

// Text files (general_library_files.cpp).
void AssignFile(TsxVirtualMachine& m, void* library);
// From here down, argument 0 is the file variable; one that holds no file object raises an
// EsxRuntimeError before the operation starts.
void Reset(TsxVirtualMachine& m, void*);
void Rewrite(TsxVirtualMachine& m, void*);
void Append(TsxVirtualMachine& m, void*);
void CloseFile(TsxVirtualMachine& m, void*);
void Write(TsxVirtualMachine& m, void*);
void WriteLn(TsxVirtualMachine& m, void*);
// The record is checked for an error before the text is returned, so a failed read sets no result.
void ReadLn(TsxVirtualMachine& m, void*);
void Eof(TsxVirtualMachine& m, void*);
// Like FileSize, returns a 32-bit integer while the number fits and a 64-bit one from 2147483648
// on.
void FilePos(TsxVirtualMachine& m, void*);
void FileSize(TsxVirtualMachine& m, void*);

} // namespace kv::general
