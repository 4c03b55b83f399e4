// The designer facade's contract and its text table.
#include "designer/designer_dictionary.h"
#include "designer/designer_window.h"
#include "designer/starter_splash.h"
#include "platform/ui/screen.h"
#include "platform/ui/switch.h"
#include "tests/designer/designer_test_support.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// Runs the action and hands back the message of the cFFM::wFFM it throws. An action that throws
// nothing gives the fixed fallback text, so a missing refusal shows as a plain text mismatch; an
// exception of another type passes through and fails the test.
QString MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const cFFM::wFFM& e) {
        return e.Message();
    }
    return QStringLiteral("no designer exception");
}

// Each match adds 1. Tests compare this with a count taken beforehand, so splashes already on the
// screen don't matter.
int SplashCount() {
    int n = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i) n += ObjectAs<TForm_FFM_Starter>(Screen()->Forms(i)) != nullptr;
    return n;
}

TEST(DesignerDictionary, TurkishUntilALanguageIsChosenAndOnlyTrAndEnAreKnown) {
    // Read before any Language_Set. Dictionary() is reached without a facade, so a language set
    // earlier in the same process would show here.
    EXPECT_EQ(Dictionary().Res_Com_Form7, QStringLiteral("Kaynak Editörü")) << "Turkish from the start";
    cFFM facade(nullptr);
    facade.Language_Set(QStringLiteral("EN"));
    EXPECT_EQ(Dictionary().Res_Com_Form1, QStringLiteral("Objecst"));
    EXPECT_EQ(Dictionary().Res_Err_SysErrorW, QStringLiteral("Sorry, System encountered an error  \"%s\""));
    EXPECT_EQ(MessageOf([&] { facade.Language_Set(QStringLiteral("de")); }),
              QStringLiteral("Language de is not supported"));
    EXPECT_EQ(Dictionary().Res_Dia_OK, QStringLiteral("OK")) << "a refused code leaves the table";
    facade.Language_Set(QStringLiteral("Tr"));
    EXPECT_EQ(Dictionary().Res_Err_SysErrorW, QStringLiteral("Üzgünüm, Sistem bir hata ile karşılatı \"%s\""));
    EXPECT_EQ(DictionaryFormat(Dictionary().Res_Err_InvalidName, QStringLiteral("Form 1")),
              QStringLiteral("Geçersiz isim \"Form 1\""));
}

TEST(DesignerFacade, RefusesToStartTwiceAndToActBeforeItStarted) {
    cFFM facade(nullptr);
    EXPECT_FALSE(facade.DarkMode());
    // The three refusals must leave the facade unstarted, or the real QuickIDE below would be
    // refused too.
    EXPECT_EQ(MessageOf([&] { facade.QuickIDE(nullptr); }), QStringLiteral("Editing Control is not assigned"));
    EXPECT_EQ(MessageOf([&] { facade.Terminate(); }), QStringLiteral("Designer not started"));
    EXPECT_EQ(MessageOf([&] { facade.SetDarkMode(true); }), QStringLiteral("Designer not started"));
    std::unique_ptr<TForm> live(new TForm(nullptr, 0));
    facade.QuickIDE(live.get());
    ASSERT_TRUE(facade.Started());
    EXPECT_EQ(MessageOf([&] { facade.QuickIDE(live.get()); }), QStringLiteral("Designer already started"));
    // Even an empty unit list gets this answer, so the started check comes before any look at the
    // units.
    EXPECT_EQ(MessageOf([&] { facade.IDE(arFFM_File{}); }), QStringLiteral("Designer already started"));
    EXPECT_TRUE(facade.Files.empty());
    facade.SetDarkMode(true);
    EXPECT_TRUE(facade.DarkMode());
    EXPECT_TRUE(facade.DesignForm->Switch1->IsChecked());
    facade.Terminate();
    EXPECT_FALSE(facade.Started());
    EXPECT_EQ(facade.EditCtrl, nullptr);
    // Started again after Terminate; freeing the facade terminates it.
    facade.IDE(arFFM_File{Unit("MAIN", kMainModule, {"begin end."})});
    EXPECT_TRUE(facade.Started());
}

TEST(DesignerFacade, FullDesignFreesItsSplashWhetherOrNotItsUnitsOpen) {
    // The first facade goes with its block, so the failing start below has a facade of its own.
    const int before = SplashCount();
    {
        cFFM facade(nullptr);
        facade.IDE(arFFM_File{Unit("MAIN", kMainModule, {"begin end."})});
        EXPECT_EQ(SplashCount(), before);
    }
    cFFM facade(nullptr);
    // The second design object names a class that does not exist, so IDE fails while opening the
    // unit and the splash must go on the exception path.
    const rFFM_File broken = Unit("Bad", kMainModule, {""}, {"object Bad: TBad", "  object X: TNoSuchClass", "  end", "end"});
    EXPECT_ANY_THROW(facade.IDE(arFFM_File{broken}));
    EXPECT_EQ(SplashCount(), before);
}

} // namespace
