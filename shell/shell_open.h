#pragma once
// Opening documents and addresses and running commands through the
// operating system's launcher (platform/ui/os_launcher.h).

#include <QString>

namespace kv {

class TShellOpen {
public:
    // Runs ACommand with AParams (split like a command line, quotes
    // grouping, but never given to a shell); a command whose file name is
    // "shutdown.exe" in any letter case asks for elevated rights.
    static void ShellExec(const QString& ACommand, const QString& AParams);
    // Opens a document or an address with its default program.
    static void Open(const QString& aUri);
};

void ShellOpenDocument(const QString& Path);
void PlatformOpenURL(const QString& Url);
// Nothing to do on this platform; the screens call it when they are made.
void PlatformFormHook();

} // namespace kv
