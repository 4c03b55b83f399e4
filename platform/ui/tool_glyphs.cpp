/*
 * Supplies icons for tool buttons by their lookup name, as a QIcon, as an image or painted
 * straight into a rectangle. ToolGlyphIcon does the finding for all three: it maps the name to a
 * role, tries the role's theme icons in order and falls back to a standard icon of the native
 * style. Results are kept per role for the life of the program, without locking, and an unknown
 * name gives a null icon.
 */
#include "platform/ui/tool_glyphs.h"

#include "platform/ui/geometry.h"
#include "platform/ui/native_style.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>

#include <algorithm>

namespace kv {

namespace {

struct TToolGlyphRole {
    const char* Lookup;
    // Theme icon names, the most fitting first (unused ones null).
    const char* ThemeNames[3];
    // Used when the theme has none of the names above.
    QStyle::StandardPixmap Standard;
};

// A row with fewer than three theme names leaves the rest null, and the loop in ToolGlyphIcon
// stops at the first null.
const TToolGlyphRole kRoles[] = {
    {"arrowlefttoolbutton", {"go-previous"}, QStyle::SP_ArrowBack},
    {"refreshtoolbutton", {"view-refresh"}, QStyle::SP_BrowserReload},
    {"drawertoolbutton", {"open-menu", "application-menu", "format-justify-fill"}, QStyle::SP_FileDialogListView},
    {"addtoolbutton", {"list-add"}, QStyle::SP_FileDialogNewFolder},
    {"sortascendingtoolbutton", {"view-sort-ascending"}, QStyle::SP_ArrowUp},
    {"sortdescendingtoolbutton", {"view-sort-descending"}, QStyle::SP_ArrowDown},
    {"sendtoolbutton", {"document-send", "mail-send"}, QStyle::SP_DialogApplyButton},
    {"spreadsheettoolbutton", {"x-office-spreadsheet"}, QStyle::SP_FileIcon},
    {"userstoolbutton", {"avatar-default", "user-info"}, QStyle::SP_DirHomeIcon},
    {"exittoolbutton", {"system-log-out", "application-exit"}, QStyle::SP_DialogCloseButton},
    {"deletetoolbutton", {"edit-delete", "user-trash"}, QStyle::SP_TrashIcon},
};

// The returned pointer refers to the static table, so it stays valid and can serve as the key of
// the icon cache.
const TToolGlyphRole* FindRole(const QString& ALookup) {
    for (const TToolGlyphRole& role : kRoles)
        if (ALookup.compare(QLatin1String(role.Lookup), Qt::CaseInsensitive) == 0) return &role;
    return nullptr;
}

// Without a desktop session (offscreen, a bare X server) Qt knows no theme
// and searches no system folder: the system's icon folders are added and
// Adwaita stands behind whatever theme the desktop names.
void PrepareIconThemes() {
    // The initialiser of a static runs once, so later calls cost nothing and do not add the
    // folders again.
    static const bool prepared = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = QDir(data).filePath(QStringLiteral("icons"));
            // Folders already listed or not present are left out, and new ones go to the end, so
            // the existing paths are searched first.
            if (!paths.contains(icons) && QDir(icons).exists()) paths << icons;
        }
        QIcon::setThemeSearchPaths(paths);
        const QString adwaita = QStringLiteral("Adwaita");
        // A theme that is already set is kept.
        if (QIcon::themeName().isEmpty()) QIcon::setThemeName(adwaita);
        QIcon::setFallbackThemeName(adwaita);
        return true;
    }();
    (void)prepared;
}

} // namespace

QIcon ToolGlyphIcon(const QString& ALookup) {
    const TToolGlyphRole* role = FindRole(ALookup);
    if (!role) return QIcon();
    // Looked up once per role: a theme lookup reads folders.
    static QHash<const TToolGlyphRole*, QIcon> icons;
    if (auto found = icons.constFind(role); found != icons.constEnd()) return *found;
    // Has to come before the first fromTheme, which searches the paths and themes set up there.
    PrepareIconThemes();
    QIcon icon;
    for (const char* name : role->ThemeNames) {
        if (!name) break;
        icon = QIcon::fromTheme(QLatin1String(name));
        if (!icon.isNull()) break;
    }
    if (icon.isNull()) icon = NativeStyle()->standardIcon(role->Standard);
    icons.insert(role, icon);
    return icon;
}

QImage ToolGlyphImage(const QString& ALookup, int ASize) {
    const QIcon icon = ToolGlyphIcon(ALookup);
    if (icon.isNull() || ASize <= 0) return QImage();
    QImage image(ASize, ASize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before the icon is drawn over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, ASize, ASize));
    return image;
}

// Returns whether the name has an icon, not whether anything was drawn: a null painter, or a
// rectangle too small to hold the icon, still gives true for a known name.
bool PaintToolGlyph(QPainter* APainter, const QString& ALookup, const TRectF& ARect, bool AEnabled) {
    const QIcon icon = ToolGlyphIcon(ALookup);
    if (icon.isNull() || !APainter) return !icon.isNull();
    // The theme's own size for bars (24) unless the button is smaller.
    const float side = std::min({ARect.Width() - 8, ARect.Height() - 8, 24.0f});
    if (side <= 0) return true;
    const TPointF centre = ARect.CenterPoint();
    const QRectF box(centre.X - side / 2, centre.Y - side / 2, side, side);
    // Rounded outwards to whole pixels, so a box at a fractional position may grow by a pixel but
    // is not cut.
    icon.paint(APainter, box.toAlignedRect(), Qt::AlignCenter, AEnabled ? QIcon::Normal : QIcon::Disabled);
    return true;
}

} // namespace kv
