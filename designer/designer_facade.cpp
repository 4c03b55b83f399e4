#include "designer/designer_facade.h"

#include "designer/designer_dictionary.h"
#include "designer/designer_window.h"
#include "designer/starter_splash.h"
#include "designer/unit_json.h"
#include "platform/ui/application.h"
#include "platform/ui/switch.h"

namespace kv {

using namespace Qt::StringLiterals;

cFFM::cFFM(TComponent* AOwner) : TComponent(AOwner) {}

cFFM::~cFFM() {
    if (Started()) Terminate();
    Files.clear();
}

void cFFM::CheckNotStarted() const {
    if (Started()) throw wFFM(u"Designer already started"_s);
}

void cFFM::QuickIDE(TCommonCustomForm* AForm) {
    if (!AForm) throw wFFM(u"Editing Control is not assigned"_s);
    CheckNotStarted();
    Files.clear();
    EditCtrl = AForm;
    // The live form belongs to the running project, which may free it.
    FLiveForm = AForm;
    AForm->FreeNotification(this);
    DesignForm = new TForm_FFM_Main(this);
    DesignForm->SetQuickMode();
    DesignForm->SizeDesignImage();
    DesignForm->Show();
}

void cFFM::IDE(const arFFM_File& AFiles) {
    CheckNotStarted();
    std::unique_ptr<TForm_FFM_Starter> splash(new TForm_FFM_Starter());
    splash->Show();
    Application()->ProcessMessages();
    Files = AFiles;
    EditCtrl = nullptr;
    DesignForm = new TForm_FFM_Main(this);
    DesignForm->SetFullMode();
    DesignForm->Show();
    DesignForm->Refresh_Files();
    Application()->ProcessMessages();
}

void cFFM::IDE(const QString& AJson) { IDE(ReadUnitJson(AJson)); }

QString cFFM::FilesToJson() const { return UnitsToJson(Files); }

void cFFM::Terminate() {
    if (!Started()) throw wFFM(u"Designer not started"_s);
    // A design form on the surface goes with the window; a live form stays
    // the project's.
    if (FLiveForm) FLiveForm->RemoveFreeNotification(this);
    FLiveForm = nullptr;
    EditCtrl = nullptr;
    TForm_FFM_Main* window = DesignForm;
    DesignForm = nullptr;
    window->Hide();
    TObject::Free(window);
    // The units keep their texts; their editors and forms were the window's.
    for (rFFM_File& file : Files) {
        file.CodCtrl = nullptr;
        file.DfmCtrl = nullptr;
        file.DesCtrl = nullptr;
        file.Events = nullptr;
    }
}

void cFFM::Language_Set(const QString& ALanguage) { SetDictionaryLanguage(ALanguage); }

void cFFM::SetDarkMode(bool AValue) {
    FDarkMode = AValue;
    if (!Started()) throw wFFM(u"Designer not started"_s);
    // The switch runs its handler when it changes; otherwise it runs here.
    if (DesignForm->Switch1->IsChecked() != AValue)
        DesignForm->Switch1->SetIsChecked(AValue);
    else
        DesignForm->ApplyTheme();
}

void cFFM::Notification(TComponent* AComponent, TOperation AOperation) {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation != opRemove) return;
    if (AComponent == FLiveForm) {
        FLiveForm = nullptr;
        EditCtrl = nullptr;
        if (DesignForm) DesignForm->EditCtrlGone();
    }
    if (AComponent == DesignForm) DesignForm = nullptr;
}

} // namespace kv
