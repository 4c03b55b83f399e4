#pragma once
// TUniQuery: a dataset over a statement of a TUniConnection (SQL Server).
//
// Each ":name" of SQL is a parameter of Params; the driver gets the text
// with "?" in its place and every value bound with SQLBindParameter, never
// written into the text. Open runs the statement and reads all the rows of
// its first result with columns, each typed by the column's SQL type
// (odbc_column_types.h); a statement without one raises an error pointing
// to ExecSQL. ExecSQL runs the text and keeps the rows it changed.
//
// A closed or dropped connection is opened again first. When the link turns
// out to be gone while Open runs, Open connects again and runs the
// statement once more; ExecSQL never runs a statement twice.

#include "platform/data/dataset.h"
#include "platform/data/params.h"

#include <memory>

namespace kv {

class TOdbcStatementHandle;
class TStringList;
class TStrings;
class TUniConnection;

class TUniQuery : public TDataSet {
    KV_OBJECT(TUniQuery, TDataSet)
public:
    explicit TUniQuery(TComponent* AOwner);
    ~TUniQuery() override;

    TUniConnection* Connection() const { return FConnection; }
    void SetConnection(TUniConnection* AValue);
    TStrings* SQL() const;
    void SetSQL(TStrings* AValue);
    TParams* Params() const;
    TParam* ParamByName(const QString& AName) const { return Params()->ParamByName(AName); }

    void ExecSQL();
    void Execute() { ExecSQL(); }
    int RowsAffected() const { return FRowsAffected; }

protected:
    void InternalOpen() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TUniConnection& CheckConnection() const;
    // A prepared and executed statement of the text, its values bound;
    // answered is false when the driver said "no data".
    std::unique_ptr<TOdbcStatementHandle> Run(bool& answered) const;
    // Run, then the first result with columns; a lost link raises as one.
    std::unique_ptr<TOdbcStatementHandle> RunForRows() const;
    void ReadResult(TOdbcStatementHandle& statement);

    TUniConnection* FConnection = nullptr;
    std::unique_ptr<TStringList> FSQL;
    std::unique_ptr<TParams> FParams;
    mutable QString FParamsText;
    int FRowsAffected = 0;
};

} // namespace kv
