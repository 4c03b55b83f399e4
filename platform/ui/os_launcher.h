#pragma once
// Handing addresses, documents and programs to the operating system. An
// address or a document opens with the desktop's handler (QDesktopServices,
// which runs xdg-open here, or xdg-open itself where the window system
// offers no desktop services); a program starts detached from an argument
// vector, never through a shell, so no text can add commands of its own.
// Failures are silent: the callers do not look at the result.
//
// A test installs its own launcher (SetOsLauncher) to see what was handed
// over.

#include <QString>
#include <QStringList>

namespace kv {

class TOsLauncher {
public:
    virtual ~TOsLauncher() = default;
    // An address ("https:", "mailto:", "tel:", "sms:", ...) or a file path.
    virtual void OpenAddress(const QString& AAddress);
    // Elevated: through pkexec when it is installed, otherwise not at all.
    virtual void StartProgram(const QString& AProgram, const QStringList& AArguments, bool AElevated);
    // Whether an elevated start can happen here (pkexec is installed).
    virtual bool CanElevate();
};

TOsLauncher& OsLauncher();
// Returns the previous one; nil puts the desktop's back.
TOsLauncher* SetOsLauncher(TOsLauncher* ALauncher);

// RFC 3986 percent-encoding of UTF-8: only the unreserved characters and
// those in AKeep stay as they are.
QString EncodeUriComponent(const QString& AText, const QByteArray& AKeep = {});

} // namespace kv
