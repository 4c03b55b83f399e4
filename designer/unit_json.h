#pragma once
// Project units as JSON: the array of parameter records a host stores the
// units in, read into unit records and written back.
//
// Reading: every object of the array is a candidate unit, except records
// deleted (Rec_Deleted 1), records of modules that hold no units (only
// the main script's and the units' module do), and design records
// (Param_Name ending in ".dfm"), which only join their code record: the
// first live record of the array named exactly Name + ".dfm" makes it a
// form unit. A deleted design is never edited, nor saved over its GUID. In Value_Text "&(&" stands for "[" and "&)&"
// for "]"; a text becomes lines at CR LF, LF or CR. Values are read as
// text (a number gives its digits). Only the main script starts open.
//
// Writing: a compact array of string members in the order Param_GUID,
// Module_Name, Value_Str, Param_Name, Value_Text; a form unit is its code
// object ("NXFormCode") followed by its design object ("NXFormDesign",
// Name + ".dfm"); every line of a text is followed by CR LF, brackets as
// they are (escaping them for storage is the host's business).
//
// Refusals: text that is not an array of objects, or a record without one
// of the members read, raise wFFM naming the record (by its index) and the
// member; a Rec_Deleted that is neither null nor a number raises
// EInvalidCast.

#include "designer/unit_record.h"

namespace kv {

arFFM_File ReadUnitJson(const QString& AJson);
QString UnitsToJson(const arFFM_File& AFiles);

// The lines of a stored text: brackets restored, split at any line break.
QStringList UnescapeUnitText(const QString& AText);
// The stored form of lines: each followed by CR LF.
QString UnitLinesText(const QStringList& ALines);

} // namespace kv
