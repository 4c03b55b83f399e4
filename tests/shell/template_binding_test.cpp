// A template screen and its record: one fixture form with an input of each
// kind, and one record whose fields the inputs are named after.

#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/packs/skin_inputs.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/layouts.h"
#include "shell/forms/template_binding.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/ui_environment.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/skin_edit_wrapper.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// Makes a query without an owner, held by the returned pointer, from an array of records. It
// already stands on the first record, so tests can read its fields directly.
std::unique_ptr<TKvJSONQuery> Records(const QString& json) {
    auto q = std::make_unique<TKvJSONQuery>(nullptr);
    TStringList lines;
    lines.SetText(json);
    q->SetJSON(&lines);
    q->First();
    return q;
}

// The inputs carry the names of the record's fields, apart from EDIT10, which has none. Form owns
// the controls, so the plain pointers below hold no ownership and end with it.
class TemplateBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // The separators are global settings. They are fixed so that "1,234.50" is expected on any
        // machine, and TearDown puts the old ones back for other tests.
        FSaved = FormatSettings();
        FormatSettings().DecimalSeparator = u'.';
        FormatSettings().ThousandSeparator = u',';
        NameEdit = Input<TSkinFMXEdit>("NAME");
        IdEdit = Input<TSkinFMXEdit>("ID");
        // Amount gets company that the other inputs lack: a layout around it, a guide button and a
        // label. The tests on enabling and hiding check that these follow it.
        auto* layout = new TKvLayout(Form.get());
        layout->SetName(QStringLiteral("LytAmount"));
        layout->SetParent(Form.get());
        Amount = new TKvSkinFMXEdit(Form.get());
        Amount->SetName(QStringLiteral("Amount"));
        Amount->SetParent(layout);
        Amount->SetFilterChar(QStringLiteral("0123456789.,"));
        Guide = new TKvButton(Form.get());
        Guide->SetName(QStringLiteral("BtnAmountGuide"));
        Guide->SetParent(layout);
        Amount->SetRzGuideButton(Guide);
        AmountLabel = new TKvLabel(Form.get());
        AmountLabel->SetName(QStringLiteral("LblAmount"));
        AmountLabel->SetParent(Form.get());
        // The link from label to input is set here explicitly; the label itself sits on the form,
        // outside the layout.
        AmountLabel->SetRzFocusControl(Amount);
        Customer = Input<TSkinFMXEdit>("Customer_GUID");
        Detail = Input<TSkinFMXEdit>("Detail_GUID");
        Stamp = Input<TSkinFMXEdit>("REC_DATE");
        Notes = Input<TSkinFMXMemo>("Notes");
        Due = Input<TSkinFMXDateEdit>("Due");
        Kind = Input<TUxComboBox>("Kind");
        for (const char* item : {"low", "mid", "high"}) Kind->Items()->Add(QLatin1String(item));
        Edit10 = Input<TSkinFMXEdit>("EDIT10");
    }
    void TearDown() override { FormatSettings() = FSaved; }
    // The form becomes both owner and parent: as owner it frees the control, as parent it shows
    // it.
    template <class T> T* Input(const char* name) {
        T* c = new T(Form.get());
        c->SetName(QLatin1String(name));
        c->SetParent(Form.get());
        return c;
    }
    test::TFormFixture Form{400, 600};
    TSkinFMXEdit *NameEdit, *IdEdit, *Customer, *Detail, *Stamp, *Edit10;
    TKvSkinFMXEdit* Amount;
    TKvButton* Guide;
    TKvLabel* AmountLabel;
    TSkinFMXMemo* Notes;
    TSkinFMXDateEdit* Due;
    TUxComboBox* Kind;

private:
    TFormatSettings FSaved;
};

// One record with a field for each case: a number, a GUID with a name beside it, a GUID without
// one, two fields the server keeps and an empty combo value.
const char* const kRecord =
    R"([{"ID":"7","NAME":"Pump","Amount":"1234.5","Customer_GUID":"C-1","Customer_Name":"Acme",)"
    R"("Detail_GUID":"D-9","REC_DATE":"2024-05-06","Notes":"Seal","Due":"2024-06-01","Kind":""}])";

