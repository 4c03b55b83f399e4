#pragma once
// TKvSQLQuery: the SQL Server query for scripts, with a test for rows.

#include "platform/data/uni_query.h"

namespace kv {

class TKvSQLQuery : public TUniQuery {
    KV_OBJECT(TKvSQLQuery, TUniQuery)
public:
    explicit TKvSQLQuery(TComponent* AOwner) : TUniQuery(AOwner) {}

    // False when closed; otherwise moves to the first record and answers
    // whether there is one (reading it puts the cursor back at the start).
    bool Found();
};

} // namespace kv
