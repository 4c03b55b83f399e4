// Feeds arbitrary filter texts to a dataset with a field of each common
// kind and a few records. A text filters the records or raises the
// dataset's error; it never crashes, and the records it lets through are
// some of the dataset's.

#include "platform/data/database_error.h"
#include "platform/data/field.h"
#include "platform/data/memory_table.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace kv;

namespace {

std::unique_ptr<TFDMemTable> Table() {
    auto t = std::make_unique<TFDMemTable>(nullptr);
    t->FieldDefs()->Add(QStringLiteral("Name"), ftString, 40);
    t->FieldDefs()->Add(QStringLiteral("Count"), ftInteger);
    t->FieldDefs()->Add(QStringLiteral("Price"), ftFloat);
    t->FieldDefs()->Add(QStringLiteral("Active"), ftBoolean);
    t->FieldDefs()->Add(QStringLiteral("When"), ftDateTime);
    t->CreateDataSet();
    const struct {
        const char* name;
        int count;
        double price;
        bool active;
        double when;
    } rows[] = {{"Notebook", 3, 2.5, true, 45000.5}, {"O'Neil", -1, 0, false, 0}, {"", 0, 1e300, true, -1}};
    for (const auto& r : rows) {
        t->Append();
        t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(r.name));
        t->FieldByName(QStringLiteral("Count"))->SetAsInteger(r.count);
        t->FieldByName(QStringLiteral("Price"))->SetAsFloat(r.price);
        t->FieldByName(QStringLiteral("Active"))->SetAsBoolean(r.active);
        t->FieldByName(QStringLiteral("When"))->SetAsDateTime(r.when);
        t->Post();
    }
    t->Append();
    t->Post(); // every field null
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    static std::unique_ptr<TFDMemTable> table = Table();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (TFilterOptions options : {TFilterOptions(), TFilterOptions{foCaseInsensitive}}) {
        try {
            table->SetFilterOptions(options);
            table->SetFilter(text);
            table->SetFiltered(true);
            if (table->RecordCount() > 4) std::abort();
        } catch (const Exception&) {
        }
        table->SetFiltered(false);
    }
    return 0;
}
