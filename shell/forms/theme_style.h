#pragma once
// Theme styles: a background picture and a main colour for each of three
// kinds of screen. Each kind has one process-wide style, made with the
// defaults on its first LoadThemeStyle and changed by every later one from
// the open project's theme parameter (module "USERDEFINEDPARAMS"); nothing
// resets it, so a project without a theme keeps the last one's.
//
// Where the default pictures come from and into which folders pictures
// are fetched is the client's to say (SetThemeSources).
//
// A screen never waits for a theme's picture: the colour applies at once
// and the picture when it has come (shell/picture_files.h, FetchBitmap).

#include "platform/rtl/object.h"

#include <QString>
#include <cstdint>
#include <functional>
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
    friend void LoadThemeStyle(TKvScreenType, TObject*, const std::function<void(TKvThemeStyle*)>&);
    std::unique_ptr<TBitmap> FThemeBitmap;
    // The address of the picture last asked for: one that was asked for
    // earlier and arrives later does not replace it.
    QString FPictureAsked;
};

// Makes sure the style of the type exists and applies the project's theme:
// its colour at once (an invalid colour raises), its picture (the
// project's, or the default while the style has none) as it comes. AShown
// runs once the style is complete: at once when the picture needs no
// download, else on the main thread once the download has ended (also when
// it failed: the failure is logged and the style keeps the picture it had),
// and not at all when AReceiver was freed by then.
void LoadThemeStyle(TKvScreenType screenType, TObject* AReceiver = nullptr,
                    const std::function<void(TKvThemeStyle*)>& AShown = {});
// The style of the type; nil until its first LoadThemeStyle.
TKvThemeStyle* ThemeStyle(TKvScreenType screenType);

} // namespace kv
