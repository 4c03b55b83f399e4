// Screens that wait for pictures which cannot be had, timed by the longest
// gap between two turns of the user-interface thread's event loop (a 1 ms
// timer notes each turn: while the thread is stuck, nothing repaints and
// no click is answered). The shipped client, offscreen, signs in to the
// stand-in's "missing-pictures" world, where every picture answers 404:
//  - the products list opened from the project's script, refreshed and
//    sorted (20 item pictures, the list theme's picture and its default);
//    also the time from the opening to its rows on the screen, and the
//    longest gap of the opening itself (building the screen and asking
//    for its records) apart from the one of what follows;
//  - the survey opened from the project's script (its style picture).
// Targets: no gap over 100 ms; the list's rows on the screen within 1 s.
//
//   build/default/bench/bench_network_waits

#include "app/main_form.h"
#include "app/project_open_host.h"
#include "bench/qt_bench_main.h"
#include "business/list_template_form.h"
#include "business/pollquiz_answers_form.h"
#include "cloud/forms/login_form.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/forms/project_list_item.h"
#include "environment/application_object.h"
#include "languages/product_scripter.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/list_view.h"
#include "platform/ui/screen.h"
#include "tests/support/cloudsim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

using namespace kv;
using kv::test::TCloudSimWorld;

namespace {

// The longest time between two turns of the event loop while it runs.
class TLoopGapProbe {
public:
    TLoopGapProbe() {
        FTick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTick, &QTimer::timeout, [this] {
            const qint64 now = FClock.nsecsElapsed();
            FLongest = std::max(FLongest, now - FLast);
            FLast = now;
        });
        FClock.start();
        FLast = 0;
        FTick.start(1);
    }
    double LongestMs() const { return double(FLongest) / 1e6; }
    // Starts a new span: the longest gap from here on.
    void Restart() { FLongest = 0; }

private:
    QTimer FTick;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
};

// Turns the event loop until done() holds; false after a minute.
bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    QTimer wake;
    wake.start(10);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The client, as scripts/run starts it, against a world of its own.
struct TClient {
    TCloudSimWorld World{QStringLiteral("missing-pictures")};
    QTemporaryDir AppDir;
    TAnsweringDialogs Dialogs; // an error report must not stop the program
    TFrmMain* Main = nullptr;

    bool Start() {
        const QByteArray base = World.Url(QString()).toUtf8();
        qputenv("KV_APP_PATH", AppDir.path().toUtf8());
        qputenv("KV_CACHE_KEY_FILE", AppDir.filePath(QStringLiteral("cms.key")).toUtf8());
        qputenv("KV_AUTH_BASE_URL", base + "/kavrenaservice/auth/");
        qputenv("KV_QUERY_BASE_URL", base + "/kavrenaservice/api/");
        qputenv("KV_NOTIFICATION_BASE_URL", base + "/kavrena/");
        qputenv("KV_MEDIA_BASE_URL", base);
        qputenv("KV_PRODUCT_SITE_URL", base);
        qputenv("KV_INTERNET_PROBE_HOST", "127.0.0.1");
        qputenv("KV_INTERNET_PROBE_PORT", QByteArray::number(TCloudSimWorld::Port()));
        Main = TCommonCustomForm::Create<TFrmMain>(Application());
        Main->Show();
        if (!WaitFor([] { return FrmBaseLogin() && FrmBaseLogin()->Visible(); })) return false;
        TFrmBaseLogin* login = FrmBaseLogin();
        login->EditUsername->SetText(QStringLiteral("gone@kavrena.test"));
        login->editPassword->SetText(QStringLiteral("gone1234"));
        login->CheckBoxLabel->SetIsChecked(true);
        login->btnLogin->Click();
        TProjectListItem* tile = nullptr;
        if (!WaitFor([&tile] {
                if (FrmProjectList())
                    for (TProjectListItem* t : FrmProjectList()->Tiles)
                        if (t->Caption() == QLatin1String("Gone Pictures")) tile = t;
                return tile != nullptr;
            }))
            return false;
        FrmProjectList()->ListProjectsClickItem(tile);
        return WaitFor([] { return ClientProjectOpening().ProjectIsOpen() && AppObject()->FActiveScripter; });
    }
    // Closes the client as "Close Kavrena" does, and frees its forms.
    void Stop() {
        QThreadPool::globalInstance()->waitForDone(30000);
        Main->CloseQuery();
        if (FrmBaseLogin()) TObject::Free(FrmBaseLogin());
        FrmBaseLogin() = nullptr;
        TObject::Free(Main);
        FrmProjectList() = nullptr;
        Main = nullptr;
    }
    // Runs a script of the open project (the way its own scripts run).
    static void RunScript(const QString& source) {
        NXOScripter* scripter = AppObject()->FActiveScripter;
        scripter->Scripts(0)->SetSourceText(source);
        scripter->Execute(TScriptValue());
    }
};

