/*
 * Gives scripts their general routines, the properties that describe the last exception, and the
 * basic members of TObject and TComponent. Init turns the two tables into definitions on the
 * scripter, pairing the handlers with this library object, so a script call arrives with the
 * library that registered it. The library also keeps a list of file objects: AddFile and
 * RemoveFile maintain it, ExecutionEnded closes what a run left open, and the destructor deletes
 * what is still listed.
 */
#include "languages/general_library.h"

#include "engine/class_registry.h"
#include "engine/scripter.h"
#include "languages/general_library_files.h"
#include "languages/general_library_routines.h"
#include "languages/library_routines.h"

#include <algorithm>

namespace kv {

namespace {

// In the order the registry lists them. The registered kind and what a
// routine returns differ for some (a Boolean from a tkInteger routine, no
// value from a tkString one); both are what scripts have always seen.
const TLibraryRoutine kRoutines[] = {
    {"UpperCase", "S: string", 1, 0, 0, tkString, &general::UpperCase},
    {"LowerCase", "S: string", 1, 0, 0, tkString, &general::LowerCase},
    {"CompareStr", "S1:string;S2:string", 2, 0, 0, tkInteger, &general::CompareStr},
    {"CompareText", "S1:string;S2:string", 2, 0, 0, tkInteger, &general::CompareText},
    {"AnsiUpperCase", "S: string", 1, 0, 0, tkString, &general::AnsiUpperCase},
    {"AnsiLowerCase", "S: string", 1, 0, 0, tkString, &general::AnsiLowerCase},
    {"AnsiCompareStr", "S1:string;S2:string", 2, 0, 0, tkString, &general::AnsiCompareStr},
    {"AnsiCompareText", "S1:string;S2:string", 2, 0, 0, tkString, &general::AnsiCompareText},
    {"Trim", "S: string", 1, 0, 0, tkString, &general::Trim},
    {"TrimLeft", "S: string", 1, 0, 0, tkString, &general::TrimLeft},
    {"TrimRight", "S: string", 1, 0, 0, tkString, &general::TrimRight},
    {"IsValidIdent", "Ident: string", 1, 0, 0, tkInteger, &general::IsValidIdent},
    {"IntToStr", "Value: integer", 1, 0, 0, tkString, &general::IntToStr},
    {"IntToHex", "Value: integer; Digits: integer", 2, 0, 0, tkString, &general::IntToHex},
    {"StrToInt", "S: string", 1, 0, 0, tkInteger, &general::StrToInt},
    {"StrToIntDef", "S: string; Default: integer", 2, 0, 0, tkInteger, &general::StrToIntDef},
    {"FloatToStr", "Value: extended", 1, 0, 0, tkString, &general::FloatToStr},
    {"Format", "Format: string; Args: VariantArray", 2, 0, 0, tkString, &general::Format},
    {"FormatFloat", "Format: string; Value: extended", 2, 0, 0, tkString, &general::FormatFloat},
    {"StrToFloat", "S: string", 1, 0, 0, tkFloat, &general::StrToFloat},
    {"EncodeDate", "Year: Word; Month: Word; Day: Word", 3, 0, 0, tkFloat, &general::EncodeDate},
    {"EncodeTime", "Hour: Word; Min: Word; Sec: Word; MSec: Word", 4, 0, 0, tkFloat, &general::EncodeTime},
    {"DecodeDate", "DateTime: TDateTime; Year: Word; Month: Word; Day: Word", 4, 0b1110, 0, tkInteger,
     &general::DecodeDate},
    {"DecodeTime", "DateTime: TDateTime; Hour: Word; Min: Word; Sec: Word; MSec: Word", 5, 0b11110, 0,
     tkInteger, &general::DecodeTime},
    {"DayOfWeek", "Datetime: TDateTime", 1, 0, 0, tkInteger, &general::DayOfWeek},
    {"Date", "", 0, 0, 0, tkFloat, &general::Date},
    {"Time", "", 0, 0, 0, tkFloat, &general::Time},
    {"Now", "", 0, 0, 0, tkFloat, &general::Now},
    {"IncMonth", "DateTime: TDateTime; NumberOfMonths: integer", 2, 0, 0, tkFloat, &general::IncMonth},
    {"IsLeapYear", "Year: Word", 1, 0, 0, tkInteger, &general::IsLeapYear},
    {"DateToStr", "DateTime: TDateTime", 1, 0, 0, tkString, &general::DateToStr},
    {"TimeToStr", "DateTime: TDateTime", 1, 0, 0, tkString, &general::TimeToStr},
    {"DateTimeToStr", "DateTime: TDateTime", 1, 0, 0, tkString, &general::DateTimeToStr},
    {"StrToDate", "S: string", 1, 0, 0, tkFloat, &general::StrToDate},
    {"StrToTime", "S: string", 1, 0, 0, tkFloat, &general::StrToTime},
    {"StrToDateTime", "S: string", 1, 0, 0, tkFloat, &general::StrToDateTime},
    {"FormatDateTime", "Format: string; DateTime: TDateTime", 2, 0, 0, tkFloat, &general::FormatDateTime},
    {"Beep", "", 0, 0, 0, tkNone, &general::Beep},
    {"VarIsNull", "V: Variant", 1, 0, 0, tkInteger, &general::VarIsNull},
    {"Round", "X: Real", 1, 0, 0, tkInt64, &general::Round},
    {"Trunc", "X: Real", 1, 0, 0, tkInt64, &general::Trunc},
    {"Copy", "S: string; Index: integer; Count: integer", 3, 0, 1, tkString, &general::Copy},
    {"Delete", "S: string; Index: integer; Count: integer", 3, 0b1, 0, tkString, &general::Delete},
    {"Insert", "SubStr: string; Dest: string; Index: integer", 3, 0b10, 0, tkString, &general::Insert},
    {"Pos", "SubStr: string; Str: string", 2, 0, 0, tkInteger, &general::Pos},
    {"Length", "S: string or array", 1, 0, 0, tkInteger, &general::Length},
    {"ShowMessage", "Msg: string", 1, 0, 0, tkString, &general::ShowMessage},
    {"InputQuery", "ACaption: string; APrompt: string; Value: string", 3, 0b100, 0, tkString,
     &general::InputQuery},
    {"Raise", "ExceptionMsg: string", 1, 0, 0, tkNone, &general::Raise},
    {"CreateOleObject", "ClassName: string", 1, 0, 0, tkVariant, &general::CreateOleObject},
    {"GetActiveOleObject", "ClassName: string", 1, 0, 0, tkVariant, &general::GetActiveOleObject},
    {"VarToStr", "V: Variant", 1, 0, 0, tkString, &general::VarToStr},
    {"Dec", "X: Ordinal", 1, 0b1, 0, tkInteger, &general::Dec},
    {"Inc", "X: Ordinal", 1, 0b1, 0, tkInteger, &general::Inc},
    {"High", "X: VariantArray or Array", 1, 0, 0, tkInteger, &general::High},
    {"Low", "X: VariantArray or Array", 1, 0, 0, tkInteger, &general::Low},
    {"VarArrayHighBound", "A: variant; Dim: integer", 2, 0, 0, tkInteger, &general::VarArrayHighBound},
    {"VarArrayLowBound", "A: variant; Dim: integer", 2, 0, 0, tkInteger, &general::VarArrayLowBound},
    {"VarArrayCreate", "Bounds: VariantArray; AVarType: integer", 2, 0, 0, tkVariant,
     &general::VarArrayCreate},
    {"Random", "ARange: integer", 1, 0, 1, tkFloat, &general::Random},
    {"Machine", "", 0, 0, 0, tkClass, &general::Machine, &TsxVirtualMachine::StaticClass},
    {"Scripter", "", 0, 0, 0, tkClass, &general::Scripter, &TsxCustomScripter::StaticClass},
    {"Assigned", "P: Variant", 1, 0, 0, tkInteger, &general::Assigned},
    {"Interpret", "ScriptCode: string", 1, 0, 0, tkNone, &general::Interpret},
    {"SetOf", "Values: VariantArray", 1, 0, 0, tkSet, &general::SetOf},
    {"Sin", "X: extended", 1, 0, 0, tkFloat, &general::Sin},
    {"Cos", "X: extended", 1, 0, 0, tkFloat, &general::Cos},
    {"Abs", "X: Real", 1, 0, 0, tkFloat, &general::Abs},
    {"ArcTan", "X: extended", 1, 0, 0, tkFloat, &general::ArcTan},
    {"Chdir", "S: string", 1, 0, 0, tkNone, &general::Chdir},
    {"Chr", "X: Byte", 1, 0, 0, tkString, &general::Chr},
    {"Exp", "X: extended", 1, 0, 0, tkFloat, &general::Exp},
    {"Frac", "X: extended", 1, 0, 0, tkFloat, &general::Frac},
    {"Int", "X: extended", 1, 0, 0, tkInteger, &general::Int},
    {"Ln", "X: extended", 1, 0, 0, tkFloat, &general::Ln},
    {"Odd", "X: integer", 1, 0, 0, tkEnumeration, &general::Odd},
    {"Ord", "X: Ordinal", 1, 0, 0, tkInteger, &general::Ord},
    {"Sqr", "X: Real", 1, 0, 0, tkFloat, &general::Sqr},
    {"Sqrt", "X: extended", 1, 0, 0, tkFloat, &general::Sqrt},
    {"AssignFile", "F: File; FileName: string", 2, 0b1, 0, tkClass, &general::AssignFile,
     &TFileClass::StaticClass},
    {"Reset", "F: File", 1, 0, 0, tkNone, &general::Reset},
    {"Rewrite", "F: File", 1, 0, 0, tkNone, &general::Rewrite},
    {"Append", "F: File", 1, 0, 0, tkNone, &general::Append},
    {"CloseFile", "F: File", 1, 0, 0, tkNone, &general::CloseFile},
    {"Write", "F: File; Value", 2, 0, 0, tkNone, &general::Write},
    {"WriteLn", "F: File; Value", 2, 0, 0, tkNone, &general::WriteLn},
    {"ReadLn", "F: File", 1, 0, 0, tkVariant, &general::ReadLn},
    {"EOF", "F: File", 1, 0, 0, tkVariant, &general::Eof},
    {"FilePos", "F: File", 1, 0, 0, tkInteger, &general::FilePos},
    {"FileSize", "F: File", 1, 0, 0, tkInteger, &general::FileSize},
};

// One row of the property table below. Rows are filled by position, so the order of the fields
// must match the order of the values in kProperties.
struct TPropertyEntry {
    // Read as Latin-1 when Init converts it, so a name must stay within that character set. The
    // row holds only the pointer, which is fine for the string literals used here because they
    // last as long as the program.
    const char* Name;
    TsxTypeKind Kind;
    // A plain function without an object. Init adds the library instance to it, which lets one
    // constant table serve every library object.
    TMachineProcCode Getter;
};

// A new property needs only a row here, since Init walks the whole table. For example, the
// LastExceptionLine row becomes a tkInteger property whose getter is GetLastExceptionLine together
// with the library.
const TPropertyEntry kProperties[] = {
    {"LastExceptionMessage", tkString, &general::GetLastExceptionMessage},
    {"LastExceptionHelpContext", tkInteger, &general::GetLastExceptionHelpContext},
    {"LastExceptionClassName", tkString, &general::GetLastExceptionClassName},
    {"LastExceptionLine", tkInteger, &general::GetLastExceptionLine},
    {"LastExceptionCol", tkInteger, &general::GetLastExceptionCol},
};

} // namespace

// The definitions made here hold this library's address beside their handlers, so the library must
// stay alive for as long as a script can call them.
void TsxSystemLibrary::Init() {
    TsxClass* cls = FScripter->DefineClass(TsxSystemLibrary::StaticClass());
    // In the routine table, the binary mask numbers arguments from its lowest bit. DecodeDate has
    // 0b1110: bit 0 is clear for DateTime, and bits 1 to 3 are set for Year, Month and Day, the
    // arguments that carry its results. In the same way Insert has 0b10 for Dest, its second
    // argument. Reordering a routine's parameters therefore means changing its mask as well.
    RegisterLibraryRoutines(cls, kRoutines, this);
    // The last argument of DefineProp is an empty TMachineProc, so these properties are defined
    // with a getter and no setter.
    for (const TPropertyEntry& p : kProperties)
        cls->DefineProp(QString::fromLatin1(p.Name), p.Kind, TMachineProc{p.Getter, this}, TMachineProc{});
    // Create and Free are put on TObject, the root of the class tree, and not on the library's own
    // class, because scripts call them on objects and classes rather than as free routines.
    TsxClass* root = FScripter->DefineClass(TObject::StaticClass());
    root->DefineMethod(QStringLiteral("Create"), 0, tkClass, TObject::StaticClass(),
                       TMachineProc{&general::TObjectCreate, this}, true);
    // The handler is the library's TObjectFree and not the object's own Free, so the rule for what
    // a script may free lives in that one routine; DestroyComponents below is routed the same way.
    root->DefineMethod(QStringLiteral("Free"), 0, tkNone, nullptr, TMachineProc{&general::TObjectFree, this});
    // Components with their members, DestroyComponents under Free's rule.
    FScripter->DefineClassByRTTI(TComponent::StaticClass())
        ->DefineMethod(QStringLiteral("DestroyComponents"), 0, tkNone, nullptr,
                       TMachineProc{&general::TComponentDestroyComponents, this});
}

// The loop counts on each deletion taking the file out of FFiles through RemoveFile. If an entry
// stayed, the same pointer would be deleted again on the next pass. A range-for would not do here,
// because the erase changes the vector while it is being walked. With three files listed, the last
// one added goes first and the list shrinks from 3 to 0.
TsxSystemLibrary::~TsxSystemLibrary() {
    while (!FFiles.empty()) delete FFiles.back();
}

// Files are closed but neither deleted nor taken off the list, so the file objects stay valid
// after the run. Those already closed are skipped.
void TsxSystemLibrary::ExecutionEnded() {
    // What a script wrote reaches its file although the script did not
    // close it; an error there has no script left to report to.
    for (TFileClass* file : FFiles)
        if (file->FTextFile.Mode != fmClosed) {
            // Works on the text file record inside the object, unlike the script routine of the
            // same name in the table, which takes its file from the call's arguments.
            kv::CloseFile(file->FTextFile);
            // Called for its side effect: it returns the pending input/output error and clears it.
            // Left pending, a failed close here would surface at the next check, which may concern
            // a different file.
            IOResult();
        }
}

// Listing a file makes the library responsible for deleting it, unless RemoveFile takes it off
// first. There is no test for duplicates, so a file should be added once.
void TsxSystemLibrary::AddFile(TFileClass* file) {
    FFiles.push_back(file);
}

// Must run before a file object goes away by other means; otherwise ExecutionEnded would read
// through a dangling pointer and the destructor would delete it a second time.
void TsxSystemLibrary::RemoveFile(TFileClass* file) {
    // Compares pointers only and never looks into the object, so it works even while the file is
    // being destroyed. The order of the rest is kept: removing b from a, b, c leaves a, c. A file
    // that is not listed changes nothing.
    FFiles.erase(std::remove(FFiles.begin(), FFiles.end(), file), FFiles.end());
}

} // namespace kv
