// The Pro list and the Pro grid against plain Qt doing the same work:
//  - 10,000 records into a Pro list whose template has four bound labels,
//    one screen painted, against a QListView with a styled delegate that
//    paints the same four texts per row, one screen rendered;
//  - ConnectDataSet of 100,000 rows against a walk that reads every field
//    as text.
// Targets: each Pro figure at most twice its reference.

#include "bench/qt_bench_main.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/form.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/pro_list_view.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kv;

namespace {

// Times two pairs of benchmarks, both sides of a pair fed with the same records by MakeData. The
// list pair loads the records and paints one 320 by 600 screen per pass; the grid pair connects
// to, or walks, the same rows. Form and dataset are built before the timed loop, and the form,
// which owns the dataset, is freed after it. The order of kNames ties the parts together: index i
// picks the JSON field, the panel binding, the item role and the place on the row.
constexpr int kFields = 4;
const char* const kNames[kFields] = {"NAME", "CITY", "PHONE", "NOTE"};

// records rows of four text fields (and a RECORD_GUID).
TKvJSONQuery* MakeData(TComponent* owner, int records) {
    QString json = QStringLiteral("[");
    for (int i = 0; i < records; ++i) {
        // The comma goes before every record but the first, so the array stays valid JSON for one
        // record and is a plain [] for none.
        if (i) json += u',';
        // arg replaces every %1 in one call, so record 7 gets G7, Name 7, City 7, 555-7 and Note
        // 7.
        json +=
            QStringLiteral(
                R"({"RECORD_GUID":"G%1","NAME":"Name %1","CITY":"City %1","PHONE":"555-%1","NOTE":"Note %1"})")
                .arg(i);
    }
    json += u']';
    auto* data = new TKvJSONQuery(owner);
    data->JSON()->SetText(json);
    // The text has to be set before this call, as the callers walk or load the rows without any
    // further step.
    data->UpdateDataset();
    return data;
}

void BM_ProListTenThousandRecordsOneScreen(benchmark::State& state) {
    auto* form = TCommonCustomForm::Create<TForm>(nullptr);
    TKvJSONQuery* data = MakeData(form, 10000);
    auto* list = new TKvProListView(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 320, 600);
    list->SetListType(QStringLiteral("vertical"));
    auto* panel = new TKvProListViewDesignerPanel(list);
    panel->SetParent(list);
    panel->SetBounds(0, 0, 320, 60);
    // Paired by index with kNames: NAME goes to kvCaption, CITY to kvText, PHONE to kvText1 and
    // NOTE to kvText2. Reordering one array without the other would move texts to other places.
    const TProLVDesignerPanelFields bindings[kFields] = {kvCaption, kvText, kvText1, kvText2};
    for (int i = 0; i < kFields; ++i) {
        auto* label = new TKvProLabel(form);
        label->SetName(QString::fromLatin1(kNames[i]));
        // Two columns and two rows: i % 2 picks the column and i / 2 the row, so i = 3 lands at x
        // = 5 + 155 = 160, y = 5 + 25 = 30. TFourTexts::paint uses the same numbers and has to
        // change with these.
        label->SetBounds(float(5 + (i % 2) * 155), float(5 + (i / 2) * 25), 150, 22);
        panel->AddPanelObject(label, bindings[i]);
    }
    list->SetDesignerPanel(panel);
    for (auto _ : state) {
        // Rewinds the cursor so that each pass starts from the first record, wherever the previous
        // pass left it.
        data->First();
        list->kvLoadProListViewDataFromDataset(data);
        // The caller owns the returned bitmap; the unique_ptr frees it in each pass, so shots do
        // not pile up over the iterations.
        std::unique_ptr<TBitmap> shot(list->MakeScreenshot());
        benchmark::DoNotOptimize(shot->Width());
    }
    // Read after the loop, so it tells what the list reports once the last pass is done, not a sum
    // over the passes.
    state.counters["painted"] = list->PaintedItemCount();
    TObject::Free(form);
}
BENCHMARK(BM_ProListTenThousandRecordsOneScreen)->Unit(benchmark::kMillisecond);

class TFourTexts : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Reads the texts from the roles Qt::UserRole + 0 to 3, which the benchmark below fills, and
    // draws nothing else: no background, selection or focus frame.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        for (int i = 0; i < kFields; ++i) {
            const QRect r(option.rect.left() + 5 + (i % 2) * 155, option.rect.top() + 5 + (i / 2) * 25, 150,
                          22);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::UserRole + i).toString());
        }
    }
    // The same 60 pixel height as the Pro list's panel, so a 600 pixel screen holds about ten
    // rows.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {320, 60}; }
};

