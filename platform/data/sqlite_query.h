#pragma once
// TFDQuery: a dataset over one statement of a TFDConnection (SQLite).
//
// The statement is the text of SQL; each distinct ":name" in it is a
// parameter of Params, whose value is bound to the engine, never written
// into the text. Open runs a statement that returns rows and reads them all,
// each column typed by its declared type (sqlite_column_types.h); a
// statement without a result set raises an error that points to ExecSQL.
// ExecSQL runs every statement of the text and keeps the rows changed by
// the last one in RowsAffected. A closed connection is opened first.
//
// The records are the rows as read: changing them changes the dataset, not
// the database; statements write.

#include "platform/data/fd_dataset.h"
#include "platform/data/params.h"

#include <memory>

namespace kv {

class TFDConnection;
class TSQLiteStatement;
class TStringList;
class TStrings;

class TFDQuery : public TFDDataSet {
    KV_OBJECT(TFDQuery, TFDDataSet)
public:
    explicit TFDQuery(TComponent* AOwner);
    ~TFDQuery() override;

    TFDConnection* Connection() const { return FConnection; }
    void SetConnection(TFDConnection* AValue);
    TStrings* SQL() const;
    void SetSQL(TStrings* AValue);
    // The parameters of the current text (made anew when the text changed,
    // keeping the values of names that stay).
    TParams* Params() const;
    TParam* ParamByName(const QString& AName) const { return Params()->ParamByName(AName); }

    void ExecSQL();
    // Rows changed by the last ExecSQL.
    int RowsAffected() const { return FRowsAffected; }

protected:
    void InternalOpen() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TFDConnection& OpenConnection() const;
    void BindParams(TSQLiteStatement& statement) const;

    TFDConnection* FConnection = nullptr;
    std::unique_ptr<TStringList> FSQL;
    std::unique_ptr<TParams> FParams;
    mutable QString FParamsText;
    int FRowsAffected = 0;
};

} // namespace kv
