/*
 * Registers the query for scripts, where merely reading the Found property moves the cursor to the
 * first record.
 */
#include "platform/data/kv_sql_query.h"

namespace kv {

bool TKvSQLQuery::Found() {
    if (!Active()) return false;
    First();
    return !Eof();
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TKvSQLQuery) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Found", &TKvSQLQuery::Found);
}

} // namespace kv
