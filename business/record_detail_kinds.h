#pragma once
// The record kinds the detail form edits: per kind the stem of its field
// names (the GUID, code and name inputs are stem + "_GUID", "_Code",
// "_Name"), the tab that holds its inputs and the barcode button beside
// its code input. Kinds without a row (none, threads and the list-only
// kinds) have no tab and load nothing.

#include "environment/open_form_params.h"

#include <QString>
#include <vector>

namespace kv {

struct TRecordDetailKind {
    TFormTemplate Kind = ftNone;
    QString Stem;
    QString TabName;
    QString BarcodeButton;

    QString GuidInput() const { return Stem + QStringLiteral("_GUID"); }
    QString CodeInput() const { return Stem + QStringLiteral("_Code"); }
    QString NameInput() const { return Stem + QStringLiteral("_Name"); }
};

// The rows in the order of the form's tabs.
const std::vector<TRecordDetailKind>& RecordDetailKinds();
// The kind's row, nil for a kind without a tab.
const TRecordDetailKind* RecordDetailKind(TFormTemplate AKind);

} // namespace kv
