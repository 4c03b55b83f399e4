#pragma once
// The platform's services, looked up by what they offer: clipboard, locale,
// screen, device, virtual keyboard, permissions. Each lookup gives the
// service or none (a caller then does what the platform does without it);
// tests replace or remove one with SetXxx.

#include "platform/rtl/variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kv {

class TClipboardService {
public:
    virtual ~TClipboardService() = default;
    // The clipboard's text as a value; empty (unassigned) when it has none.
    virtual Variant GetClipboard() = 0;
    virtual void SetClipboard(const Variant& value) = 0;
};

class TLocaleService {
public:
    virtual ~TLocaleService() = default;
    // The language of the user's locale: "tr", "en", "tr-TR"...
    virtual QString GetCurrentLangID() = 0;
};

class TScreenService {
public:
    virtual ~TScreenService() = default;
    virtual float GetScreenScale() = 0;
};

class TDeviceService {
public:
    virtual ~TDeviceService() = default;
    virtual QString GetModel() = 0;
};

class TVirtualKeyboardService {
public:
    virtual ~TVirtualKeyboardService() = default;
    // Whether it was shown.
    virtual bool HideVirtualKeyboard() = 0;
    virtual bool IsShown() = 0;
};

enum class TPermissionStatus : std::uint8_t { Granted, Denied, PermanentlyDenied };

class TPermissionsService {
public:
    using TRequestResult = std::function<void(const QStringList& permissions,
                                              const std::vector<TPermissionStatus>& grantResults)>;
    using TRationale =
        std::function<void(const QStringList& permissions, const std::function<void()>& postRationale)>;
    virtual ~TPermissionsService() = default;
    virtual bool IsPermissionGranted(const QString& permission) = 0;
    virtual void RequestPermissions(const QStringList& permissions, const TRequestResult& onResult,
                                    const TRationale& onRationale = nullptr) = 0;
};

class TPlatformServices {
public:
    static TClipboardService* Clipboard();
    static TLocaleService* Locale();
    static TScreenService* ScreenScale();
    static TDeviceService* Device();
    static TVirtualKeyboardService* VirtualKeyboard();
    static TPermissionsService* Permissions();

    // nil removes the service; the previous one is returned.
    static TClipboardService* SetClipboard(TClipboardService* service);
    static TLocaleService* SetLocale(TLocaleService* service);
    static TScreenService* SetScreenScale(TScreenService* service);
    static TDeviceService* SetDevice(TDeviceService* service);
    static TVirtualKeyboardService* SetVirtualKeyboard(TVirtualKeyboardService* service);
    static TPermissionsService* SetPermissions(TPermissionsService* service);
};

} // namespace kv
