#pragma once
// Small helpers for the dataset tests: a memory table made from a field
// list and rows, the values of one column, and pinned format settings.

#include "platform/data/field.h"
#include "platform/data/memory_table.h"
#include "platform/rtl/format_settings.h"

#include <QStringList>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace kv::test {

struct TColumn {
    const char* FName;
    TFieldType FType;
    int FSize = 0;
};

// An open memory table with the columns and rows (one Variant per column).
inline std::unique_ptr<TFDMemTable> MakeTable(std::initializer_list<TColumn> columns,
                                              std::initializer_list<std::vector<Variant>> rows = {}) {
    auto t = std::make_unique<TFDMemTable>(nullptr);
    for (const TColumn& c : columns) t->FieldDefs()->Add(c.FName, c.FType, c.FSize);
    t->CreateDataSet();
    for (const auto& row : rows) {
        t->Append();
        for (std::size_t i = 0; i < row.size(); ++i)
            t->Fields()->Fields(static_cast<int>(i))->SetAsVariant(row[i]);
        t->Post();
    }
    t->First();
    return t;
}

// The texts of a field over the records, from the first; the cursor ends
// at the end.
inline QStringList Column(TDataSet& ds, const char* field) {
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << (ds.FieldByName(field)->IsNull() ? "<null>" : ds.FieldByName(field)->AsString());
    return out;
}

// Pins the process's format settings for a test and restores them.
class TPinnedSettings {
public:
    explicit TPinnedSettings(QChar decimal = u'.', QChar dateSeparator = u'-',
                             const char* shortDate = "yyyy-mm-dd")
        : FSaved(FormatSettings()) {
        TFormatSettings& fs = FormatSettings();
        fs = TFormatSettings();
        fs.DecimalSeparator = decimal;
        fs.ThousandSeparator = decimal == u',' ? u'.' : u',';
        fs.DateSeparator = dateSeparator;
        fs.ShortDateFormat = QString::fromLatin1(shortDate);
    }
    ~TPinnedSettings() { FormatSettings() = FSaved; }

private:
    TFormatSettings FSaved;
};

} // namespace kv::test