TEST_F(TemplateBinding, ARecordShowsOnTheFormAndComesBackUnchanged) {
    auto q = Records(QLatin1String(kRecord));
    QueryToForm(Form.get(), q.get());
    EXPECT_EQ(Amount->Text(), QStringLiteral("1,234.50")) << "a numeric edit with separators";
    EXPECT_EQ(Customer->Text(), QStringLiteral("Acme")) << "the name shows";
    EXPECT_EQ(Customer->TagString(), QStringLiteral("C-1")) << "the GUID stays hidden";
    EXPECT_EQ(Detail->Text(), QStringLiteral("D-9")) << "Detail_GUID shows its GUID";
    EXPECT_EQ(Stamp->Text(), QStringLiteral("2024-05-06")) << "server-kept fields still show";
    EXPECT_EQ(Notes->Text().trimmed(), QStringLiteral("Seal"));
    EXPECT_EQ(Kind->ItemIndex(), -1) << "an empty combo field";

    NameEdit->SetText(QStringLiteral("Pump 2"));
    // ID and REC_DATE are changed on the screen to values that must not arrive in the record; both
    // keep their old values after the write below.
    IdEdit->SetText(QStringLiteral("99"));
    Stamp->SetText(QStringLiteral("1999-01-01"));
    Kind->SetItemIndex(2);
    // The record is put into edit mode before the form writes to it, and Post then stores the
    // changes.
    q->Edit();
    FormToQuery(Form.get(), q.get());
    q->Post();
    EXPECT_EQ(q->FieldByName("Amount")->AsFloat(), 1234.5) << "read back without the separator";
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), QStringLiteral("Pump 2")) << "NAME is not server-kept";
    EXPECT_EQ(q->FieldByName("ID")->AsString(), QStringLiteral("7"));
    EXPECT_EQ(q->FieldByName("REC_DATE")->AsString(), QStringLiteral("2024-05-06"));
    // The edit shows "Acme", so its text cannot be what is written. The GUID comes back from the
    // tag, where QueryToForm put it.
    EXPECT_EQ(q->FieldByName("Customer_GUID")->AsString(), QStringLiteral("C-1"));
    // The combo box stores its index: the third item, "high", is written as 2.
    EXPECT_EQ(q->FieldByName("Kind")->AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("Notes")->AsString().trimmed(), QStringLiteral("Seal"));
}

TEST_F(TemplateBinding, PromptsLabelsAndClearing) {
    auto q = Records(QLatin1String(kRecord));
    QueryToDetailPrompts(Form.get(), q.get());
    // The prompt holds the field's text as it is, 1234.5, without the separators that QueryToForm
    // adds to the edit's text.
    EXPECT_EQ(Amount->TextPrompt(), QStringLiteral("1234.5"));
    EXPECT_EQ(AmountLabel->Caption(), QStringLiteral("1234.5")) << "the label takes its input's tag";
    EXPECT_EQ(Notes->TagString(), QStringLiteral("Seal"));

    auto* threadLabel = new TKvOrLabel(Form.get());
    // The name is the field's name after "Lbl_", and that is how the value finds its label. The
    // label has no parent; being owned by the form is enough.
    threadLabel->SetName(QStringLiteral("Lbl_Notes"));
    QueryToThreadForm(Form.get(), q.get());
    EXPECT_EQ(threadLabel->Text(), QStringLiteral("Seal"));
    EXPECT_EQ(NameEdit->TextPrompt(), QStringLiteral("Pump"));

    // Fills the form first, so that the clearing below has texts and tags to remove.
    QueryToForm(Form.get(), q.get());
    ClearFormInputs(Form.get());
    EXPECT_EQ(Amount->Text(), QString());
    // Clearing removes the text only; the set of permitted characters is part of the screen and
    // stays.
    EXPECT_EQ(Amount->FilterChar(), QStringLiteral("0123456789.,"));
    EXPECT_EQ(Customer->Text(), QString());
    EXPECT_EQ(Customer->TagString(), QString());
    EXPECT_EQ(Notes->Text(), QString());
    EXPECT_GT(Due->DateTime(), 45000) << "now";
}

