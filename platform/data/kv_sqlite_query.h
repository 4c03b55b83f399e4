#pragma once
// TKvSQLiteQuery: the SQLite query scripts get from the application object,
// with a test for rows and a shorter name for running a statement.

#include "platform/data/sqlite_query.h"

namespace kv {

class TKvSQLiteQuery : public TFDQuery {
    KV_OBJECT(TKvSQLiteQuery, TFDQuery)
public:
    explicit TKvSQLiteQuery(TComponent* AOwner) : TFDQuery(AOwner) {}

    // False when closed; otherwise moves to the first record and answers
    // whether there is one (reading it puts the cursor back at the start).
    bool Found();
    void Exec() { ExecSQL(); }
};

} // namespace kv
