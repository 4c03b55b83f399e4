// The grid link of the quick bindings and the waiting indicator: a link
// fills its grid from the source's dataset and follows its changes, reuses
// and trims the grid's columns, leaves a record being edited alone, and
// lets go of a freed grid; the indicator moves only while active.

#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/data/memory_table.h"
#include "platform/packs/data_bindings.h"
#include "platform/packs/ux_waiting_indicator.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/form.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/timer.h"
#include "tests/support/ui_environment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

// A table of fields names with one record per row of values.
std::unique_ptr<TFDMemTable> Table(const QStringList& fields, const std::vector<QStringList>& rows) {
    auto t = std::make_unique<TFDMemTable>(nullptr);
    for (const QString& field : fields) t->FieldDefs()->Add(field, ftString);
    t->CreateDataSet();
    for (const QStringList& row : rows) {
        t->Append();
        for (int i = 0; i < fields.size(); ++i) t->FieldByName(fields[i])->SetAsString(row[i]);
        t->Post();
    }
    return t;
}

QStringList Row(const TCustomGrid* grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->ColumnCount(); ++c) texts << grid->Cells(c, row);
    return texts;
}

struct TBound {
    std::unique_ptr<TForm> Form{TCommonCustomForm::Create<TForm>(nullptr)};
    TStringGrid* Grid = new TStringGrid(Form.get());
    TBindSourceDB* Source = new TBindSourceDB(Form.get());
    TLinkGridToDataSource* Link = new TLinkGridToDataSource(Form.get());
    TBound() {
        Grid->SetParent(Form.get());
        Link->SetDataSource(Source);
        Link->SetGridControl(Grid);
    }
};

TEST(DataBindings, ALinkShowsItsSourcesDatasetAndFollowsItsChanges) {
    TBound b;
    auto orders = Table({"NO", "STATE"}, {{"1", "OK"}, {"2", "ok"}});
    // Three columns of the grid's own: two are reused, one goes.
    for (int i = 0; i < 3; ++i) (new TStringColumn(b.Grid))->SetParent(b.Grid);
    b.Source->SetDataSet(orders.get());
    ASSERT_EQ(b.Grid->ColumnCount(), 2);
    EXPECT_EQ(b.Grid->Columns(0)->Header(), QStringLiteral("NO"));
    EXPECT_EQ(b.Grid->RowCount(), 2);
    EXPECT_EQ(Row(b.Grid, 1), QStringList({"2", "ok"}));

    // While a record is being inserted the grid waits for its post.
    orders->Append();
    orders->FieldByName("NO")->SetAsString("3");
    EXPECT_EQ(b.Grid->RowCount(), 2);
    orders->Post();
    EXPECT_EQ(b.Grid->RowCount(), 3);
    EXPECT_EQ(Row(b.Grid, 2), QStringList({"3", ""}));
    EXPECT_EQ(b.Grid->Row(), 2) << "the selected row follows the current record";
    EXPECT_EQ(orders->RecNo(), 3) << "filling puts the cursor back";

    orders->First();
    EXPECT_EQ(b.Grid->Row(), 0);
    orders->Close();
    EXPECT_EQ(b.Grid->RowCount(), 0) << "a closed dataset shows no rows";

    // An inactive link leaves the grid as it is until switched on again.
    auto codes = Table({"CODE"}, {{"X"}});
    b.Link->SetActive(false);
    b.Source->SetDataSet(codes.get());
    EXPECT_EQ(b.Grid->ColumnCount(), 2);
    b.Link->SetActive(true);
    EXPECT_EQ(Row(b.Grid, 0), QStringList({"X"}));

    // The grid and the source may go first.
    TObject::Free(b.Grid);
    EXPECT_EQ(b.Link->GridControl(), nullptr);
    codes->Append();
    codes->Post();
    TObject::Free(b.Source);
    EXPECT_EQ(b.Link->DataSource(), nullptr);
}

TEST(DataBindings, TheBindingsListCountsItsLinksWhileTheyLive) {
    TBound b;
    auto* list = new TBindingsList(b.Form.get());
    b.Link->SetBindingsList(list);
    auto* other = new TLinkGridToDataSource(b.Form.get());
    other->SetBindingsList(list);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Links(1), other);
    TObject::Free(other);
    EXPECT_EQ(list->Count(), 1);
    TObject::Free(list);
    EXPECT_EQ(b.Link->BindingsList(), nullptr);
}

TEST(WaitingIndicator, MovesOnTheClockOnlyWhileActiveAndShown) {
    TManualTimerService clock;
    std::unique_ptr<TForm> form(TCommonCustomForm::Create<TForm>(nullptr));
    auto* waiting = new TUxWaitingIndicator(form.get());
    waiting->SetParent(form.get());
    waiting->SetAnimationSpeed(3);
    clock.Advance(400);
    EXPECT_EQ(waiting->Phase(), 0) << "inactive, it stands still";
    waiting->SetActive(true);
    clock.Advance(400);
    EXPECT_EQ(waiting->Phase(), 90) << "ten frames of 3 x 3 degrees";
    // Its dots show only while it is active.
    waiting->SetBounds(0, 0, 50, 50);
    auto inked = [&] {
        std::unique_ptr<TBitmap> shot(form->MakeScreenshot());
        int count = 0;
        for (int x = 0; x < 50; ++x)
            for (int y = 0; y < 50; ++y)
                if (shot->Image().pixelColor(x, y).blue() > 150 && shot->Image().pixelColor(x, y).red() < 150)
                    ++count;
        return count;
    };
    EXPECT_GT(inked(), 10);
    waiting->SetActive(false);
    EXPECT_EQ(inked(), 0);
    waiting->SetActive(true);
    waiting->SetVisible(false);
    clock.Advance(400);
    EXPECT_EQ(waiting->Phase(), 90);
    waiting->SetAnimationSpeed(40);
    EXPECT_EQ(waiting->AnimationSpeed(), 10);
}

} // namespace