TEST_F(TemplateBinding, InputsByNameAreFoundInsideTheNamesText) {
    // A record's own date-time picker can be left off a screen like any input.
    auto* stamped = Input<TUxDateTimePicker>("Stamped");
    EnableInputsByName(Form.get(), QString());
    EXPECT_TRUE(Edit10->Enabled()) << "an empty list changes nothing";
    // The control's name is looked up inside the list as plain text, not compared with each entry.
    // NAME is part of "NAME2" and so gets disabled, though no entry names it exactly.
    DisableInputsByName(Form.get(), QStringLiteral("NAME2"));
    EXPECT_FALSE(NameEdit->Enabled()) << "NAME occurs inside NAME2";
    EnableInputsByName(Form.get(), QStringLiteral("name"));
    EXPECT_TRUE(NameEdit->Enabled());
    // The same rule the other way round: the list holds "edit1", and the longer name EDIT10 is not
    // found in it. Case makes no difference.
    DisableInputsByName(Form.get(), QStringLiteral("edit1;Amount"));
    EXPECT_TRUE(Edit10->Enabled()) << "EDIT10 does not occur in EDIT1";
    EXPECT_FALSE(Amount->Enabled());
    EXPECT_FALSE(Guide->Enabled()) << "the guide button follows";
    EXPECT_FALSE(Amount->ParentControl()->Enabled()) << "and the layout";

    // With these arguments the named inputs stay visible and the others are hidden, together with
    // the button and label that belong to them.
    SetComponentsByName(Form.get(), QStringLiteral("Notes, Kind"), false, false);
    EXPECT_TRUE(Notes->Visible());
    EXPECT_TRUE(Kind->Visible());
    EXPECT_FALSE(Amount->Visible());
    EXPECT_FALSE(Guide->Visible());
    EXPECT_FALSE(AmountLabel->Visible()) << "a label follows its input";
    EXPECT_FALSE(Edit10->Visible());
    EXPECT_FALSE(stamped->Visible());

    // An empty list hides everything here, whereas for EnableInputsByName above it changes
    // nothing. This call also hides Kind, which matters for the last check.
    SetComponentsByName(Form.get(), QString(), false, false);
    EXPECT_FALSE(Notes->Visible()) << "hide mode with no names hides every input";
    ShowFormInputs(Form.get());
    EXPECT_TRUE(Notes->Visible());
    EXPECT_TRUE(Amount->Visible());
    EXPECT_TRUE(Guide->Visible());
    EXPECT_TRUE(stamped->Visible());
    EXPECT_FALSE(Kind->Visible()) << "combo boxes are not touched";
}

TEST_F(TemplateBinding, CombosFillFromTheTemplatesParametersAndTheTableNames) {
    auto params = Records(QStringLiteral(
        R"([{"Module_Name":"PRODUCTS.SCRIPT.USERDEFINED","Param_Name":"A","Value_Str":"Alpha"},)"
        R"({"Module_Name":"ITEMS.SCRIPT.USERDEFINED","Param_Name":"B","Value_Str":"Beta"},)"
        R"({"Module_Name":"PRODUCTS.SCRIPT.USERDEFINED","Param_Name":"C","Value_Str":"Gamma"}])"));
    // Only the rows whose module starts with PRODUCTS count, so A and C are taken and B is passed
    // over.
    FillComboFromParams(params.get(), Kind, ftProducts);
    EXPECT_EQ(Kind->Items()->ToStringList(), (QStringList{"Alpha", "Gamma"}));
    // Items and values run in parallel: the shown text "Gamma" and its parameter name "C" have the
    // same index.
    EXPECT_EQ(Kind->Values()->ToStringList(), (QStringList{"A", "C"}));
    // The query is shared, so the filter used for the search must be gone afterwards, both its
    // text and its state.
    EXPECT_FALSE(params->Filtered());
    EXPECT_EQ(params->Filter(), QString());
    // Filling again removes the earlier items first; otherwise "Alpha" and "Gamma" would still be
    // there.
    FillComboFromParams(params.get(), Kind, ftNone);
    EXPECT_EQ(Kind->Items()->Count(), 0) << "the module .SCRIPT.USERDEFINED has none";

    EXPECT_EQ(TemplateTableName(ftBaseCustoms), QStringLiteral("BaseCustoms"));
    EXPECT_EQ(TemplateTableName(ftThreadDetails), QStringLiteral("THREADDETAILS"));
    EXPECT_EQ(TemplateTableName(ftNone), QString());
    for (const char* name : {"REC_DATE", "rec_changed", "ID"}) EXPECT_TRUE(IsServerKeptField(QLatin1String(name)));
    // These are near misses: DATE and USERID end like REC_DATE and ID, so a test on part of the
    // name would wrongly take them in.
    for (const char* name : {"NAME", "DATE", "USERID"}) EXPECT_FALSE(IsServerKeptField(QLatin1String(name)));
}

} // namespace
