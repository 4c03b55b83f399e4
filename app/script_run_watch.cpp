/*
 * Supplies the script engine's watcher: how long a script may run, and the question put to the
 * user when that time is over. InstallScriptRunWatch sets the budget, hands over the single
 * watcher and ties the clock to the main event loop, pausing it before the loop blocks and
 * resuming it on waking. Calling it again takes up a changed setting, while the loop is connected
 * only once.
 */
#include "app/script_run_watch.h"

#include "cloud/cloud_settings.h"
#include "engine/run_watch.h"
#include "platform/base/localization.h"
#include "platform/ui/dialogs.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <atomic>

namespace kv {

namespace {

constexpr int kDefaultPromptSeconds = 10;

class TClientRunWatcher : public TsxRunWatcher {
public:
    int BudgetMs() const override { return FBudgetMs.load(); }
    void SetBudgetMs(int value) { FBudgetMs.store(value); }
    bool StopLongRun(TsxVirtualMachine&) override {
        const QString text =
            LocalizeText(QStringLiteral("A script has been running for %1 seconds without returning. Stop it? "
                                        "(No lets it go on.)|Bir betik %1 saniyedir bitmeden \u00e7al\u0131\u015f\u0131yor. "
                                        "Durdurulsun mu? (Hay\u0131r: devam eder.)"))
                .arg(BudgetMs() / 1000);
        // Only a Yes stops the script; any other way of leaving the dialog lets it go on.
        return MessageDlg(text, TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                          0, TMsgDlgBtn::mbNo) == mrYes;
    }

private:
    // Atomic because the watch thread may read the budget while another thread sets it.
    std::atomic<int> FBudgetMs{kDefaultPromptSeconds * 1000};
};

TClientRunWatcher& ClientRunWatcher() {
    // Never destroyed: the watch thread may still ask it while the program ends.
    static auto* watcher = new TClientRunWatcher;
    return *watcher;
}

} // namespace

int ScriptPromptMilliseconds() {
    // The environment variable wins; the settings file is read only when the variable is unset or
    // empty.
    QString value = qEnvironmentVariable("KV_SCRIPT_PROMPT_SECONDS");
    if (value.isEmpty()) {
        const QString file = DefaultSettingsFile();
        if (QFileInfo::exists(file))
            value = QSettings(file, QSettings::IniFormat).value(QStringLiteral("Client/ScriptPromptSeconds")).toString();
    }
    bool ok = false;
    const int seconds = value.toInt(&ok);
    // Whole seconds from 1 to 3600 count: "30" gives 30000, while "0", "3601", "abc" and a missing
    // value all give 10000.
    return (ok && seconds > 0 && seconds <= 3600 ? seconds : kDefaultPromptSeconds) * 1000;
}

void InstallScriptRunWatch() {
    ClientRunWatcher().SetBudgetMs(ScriptPromptMilliseconds());
    SetRunWatcher(&ClientRunWatcher());
    static bool connected = false;
    // Without an application object there is no loop to connect to; the flag stays false, so a
    // later call can still do it.
    if (connected || !QCoreApplication::instance()) return;
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
        // Every wait of the loop (the main one, a modal form's, a message
        // box's) lies between these two.
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [] { PauseRunWatch(); });
        QObject::connect(loop, &QAbstractEventDispatcher::awake, [] { ResumeRunWatch(); });
        connected = true;
    }
}

} // namespace kv
