/*
 * Keeps one theme style per kind of screen and fills it from the open project's parameters.
 * LoadThemeStyle makes the style on first use, sets its colour, then has FetchBitmap bring a
 * picture, whose callback stores it and tells the caller. Addresses and folders come from shared
 * process state, so SetThemeSources has to run before the first load that needs a default picture.
 */
#include "shell/forms/theme_style.h"

#include "environment/param_value.h"
#include "platform/base/app_log.h"
#include "platform/rtl/exception_message.h"
#include "platform/ui/bitmap.h"
#include "shell/picture_files.h"
#include "wrappers/ui/named_colors.h"

#include <array>

namespace kv {

namespace {

const QString DefaultMainColor = QStringLiteral("#3cb187");

TThemeSources& Sources() {
    static TThemeSources sources;
    return sources;
}

// Never freed: the styles live for the rest of the process.
std::array<TKvThemeStyle*, 3>& Styles() {
    static std::array<TKvThemeStyle*, 3> styles{};
    return styles;
}

std::uint32_t HexToColor(const QString& text) {
    // The conversion uses no state of any style.
    static const TkvAlphaColor converter;
    return converter.kvHexToColor(text);
}

} // namespace

void SetThemeSources(const TThemeSources& ASources) {
    Sources() = ASources;
}

const TThemeSources& ThemeSources() {
    return Sources();
}

TKvThemeStyle::TKvThemeStyle(TKvScreenType) : kvCustomColor(new TkvAlphaColor) {
    kvThemeMainColor = HexToColor(DefaultMainColor);
}

TKvThemeStyle::~TKvThemeStyle() {
    delete kvCustomColor;
}

// Takes ownership of ABitmap, which is why the fetch callback hands it over with release().
void TKvThemeStyle::SetThemeBitmap(TBitmap* ABitmap) {
    FThemeBitmap.reset(ABitmap);
}

TKvThemeStyle* ThemeStyle(TKvScreenType screenType) {
    const int index = int(screenType);
    return index >= 0 && index < 3 ? Styles()[std::size_t(index)] : nullptr;
}

void LoadThemeStyle(TKvScreenType screenType, TObject* AReceiver,
                    const std::function<void(TKvThemeStyle*)>& AShown) {
    const int index = int(screenType);
    if (index < 0 || index >= 3) return;
    TKvThemeStyle*& style = Styles()[std::size_t(index)];
    if (!style) style = new TKvThemeStyle(screenType);
    const TParamValue param = LookUpProjectParam(
        QStringLiteral("USERDEFINEDPARAMS"),
        screenType == kvSurvey ? QStringLiteral("Survey_Theme") : QStringLiteral("Kavrena_Theme"));
    const QString color = param.Value_Str.trimmed();
    // A text of three characters or fewer counts as no colour and leaves the current one: "#3c" is
    // ignored, "#3cb187" is converted.
    if (color.size() > 3) style->kvThemeMainColor = HexToColor(color);

    const TThemeSources& s = Sources();
    QString url, folder;
    if (const QString picture = param.Value_Text.trimmed(); picture.size() > 3) {
        url = picture;
        folder = screenType == kvProjectPage ? s.AssetsPath : QString();
    } else if (!style->kvThemeBitmap()) {
        url = screenType == kvSurvey ? s.SurveyPictureUrl : s.GeneralPictureUrl;
        folder = s.MediaPath;
    }
    if (url.isEmpty()) {
        if (AShown) AShown(style);
        return;
    }
    // Set before the fetch because the callback compares against it. If picture A is asked for and
    // then B, a late A finds B here and is dropped, though its AShown still runs.
    style->FPictureAsked = url;
    FetchBitmap(url, folder, AReceiver, [index, url, AShown](std::unique_ptr<TBitmap> picture, std::exception_ptr failure) {
        TKvThemeStyle* themed = Styles()[std::size_t(index)];
        if (!themed) return; // the styles were freed meanwhile
        if (failure)
            LogInfo(QStringLiteral("Theme"), QStringLiteral("Theme picture not loaded: ") + ExceptionMessage(failure));
        else if (themed->FPictureAsked == url) {
            themed->SetThemeBitmap(picture.release());
        }
        if (AShown) AShown(themed);
    });
}

} // namespace kv
