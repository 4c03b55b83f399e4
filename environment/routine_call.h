#pragma once
// Running a script routine named in a text, as the product library's
// CallProc and the dialogs' call-backs do: "Routine" is sought in every unit
// of the application object's active scripter and must be in exactly one;
// "Unit.Routine" names the unit (letter case aside) and, after the first
// ".", the routine. The routine runs on its unit's own machine without
// arguments; its result is dropped. Failures raise plain exceptions:
//
//   Ambiguous routine "R". Use UnitName.R
//   Routine not found: R
//   Script unit not found: U            (U as written)
//   Routine not found: U.R              (U as the unit stores it)
//   ActiveScripter is Nil               (no active scripter)

#include <QString>

namespace kv {

void CallScriptRoutine(const QString& ARoutine);

} // namespace kv
