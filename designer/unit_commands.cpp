// The designer window's unit commands: save, new, delete and run. Units
// live only in the facade's list; saves and deletions reach the host
// through the facade's events, record GUIDs come from it, and running is
// the host's business.
#include "designer/designer_window.h"

#include "designer/designer_dictionary.h"
#include "designer/designer_error.h"
#include "designer/designer_facade.h"
#include "designer/new_unit_wizard.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/style_set.h"
#include "platform/ui/tab_set.h"

#include <QRegularExpression>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// A new unit, as the designer makes it (its controls come with the next
// rebuild).
rFFM_File NewUnitRecord(const QString& name, int kind, const mFFM_GetGuid& getGuid) {
    if (!getGuid) throw wFFM(u"DoGetGuid is not assigned"_s);
    rFFM_File file;
    file.IsOpen = true;
    file.ModName = QLatin1String(kFFMUnitModule);
    file.Name = name;
    file.Kind = std::uint8_t(kind == 2 ? 2 : 1);
    if (file.Kind == 1) {
        file.ValStr = u"NXLibrary"_s;
        file.Guid_Cod = getGuid(name, u"NXLibrary"_s);
        return file;
    }
    // The code record of a form unit is a form code unit: with the design's
    // kind a host would store a record the unit loader passes over.
    file.ValStr = u"NXFormCode"_s;
    file.Guid_Cod = getGuid(name, u"NXFormCode"_s);
    file.Guid_Des = getGuid(name + u".dfm"_s, u"NXFormDesign"_s);
    file.Content_Cod = QStringList{u"(*{$Form T"_s + name + u", "_s + name + u".dfm}*)"_s, QString()};
    file.Content_Des = QStringList{u"object "_s + name + u": T"_s + name, u"end"_s};
    return file;
}

} // namespace

void TForm_FFM_Main::ShowCommandError(const std::exception_ptr& error, const QString& otherText) {
    try {
        std::rethrow_exception(error);
    } catch (const wFFM& e) {
        ShowMessage(DictionaryFormat(Dictionary().Res_Err_SysErrorW, e.Message()));
    } catch (...) {
        ShowMessage(otherText);
    }
}

void TForm_FFM_Main::SaveActiveUnit() {
    if (TabSet1->TabCount() == 0) return;
    try {
        rFFM_File& file = FFacade->Files.at(fOpenedTab);
        // Both texts are made before either changes.
        QStringList design = file.Content_Des;
        if (file.Kind == 2) {
            Refresh_Dfm();
            design = MemoDfm->Lines()->ToStringList();
        }
        const QStringList code = file.CodCtrl ? file.CodCtrl->Lines()->ToStringList() : file.Content_Cod;
        file.Content_Des = design;
        file.Content_Cod = code;
        if (FFacade->OnSave) FFacade->OnSave(file);
        TabSet1->SetTabText(TabSet1->TabIndex(), file.Name);
    } catch (...) {
        ShowCommandError(std::current_exception(), Dictionary().Res_Err_Unknown);
    }
}

void TForm_FFM_Main::NewUnit() {
    std::unique_ptr<TForm_FFM_Wizard_NewUnit> wizard(new TForm_FFM_Wizard_NewUnit(this));
    ApplyStyleSet(wizard.get(), static_cast<TColorStyleSet*>(StyleBook()));
    wizard->ShowModal();
    if (!wizard->IsOK) return;
    try {
        const int kind = wizard->FileKind;
        const QString name = wizard->UName;
        wizard.reset();
        static const QRegularExpression unitName(u"^[a-zA-Z0-9]+$"_s);
        arFFM_File& files = FFacade->Files;
        // Two units of one name would share one design when read again.
        const bool used = std::any_of(files.begin(), files.end(), [&](const rFFM_File& f) { return f.Name == name; });
        if (!unitName.match(name).hasMatch() || used) {
            ShowMessage(DictionaryFormat(Dictionary().Res_Err_InvalidName, name));
            return;
        }
        files.push_back(NewUnitRecord(name, kind, FFacade->DoGetGuid));
        if (TabSet1->TabCount() > 0) TabSet1->SetTabIndex(0);
        Refresh_Files();
        ApplyTheme();
        TabSet1->SetTabIndex(TabSet1->TabCount() - 1);
        ReapplyTheme();
    } catch (...) {
        ShowCommandError(std::current_exception(), Dictionary().Res_Err_Unknown);
    }
}

void TForm_FFM_Main::DeleteActiveUnit() {
    arFFM_File& files = FFacade->Files;
    if (TabSet1->TabCount() == 0 || fOpenedTab < 0 || fOpenedTab >= int(files.size())) return;
    if (files[fOpenedTab].ModName != QLatin1String(kFFMUnitModule)) return;
    if (MessageDlg(u"Birim silinecek"_s, TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                   0) != mrYes)
        return;
    // The save reports its own failure; the deletion goes on.
    SaveActiveUnit();
    try {
        const int index = fOpenedTab;
        if (FFacade->OnDelete) FFacade->OnDelete(files.at(index));
        TabSet1->SetTabIndex(0);
        FreeUnitObjects(files.at(index));
        files.erase(files.begin() + index);
        Refresh_Files();
        ReapplyTheme();
        if (TabSet1->TabCount() > 0) TabSet1->SetTabIndex(0);
    } catch (...) {
        ShowCommandError(std::current_exception(), Dictionary().Res_Err_Unknown);
    }
}

void TForm_FFM_Main::RunProject() {
    if (!FFacade->OnRun) return;
    try {
        FFacade->OnRun();
    } catch (...) {
        ShowCommandError(std::current_exception(), Dictionary().Res_Err_SysError);
    }
}

} // namespace kv
