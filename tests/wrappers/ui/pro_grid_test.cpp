// The Pro grid shows a detached copy of a dataset; the Pro combo box only
// picks from its list; the radio group checks one button.

#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/ui/check_box.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/pro_family.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>

using namespace kv;

namespace {

using ProGrid = kv::test::ProForm;

} // namespace

TEST_F(ProGrid, ConnectingShowsACopyInSingleRowSelectionWithItsOwnFills) {
    auto* grid = Make<TKVProGrid>();
    grid->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(grid->SelectionMode(), smSingleCell);
    EXPECT_EQ(grid->ColumnCount(), 4);
    EXPECT_EQ(grid->FixedLayoutFillColor(), AlphaColor(0xFFEEF2F9));
    grid->SetBandLayoutFillColor(AlphaColor(0xFF123456));

    auto* data = new TKvJSONQuery(Form.get());
    data->JSON()->SetText(QStringLiteral(R"([{"ID":"1","NAME":"Ada"},{"ID":"2","NAME":"Bob"}])"));
    // UpdateDataset turns the JSON text into two records of two fields; the grid shows them in its
    // existing four columns.
    data->UpdateDataset();
    grid->ConnectDataSet(data);
    EXPECT_EQ(grid->SelectionMode(), smSingleRow);
    EXPECT_EQ(grid->BandLayoutFillColor(), AlphaColor(0xFFF5F5F5)) << "the script's band fill is replaced";
    EXPECT_EQ(grid->FocusedLayoutFillColor(), AlphaColor(0xFF008000));
    EXPECT_EQ(grid->SelectedLayoutFillColor(), AlphaColor(0xFF9ACD32));
    EXPECT_EQ(grid->RowCount(), 2);
    // Both indexes count from zero: column 1 is NAME and row 1 is the second record.
    EXPECT_EQ(grid->GetCellValue(1, 1), QStringLiteral("Bob"));
    EXPECT_EQ(grid->ColumnCount(), 4) << "the grid's columns are kept";
    EXPECT_EQ(grid->Columns(1)->Header(), QStringLiteral("NAME"));
    EXPECT_EQ(grid->DataSource()->DataSet(), data) << "the grid's source keeps the dataset";
    EXPECT_EQ(grid->DatabaseAdapter()->DataSource(), nullptr) << "the adapter let go";

    // A change shows only after connecting again.
    data->Last();
    // The cursor is on the last record, the one row 1 shows, so the posted change concerns the
    // very cell that is checked before and after the second connection.
    data->Edit();
    data->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Cyd"));
    data->Post();
    EXPECT_EQ(grid->GetCellValue(1, 1), QStringLiteral("Bob"));
    grid->ConnectDataSet(data);
    EXPECT_EQ(grid->GetCellValue(1, 1), QStringLiteral("Cyd"));
}

TEST_F(ProGrid, TheComboBoxRefusesTypedText) {
    auto* combo = Make<TKvProComboBox>();
    combo->Items()->Add(QStringLiteral("Apple"));
    combo->Items()->Add(QStringLiteral("Pear"));
    EXPECT_EQ(combo->Style(), csDropDownList);
    QComboBox* widget = combo->ComboWidget();
    EXPECT_FALSE(widget->isEditable());
    // Each key is sent straight to the Qt widget. sendEvent returns only after delivery, so the
    // events can live on the stack; a key code of 0 leaves the character text as the only content.
    for (QChar c : QStringLiteral("xyz")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
    EXPECT_EQ(combo->Items()->Count(), 2);
    EXPECT_NE(combo->Text(), QStringLiteral("xyz"));
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), QStringLiteral("Pear"));
}

TEST_F(ProGrid, TheRadioGroupChecksOneButton) {
    auto* group = Make<TKvProRadioGroup>();
    group->Items()->SetText(QStringLiteral("one\ntwo\nthree"));
    // Each line of the text makes a button. The assertion stops the test before a missing button
    // would be dereferenced.
    ASSERT_TRUE(group->Buttons(2));
    group->SetItemIndex(1);
    EXPECT_TRUE(group->Buttons(1)->IsChecked());
    // Checking a button directly has the same effect as setting the index: ItemIndex follows from
    // 1 to 2 and button 1 is released.
    group->Buttons(2)->SetIsChecked(true);
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_FALSE(group->Buttons(1)->IsChecked());
    // Another group on the form is not touched.
    auto* other = Make<TKvProRadioGroup>();
    // Both groups have the form as their parent, so exclusion has to work per group and not across
    // the form: choosing a here must leave three checked.
    other->Items()->SetText(QStringLiteral("a\nb"));
    other->SetItemIndex(0);
    EXPECT_TRUE(group->Buttons(2)->IsChecked());
}
