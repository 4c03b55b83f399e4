#pragma once
// The script base form's classes for scripts: TFrmKavrenaBasisForm under
// its three names (also TBaseForm and TkvForm), TBasisControl and the grid's
// cell painter; and the factory through which scripts make forms of the
// base form class. Runs once; later calls do nothing.

namespace kv {

void AddBasisFormScriptClasses();

} // namespace kv
