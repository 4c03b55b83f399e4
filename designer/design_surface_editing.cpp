// The design surface's editing commands: insert of a palette class, the
// z order, copy, paste and delete. They act on the live design form and
// the selection; nothing is recorded for undo.

#include "designer/designer_error.h"
#include "designer/designer_facade.h"
#include "designer/designer_pages.h"
#include "designer/designer_palette.h"
#include "designer/designer_window.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/form_text_parser.h"
#include "platform/rtl/form_text_printer.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/form_text_writer.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/list_box.h"
#include "platform/ui/tree_view.h"

#include <functional>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

int DirectChildrenOfClass(TCommonCustomForm* form, const QString& className) {
    int count = 0;
    for (TFmxObject* child : form->ChildList())
        if (child->ClassName() == className) ++count;
    return count;
}

} // namespace

bool TForm_FFM_Main::DesignNameTaken(const QString& AName, const TComponent* AExcept) const {
    bool taken = false;
    if (TCommonCustomForm* form = FFacade->EditCtrl)
        VisitComponentTree(form, [&](TComponent* c) {
            if (c != AExcept && c->Name().compare(AName, Qt::CaseInsensitive) == 0) taken = true;
        });
    return taken;
}

QString TForm_FFM_Main::FreeDesignName(const QString& AClassName, int AFirst) const {
    // The class name without its T, numbered: KvButton1, KvButton2...
    int n = AFirst;
    while (DesignNameTaken(AClassName.mid(1) + QString::number(n), nullptr)) ++n;
    return AClassName.mid(1) + QString::number(n);
}

void TForm_FFM_Main::InsertControl(const TPointF& P) {
    SP = P;
    TCommonCustomForm* form = FFacade->EditCtrl;
    const int index = ListBoxObjects->ItemIndex();
    const std::vector<rDesignerPaletteRow>& palette = DesignerPalette();
    TClass controlClass = index >= 0 && index < int(palette.size()) ? GetClass(palette[index].Class_) : nullptr;
    if (!controlClass || !controlClass->InheritsFrom(TControl::StaticClass()) || !controlClass->FCreateComponent)
        throw wFFM(u"Nesne türü uyumsuz"_s);
    TPointF at = P;
    TObject* target = HitTestDesign(form, at, THitMode::Insert, false);
    if (target && !IsContainerControl(target)) {
        auto* hit = static_cast<TControl*>(target);
        at.X += hit->Position()->X();
        at.Y += hit->Position()->Y();
        target = hit->Parent();
    }
    SelectCtrl(nullptr);
    auto* control = static_cast<TControl*>(controlClass->FCreateComponent(nullptr));
    try {
        // Counting the form's direct children alone would repeat a name
        // used inside a container, and the form text would not read back.
        control->SetName(FreeDesignName(control->ClassName(), 1 + DirectChildrenOfClass(form, control->ClassName())));
        control->SetClipParent(true);
        control->SetClipChildren(true);
        control->Position()->SetPoint(at);
        control->SetParent(target ? static_cast<TFmxObject*>(target) : form);
    } catch (...) {
        TObject::Free(control);
        throw;
    }
    Application()->ProcessMessages();
    SelectCtrl(control);
    Refresh_FFM(false);
    std::unique_ptr<TBitmap> shot(control->MakeScreenshot());
    R_M->Bitmap()->Assign(shot.get());
    ListBoxObjects->SetItemIndex(-1);
}

void TForm_FFM_Main::MenuItem3Click(TObject*) {
    TControl* control = CatchedControl();
    if (!control) return;
    control->BringToFront();
    SelectCtrl(fCatchedCtrl);
}

void TForm_FFM_Main::MenuItem4Click(TObject*) {
    TControl* control = CatchedControl();
    if (!control) return;
    control->SendToBack();
    SelectCtrl(fCatchedCtrl);
}

void TForm_FFM_Main::SurfaceKey(std::uint16_t Key, TShiftState Shift) {
    if (Shift.Contains(ssCtrl) && Key == 'C')
        CopyCtrl();
    else if (Shift.Contains(ssCtrl) && Key == 'V')
        PasteCtrl();
    else if (Key == vkDelete)
        DeleteCtrl();
}

