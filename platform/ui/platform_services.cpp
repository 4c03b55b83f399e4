/*
 * Supplies six desktop services and lets callers replace them at run time. Each has a slot whose
 * Current pointer starts at a built-in object; the lookups return that pointer and the setters
 * exchange it. The slots do not own what is installed: the installer keeps its object alive while
 * it is in use. Current has no lock, so swaps and lookups on different threads need ordering by
 * the caller.
 */
#include "platform/ui/platform_services.h"

#include "platform/ui/application.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

namespace kv {

namespace {

class TQtClipboard final : public TClipboardService {
public:
    Variant GetClipboard() override {
        // Qt's clipboard can be used only once the application object exists.
        EnsureQtApplication();
        const QString text = QGuiApplication::clipboard()->text();
        // Null and empty differ here: a null string becomes an unassigned value, while an empty
        // string that is not null is returned as text.
        return text.isNull() ? Variant() : Variant(text);
    }
    void SetClipboard(const Variant& value) override {
        EnsureQtApplication();
        QGuiApplication::clipboard()->setText(value.AsString());
    }
};

// The language from LC_ALL, LC_MESSAGES or LANG ("tr_TR.UTF-8" -> "tr"), as
// the platform reports a language, else Qt's system locale.
class TEnvironmentLocale final : public TLocaleService {
public:
    QString GetCurrentLangID() override {
        // The first variable that names a language wins. Unset or empty ones are passed over, as
        // are "C" and "POSIX", which name no language.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QString value = qEnvironmentVariable(name);
            if (value.isEmpty() || value == u"C" || value == u"POSIX") continue;
            // "de_AT.UTF-8" becomes "de_AT" at the dot and then "de" at the underscore; "sr@latin"
            // becomes "sr" at the at sign.
            return value.section(u'.', 0, 0).section(u'@', 0, 0).section(u'_', 0, 0);
        }
        return QLocale::system().name().section(u'_', 0, 0);
    }
};

class TQtScreen final : public TScreenService {
public:
    float GetScreenScale() override {
        EnsureQtApplication();
        QScreen* s = QGuiApplication::primaryScreen();
        // Without a screen the scale is 1, so callers can multiply or divide by it.
        return s ? float(s->devicePixelRatio()) : 1.0f;
    }
};

class TLinuxDevice final : public TDeviceService {
public:
    QString GetModel() override { return QStringLiteral("Linux PC"); }
};

// A desktop has no virtual keyboard to hide.
class TDesktopKeyboard final : public TVirtualKeyboardService {
public:
    bool HideVirtualKeyboard() override { return false; }
    bool IsShown() override { return false; }
};

// Desktop programs hold every permission: requests are granted at once.
class TDesktopPermissions final : public TPermissionsService {
public:
    bool IsPermissionGranted(const QString&) override { return true; }
    void RequestPermissions(const QStringList& permissions, const TRequestResult& onResult,
                            const TRationale&) override {
        // The callback runs before this method returns, so the caller's state must be ready
        // beforehand. It gets one Granted for each permission, in the order asked; the rationale
        // is not used.
        if (onResult)
            onResult(permissions,
                     std::vector<TPermissionStatus>(permissions.size(), TPermissionStatus::Granted));
    }
};

// T is the interface and D the built-in service. The built-in one is a static, so it outlives any
// replacement and can be put back later.
template <class T, class D> struct TSlot {
    T* Current;
    TSlot() : Current(&Default()) {}
    static T& Default() {
        static D service;
        return service;
    }
    // Deletes nothing and accepts null, after which the lookup returns null.
    T* Swap(T* service) {
        T* previous = Current;
        Current = service;
        return previous;
    }
};

// A static inside a function is built on first use, so a lookup also works while other files'
// globals are still being initialised. The other slots work the same way.
TSlot<TClipboardService, TQtClipboard>& ClipboardSlot() {
    static TSlot<TClipboardService, TQtClipboard> slot;
    return slot;
}
TSlot<TLocaleService, TEnvironmentLocale>& LocaleSlot() {
    static TSlot<TLocaleService, TEnvironmentLocale> slot;
    return slot;
}
TSlot<TScreenService, TQtScreen>& ScreenSlot() {
    static TSlot<TScreenService, TQtScreen> slot;
    return slot;
}
TSlot<TDeviceService, TLinuxDevice>& DeviceSlot() {
    static TSlot<TDeviceService, TLinuxDevice> slot;
    return slot;
}
TSlot<TVirtualKeyboardService, TDesktopKeyboard>& KeyboardSlot() {
    static TSlot<TVirtualKeyboardService, TDesktopKeyboard> slot;
    return slot;
}
TSlot<TPermissionsService, TDesktopPermissions>& PermissionsSlot() {
    static TSlot<TPermissionsService, TDesktopPermissions> slot;
    return slot;
}

} // namespace

TClipboardService* TPlatformServices::Clipboard() {
    return ClipboardSlot().Current;
}
TLocaleService* TPlatformServices::Locale() {
    return LocaleSlot().Current;
}
TScreenService* TPlatformServices::ScreenScale() {
    return ScreenSlot().Current;
}
TDeviceService* TPlatformServices::Device() {
    return DeviceSlot().Current;
}
TVirtualKeyboardService* TPlatformServices::VirtualKeyboard() {
    return KeyboardSlot().Current;
}
TPermissionsService* TPlatformServices::Permissions() {
    return PermissionsSlot().Current;
}

// To undo a replacement, keep the returned pointer and pass it in again; callers have no other
// setter for restoring the built-in service.
TClipboardService* TPlatformServices::SetClipboard(TClipboardService* s) {
    return ClipboardSlot().Swap(s);
}
TLocaleService* TPlatformServices::SetLocale(TLocaleService* s) {
    return LocaleSlot().Swap(s);
}
TScreenService* TPlatformServices::SetScreenScale(TScreenService* s) {
    return ScreenSlot().Swap(s);
}
TDeviceService* TPlatformServices::SetDevice(TDeviceService* s) {
    return DeviceSlot().Swap(s);
}
TVirtualKeyboardService* TPlatformServices::SetVirtualKeyboard(TVirtualKeyboardService* s) {
    return KeyboardSlot().Swap(s);
}
TPermissionsService* TPlatformServices::SetPermissions(TPermissionsService* s) {
    return PermissionsSlot().Swap(s);
}

} // namespace kv
