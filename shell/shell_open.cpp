#include "shell/shell_open.h"

#include "platform/ui/os_launcher.h"

#include <QProcess>

namespace kv {

namespace {

bool AsksForElevation(const QString& command) {
    const qsizetype cut = std::max(command.lastIndexOf(QLatin1Char('/')), command.lastIndexOf(QLatin1Char('\\')));
    return command.mid(cut + 1).compare(QLatin1String("shutdown.exe"), Qt::CaseInsensitive) == 0;
}

} // namespace

void TShellOpen::ShellExec(const QString& ACommand, const QString& AParams) {
    OsLauncher().StartProgram(ACommand, QProcess::splitCommand(AParams), AsksForElevation(ACommand));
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
