// The base form's filter of a Pro list by its search edit's text.

#include "shell/forms/basis_form.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/pro_list_view.h"

using namespace kv;

// Puts the search word in a different field of each of four items, then calls the form's change
// handler directly and reads which items stay visible.
TEST(ProSearchFilter, ItemsStayWhoseTextsHoldTheSearchTextExceptDetail1) {
    auto* form = TCommonCustomForm::Create<TFrmKavrenaBasisForm>(nullptr);
    auto* list = new TKvProListView(form);
    auto* edit = new TKvProSearchEdit(form);
    const struct {
        const char* Caption;
        const char* Detail;
        const char* Detail1;
        const char* Detail6;
    } items[] = {
        {"Bob", "", "", ""}, {"Ann", "BOBBY", "", ""}, {"Cyd", "", "bob", ""}, {"Dan", "", "", "x bob"}};
    for (const auto& row : items) {
        TKvProItems values;
        values.KvCaption = row.Caption;
        values.KvText = row.Detail;
        values.KvText1 = row.Detail1;
        values.KvText6 = row.Detail6;
        list->kvAddItem(&values);
    }
    // One digit per item in list order, so 1101 means only the third is hidden.
    const auto shown = [&] {
        QString flags;
        for (int i = 0; i < list->Items()->Count(); ++i)
            flags += list->Items()->Items(i)->Visible ? u'1' : u'0';
        return flags;
    };
    // The outer spaces and lower case must not matter, as Bob and BOBBY have to match.
    edit->SetText(QStringLiteral("  bob "));
    form->TBasisEventOnSearchEditChange(edit);
    EXPECT_EQ(shown(), QStringLiteral("1111")) << "no target list yet: nothing hidden";
    edit->TargetListView = list;
    form->TBasisEventOnSearchEditChange(edit);
    EXPECT_EQ(shown(), QStringLiteral("1101"));
    // An empty search brings the hidden item back.
    edit->SetText(QString());
    form->TBasisEventOnSearchEditChange(edit);
    EXPECT_EQ(shown(), QStringLiteral("1111"));
    // The form owns the list and the edit, so they go with it.
    TObject::Free(form);
}
