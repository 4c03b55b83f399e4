// Dates and times of the "General" library. Date-time results are values of
// the date kind, so that they read back as dates.

#include "languages/general_library_routines.h"
#include "platform/rtl/date_time.h"

namespace kv::general {

namespace {
// Every routine here that yields a moment, from the encoders to the text parsers, returns through
// this wrapper, so the kind of the result is chosen in one place.
void ResultDate(TsxVirtualMachine& m, TDateTime value) {
    m.ReturnOutputArg(Variant::FromDateTime(value));
}
void ResultText(TsxVirtualMachine& m, const QString& value) {
    m.ReturnOutputArg(value);
}
TDateTime DateArg(TsxVirtualMachine& m, int index) {
    return m.GetInputArgAsDateTime(index);
}
} // namespace

// The parts are checked as given: a year of 67556 is refused, not taken
// as 2020 after cutting it to 16 bits.
void EncodeDate(TsxVirtualMachine& m, void*) {
    ResultDate(
        m, kv::EncodeDate(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1), m.GetInputArgAsInteger(2)));
}

// The parts are hour, minute, second and millisecond. They go on as full integers, since a cut to
// 16 bits here would turn an hour of 65537 into 1 before it could be checked.
void EncodeTime(TsxVirtualMachine& m, void*) {
    ResultDate(m, kv::EncodeTime(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1),
                                 m.GetInputArgAsInteger(2), m.GetInputArgAsInteger(3)));
}

// Gives no result of its own: year, month and day are written back into arguments 1 to 3. The date
// is read into locals first, so a variable passed both as source and as target is still decoded
// from its old value.
void DecodeDate(TsxVirtualMachine& m, void*) {
    int year, month, day;
    kv::DecodeDate(DateArg(m, 0), year, month, day);
    m.SetInputArg(1, Variant::FromWord(static_cast<std::uint16_t>(year)));
    m.SetInputArg(2, Variant::FromWord(static_cast<std::uint16_t>(month)));
    m.SetInputArg(3, Variant::FromWord(static_cast<std::uint16_t>(day)));
}

// Writes back into arguments 1 to 4 in the way of DecodeDate. The time is the fraction of the day,
// so 0.75 comes back as 18, 0, 0, 0.
void DecodeTime(TsxVirtualMachine& m, void*) {
    int hour, minute, second, ms;
    kv::DecodeTime(DateArg(m, 0), hour, minute, second, ms);
    m.SetInputArg(1, Variant::FromWord(static_cast<std::uint16_t>(hour)));
    m.SetInputArg(2, Variant::FromWord(static_cast<std::uint16_t>(minute)));
    m.SetInputArg(3, Variant::FromWord(static_cast<std::uint16_t>(second)));
    m.SetInputArg(4, Variant::FromWord(static_cast<std::uint16_t>(ms)));
}

void DayOfWeek(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Variant::FromWord(static_cast<std::uint16_t>(kv::DayOfWeek(DateArg(m, 0)))));
}

// The kv:: prefix is needed: inside this namespace the bare name finds this routine, which hides
// the platform function. The same holds for the other routines named after the function they call.
void Date(TsxVirtualMachine& m, void*) {
    ResultDate(m, kv::Date());
}
void Time(TsxVirtualMachine& m, void*) {
    ResultDate(m, kv::Time());
}
void Now(TsxVirtualMachine& m, void*) {
    ResultDate(m, kv::Now());
}
void IncMonth(TsxVirtualMachine& m, void*) {
    ResultDate(m, kv::IncMonth(DateArg(m, 0), m.GetInputArgAsInteger(1)));
}
// Takes a year number such as 2020, not a date, so the argument is read as an integer.
void IsLeapYear(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(kv::IsLeapYear(m.GetInputArgAsInteger(0)));
}
void DateToStr(TsxVirtualMachine& m, void*) {
    ResultText(m, kv::DateToStr(DateArg(m, 0)));
}
void TimeToStr(TsxVirtualMachine& m, void*) {
    ResultText(m, kv::TimeToStr(DateArg(m, 0)));
}
void DateTimeToStr(TsxVirtualMachine& m, void*) {
    ResultText(m, kv::DateTimeToStr(DateArg(m, 0)));
}
// Nothing is caught here or in the two parsers below: an exception from the platform function
// leaves the routine before a result is set.
void StrToDate(TsxVirtualMachine& m, void*) {
    ResultDate(m, kv::StrToDate(m.GetInputArgAsString(0)));
}
void StrToTime(TsxVirtualMachine& m, void*) {
    ResultDate(m, kv::StrToTime(m.GetInputArgAsString(0)));
}
void StrToDateTime(TsxVirtualMachine& m, void*) {
    ResultDate(m, kv::StrToDateTime(m.GetInputArgAsString(0)));
}

// The format comes first and the date second, so the date is argument 1 here.
void FormatDateTime(TsxVirtualMachine& m, void*) {
    ResultText(m, kv::FormatDateTime(m.GetInputArgAsString(0), DateArg(m, 1)));
}

} // namespace kv::general
