/*
 * Runs the SQL text of a query component on its connection, either as one statement whose rows
 * become the dataset's records or as a series of statements run for their effect. Both paths open
 * the connection if needed, compile the text, and bind parameters by name from a list that is kept
 * in step with the text. Opening reads the whole result into the record store, so no engine
 * statement outlives the call. The connection is only referred to, not owned, and the reference is
 * dropped when the connection announces its removal.
 */
#include "platform/data/sqlite_query.h"
#include "platform/rtl/component_label.h"

#include "platform/data/result_field_names.h"
#include "platform/data/sqlite_column_types.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/sqlite_error.h"
#include "platform/data/sqlite_statement.h"
#include "platform/rtl/string_list.h"

namespace kv {

namespace {

// An empty text is blank too. A comment is not, so "SELECT 1; -- note" leaves a tail that
// InternalOpen refuses, while ExecSQL goes round once more for it.
bool IsBlankStatementText(const QString& sql) {
    for (QChar c : sql)
        if (!c.isSpace() && c != u';') return false;
    return true;
}

} // namespace

TFDQuery::TFDQuery(TComponent* AOwner)
    : TFDDataSet(AOwner), FSQL(std::make_unique<TStringList>()), FParams(std::make_unique<TParams>(this)) {}

// Letting go of the connection withdraws the free notification, so the connection does not keep a
// pointer to a destroyed query.
TFDQuery::~TFDQuery() {
    Close();
    SetConnection(nullptr);
}

void TFDQuery::SetConnection(TFDConnection* AValue) {
    if (AValue == FConnection) return;
    // The old connection must be told before the pointer is overwritten; the early return above
    // keeps one connection from being registered twice.
    if (FConnection) FConnection->RemoveFreeNotification(this);
    FConnection = AValue;
    if (FConnection) FConnection->FreeNotification(this);
}

void TFDQuery::Notification(TComponent* AComponent, TOperation Operation) {
    TFDDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FConnection) FConnection = nullptr;
}

TStrings* TFDQuery::SQL() const {
    return FSQL.get();
}

void TFDQuery::SetSQL(TStrings* AValue) {
    FSQL->Assign(AValue);
}

// The list is brought up to date on demand: callers can edit the text through SQL() without this
// class being told, so each call compares the text with the one last parsed and rebuilds only on a
// difference.
TParams* TFDQuery::Params() const {
    const QString text = FSQL->Text();
    if (text != FParamsText) {
        FParams->Rebuild(ParamNamesOf(text));
        FParamsText = text;
    }
    return FParams.get();
}

TFDConnection& TFDQuery::OpenConnection() const {
    if (!FConnection)
        throw EFDException(QStringLiteral("%1: the query has no connection").arg(ComponentLabel(this)));
    if (!FConnection->Connected()) FConnection->Open();
    return *FConnection;
}

// Engine indexes start at 1 and count within one statement, while Params covers the whole text, so
// values are matched by name, not position. In "DELETE FROM a WHERE x = :p; DELETE FROM b WHERE y
// = :q" the second statement's index 1 is ":q"; dropping the prefix gives "q". A bare "?" has no
// name and raises.
void TFDQuery::BindParams(TSQLiteStatement& statement) const {
    const TParams& params = *Params();
    for (int i = 1; i <= statement.ParamCount(); ++i) {
        const QString placeholder = statement.ParamName(i);
        if (placeholder.size() < 2)
            throw EFDException(
                QStringLiteral("Placeholder %1 has no name: write parameters as :name").arg(i));
        statement.Bind(i, params.ParamByName(placeholder.mid(1))->Value());
    }
}

void TFDQuery::InternalOpen() {
    TSQLiteStatement statement(OpenConnection(), FSQL->Text());
    if (!IsBlankStatementText(statement.Tail()))
        throw EFDException(QStringLiteral("Open runs one statement; the text holds more: run it with ExecSQL"));
    if (statement.IsEmpty() || statement.ColumnCount() == 0)
        throw EFDException(QStringLiteral(
            "The statement returns no result set: run it with Exec or ExecSQL instead of Open"));
    BindParams(statement);

    // The first row is fetched before the fields are defined, because a column without a declared
    // type is typed by its value there: count(*) yields an integer and so ftLargeint. The loading
    // loop below therefore starts with this row and steps only after storing it.
    bool hasRow = statement.Step();
    const int columns = statement.ColumnCount();
    FieldDefs()->Clear();
    for (int c = 0; c < columns; ++c) {
        const TSQLiteFieldType type =
            SQLiteFieldTypeOf(statement.ColumnDeclType(c), hasRow ? statement.ColumnType(c) : sctNull);
        FieldDefs()->Add(UniqueResultFieldName(*FieldDefs(), statement.ColumnName(c)), type.DataType, type.Size);
    }
    TFDDataSet::InternalOpen();

    std::vector<TValueClass> classes(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) classes[c] = ValueClassOf(FieldDefs()->Items(c)->DataType());
    TRecordStore& records = Records();
    while (hasRow) {
        std::vector<Variant> values(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) values[c] = SQLiteStoredValue(statement, c, classes[c]);
        records.Append(std::move(values));
        hasRow = statement.Step();
    }
}

// Each statement is compiled only after the one before it has run, so an INSERT can use a table
// that an earlier CREATE TABLE in the same text made. An empty statement leaves the count alone,
// and FRowsAffected is set only once all have succeeded; an error keeps its former value.
void TFDQuery::ExecSQL() {
    TFDConnection& connection = OpenConnection();
    QString sql = FSQL->Text();
    int changed = 0;
    do {
        TSQLiteStatement statement(connection, sql);
        if (!statement.IsEmpty()) {
            BindParams(statement);
            changed = statement.Execute();
        }
        sql = statement.Tail();
    } while (!IsBlankStatementText(sql));
    FRowsAffected = changed;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TFDQuery) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Connection", &TFDQuery::Connection, &TFDQuery::SetConnection);
    c.Published("SQL", &TFDQuery::SQL, &TFDQuery::SetSQL);
    c.Published("Params", &TFDQuery::Params);
    c.Property("RowsAffected", &TFDQuery::RowsAffected);
    c.Method("ParamByName", &TFDQuery::ParamByName, {"AName"});
    c.Method("ExecSQL", static_cast<void (TFDQuery::*)()>(&TFDQuery::ExecSQL));
}

} // namespace kv