// The list screen once it shows, whichever window (a message box, the
// console of errors) is in front of it.
T_FrmBaseTemplateForm* ShownList() {
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto* list = dynamic_cast<T_FrmBaseTemplateForm*>(Screen()->Forms(i)); list && list->Visible())
            return list;
    return nullptr;
}

void BM_ListWithMissingPictures(benchmark::State& state) {
    for (auto _ : state) {
        TLoopGapProbe probe;
        QElapsedTimer opened;
        double rowsMs = -1;
        double openingGapMs = -1;
        // The steps run inside the list's modal loop, as a user's clicks do.
        int step = 0;
        QElapsedTimer settling;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            T_FrmBaseTemplateForm* list = ShownList();
            if (!list) return;
            switch (step) {
            case 0:
                if (list->FormListView->Items()->Count() < 20) return;
                rowsMs = double(opened.nsecsElapsed()) / 1e6;
                // The opening builds the screen and asks for its records;
                // what follows is the wait for its pictures.
                openingGapMs = probe.LongestMs();
                probe.Restart();
                ++step;
                list->ImgRefreshClick(list->ImgRefresh);
                return;
            case 1:
                ++step;
                list->BtnSortDataClick(list->BtnSortData);
                settling.start();
                return;
            default:
                // What arrives late arrives while the user looks.
                if (settling.elapsed() < 2000) return;
                driver.stop();
                // The project's first screen cannot be closed (it is the
                // run's home); hiding it ends its modal run.
                list->Hide();
            }
        });
        driver.start(5);
        opened.start();
        TClient::RunScript(
            QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."));
        state.counters["opening_gap_ms"] = openingGapMs;
        state.counters["longest_gap_ms"] = std::max(openingGapMs, probe.LongestMs());
        state.counters["gap_after_rows_ms"] = probe.LongestMs();
        state.counters["rows_drawn_ms"] = rowsMs;
    }
}
BENCHMARK(BM_ListWithMissingPictures)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SurveyWithMissingStylePicture(benchmark::State& state) {
    for (auto _ : state) {
        TLoopGapProbe probe;
        bool opened = false;
        QTimer::singleShot(20, [&opened] {
            TClient::RunScript(QStringLiteral("begin\r\n"
                                              "  kvTemplateValues.Rec_Thread_GUID := 'T-GONE';\r\n"
                                              "  kvTemplateValues.Rec_Thread_Code := 'TG-1';\r\n"
                                              "  kvTemplateValues.Rec_Thread_Name := 'Gone thread';\r\n"
                                              "  kvTemplateValues.Rec_Pollquiz_GUID := 'PQ-GONE';\r\n"
                                              "  kvTemplateValues.Rec_Pollquiz_Name := 'Gone';\r\n"
                                              "  Kavrena.CallPollQuizAnswers(nil, '', '', '');\r\n"
                                              "end."));
            opened = true;
        });
        WaitFor([&opened] { return opened; });
        // The style picture's answer, should it come late.
        QElapsedTimer shown;
        shown.start();
        WaitFor([&shown] { return shown.elapsed() >= 2000; });
        state.counters["longest_gap_ms"] = probe.LongestMs();
        state.counters["survey_shown"] = FrmPollquizAnswers() && FrmPollquizAnswers()->Visible() ? 1 : 0;
        if (TFrmPollquizAnswers* survey = FrmPollquizAnswers()) survey->Hide();
    }
}
BENCHMARK(BM_SurveyWithMissingStylePicture)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<TClient> client;
    return RunQtBenchmarks(
        argc, argv,
        [&client] {
            client = std::make_unique<TClient>();
            return client->Start();
        },
        [&client] { client->Stop(); });
}
