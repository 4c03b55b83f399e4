#pragma once
// cFFM: the form designer's facade. A host makes it, sets the events it
// wants and starts the designer one of two ways:
//
//   QuickIDE(form)   the designer window on a live form of a running
//                    project: no units, no code, no saving;
//   IDE(units)       the designer window on a project's units (records, or
//                    the unit JSON, see unit_json.h): code and designs are
//                    edited, units added and deleted; saves, deletions and
//                    run requests reach the host through the events.
//
// Started means the window exists (DesignForm); a second start is refused.
// Closing the window only hides it; Terminate (or freeing the facade)
// frees it.

#include "designer/designer_error.h"
#include "designer/unit_record.h"
#include "platform/rtl/component.h"

namespace kv {

class TCommonCustomForm;
class TForm_FFM_Main;

class cFFM : public TComponent {
    KV_OBJECT(cFFM, TComponent)
public:
    using wFFM = kv::wFFM;

    explicit cFFM(TComponent* AOwner);
    ~cFFM() override;

    void QuickIDE(TCommonCustomForm* AForm);
    void IDE(const arFFM_File& AFiles);
    void IDE(const QString& AJson);
    QString FilesToJson() const;
    void Terminate();
    void Language_Set(const QString& ALanguage);

    bool DarkMode() const { return FDarkMode; }
    void SetDarkMode(bool AValue);
    bool Started() const { return DesignForm != nullptr; }

    // The form on the design surface (quick design: the live form).
    TCommonCustomForm* EditCtrl = nullptr;
    arFFM_File Files;
    TForm_FFM_Main* DesignForm = nullptr;

    mFFM_NotifyW OnSave;
    mFFM_NotifyW OnDelete;
    mFFM_Notify OnRun;
    mFFM_GetGuid DoGetGuid;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    void CheckNotStarted() const;
    TCommonCustomForm* FLiveForm = nullptr; // quick design's form, told of when freed
    bool FDarkMode = false;
};

} // namespace kv
