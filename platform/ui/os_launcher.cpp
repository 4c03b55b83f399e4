/*
 * Opens addresses and starts programs through the desktop. Callers go through OsLauncher, which
 * gives the launcher installed with SetOsLauncher or else a built-in one. Programs are started
 * detached, so they can outlive the application, and callers are not told how a start went.
 */
#include "platform/ui/os_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kv {

namespace {

TOsLauncher*& Installed() {
    static TOsLauncher* launcher = nullptr;
    return launcher;
}

QUrl AddressUrl(const QString& address) {
    // A path (absolute, or one that names a file here) is a document.
    if (address.startsWith(QLatin1Char('/')) || QFileInfo::exists(address))
        return QUrl::fromLocalFile(QFileInfo(address).absoluteFilePath());
    // Tolerant parsing accepts small slips, such as a bare space, which becomes %20.
    return QUrl(address, QUrl::TolerantMode);
}

} // namespace

void TOsLauncher::OpenAddress(const QString& AAddress) {
    if (AAddress.isEmpty()) return;
    const QUrl url = AddressUrl(AAddress);
    // A window system without desktop services (offscreen) hands the
    // address to the desktop's opener itself.
    if (!QDesktopServices::openUrl(url)) QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

void TOsLauncher::StartProgram(const QString& AProgram, const QStringList& AArguments, bool AElevated) {
    if (AProgram.isEmpty()) return;
    if (!AElevated) {
        QProcess::startDetached(AProgram, AArguments);
        return;
    }
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    // Without pkexec nothing is started; the program is not run with ordinary rights instead.
    if (pkexec.isEmpty()) return;
    // The program becomes pkexec's first argument, followed by its own.
    QProcess::startDetached(pkexec, QStringList{AProgram} + AArguments);
}

bool TOsLauncher::CanElevate() {
    return !QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty();
}

TOsLauncher& OsLauncher() {
    static TOsLauncher desktop;
    return Installed() ? *Installed() : desktop;
}

TOsLauncher* SetOsLauncher(TOsLauncher* ALauncher) {
    TOsLauncher* previous = Installed();
    // The launcher is not owned: it must live until it is replaced. Null brings back the built-in
    // one.
    Installed() = ALauncher;
    return previous;
}

QString EncodeUriComponent(const QString& AText, const QByteArray& AKeep) {
    // Letters, digits, "-", ".", "_", "~" and the characters in AKeep stay; the rest is encoded as
    // UTF-8 bytes: "a b&c" gives "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(AText, AKeep));
}

} // namespace kv
