#pragma once
// The record kinds a list screen can show: per kind the prefix of its
// column names, the table name its options and hooks are kept under, and
// the cloud list procedure that loads its records.

#include "environment/open_form_params.h"

#include <QString>

namespace kv {

class TKvJSONQuery;

// Loads the records of a kind (key, filter); a new dataset, nil offline.
using TListRecordsLoader = TKvJSONQuery* (*)(const QString& AKey, const QString& AFilter);

struct TListTemplateKind {
    // Empty for kinds without columns of their own (none, thread details).
    QString FieldPrefix;
    QString TableName;
    // Nil for kinds that load nothing from the cloud.
    TListRecordsLoader LoadRecords = nullptr;
};

// The kind's row; kinds outside the table read as ftNone's.
const TListTemplateKind& ListTemplateKind(TFormTemplate ATemplate);

} // namespace kv
