/*
 * Runs the text of SQL on a TUniConnection and, for Open, copies the result into the dataset's
 * records. Open and ExecSQL both go through Run, which swaps the names for placeholders, binds the
 * values and executes; Open adds RunForRows to find a result with columns and ReadResult to copy
 * it. Errors that may come from a dead link are checked with the connection's Alive and raised by
 * RaiseLost, which InternalOpen answers with one more try. Statement handles are released before
 * the connection is probed or closed.
 */
#include "platform/data/uni_query.h"
#include "platform/rtl/component_label.h"

#include "platform/data/odbc_column_types.h"
#include "platform/data/odbc_handles.h"
#include "platform/data/result_field_names.h"
#include "platform/data/uni_connection.h"
#include "platform/rtl/string_list.h"

namespace kv {

TUniQuery::TUniQuery(TComponent* AOwner)
    : TDataSet(AOwner), FSQL(std::make_unique<TStringList>()), FParams(std::make_unique<TParams>(this)) {}

TUniQuery::~TUniQuery() {
    Close();
    // Withdraws the free notification, so the connection does not later notify a destroyed query.
    SetConnection(nullptr);
}

void TUniQuery::SetConnection(TUniConnection* AValue) {
    if (AValue == FConnection) return;
    if (FConnection) FConnection->RemoveFreeNotification(this);
    FConnection = AValue;
    if (FConnection) FConnection->FreeNotification(this);
}

void TUniQuery::Notification(TComponent* AComponent, TOperation Operation) {
    TDataSet::Notification(AComponent, Operation);
    // The connection is being destroyed, so the pointer is just dropped; SetConnection would call
    // back into it.
    if (Operation == opRemove && AComponent == FConnection) FConnection = nullptr;
}

TStrings* TUniQuery::SQL() const {
    return FSQL.get();
}

void TUniQuery::SetSQL(TStrings* AValue) {
    FSQL->Assign(AValue);
}

TParams* TUniQuery::Params() const {
    const QString text = FSQL->Text();
    // SQL() hands out the list itself, so the text can change without SetSQL; comparing it here
    // catches both ways. FParamsText is set after Rebuild, so a Rebuild that raises is tried again
    // on the next call.
    if (text != FParamsText) {
        FParams->Rebuild(ParamNamesOf(text));
        FParamsText = text;
    }
    return FParams.get();
}

TUniConnection& TUniQuery::CheckConnection() const {
    if (!FConnection)
        throw EUniError(QStringLiteral("%1: the query has no connection").arg(ComponentLabel(this)), {}, 0);
    return *FConnection;
}

std::unique_ptr<TOdbcStatementHandle> TUniQuery::Run(bool& answered) const {
    TUniConnection& connection = CheckConnection();
    QStringList order;
    const QString text = WithPositionalPlaceholders(FSQL->Text(), order);
    const TParams& params = *Params();
    auto statement = std::make_unique<TOdbcStatementHandle>(connection.Handle());
    try {
        statement->Prepare(text);
        // The list has one name per placeholder, repeats included: "a = :x OR b = :x OR c = :y"
        // gives x, x, y, so the value of x is bound at positions 1 and 2 and that of y at 3.
        for (int i = 0; i < order.size(); ++i) statement->BindParameter(i + 1, params.ParamByName(order[i])->Value());
        answered = statement->Execute();
    } catch (const EUniError& e) {
        // FreeTDS does not always name a lost link as one: ask the server.
        statement.reset();
        if (e.IsConnectionLost() || !connection.Alive()) connection.RaiseLost();
        throw;
    }
    return statement;
}

std::unique_ptr<TOdbcStatementHandle> TUniQuery::RunForRows() const {
    TUniConnection& connection = CheckConnection();
    bool answered = false;
    std::unique_ptr<TOdbcStatementHandle> statement = Run(answered);
    bool hasRows = false;
    try {
        hasRows = statement->SeekResultSet();
    } catch (const EUniError& e) {
        statement.reset();
        if (e.IsConnectionLost() || !connection.Alive()) connection.RaiseLost();
        throw;
    }
    if (hasRows) return statement;
    statement.reset();
    // The driver may not have noticed that the server went away.
    if (!answered && !connection.Alive()) connection.RaiseLost();
    throw EUniError(QStringLiteral("The statement returns no result set: run it with ExecSQL instead of Open"), {}, 0);
}

void TUniQuery::InternalOpen() {
    std::unique_ptr<TOdbcStatementHandle> statement;
    try {
        statement = RunForRows();
    } catch (const EUniError& e) {
        // The link was gone before the statement reached the server: once
        // more on a new connection.
        if (!e.IsConnectionLost()) throw;
        // Where RaiseLost closed the handle, this run logs in again through Handle(). A second
        // failure goes to the caller, and ReadResult stands outside the try, so a failure while
        // fetching is not retried.
        statement = RunForRows();
    }
    ReadResult(*statement);
}

void TUniQuery::ReadResult(TOdbcStatementHandle& statement) {
    const int columns = statement.ColumnCount();
    std::vector<TOdbcColumn> described;
    FieldDefs()->Clear();
    for (int c = 0; c < columns; ++c) {
        described.push_back(statement.Column(c));
        const TOdbcFieldType type = OdbcFieldTypeOf(described.back());
        FieldDefs()->Add(UniqueResultFieldName(*FieldDefs(), described.back().Name), type.DataType, type.Size);
    }
    // The field definitions are complete before the base opens; the rows are appended afterwards,
    // each column read with the value class of its definition.
    TDataSet::InternalOpen();
    std::vector<TValueClass> classes;
    for (int c = 0; c < columns; ++c) classes.push_back(ValueClassOf(FieldDefs()->Items(c)->DataType()));
    TRecordStore& records = Records();
    while (statement.Fetch()) {
        std::vector<Variant> values(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) values[c] = statement.Data(c, described[c], classes[c]);
        records.Append(std::move(values));
    }
}

void TUniQuery::ExecSQL() {
    bool answered = false;
    std::unique_ptr<TOdbcStatementHandle> statement = Run(answered);
    // The count is read before the handle goes. FRowsAffected is stored last, so it keeps its old
    // value when the run raises. A lost link is not retried here, as the server may already have
    // carried out the change.
    const int changed = static_cast<int>(statement->RowCount());
    statement.reset();
    // No data: no row changed, or a link the driver did not see go.
    if (!answered && !CheckConnection().Alive()) CheckConnection().RaiseLost();
    FRowsAffected = changed;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TUniQuery) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Connection", &TUniQuery::Connection, &TUniQuery::SetConnection);
    c.Published("SQL", &TUniQuery::SQL, &TUniQuery::SetSQL);
    c.Published("Params", &TUniQuery::Params);
    c.Property("RowsAffected", &TUniQuery::RowsAffected);
    c.Method("ParamByName", &TUniQuery::ParamByName, {"Name"});
    c.Method("ExecSQL", &TUniQuery::ExecSQL);
    c.Method("Execute", &TUniQuery::Execute);
}

} // namespace kv
