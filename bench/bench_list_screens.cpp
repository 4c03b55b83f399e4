// The product list screen with 5,000 records from a local reply:
//  - building the items from the loaded records;
//  - one press of the sort button (local sort and the items rebuilt);
//  - one keystroke in the standard list's search box and in the Pro list's
//    search edit (the items filtered, laid out and the list drawn).
// Targets: items under 300 ms, a sort under 200 ms, a keystroke under 15 ms.

#include "bench/qt_bench_main.h"
#include "business/entity_list_screens.h"
#include "cloud/cloud_context.h"
#include "cloud/cloud_settings.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "platform/data/json_query.h"
#include "platform/rtl/task_pool.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_view.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_list_view.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kv;

namespace {

TKvJSONQuery* FiveThousandProducts() {
    QString json = QStringLiteral("[");
    for (int i = 0; i < 5000; ++i) {
        if (i) json += u',';
        json += QStringLiteral(R"({"Product_GUID":"G%1","Product_Name":"Product %1","Product_Code":"C%1",)"
                               R"("MAINVIEW_TEXT":"Product %1","MAINVIEW_SUBTEXT":"Sub %1","MAINVIEW_TOPTEXT":"%1,50",)"
                               R"("MAINVIEW_IMAGE":"kvCGreen","MAINVIEW_FOOTERTEXT":"Footer %1"})")
                    .arg((i * 7919) % 5000);
    }
    json += u']';
    return JsonToQuery(json);
}

// A product screen with nobody to ask: its creation's structure call finds
// no cloud at once.
struct TOfflineProductScreen {
    TOfflineProductScreen() {
        TCloudSettings s;
        s.InternetProbeHost = QStringLiteral("127.0.0.1");
        s.InternetProbePort = 1;
        Context.SetSettings(s);
        Scope = std::make_unique<TCloudContextScope>(Context);
        SetProjectsPath(Dir.filePath(QStringLiteral("Projects/")));
        ResetScriptEnvironment();
        Screen = CreateEntityListScreen(ftProducts, nullptr);
        List = static_cast<T_FrmBaseTemplateForm*>(Screen);
        List->CallDisplayType = fdtNone;
        List->LoadFormDataQry = FiveThousandProducts();
        List->SetBounds(0, 0, 600, 900);
    }
    ~TOfflineProductScreen() {
        // The delayed counts hand over to this thread: it keeps serving
        // them until the pool is idle.
        while (!TaskPool().waitForDone(10)) QApplication::processEvents();
        QApplication::processEvents();
        TObject::Free(Screen);
        FreeScriptEnvironment();
        SetProjectsPath(QString());
    }
    QTemporaryDir Dir;
    TCloudContext Context;
    std::unique_ptr<TCloudContextScope> Scope;
    TTemplateScreen* Screen = nullptr;
    T_FrmBaseTemplateForm* List = nullptr;
};

void BM_ListItemsFromFiveThousandRecords(benchmark::State& state) {
    TOfflineProductScreen s;
    for (auto _ : state) {
        s.List->LoadFormDataQry->First();
        s.List->FillDataToLists();
    }
}
BENCHMARK(BM_ListItemsFromFiveThousandRecords)->Unit(benchmark::kMillisecond);

void BM_ListSortPress(benchmark::State& state) {
    TOfflineProductScreen s;
    s.List->FillDataToLists();
    for (auto _ : state) s.List->BtnSortDataClick(nullptr);
}
BENCHMARK(BM_ListSortPress)->Unit(benchmark::kMillisecond);

// Alternates the text between a narrow and a wide search, as typing and
// deleting a character does; the list is drawn after each.
template <class TTextEdit>
void TypeKeystrokes(benchmark::State& state, TTextEdit* edit, TControl* list) {
    const QString texts[] = {QStringLiteral("Product 42"), QStringLiteral("Product 4")};
    int next = 0;
    for (auto _ : state) {
        edit->SetText(texts[next]);
        next = 1 - next;
        std::unique_ptr<TBitmap> drawn(list->MakeScreenshot());
        benchmark::DoNotOptimize(drawn.get());
    }
}

void BM_ListSearchKeystroke(benchmark::State& state) {
    TOfflineProductScreen s;
    s.List->FillDataToLists();
    TSearchBox* search = nullptr;
    for (TFmxObject* child : s.List->FormListView->ChildList())
        if (auto* box = ObjectAs<TSearchBox>(child)) search = box;
    TypeKeystrokes(state, search, s.List->FormListView);
}
BENCHMARK(BM_ListSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_ProListSearchKeystroke(benchmark::State& state) {
    TOfflineProductScreen s;
    s.List->CallListObject = loProListView;
    s.List->LoadFormOnStyle(fdtNone); // the Pro list shown; offline, nothing loaded
    s.List->LoadFormDataQry = FiveThousandProducts();
    s.List->FillDataToLists();
    TypeKeystrokes(state, s.List->EdtSearch, s.List->FormProlistView);
}
BENCHMARK(BM_ProListSearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return kv::RunQtBenchmarks(argc, argv);
}
