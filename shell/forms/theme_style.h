#pragma once
// Theme styles: a background picture and a main colour for each of three
// kinds of screen. Each kind has one process-wide style, made with the
// defaults on its first LoadThemeStyle and changed by every later one from
// the open project's theme parameter (module "USERDEFINEDPARAMS"); nothing
// resets it, so a project without a theme keeps the last one's.
//
// Where the default pictures come from and into which folders pictures
// are fetched is the client's to say (SetThemeSources).

#include "platform/rtl/object.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace kv {

class TBitmap;
class TkvAlphaColor;

enum TKvScreenType : int { kvSurvey = 0, kvProjectPage = 1, kvGeneralTheme = 2 };

struct TThemeSources {
    // The default pictures' addresses.
    QString SurveyPictureUrl;
    QString GeneralPictureUrl;
    // Where the default pictures are kept, and the project page's pictures.
    QString MediaPath;
    QString AssetsPath;
};
void SetThemeSources(const TThemeSources& ASources);
const TThemeSources& ThemeSources();

class TKvThemeStyle : public TObject {
    KV_OBJECT(TKvThemeStyle, TObject)
public:
    explicit TKvThemeStyle(TKvScreenType screenType);
    ~TKvThemeStyle() override;

    // The background picture (the style's own; replacing it frees the old).
    TBitmap* kvThemeBitmap() const { return FThemeBitmap.get(); }
    void SetThemeBitmap(TBitmap* ABitmap);
    std::uint32_t kvThemeMainColor = 0;
    TkvAlphaColor* kvCustomColor;

private:
    std::unique_ptr<TBitmap> FThemeBitmap;
};

// Makes sure the style of the type exists and applies the project's theme.
// Download and colour errors reach the caller.
void LoadThemeStyle(TKvScreenType screenType);
// The style of the type; nil until its first LoadThemeStyle.
TKvThemeStyle* ThemeStyle(TKvScreenType screenType);

} // namespace kv
