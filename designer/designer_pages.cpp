#include "designer/designer_pages.h"

#include "designer/designer_dictionary.h"
#include "platform/ui/buttons.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/panels.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/tree_view.h"

namespace kv {

using namespace Qt::StringLiterals;

TFFMPage::TFFMPage(TComponent* AOwner) : TForm(AOwner, 0) {
    SetClientWidth(250);
    SetClientHeight(300);
    PanelMain = new TPanel(this);
    PanelMain->SetName(u"PanelMain"_s);
    PanelMain->SetAlign(TAlignLayout::Client);
    PanelMain->SetParent(this);
}

TFormStructer::TFormStructer(TComponent* AOwner) : TFFMPage(AOwner) {
    TreeViewStructer = new TTreeView(this);
    TreeViewStructer->SetName(u"TreeViewStructer"_s);
    TreeViewStructer->SetAlign(TAlignLayout::Client);
    TreeViewStructer->SetParent(PanelMain);
}

TFormInspector::TFormInspector(TComponent* AOwner) : TFFMPage(AOwner) {
    TabControl1 = new TTabControl(this);
    TabControl1->SetName(u"TabControl1"_s);
    TabControl1->SetAlign(TAlignLayout::Client);
    TabControl1->SetParent(PanelMain);
    TabControl1->Add(QString());
    TabControl1->Add(QString());
}

TFormObjects::TFormObjects(TComponent* AOwner) : TFFMPage(AOwner) {
    Button1 = new TButton(this);
    Button1->SetName(u"Button1"_s);
    Button1->SetAlign(TAlignLayout::Top);
    Button1->SetParent(PanelMain);
    ListBoxObjects = new TListBox(this);
    ListBoxObjects->SetName(u"ListBoxObjects"_s);
    ListBoxObjects->SetAlign(TAlignLayout::Client);
    ListBoxObjects->SetParent(PanelMain);
}

TForm_FFM_Units::TForm_FFM_Units(TComponent* AOwner) : TFFMPage(AOwner) {
    SetCaption(Dictionary().Res_Com_Form6);
    ListView1 = new TListView(this);
    ListView1->SetName(u"ListView1"_s);
    ListView1->SetAlign(TAlignLayout::Client);
    ListView1->SetParent(PanelMain);
}


} // namespace kv
