#pragma once
// The shell's classes for scripts: the script base form under its three
// names (TFrmKavrenaBasisForm, TBaseForm, TkvForm), its event control and
// cell painter, and the console; and the factory through which scripts
// make forms of the base form class. Runs once; later calls do nothing.

namespace kv {

void AddShellScriptClasses();

} // namespace kv
