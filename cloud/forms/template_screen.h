#pragma once
// TTemplateScreen: what the open-form host (open_form_host.cpp) knows of a
// built-in list screen. The screens themselves (one class per template
// kind) live above the cloud forms and come from a factory by kind that
// their library installs; the host creates one per request, hands it the
// open parameters and the values of the screen it was opened from, lets
// it set itself up and load, and shows it modally.
//
// The breadcrumb label and the project-name label belong to the screen's
// own design: a screen points LblBrowse and LblProjectName at them, and
// the host leaves a label it was not given alone.

#include "environment/open_form_params.h"
#include "platform/ui/form.h"

#include <functional>

namespace kv {

class TLabel;

class TTemplateScreen : public TForm {
    KV_OBJECT(TTemplateScreen, TForm)
public:
    using TForm::TForm;

    // The parameters the screen was opened with (the caller's object).
    TOpenFormParams* CustomOpenParams = nullptr;
    // The form to return to.
    TCommonCustomForm* BackForm = nullptr;
    TFormRecordOption CallRecordOption = froReadOnly;
    TFormFilterOption CallFilterOption = ffoNoFilter;
    TFormListObject CallListObject = loDefault;
    // The record selected on the calling list: its GUID and its filter.
    QString BackFormGUIDFiledValue;
    QString BackFormSelectedFilter;
    // The record last selected on this screen.
    QString FormGUIDFieldValue;
    QString FormNameFieldValue;
    QString FormSelectedFilter;
    TLabel* LblBrowse = nullptr;
    TLabel* LblProjectName = nullptr;

    // The kind's columns, options and hooks (the custom list reads its
    // columns from CustomOpenParams).
    virtual void SetupTemplate(TFormTemplate ATemplate) = 0;
    // What the record and filter options allow on the screen.
    virtual void SetFormOptions() = 0;
    // Loads the records and builds the list for the display type.
    virtual void LoadFormOnStyle(TFormDisplayType ADisplayType) = 0;
};

// Makes a new screen of the template kind with the owner (both creation
// phases done), or nil when this client has no screen of that kind.
using TTemplateScreenFactory = std::function<TTemplateScreen*(TFormTemplate ATemplate, TComponent* AOwner)>;
// The installed factory; returns the previous one.
TTemplateScreenFactory SetTemplateScreenFactory(TTemplateScreenFactory AFactory);
const TTemplateScreenFactory& TemplateScreenFactory();

// The thread record form for a thread request (kind ftThreads), with the
// form to return to (nil: none); installed with the thread record form.
using TThreadFormShower = std::function<void(TCommonCustomForm* ABackForm)>;
TThreadFormShower SetThreadFormShower(TThreadFormShower AShower);
const TThreadFormShower& ThreadFormShower();

} // namespace kv
