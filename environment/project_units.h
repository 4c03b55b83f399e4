#pragma once
// A project's units in the active scripter: adding them when the project
// starts, a form unit's design with its event list, and finding the unit
// that holds a routine. The unit operations of the application object
// (RunUnit, GetUnitText, ApplyFormDesign, the two finders) live in
// project_units.cpp too.

#include <QString>
#include <QStringList>

namespace kv {

class TsxScript;

// Module of the project's units (and of their ".dfm" designs) and of its
// stored procedures.
inline constexpr char kProjectUnitModule[] = "PROJECT.SCRIPT.UNIT";
inline constexpr char kProjectProcedureModule[] = "PROJECT.SCRIPT.PROCEDURE";

// Adds a unit of the detected language to the active scripter; a form unit
// ("NXFORMCODE" whose text has {$FORM) gets its design with SaveEvents.
// Raises when there is no active scripter.
void AddProjectUnit(const QString& source, const QString& unitName, const QString& kind);

// Moves the event lines of objects ("OnClick = Button1Click") out of a form
// text into a SaveEvents list after the first line; the root "Form1" is
// "Self". Events after a nested object's "end" stay where they are.
QStringList FormDfmEventsToSaveEvents(const QStringList& lines);

// Whether the unit declares the routine (compiling it first when needed).
bool UnitHasRoutine(TsxScript* unit, const QString& routine);

} // namespace kv
