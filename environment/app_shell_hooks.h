#pragma once
// The shell's services that the application object hands scripts on to:
// picture files from addresses, the clipboard, the system launcher and the
// picture chooser. The shell (the chooser: the wrapper controls) installs
// them when the client registers its classes; one not installed makes the
// operation raise an error naming the service.

#include "platform/rtl/variant.h"

#include <QString>
#include <functional>

namespace kv {

class TBitmap;
class TComponent;

struct TAppShellHooks {
    // The picture file of Url in Folder (downloaded when missing), loaded
    // into ABitmap when one is given; errors raise.
    std::function<void(const QString& Folder, const QString& Url, TBitmap* ABitmap)> LoadImageFile;
    // The value as trimmed text onto the clipboard; a blank changes nothing.
    std::function<void(const Variant& Value)> SetClipboardText;
    // The clipboard's text; unassigned without a clipboard service.
    std::function<Variant()> GetClipboardText;
    // Runs a command or opens a document; returns at once.
    std::function<void(const QString& ACommand, const QString& AParams)> ShellExec;
    // Opens the picture chooser over the form for the image control.
    std::function<void(TComponent* Sender, TComponent* ImageViewer)> ImageChooser;
};

TAppShellHooks& AppShellHooks();

} // namespace kv
