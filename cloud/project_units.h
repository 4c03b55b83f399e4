#pragma once
// Project units: the script units of a project, kept as parameter records
// of module "PROJECT.SCRIPT.UNIT" whose Value_Str is the unit kind:
//
//   NXObject     a unit that declares a script class     loaded
//   NXLibrary    routines shared by other units          loaded
//   NXFormCode   the code of a form unit                 loaded (with its design)
//   NXFormDesign the form text of a form unit U (U.dfm)  read as U's design only
//
// Kinds compare upper-cased. A class unit needs the class directive of the
// script languages, which NormalizeClassUnitText writes in front of it:
//
//   TYPE TFoo = CLASS(TBase)      ->   {$CLASS TFOO}{TYPE TFoo = CLASS(TBase)}<CR><LF>
//   ...                                ...<CR><LF>

#include <QString>

namespace kv {

class TJSONObject;

// The unit text with its class directive when it declares a class (the
// first line holding "TYPE", then the first holding "=" and "CLASS"; plain
// substring tests), else the text unchanged.
QString NormalizeClassUnitText(const QString& AText);
// Adds every live unit of the open project to the active scripter, in the
// order of the application object's parameter text (after the main
// script). Nothing without an application object or a parameter text;
// errors of adding reach the caller.
void LoadProjectScriptUnits();
// Adds the unit of a parameter record under its Param_Name; with
// ASkipPresent a unit of that name already in the scripter stays alone.
void AddUnitOfRecord(const TJSONObject& ARecord, const QString& AKind, bool ASkipPresent = false);

} // namespace kv
