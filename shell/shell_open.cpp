/*
 * Hands requests to open or start something to the operating system's launcher. ShellExec chooses
 * between an elevated start, a plain start and the default program, going by the command's file
 * name and by whether it names a program. Open, ShellOpenDocument and PlatformOpenURL make no such
 * choice and go straight to OpenAddress.
 */
#include "shell/shell_open.h"

#include "platform/base/app_log.h"
#include "platform/ui/os_launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kv {

namespace {

// A path names a program when it is an executable file; a bare name when
// PATH has one of that name.
bool NamesProgram(const QString& command) {
    if (command.contains(QLatin1Char('/'))) {
        const QFileInfo file(command);
        // Folders usually carry the executable bit too, so isFile keeps a folder path from being
        // started as a program.
        return file.isFile() && file.isExecutable();
    }
    return !QStandardPaths::findExecutable(command).isEmpty();
}

} // namespace

QString TShellOpen::ShellExecVerb(const QString& ACommand) {
    // With no separator both searches give -1, so mid(0) keeps the whole name. For
    // "C:\Windows\shutdown.exe" cut is 10 and mid(11) gives "shutdown.exe".
    const qsizetype cut =
        std::max(ACommand.lastIndexOf(QLatin1Char('/')), ACommand.lastIndexOf(QLatin1Char('\\')));
    const bool shutdown =
        ACommand.mid(cut + 1).compare(QLatin1String("shutdown.exe"), Qt::CaseInsensitive) == 0;
    return shutdown ? QStringLiteral("runas") : QStringLiteral("open");
}

void TShellOpen::ShellExec(const QString& ACommand, const QString& AParams) {
    if (ACommand.isEmpty()) return;
    TOsLauncher& launcher = OsLauncher();
    const QStringList arguments = QProcess::splitCommand(AParams);
    if (ShellExecVerb(ACommand) == QLatin1String("runas")) {
        if (!launcher.CanElevate()) {
            LogError(
                QStringLiteral("Shell"),
                QStringLiteral("Not started: \"%1\" asks for elevated rights, and pkexec is not installed")
                    .arg(ACommand));
            // Returning here keeps the command from falling through to a start without elevation.
            return;
        }
        launcher.StartProgram(ACommand, arguments, true);
        return;
    }
    if (NamesProgram(ACommand))
        launcher.StartProgram(ACommand, arguments, false);
    else
        launcher.OpenAddress(ACommand);
}

void TShellOpen::Open(const QString& aUri) {
    OsLauncher().OpenAddress(aUri);
}

void ShellOpenDocument(const QString& Path) {
    OsLauncher().OpenAddress(Path);
}

void PlatformOpenURL(const QString& Url) {
    ShellOpenDocument(Url);
}

void PlatformFormHook() {}

} // namespace kv
