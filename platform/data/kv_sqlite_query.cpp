/*
 * Registers the SQLite query for scripts, with Found as a property whose reading moves the cursor
 * and Exec as a method.
 */
#include "platform/data/kv_sqlite_query.h"

namespace kv {

bool TKvSQLiteQuery::Found() {
    if (!Active()) return false;
    First();
    return !Eof();
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TKvSQLiteQuery) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Found", &TKvSQLiteQuery::Found);
    c.Method("Exec", &TKvSQLiteQuery::Exec);
}

} // namespace kv