void TForm_FFM_Main::CopyCtrl() {
    Pano->Clear();
    if (!fCatchedCtrl) {
        ShowMessage(u"Nesne kopyalanamıyor"_s);
        return;
    }
    TControl* control = CatchedControl();
    if (!control) {
        ShowMessage(u"Bu nesne kopyalanamaz"_s);
        return;
    }
    TFormTextWriter writer;
    const QByteArray text = PrintFormText(writer.WriteComponent(control)).toUtf8();
    Pano->WriteBuffer(text.constData(), text.size());
}

void TForm_FFM_Main::PasteCtrl() {
    if (Pano->Size() == 0) {
        ShowMessage(u"Pano boş"_s);
        return;
    }
    if (!fCatchedCtrl) {
        ShowMessage(u"Nesne yapıştırılamıyor"_s);
        return;
    }
    // Only a container takes the copy: a button holding a button would be
    // saved as a form the client cannot show as drawn.
    if (!IsContainerControl(fCatchedCtrl)) {
        ShowMessage(u"Nesne buraya yapıştırılamıyor"_s);
        return;
    }
    TCommonCustomForm* form = FFacade->EditCtrl;
    TControl* copy = nullptr;
    try {
        QByteArray text(qsizetype(Pano->Size()), '\0');
        Pano->SetPosition(0);
        Pano->ReadBuffer(text.data(), text.size());
        TFormTextReader reader;
        copy = ObjectAs<TControl>(reader.ReadComponent(ParseFormText(QString::fromUtf8(text)), nullptr, nullptr));
        if (!copy) throw wFFM(u"Nesne okunamadı"_s);
    } catch (...) {
        ShowMessage(u"Nesne okunamadı"_s);
        return;
    }
    try {
        // A copy and its children keep their names unless the form has them
        // already: names repeat nowhere in a form.
        VisitComponentTree(copy, [&](TComponent* c) {
            if (!c->Name().isEmpty() && DesignNameTaken(c->Name(), nullptr))
                c->SetName(FreeDesignName(c->ClassName(), 1 + DirectChildrenOfClass(form, c->ClassName())));
        });
        auto* target = static_cast<TFmxObject*>(fCatchedCtrl);
        // A copy pasted where its original stands would cover it exactly,
        // as if nothing had been pasted: it steps down and right by one
        // grid step past every place already taken.
        const auto taken = [target](const TPointF& at) {
            for (TFmxObject* child : target->ChildList())
                if (auto* sibling = ObjectAs<TControl>(child); sibling && sibling->Position()->Point() == at) return true;
            return false;
        };
        while (taken(copy->Position()->Point()))
            copy->Position()->SetPoint(copy->Position()->Point() + TPointF(kDesignGrid, kDesignGrid));
        copy->SetParent(target);
    } catch (...) {
        TObject::Free(copy);
        ShowMessage(u"Nesne yapıştırılamadı"_s);
        return;
    }
    Refresh_FFM(false);
}

void TForm_FFM_Main::DeleteCtrl() {
    TTreeViewItem* item = FormStructer->TreeViewStructer->Selected();
    if (!item) {
        ShowMessage(u"Not Selected"_s);
        return;
    }
    if (fCatchedCtrl == FFacade->EditCtrl || item->Data() == FFacade->EditCtrl) {
        ShowMessage(u"Kök nesne silinemez"_s);
        return;
    }
    if (MessageDlg(u"Nesne silinecek"_s, TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel},
                   0) != mrOk)
        return;
    try {
        auto* object = ObjectAs<TFmxObject>(item->Data());
        if (!object) throw wFFM(u"Dahili hata: Nesne silinemedi"_s);
        object->SetParent(nullptr);
        TObject::Free(object);
        SelectCtrl(nullptr);
        Refresh_FFM(false);
    } catch (...) {
        throw wFFM(u"Dahili hata: Nesne silinemedi"_s);
    }
}

} // namespace kv
