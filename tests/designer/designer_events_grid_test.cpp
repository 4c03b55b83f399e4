// The inspector's events grid: one row per event of the selected object,
// the handlers from the active unit's event lines, and edits written back.
#include "designer/designer_pages.h"
#include "designer/designer_window.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/tab_set.h"
#include "tests/designer/designer_test_support.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// The two events of E1 share a beginning, so matching "OnChange" by its first letters alone would
// also hit "OnChangeTracking". Position.Y is a plain property line, and the grid must leave it
// out.
const QStringList kDesign{"object Form1: TForm1",
                          "  OnCreate = FormCreate",
                          "  object B1: TKvButton",
                          "    OnClick = B1Click",
                          "  end",
                          "  object E1: TKvEdit",
                          "    Position.Y = 100",
                          "    OnChange = E1Change",
                          "    OnChangeTracking = E1Tracking",
                          "  end",
                          "end"};

class DesignerEventsGrid_ : public ::testing::Test {
protected:
    void SetUp() override {
        // Grid and Events are borrowed pointers into what the facade holds, so they are good only
        // until TearDown.
        W = OpenFormUnit(Facade, kDesign);
        Grid = W->FormInspector->StringGrid1;
        Events = Facade->Files[0].Events;
        ASSERT_TRUE(Events);
    }
    // Members are destroyed in reverse order, which would take Dialogs first. Resetting here lets
    // the facade go while Dialogs still stands.
    void TearDown() override { Facade.reset(); }

    void Select(const QString& name) {
        // "Self" is the prefix the form's own event lines bear, so it maps to the form itself and
        // any other name to a component of the form.
        TComponent* object = name == QLatin1String("Self") ? Facade->EditCtrl : Facade->EditCtrl->FindComponent(name);
        ASSERT_TRUE(object) << name.toStdString();
        W->SelectCtrl(object);
    }
    // Gives -1 for an event without a row, which the tests use to tell "no such event" from "no
    // handler yet".
    int Row(const QString& event) const {
        for (int row = 0; row < Grid->RowCount(); ++row)
            if (Grid->Cells(0, row) == event) return row;
        return -1;
    }
    QString Value(const QString& event) const { return Grid->Cells(1, Row(event)); }
    void Edit(const QString& event, const QString& value) {
        const int row = Row(event);
        ASSERT_GE(row, 0) << event.toStdString();
        // The cell gets its text before OnEditingDone runs, because that handler is passed just a
        // column and a row.
        Grid->SetCells(1, row, value);
        Grid->OnEditingDone(Grid, 1, row);
    }
    QStringList Lines() const { return Events->ToStringList(); }

    std::unique_ptr<cFFM> Facade;
    TForm_FFM_Main* W = nullptr;
    TStringGrid* Grid = nullptr;
    TStringList* Events = nullptr;
    TAnsweringDialogs Dialogs;
};

TEST_F(DesignerEventsGrid_, RowsAreTheObjectsEventsWithTheHandlersOfItsLinesTheFormBeingSelf) {
    Select("Self");
    EXPECT_EQ(Value("OnCreate"), QStringLiteral("FormCreate"));
    EXPECT_GE(Row("OnShow"), 0);
    EXPECT_EQ(Value("OnShow"), QString());

    Select("B1");
    EXPECT_EQ(Value("OnClick"), QStringLiteral("B1Click"));
    EXPECT_EQ(Value("OnMouseDown"), QString());
    EXPECT_EQ(Row("OnCreate"), -1);
    // Only events give rows.
    for (int row = 0; row < Grid->RowCount(); ++row) EXPECT_TRUE(Grid->Cells(0, row).startsWith(QStringLiteral("On")));

    // The last line for an event wins.
    Events->Add(QStringLiteral(" B1.OnClick = Later"));
    // The line was added straight to the list, so leaving B1 and coming back has the grid read the
    // lines again.
    Select("Self");
    Select("B1");
    EXPECT_EQ(Value("OnClick"), QStringLiteral("Later"));
}

TEST_F(DesignerEventsGrid_, EditsReplaceDeleteOrAppendOneLineAndNeverAnEmptyOne) {
    Select("E1");
    EXPECT_EQ(Value("OnChange"), QStringLiteral("E1Change"));
    EXPECT_EQ(Value("OnChangeTracking"), QStringLiteral("E1Tracking"));
    const QStringList before = Lines();

    Edit("OnChange", QStringLiteral("Other.Changed"));
    QStringList expected = before;
    // The search text includes " = ", so it cannot match inside "E1.OnChangeTracking =
    // E1Tracking".
    expected.replaceInStrings(QStringLiteral("E1.OnChange = E1Change"), QStringLiteral("E1.OnChange = Other.Changed"));
    EXPECT_EQ(Lines(), expected);

    // Clearing the cell removes the whole line; the line of the longer event name must survive.
    Edit("OnChange", QString());
    expected.removeAll(QStringLiteral("E1.OnChange = Other.Changed"));
    EXPECT_EQ(Lines(), expected);
    EXPECT_TRUE(Lines().contains(QStringLiteral("E1.OnChangeTracking = E1Tracking")));

    // OnEnter has no line yet, so an empty value must leave the list as it is, without a bare
    // "E1.OnEnter = ".
    Edit("OnEnter", QString());
    EXPECT_EQ(Lines(), expected);
    Edit("OnEnter", QStringLiteral("E1Enter"));
    expected << QStringLiteral("E1.OnEnter = E1Enter");
    EXPECT_EQ(Lines(), expected);
}

TEST_F(DesignerEventsGrid_, AHandlerThatIsNoRoutineNameRevertsWithTheNamingError) {
    Select("B1");
    const QStringList before = Lines();
    // In turn: a space, the sign that parts event from handler, a line break that would split the
    // line, and a leading digit.
    for (const QString& bad : {QStringLiteral("B1 Click"), QStringLiteral("A=B"), QStringLiteral("X\nY"),
                              QStringLiteral("1Click")}) {
        Edit("OnClick", bad);
        EXPECT_EQ(Value("OnClick"), QStringLiteral("B1Click")) << bad.toStdString();
    }
    EXPECT_EQ(Lines(), before);
    // One message for each of the four refused values.
    EXPECT_EQ(Dialogs.Texts().size(), 4);
}

TEST(DesignerEventsGridQuick, QuickDesignShowsNoEvents) {
    std::unique_ptr<TForm> live(new TForm(nullptr, 0));
    // Declared after the form, the facade is destroyed first, so the form it works on outlives it.
    cFFM facade(nullptr);
    facade.QuickIDE(live.get());
    facade.DesignForm->SelectCtrl(live.get());
    EXPECT_EQ(facade.DesignForm->FormInspector->Inspected(), live.get());
    EXPECT_EQ(facade.DesignForm->FormInspector->StringGrid1->RowCount(), 0);
    facade.Terminate();
}

} // namespace
