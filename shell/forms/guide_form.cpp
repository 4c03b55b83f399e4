/*
 * Turns a click on a list row into the text of an edit on another form. The constructor sets the
 * list up for picking and binds the click handler, and CallGuide loads the rows and shows the
 * form. The handler reads ReturnItemData and ReturnItemObject only at the click, so they must be
 * set by then. A click that leaves the form alive ends in BtnGoBackClick, whether or not an edit
 * was filled.
 */
#include "shell/forms/guide_form.h"

#include "platform/data/dataset.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_view.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/data_list_view.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_controls.h"

namespace kv {

TFrmKavrenaBasisGuide::TFrmKavrenaBasisGuide(TComponent* AOwner) : TFrmKavrenaBasisForm(AOwner) {
    SetCaption(QStringLiteral("KavrenaBasisGuideForm"));
    // A record is picked, never checked.
    LayOutFormListViewItem(false);
    TItemAppearanceObjects* looks = FormKvListView->ItemAppearanceObjects();
    if (TTextObjectAppearance* main = looks->Find(QStringLiteral("MAIN_TEXT"))) main->TextColor = 0xFF000000;
    // A picked record is only taken, never edited here.
    if (TTextObjectAppearance* edit = looks->Find(QStringLiteral("BTN_EDIT"))) edit->SetVisible(false);
    FormKvListView->OnItemClick = TListViewItemEvent::Bind<&TFrmKavrenaBasisGuide::FormKvListViewItemClick>(this);
}

void TFrmKavrenaBasisGuide::CallGuide(TDataSet* SourceDS) {
    FormKvListView->kvLoadListViewDataFromDataset(SourceDS);
    FormKvListView->SetAlign(TAlignLayout::Client);
    FormKvListView->SetVisible(true);
    Show();
}

void TFrmKavrenaBasisGuide::FormKvListViewItemClick(TObject* Sender, TListViewItem* AItem) {
    TFrmKavrenaBasisForm::FormKvListViewItemClick(Sender, AItem);
    // The script's routine may have freed the form or the edit.
    if (!IsLiveObject(this)) return;
    // Read after the base handler, so that a target set or changed during that call is the one
    // filled.
    TObject* target = ReturnItemObject;
    // The class name is compared exactly: an object of another class, even one derived from these
    // three, is left as it is, and so is a missing target. The list still closes.
    const QString kind = target ? target->ClassName() : QString();
    if (kind == QLatin1String("TKvEdit") || kind == QLatin1String("TKvProEdit") ||
        kind == QLatin1String("TKvProSearchEdit")) {
        // The three are edits of the framework underneath.
        auto* edit = ObjectAs<TEdit>(target);
        edit->SetText(FormKvListView->kvSelectedItemData(ReturnItemData));
        edit->SetFocus();
    }
    BtnGoBackClick(BtnGoBack);
}

TkvGuideForm::TkvGuideForm(TComponent* AOwner) : TFrmKavrenaBasisGuide(AOwner) {
    SetCaption(QStringLiteral("Kavrena Guide Form"));
}

KV_REFLECT(TFrmKavrenaBasisGuide) {
    using F = TFrmKavrenaBasisGuide;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("ReturnItemData", &F::ReturnItemData);
    c.Field("ReturnItemObject", &F::ReturnItemObject);
    c.Method("CallGuide", &F::CallGuide, {"SourceDS"}, mvPublished);
    c.Method("FormKvListViewItemClick", &F::FormKvListViewItemClick, {"Sender", "AItem"}, mvPublished);
}

KV_REFLECT(TkvGuideForm) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
