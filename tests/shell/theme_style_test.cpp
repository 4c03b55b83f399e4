// Theme styles: built-in defaults fetched once, then the open project's
// theme parameter, kept across projects; the colour at once, the picture
// when it has come. The styles live for the whole process, so one test
// walks the whole story in order.

#include "environment/application_object.h"
#include "environment/param_value.h"
#include "environment/script_environment.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"
#include "shell/forms/theme_style.h"
#include "shell/picture_files.h"
#include "tests/support/cloudsim.h"
#include "tests/support/spin_until.h"
#include "tests/support/ui_environment.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Turns the event loop until the flag is set; false after 20 s.
bool WaitUntilSet(const bool& flag) {
    return kv::test::SpinUntil([&flag] { return flag; });
}

// Loads the kind's theme; true once it is complete (its picture settled).
bool LoadAndWait(TKvScreenType kind) {
    bool shown = false;
    LoadThemeStyle(kind, nullptr, [&shown](TKvThemeStyle*) { shown = true; });
    return WaitUntilSet(shown);
}

TEST(ThemeStyle, DefaultsFetchedOnceThenTheProjectsThemeWhichStays) {
    test::TCloudSimWorld world(QStringLiteral("road"));
    QTemporaryDir media, assets, files;
    SetThemeSources({world.Url(QStringLiteral("/theme/SurveyStyle5.png")),
                     world.Url(QStringLiteral("/media/ThemeStyle5.png")), media.path() + u'/', assets.path() + u'/'});
    ResetScriptEnvironment();
    AppObject()->FAppFilesPath = files.path() + u'/';
    TParamValue param;
    QStringList asked;
    const TProjectParamLookup previous = SetProjectParamLookup([&](const QString& module, const QString& name) {
        asked << module + u'/' + name;
        return param;
    });
    const auto gets = [&](const char* part) {
        int n = 0;
        for (const auto& call : world.Calls())
            if (call.value("op", "") == "GET" && call.value("path", "").find(part) != std::string::npos) ++n;
        return n;
    };

    // The survey first, with nothing loaded before: its colour at once, its
    // picture once it has come.
    ASSERT_EQ(ThemeStyle(kvSurvey), nullptr);
    bool shown = false;
    LoadThemeStyle(kvSurvey, nullptr, [&shown](TKvThemeStyle*) { shown = true; });
    TKvThemeStyle* survey = ThemeStyle(kvSurvey);
    ASSERT_NE(survey, nullptr);
    EXPECT_EQ(survey->kvThemeMainColor, 0xFF3CB187u);
    EXPECT_EQ(survey->kvThemeBitmap(), nullptr) << "the screen does not wait for the network";
    EXPECT_FALSE(shown);
    ASSERT_TRUE(WaitUntilSet(shown));
    ASSERT_NE(survey->kvThemeBitmap(), nullptr);
    EXPECT_EQ(survey->kvThemeBitmap()->Width(), 64);
    EXPECT_EQ(asked, QStringList{"USERDEFINEDPARAMS/Survey_Theme"});
    EXPECT_TRUE(QFile::exists(media.filePath("SurveyStyle5.png")));

    ASSERT_TRUE(LoadAndWait(kvProjectPage));
    ASSERT_TRUE(LoadAndWait(kvGeneralTheme));
    EXPECT_EQ(asked.last(), QStringLiteral("USERDEFINEDPARAMS/Kavrena_Theme"));
    EXPECT_EQ(gets("ThemeStyle5.png"), 1) << "the general default fetched once for both kinds";

    // Three characters or fewer change nothing; four and more do.
    param.Value_Str = QStringLiteral(" #ab ");
    ASSERT_TRUE(LoadAndWait(kvProjectPage));
    EXPECT_EQ(ThemeStyle(kvProjectPage)->kvThemeMainColor, 0xFF3CB187u);
    param.Value_Str = QStringLiteral("#102030");
    param.Value_Text = QStringLiteral("  ") + world.Url(QStringLiteral("/static/logo.png"));
    ASSERT_TRUE(LoadAndWait(kvProjectPage));
    EXPECT_EQ(ThemeStyle(kvProjectPage)->kvThemeMainColor, 0xFF102030u);
    EXPECT_EQ(ThemeStyle(kvProjectPage)->kvThemeBitmap()->Width(), 48);
    EXPECT_TRUE(QFile::exists(assets.filePath("logo.png"))) << "the project page's pictures go to the assets";

    // The next project has no theme: the last one stays.
    param = TParamValue{};
    ASSERT_TRUE(LoadAndWait(kvProjectPage));
    EXPECT_EQ(ThemeStyle(kvProjectPage)->kvThemeMainColor, 0xFF102030u);
    EXPECT_EQ(ThemeStyle(kvProjectPage)->kvThemeBitmap()->Width(), 48);
    EXPECT_EQ(ThemeStyle(kvGeneralTheme)->kvThemeMainColor, 0xFF3CB187u) << "each kind its own";

    param.Value_Str = QStringLiteral("#zz0000");
    EXPECT_THROW(LoadThemeStyle(kvGeneralTheme), EConvertError);
    SetProjectParamLookup(previous);
    FreeScriptEnvironment();
}

} // namespace
