// A tapped record of a list screen opened by a script: the click lock, the
// selection hook, and where the selection leads by display type and kind.
#include "tests/business/list_screen_support.h"

#include "business/list_screen_routes.h"
#include "environment/selected_info.h"
#include "platform/ui/list_view.h"
#include "platform/ui/timer.h"

namespace kv::test {
namespace {

// Fixture that replaces the three routes a selection can take with recorders. Each line names the
// route and the values the form held when it was called.
class ListSelection : public ListScreenTest {
protected:
    void SetUp() override {
        // The base goes first, so FSaved holds the routes as they stand once the screens are
        // installed. TearDown runs the other way round: these routes go back before the base
        // restores its own, older copy.
        ListScreenTest::SetUp();
        FSaved = ListScreenRoutes();
        ListScreenRoutes().ShowThreadForm = [this](T_FrmBaseTemplateForm* f) {
            Routes << QStringLiteral("thread %1 %2").arg(f->FormGUIDFieldValue, f->FormSelectedFilter);
        };
        ListScreenRoutes().ShowPollquizAnswers = [this](T_FrmBaseTemplateForm* f) {
            Routes << QStringLiteral("answers %1").arg(f->FormGUIDFieldValue);
        };
        ListScreenRoutes().TransferGuideValues = [this](T_FrmBaseTemplateForm* f) {
            Routes << QStringLiteral("guide %1 %2").arg(f->FormGUIDFieldValue, f->FormNameFieldValue);
        };
    }
    void TearDown() override {
        ListScreenRoutes() = FSaved;
        ListScreenTest::TearDown();
    }
    // Taps the list's first item beside its objects, and lets the
    // selection run.
    static void TapFirst(T_FrmBaseTemplateForm* f) {
        PressItem(f, 0, 300, 80);
        // The selection goes on in a pool task after the press returns. Waiting here lets callers
        // read fields and routes right after the tap.
        EXPECT_TRUE(SpinUntilIdle());
    }
    // The customers' hook leaves this text in the string Caught returns at each run, so the count
    // is a running total over the whole test.
    int HookRuns() const { return int(Caught().count(QStringLiteral("customer hook;"))); }

    QStringList Routes;

private:
    TListScreenRoutes FSaved;
};

TEST_F(ListSelection, ClicksWithinASecondOfATakenOneAreIgnored) {
    TManualTimerService clock;
    std::vector<int> runs;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftCustomers, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            TapFirst(f);
            runs.push_back(HookRuns());
            clock.Advance(300);
            TapFirst(f);
            runs.push_back(HookRuns());
            // Makes 1100 ms since the click that was taken. It also shows that an ignored click
            // does not start the lock again: counted from the one at 300 ms only 800 ms have
            // passed, and the third click would be ignored too.
            clock.Advance(800);
            TapFirst(f);
            runs.push_back(HookRuns());
        }});
    EXPECT_EQ(runs, (std::vector<int>{1, 1, 2})) << "taken, ignored at 300 ms, taken at 1100 ms";
}

TEST_F(ListSelection, WithoutDisplayTypeOnlyTheHookRunsAndWithoutOneNothingChanges) {
    QString customerGuid, customerFilter, productGuid;
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftCustomers, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) {
             TapFirst(f);
             // An empty GUID after the tap means the selection stored nothing in the form, not
             // that it is still running, since TapFirst has waited for it.
             productGuid = f->FormGUIDFieldValue;
         },
         [&](T_FrmBaseTemplateForm* f) {
             TapFirst(f);
             customerGuid = f->FormGUIDFieldValue;
             customerFilter = f->FormSelectedFilter;
         }});
    EXPECT_EQ(productGuid, QString()) << "no hook: nothing set";
    // The selected info outlives the screens, so it is read after both have closed. The product
    // stays empty while the customer, whose kind has a hook, is set.
    EXPECT_EQ(GlobalSelectedInfo()->Rec_Product_GUID, QString());
    EXPECT_EQ(customerGuid, QStringLiteral("C1")) << "the hook sees the values";
    EXPECT_EQ(GlobalSelectedInfo()->Rec_Customer_GUID, QStringLiteral("C1"));
    EXPECT_EQ(customerFilter, QString()) << "the filter is the selection's only";
    EXPECT_TRUE(Routes.isEmpty());
}

TEST_F(ListSelection, TheSelectionLeadsByDisplayTypeAndKind) {
    // Hidden is true only for the products pick list, which hands its values over and goes away.
    // The threads view leads to the answers and stays visible for both display types.
    const struct {
        const char* Open;
        const char* Route;
        bool Hidden;
    } rows[] = {
        {"ftProducts, fdtSingle", "thread P1 Product_GUID = 'P1'", false},
        {"ftProducts, fdtGuide", "guide P1 Bolt M6", true},
        {"ftCustomers, fdtSingle", "thread C1 Customer_GUID = 'C1'", false},
        {"ftThreadsView, fdtSingle", "answers H1", false},
        {"ftThreadsView, fdtGuide", "answers H1", false},
    };
    for (const auto& r : rows) {
        Routes.clear();
        bool hidden = false;
        QStringList routes;
        Run(QStringLiteral("begin Kavrena.OpenForm(%1, froReadOnly, ffoNoFilter); end.").arg(QLatin1String(r.Open)),
            {[&](T_FrmBaseTemplateForm* f) {
                TapFirst(f);
                // Read inside the step, because Run closes the screen right after it and would
                // make each row look hidden.
                hidden = !f->Visible();
                // The copy leaves out what closing the list adds to Routes afterwards.
                routes = Routes;
            }});
        EXPECT_EQ(routes, QStringList{QLatin1String(r.Route)}) << r.Open;
        EXPECT_EQ(hidden, r.Hidden) << r.Open;
    }
}

TEST_F(ListSelection, AHookThatCancelsKeepsAPickListOpen) {
    bool visible = false;
    QString filter;
    QStringList routes;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftTasks, fdtGuide, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            TapFirst(f);
            visible = f->Visible();
            filter = f->FormSelectedFilter;
            // Taken before the screen closes, so the two lists tell the moments apart: this copy
            // stays empty because the hook cancelled, while Routes gains its one guide line on
            // closing.
            routes = Routes;
        }});
    EXPECT_TRUE(visible);
    EXPECT_TRUE(routes.isEmpty());
    // Closing a pick list hands the current choice back all the same.
    EXPECT_EQ(Routes, QStringList{QStringLiteral("guide T1 Count stock")});
    EXPECT_EQ(filter, QStringLiteral("Task_GUID = 'T1'")) << "selected before the hook ran";
}

} // namespace
} // namespace kv::test
