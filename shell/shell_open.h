#pragma once
// Opening documents and addresses and running commands through the
// operating system's launcher (platform/ui/os_launcher.h).

#include <QString>

namespace kv {

class TShellOpen {
public:
    // Runs ACommand with AParams and returns at once; the outcome is not
    // reported. With the verb "open", an executable (a path, or a name
    // found on PATH) starts with AParams split into arguments as a shell
    // would split them (quotes group), but never through a shell; anything
    // else (a document, an address) opens with the desktop's default
    // program. With "runas" the command runs through the elevation prompt
    // (pkexec); without one nothing starts, and the log says why.
    static void ShellExec(const QString& ACommand, const QString& AParams);
    // "runas" when the command's file name part is "shutdown.exe" in any
    // letter case (either separator), otherwise "open".
    static QString ShellExecVerb(const QString& ACommand);
    // Opens a document or an address with its default program.
    static void Open(const QString& aUri);
};

void ShellOpenDocument(const QString& Path);
void PlatformOpenURL(const QString& Url);
// Nothing to do on this platform; the screens call it when they are made.
void PlatformFormHook();

} // namespace kv
