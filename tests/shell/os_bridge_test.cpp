// Handing addresses and commands to the operating system: what a script's
// TKavrenaOS and the shell's open routines give the launcher, and one open
// through the desktop's own handler (a recording xdg-open).

#include "app/script_classes.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/script_class_catalogue.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/ui/os_launcher.h"
#include "shell/kavrena_os.h"
#include "shell/shell_open.h"
#include "tests/support/spin_until.h"
#include "tests/support/ui_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Checks what would reach the operating system when addresses and commands are opened, without
// opening anything for real. A launcher swapped in through SetOsLauncher collects addresses in
// Opened and program starts in Started, and the tests compare those lists after calling the open
// routines directly or from a script. It takes over when constructed and puts the previous
// launcher back when destroyed, so it has to exist before the first call under test. The last test
// uses no recorder: it puts its own xdg-open first on PATH and reads back what that program wrote.
struct TRecordingLauncher : TOsLauncher {
    QStringList Opened;
    QStringList Started;
    TOsLauncher* Previous = SetOsLauncher(this);
    ~TRecordingLauncher() override { SetOsLauncher(Previous); }
    void OpenAddress(const QString& AAddress) override { Opened << AAddress; }
    bool CanElevate() override { return true; }
    void StartProgram(const QString& AProgram, const QStringList& AArguments, bool AElevated) override {
        // The bars make argument boundaries visible: "/s /t 0" split into three arguments ends in
        // "|/s|/t|0", while an unsplit string would end in "|/s /t 0".
        Started << (AElevated ? QStringLiteral("runas ") : QStringLiteral("open ")) + AProgram + u'|' +
                       AArguments.join(u'|');
    }
};