void BM_QListViewStyledDelegateSameTexts(benchmark::State& state) {
    auto* form = TCommonCustomForm::Create<TForm>(nullptr);
    TKvJSONQuery* data = MakeData(form, 10000);
    QListView view;
    // Lets the view take one size hint for all rows instead of asking the delegate for each of the
    // 10,000.
    view.setUniformItemSizes(true);
    view.resize(320, 600);
    TFourTexts delegate;
    view.setItemDelegate(&delegate);
    for (auto _ : state) {
        // A new model in each pass keeps the copying from dataset to items inside the timing, as
        // the Pro list's load is.
        QStandardItemModel model;
        for (data->First(); !data->Eof(); data->Next()) {
            auto* item = new QStandardItem;
            for (int i = 0; i < kFields; ++i)
                item->setData(data->FieldByName(QString::fromLatin1(kNames[i]))->AsString(),
                              Qt::UserRole + i);
            model.appendRow(item);
        }
        view.setModel(&model);
        QImage shot(320, 600, QImage::Format_ARGB32_Premultiplied);
        view.render(&shot);
        benchmark::DoNotOptimize(shot.width());
        // The model dies at the end of the pass, so the view lets go of it first.
        view.setModel(nullptr);
    }
    TObject::Free(form);
}
BENCHMARK(BM_QListViewStyledDelegateSameTexts)->Unit(benchmark::kMillisecond);

void BM_ProGridConnectHundredThousandRows(benchmark::State& state) {
    auto* form = TCommonCustomForm::Create<TForm>(nullptr);
    TKvJSONQuery* data = MakeData(form, 100000);
    auto* grid = new TKVProGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 400, 300);
    for (auto _ : state) {
        // Every pass connects the same dataset again to the same grid; only the first one meets a
        // grid without data.
        grid->ConnectDataSet(data);
        benchmark::DoNotOptimize(grid->RowCount());
    }
    TObject::Free(form);
}
BENCHMARK(BM_ProGridConnectHundredThousandRows)->Unit(benchmark::kMillisecond);

void BM_WalkHundredThousandRowsAsText(benchmark::State& state) {
    auto* form = TCommonCustomForm::Create<TForm>(nullptr);
    TKvJSONQuery* data = MakeData(form, 100000);
    for (auto _ : state) {
        // The summed text lengths give each AsString result a use, so the reads cannot be
        // optimized away. The walk takes all fields of the dataset, RECORD_GUID too, not just the
        // four in kNames.
        qsizetype size = 0;
        for (data->First(); !data->Eof(); data->Next())
            for (int c = 0; c < data->FieldCount(); ++c) size += data->Fields()->Fields(c)->AsString().size();
        benchmark::DoNotOptimize(size);
    }
    TObject::Free(form);
}
BENCHMARK(BM_WalkHundredThousandRowsAsText)->Unit(benchmark::kMillisecond);

} // namespace

// A widget such as QListView needs a QApplication before it is made, so the shared Qt main runs
// these instead of BENCHMARK_MAIN.
int main(int argc, char** argv) {
    return kv::RunQtBenchmarks(argc, argv);
}
