/*
 * Builds a small tool window around a read-only memo and leaves the making of the text to the
 * designer window: refreshing calls Refresh_Dfm there, and exporting refreshes first and then
 * saves Memo1. MainForm is not set by the constructor; while it is null, refreshing does nothing
 * and the window keeps its own position.
 */
#include "designer/form_text_page.h"

#include "designer/designer_window.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/buttons.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/layouts.h"

namespace kv {

using namespace Qt::StringLiterals;

TFormDfm::TFormDfm(TComponent* AOwner) : TForm(AOwner, 0) {
    SetCaption(u"DFM"_s);
    SetClientWidth(400);
    SetClientHeight(500);
    auto* bar = new TLayout(this);
    bar->SetAlign(TAlignLayout::Bottom);
    bar->SetHeight(36);
    bar->SetParent(this);
    Button1 = new TButton(this);
    Button1->SetName(u"Button1"_s);
    Button1->SetText(u"Export"_s);
    Button1->SetAlign(TAlignLayout::Right);
    Button1->SetParent(bar);
    Button1->OnClick = TNotifyEvent::Bind<&TFormDfm::Button1Click>(this);
    Button2 = new TButton(this);
    Button2->SetName(u"Button2"_s);
    Button2->SetText(u"Refresh"_s);
    Button2->SetAlign(TAlignLayout::Right);
    Button2->SetParent(bar);
    Button2->OnClick = TNotifyEvent::Bind<&TFormDfm::Button2Click>(this);
    Memo1 = new TUxMemo(this);
    Memo1->SetName(u"Memo1"_s);
    Memo1->SetReadOnly(true);
    Memo1->SetAlign(TAlignLayout::Client);
    Memo1->SetParent(this);
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetFilter(u"*.dfm|*.dfm"_s);
    SaveDialog1->SetTitle(u"Bir çıktı yeri seçin"_s);
}

QString TFormDfm::ExportFileName(const QString& AChosen) {
    return AChosen.endsWith(u".dfm"_s) ? AChosen : AChosen + u".dfm"_s;
}

void TFormDfm::Button2Click(TObject*) {
    if (MainForm) MainForm->Refresh_Dfm();
}

// When no form is being designed, the refresh raises and the export ends before the dialog opens.
// Cancelling the dialog writes nothing.
void TFormDfm::Button1Click(TObject* Sender) {
    Button2Click(Sender);
    if (!SaveDialog1->Execute()) return;
    Memo1->Lines()->SaveToFile(ExportFileName(SaveDialog1->FileName()), teDefault);
}

void TFormDfm::DoShow() {
    if (MainForm) {
        // With the designer window at top 100 and 700 high, a page 500 high gets top 300, so both
        // end at 800.
        SetTop(MainForm->Top() + MainForm->Height() - Height());
        SetLeft(MainForm->Left() - Width());
    }
    TForm::DoShow();
}

} // namespace kv
