#pragma once
// The notification-area icon of the main form, with the tray menu's entries
// as its context menu. Desktops without a notification area (a bare X
// server, some Wayland shells) get no icon; the entries still work from
// code.

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace kv {

class TFrmMain;

class TTrayIcon {
public:
    explicit TTrayIcon(TFrmMain* form);
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;

    static bool Available();

private:
    std::unique_ptr<QMenu> FMenu;
    std::unique_ptr<QSystemTrayIcon> FIcon;
};

} // namespace kv