// A plus sign stays in phone numbers but becomes %2B in mail text. The ? and = inside a mail
// address are encoded too, so an address cannot add a cc field of its own. An empty SMS text drops
// the body part, whereas mailto keeps both empty fields.
TEST(OsBridge, AddressesAreBuiltWithEveryPartEncoded) {
    const struct {
        QString Built;
        const char* Expected;
    } rows[] = {
        {TKavrenaOS::SmsAddress("+90 555", ""), "sms:+90%20555"},
        {TKavrenaOS::SmsAddress("+905551", "Hi & bye"), "sms:+905551?body=Hi%20%26%20bye"},
        {TKavrenaOS::DialAddress("+90 (555)"), "tel:+90%20%28555%29"},
        {TKavrenaOS::EmailAddress("a@b.c", "", ""), "mailto:a@b.c?subject=&body="},
        {TKavrenaOS::EmailAddress("a@b.c?cc=spy@x.y", "Ça va?", "1+1=2"),
         "mailto:a@b.c%3Fcc%3Dspy@x.y?subject=%C3%87a%20va%3F&body=1%2B1%3D2"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.Built, QLatin1String(row.Expected));
}

// Only the part after the last slash or backslash counts, and it must equal shutdown.exe as a
// whole, whatever its letter case.
TEST(OsBridge, TheShellVerbIsRunasForShutdownExeInAnyFolderAndCaseOnly) {
    const struct {
        const char* Command;
        const char* Verb;
    } rows[] = {
        {"shutdown.exe", "runas"},
        {"C:\\Windows\\System32\\SHUTDOWN.EXE", "runas"},
        {"/usr/bin/ShutDown.Exe", "runas"},
        {"shutdown", "open"},             // the Linux command is no special case
        {"shutdown.exe.bak", "open"},
        {"my-shutdown.exe", "open"},
        {"C:\\shutdown.exe\\notepad.exe", "open"}, // a folder of that name is not the file name
        {"", "open"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TShellOpen::ShellExecVerb(QString::fromUtf8(row.Command)), QLatin1String(row.Verb)) << row.Command;
}

TEST(OsBridge, ShellExecStartsExecutablesWithoutAShellAndOpensEverythingElse) {
    // From here to the end of the test the shutdown command lands in a list instead of being run.
    TRecordingLauncher launcher;
    TShellOpen::ShellExec(QStringLiteral("C:\\Windows\\System32\\SHUTDOWN.EXE"), QStringLiteral("/s /t 0"));
    // The quotes group "my file.txt" into one argument and disappear, and the semicolon sticks to
    // it. With no shell in between, rm is just another argument of env.
    TShellOpen::ShellExec(QStringLiteral("env"), QStringLiteral("\"my file.txt\"; rm -rf x"));
    TShellOpen::ShellExec(QStringLiteral("notes.txt"), QString());
    TShellOpen::Open(QStringLiteral("https://kavrena.com"));
    PlatformOpenURL(QStringLiteral("/tmp/report.pdf"));
    EXPECT_EQ(launcher.Started,
              (QStringList{"runas C:\\Windows\\System32\\SHUTDOWN.EXE|/s|/t|0", "open env|my file.txt;|rm|-rf|x"}));
    EXPECT_EQ(launcher.Opened, (QStringList{"notes.txt", "https://kavrena.com", "/tmp/report.pdf"}));
}

TEST(OsBridge, AScriptReachesTheLauncherThroughTheRegisteredClass) {
    // Registration has to come before the lookup by name, which must then yield the very class
    // object that C++ code uses.
    AddClientScriptClasses();
    TClass cls = ScriptClassByName(QStringLiteral("TKavrenaOS"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls, TKavrenaOS::StaticClass());
    QTemporaryDir root;
    SetProjectsPath(root.filePath("Projects"));
    SetEnvironmentMessageSink([](const QString&) {});
    ResetScriptEnvironment();
    TKvaApp* app = AppObject();
    app->PrepareScripter(app->MainScripter, nullptr, QString());
    app->SetActiveScripter(app->MainScripter);
    TRecordingLauncher launcher;
    TsxScript* main = app->MainScripter->CurrentScript();
    main->SetSourceText(QStringLiteral("var os: TKavrenaOS;\r\nbegin\r\n  os := TKavrenaOS.Create(nil);\r\n"
                                       "  os.OpenEmail('me@x.y', '', 'Hello');\r\n  os.Dial('+1 2');\r\n"
                                       "  os.OpenSMS('5', '');\r\n  os.OpenURL('https://a.b/?q=1');\r\n"
                                       "  os.Free;\r\nend."));
    main->SetUnitName("Main");
    app->MainScripter->Execute();
    // The entries stand in the order of the script's calls, and Execute has run them all by the
    // time it returns.
    EXPECT_EQ(launcher.Opened, (QStringList{"mailto:me@x.y?subject=&body=Hello", "tel:+1%202", "sms:5",
                                            "https://a.b/?q=1"}));
    // The environment goes first, while its message sink and projects path are still set.
    FreeScriptEnvironment();
    SetEnvironmentMessageSink(nullptr);
    SetProjectsPath(QString());
}

TEST(OsBridge, OpenGoesToTheDesktopsHandler) {
    QTemporaryDir bin;
    const QString record = bin.filePath("opened.txt");
    QFile script(bin.filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The quoted $@ with printf writes one line per argument, so an address split at its space
    // would leave two lines in the record.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(record).toUtf8());
    script.close();
    // Without the execute permission the search along PATH would not run this file.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Putting the folder in front makes this xdg-open win over an installed one, and the rest of
    // PATH stays usable.
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    TShellOpen::Open(QStringLiteral("https://kavrena.com/a b"));
    qputenv("PATH", path);
    // The stand-in's line is written whole once it ends.
    EXPECT_TRUE(kv::test::SpinUntil([&] {
        // Until the program has created the record, open fails and the wait goes on.
        QFile written(record);
        return written.open(QIODevice::ReadOnly) && written.readAll().endsWith('\n');
    }));
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << "xdg-open was not run";
    EXPECT_EQ(opened.readAll().trimmed(), QByteArray("https://kavrena.com/a%20b"));
}

} // namespace
