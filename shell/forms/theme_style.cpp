#include "shell/forms/theme_style.h"

#include "environment/param_value.h"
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

TKvThemeStyle::TKvThemeStyle(TKvScreenType screenType) : kvCustomColor(new TkvAlphaColor) {
    const TThemeSources& s = Sources();
    try {
        const QString& url = screenType == kvSurvey ? s.SurveyPictureUrl : s.GeneralPictureUrl;
        SetThemeBitmap(GetBitmap(url, s.MediaPath));
        kvThemeMainColor = HexToColor(DefaultMainColor);
    } catch (...) {
        delete kvCustomColor;
        throw;
    }
}

TKvThemeStyle::~TKvThemeStyle() {
    delete kvCustomColor;
}

void TKvThemeStyle::SetThemeBitmap(TBitmap* ABitmap) {
    FThemeBitmap.reset(ABitmap);
}

TKvThemeStyle* ThemeStyle(TKvScreenType screenType) {
    const int index = int(screenType);
    return index >= 0 && index < 3 ? Styles()[std::size_t(index)] : nullptr;
}

void LoadThemeStyle(TKvScreenType screenType) {
    const int index = int(screenType);
    if (index < 0 || index >= 3) return;
    TKvThemeStyle*& style = Styles()[std::size_t(index)];
    if (!style) style = new TKvThemeStyle(screenType);
    const TParamValue param = LookUpProjectParam(
        QStringLiteral("USERDEFINEDPARAMS"),
        screenType == kvSurvey ? QStringLiteral("Survey_Theme") : QStringLiteral("Kavrena_Theme"));
    const QString color = param.Value_Str.trimmed();
    if (color.size() > 3) style->kvThemeMainColor = HexToColor(color);
    const QString picture = param.Value_Text.trimmed();
    if (picture.size() > 3)
        style->SetThemeBitmap(GetBitmap(picture, screenType == kvProjectPage ? Sources().AssetsPath : QString()));
}

} // namespace kv
