#pragma once
// Running script texts for the project (the application object's
// ExecScript... operations live in script_runner.cpp): the caption a report
// names the script by, and one tick of the project timer.

#include <QString>

namespace kv {

class TKvaApp;

// "<language caption> Script:" + "/*FormName*/" CR (when a name is given) +
// the script: the text the error report splits again at " Script:".
QString ScriptReportText(const QString& caption, const QString& xScript, const QString& FormName);

// One tick of the project timer: unless TimerProgressBreak is set, runs the
// project's timer script once as "ProjectOnTimer" in a scripter of its own,
// which is freed after the run unless routines of it are bound to events
// (then it goes at a later tick, once those objects are gone);
// TimerProgressIn is cleared afterwards.
void RunProjectTimerTick(TKvaApp* app, const QString& scriptText);

} // namespace kv
