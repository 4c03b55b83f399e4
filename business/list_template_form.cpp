// The list screen's set-up: its kind and columns, its sort choices, its
// creation (registration for scripts, the creation hook, user actions),
// its options, and the rules for going back and closing.
#include "business/list_template_form.h"

#include "business/list_template_design.h"
#include "business/list_template_kinds.h"
#include "business/user_actions.h"
#include "cloud/business_procedures.h"
#include "cloud/forms/form_building.h"
#include "cloud/forms/menu_right_frame.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/project_params.h"
#include "cloud/rz_mes.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "shell/forms/theme_style.h"
#include "platform/base/app_log.h"
#include "platform/base/localization.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/json_query.h"
#include "platform/rtl/json.h"
#include "platform/packs/ux_controls.h"
#include "platform/rtl/strings.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/panels.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/shapes.h"
#include "platform/ui/tool_glyphs.h"
#include "wrappers/ui/pro_controls.h"

namespace kv {

namespace {

// The project list that has recorded the first screen of its single
// project: nothing clears it, so only one screen per list becomes first.
const TFrmProjectList* gListWithFirstTemplateForm = nullptr;

// Gives null both when no component has that name and when it is of another type.
// BindDesignedControls uses many results unchecked, so the name and type here must agree with the
// form text.
template <class T> T* DesignedControl(TComponent* form, const char* name) {
    return dynamic_cast<T*>(form->FindComponent(QString::fromLatin1(name)));
}

// Only the value 1 switches such an option on; 2 counts as off. The picture option in
// SetFormOptions differs, as it accepts any value above 0.
bool ListTemplateOptionIsOne(const QString& module) {
    return GetProjectParam(module, QStringLiteral("Active")).Value_Integer == 1;
}

} // namespace

// The design has to be registered before the form's controls are built from it, so the constructor
// sees to it on each creation.
T_FrmBaseTemplateForm::T_FrmBaseTemplateForm(TComponent* AOwner) : TTemplateScreen(AOwner) {
    RegisterListTemplateDesign();
}

// The form owns these three queries, and deleting a null one does nothing. Code that frees or
// replaces one earlier must reset the pointer, or it would be freed twice.
T_FrmBaseTemplateForm::~T_FrmBaseTemplateForm() {
    delete LoadFormDataQry;
    delete FormThreadDataQry;
    delete SaveFormDataQry;
}

// Fills the control pointers, completes what the form text cannot express and connects the events.
// It must run before SetupTemplate and FormCreate, which use the pointers without looking them up
// again.
void T_FrmBaseTemplateForm::BindDesignedControls() {
    LytTopBar = DesignedControl<TToolBar>(this, "LytTopBar");
    BtnGoBack = DesignedControl<TSpeedButton>(this, "BtnGoBack");
    CmbSortField = DesignedControl<TUxComboBox>(this, "CmbSortField");
    BtnSortData = DesignedControl<TSpeedButton>(this, "BtnSortData");
    ImgRefresh = DesignedControl<TImage>(this, "ImgRefresh");
    BtnFormMenu = DesignedControl<TSpeedButton>(this, "BtnFormMenu");
    PnlFormActions = DesignedControl<TPanel>(this, "PnlFormActions");
    CmbUserActionList = DesignedControl<TUxComboBox>(this, "CmbUserActionList");
    BtnUserActions = DesignedControl<TButton>(this, "BtnUserActions");
    LblActionDescription = DesignedControl<TLabel>(this, "LblActionDescription");
    LblBrowse = DesignedControl<TLabel>(this, "LblBrowse");
    LblRecordCount = DesignedControl<TLabel>(this, "LblRecordCount");
    LblProjectName = DesignedControl<TLabel>(this, "LblProjectName");
    FormProgress = DesignedControl<TProgressBar>(this, "FormProgress");
    RecBody = DesignedControl<TRectangle>(this, "RecBody");
    FormListView = DesignedControl<TListView>(this, "FormListView");
    LytProListView = DesignedControl<TLayout>(this, "LytProListView");
    EdtSearch = DesignedControl<TKvProSearchEdit>(this, "EdtSearch");
    FormListBasket = DesignedControl<TListBox>(this, "FormListBasket");
    FormSearchBox = DesignedControl<TSearchBox>(this, "FormSearchBox");
    BtnAddNewRecord = DesignedControl<TButton>(this, "BtnAddNewRecord");
    RecBottomBar = DesignedControl<TToolBar>(this, "RecBottomBar");
    LblTotal = DesignedControl<TLabel>(this, "LblTotal");
    BtnPost = DesignedControl<TButton>(this, "BtnPost");

    // The refresh control is a picture: it shows the refresh role's icon.
    ImgRefresh->Bitmap()->SetImage(ToolGlyphImage(QStringLiteral("refreshtoolbutton"), 24));
    // The 115 units are the 90 above the footer plus its 25. The same 90 is added to a long
    // footer's measured height, so the two numbers belong together.
    FormListView->SetItemHeight(115);
    DesignStandardListItems(FormListView);
    // The form is the owner of this list and frees it, which is why the destructor does not
    // mention it.
    ImgList = new TImageList(this);
    ImgList->SetName(QStringLiteral("ImgList"));
    AddStatusSymbols(ImgList);
    FormListView->SetImages(ImgList);
    // Search is on before FormCreate runs, which looks among the list's children for the search
    // box and hooks its change event.
    FormListView->SetSearchVisible(true);
    FormListView->SetPullToRefresh(true);
    BuildProList();
    BuildBasketStyles();
    // The list's swipe button opens the record for editing instead of deleting it, hence this
    // caption. FormCreate replaces it with the localized one.
    FormListView->DeleteButtonText = QStringLiteral("Edit");
    BtnGoBack->OnClick = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::BtnGoBackClick>(this);
    BtnSortData->OnClick = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::BtnSortDataClick>(this);
    CmbSortField->OnChange = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::CmbSortFieldChange>(this);
    ImgRefresh->OnClick = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::ImgRefreshClick>(this);
    BtnUserActions->OnClick = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::BtnUserActionsClick>(this);
    FormListView->OnItemClickEx =
        TListViewItemClickEx::Bind<&T_FrmBaseTemplateForm::FormListViewItemClickEx>(this);
    FormListView->OnUpdateObjects =
        TListViewItemEvent::Bind<&T_FrmBaseTemplateForm::FormListViewUpdateObjects>(this);
    FormListView->OnDeletingItem =
        TListViewDeletingItem::Bind<&T_FrmBaseTemplateForm::FormListViewDeletingItem>(this);
    FormListView->OnFilter = TListViewFilterEvent::Bind<&T_FrmBaseTemplateForm::FormListViewFilter>(this);
    FormListView->OnPullRefresh = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::FormListViewPullRefresh>(this);
    BtnFormMenu->OnClick = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::BtnFormMenuClick>(this);
    BtnAddNewRecord->OnClick = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::BtnAddNewRecordClick>(this);
    BtnPost->OnClick = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::BtnPostClick>(this);
}

// Controls come first, then the kind, then FormCreate, and the base creation last. A custom list
// reports ftNone, so its FormCreate runs with an empty parameter ID; its opener calls
// SetupTemplate afterwards.
void T_FrmBaseTemplateForm::DoCreate() {
    BindDesignedControls();
    // An entity screen has its kind, columns and sort choices before its
    // creation reads any parameter.
    if (ClassTemplate() != ftNone) SetupTemplate(ClassTemplate());
    FormCreate(this);
    TTemplateScreen::DoCreate();
}

// The two parts are joined without a separator: table "ABC" and ID ".7" give "ABC.7". The result
// changes when SetupTemplate sets the kind or the ID, so a copy taken before that call is out of
// date after it.
QString T_FrmBaseTemplateForm::fFormTemplateName() const {
    return ListTemplateKind(CallTemplate).TableName + FormCustomParamID;
}

// Sets the kind, derives the column names from it and then refills the sort choices. It can run
// again on the same form, since it clears the old ID and choices first.
void T_FrmBaseTemplateForm::SetupTemplate(TFormTemplate ATemplate) {
    // The sort combo's change event is already connected, so filling it and selecting an entry may
    // fire CmbSortFieldChange. The flag stays true until the choices are complete.
    FormInSetupProgress = true;
    CallTemplate = ATemplate;
    const TListTemplateKind& kind = ListTemplateKind(ATemplate);
    // For ftNone and ftThreadDetails the prefix set earlier stays in force, so for these kinds it
    // has to be in place before the call.
    if (ATemplate != ftNone && ATemplate != ftThreadDetails) FieldNamePrefixStr = kind.FieldPrefix;

    // An ID left from an earlier setup would become part of the module prefix and send the
    // parameter reads below to the wrong module.
    FormCustomParamID.clear();
    if (ATemplate == ftBaseCustoms) {
        // Stands in when the opener gave no parameters; the names then take the defaults of a
        // fresh parameter set.
        const TOpenFormParams empty;
        const TOpenFormParams& p = CustomOpenParams ? *CustomOpenParams : empty;
        FormDisplayName = p.CustomFormDisplayName;
        FormGUIDFieldName = p.CustomFormGUIDFieldName;
        FormNameFieldName = p.CustomFormNameFieldName;
        FormCodeFieldName = p.CustomFormCodeFieldName;
        FormReferenceFieldName = p.CustomFormReferenceFieldName;
        FormCustomParamID = p.CustomParamID;
    } else {
        // A prefix "Item" gives Item_GUID, Item_Name, Item_Code and the display name "Item List".
        // The reference column below has one fixed name for all these kinds.
        FormGUIDFieldName = FieldNamePrefixStr + QStringLiteral("_GUID");
        FormNameFieldName = FieldNamePrefixStr + QStringLiteral("_Name");
        FormCodeFieldName = FieldNamePrefixStr + QStringLiteral("_Code");
        FormReferenceFieldName = QStringLiteral("Rec_Reference_GUID");
        FormDisplayName = FieldNamePrefixStr + QStringLiteral(" List");
    }

    // Items holds the captions and Values the column names, matched by index. Both must be cleared
    // and filled together, or a caption would sort by another column.
    CmbSortField->Items()->Clear();
    CmbSortField->Values()->Clear();
    const QString defs = GetProjectParam(fFormTemplateName(), QStringLiteral("SORT_FIELD_DEFS")).Value_Text;
    if (!defs.isEmpty()) {
        // The text is the members of one object: column name and caption.
        const std::unique_ptr<TKvJSONQuery> choices(
            JsonToQuery(QStringLiteral("[{") + defs + QStringLiteral("}]")));
        // The text "A_Name":"Name" becomes [{"A_Name":"Name"}], one row whose column A_Name gives
        // the sort column and whose value gives the caption. If no active query results, the combo
        // stays empty; the name and code defaults are not used.
        if (choices && choices->Active())
            for (int i = 0; i < choices->FieldCount(); ++i) {
                TField* column = choices->Fields()->Fields(i);
                CmbSortField->Items()->Add(column->AsString());
                CmbSortField->Values()->Add(column->FieldName());
            }
    } else {
        const QString entity = LocalizeTemplateWords(FieldNamePrefixStr);
        // Both halves of the text begin with a space because they are appended directly to the
        // entity word.
        CmbSortField->Items()->Add(entity + LocalizeText(QStringLiteral(" Name| İsim")));
        CmbSortField->Values()->Add(FormNameFieldName);
        CmbSortField->Items()->Add(entity + LocalizeText(QStringLiteral(" Code| Kod")));
        CmbSortField->Values()->Add(FormCodeFieldName);
    }
    // Each setup starts again with ascending order on the first choice.
    SortDirectionTag = QStringLiteral(":A");
    if (CmbSortField->Count() > 0) CmbSortField->SetItemIndex(0);
    FormInSetupProgress = false;

    // A custom list's actions are its own module's once its ID is known.
    if (ATemplate == ftBaseCustoms) FillUserActions();
}

// Fills the action combo and remembers the module it came from, because BtnUserActionsClick later
// reads the script from that same module. A custom list passes here twice: in FormCreate with an
// empty prefix and again at the end of SetupTemplate.
void T_FrmBaseTemplateForm::FillUserActions() {
    FUserActionModule = fFormTemplateName() + QStringLiteral(".SCRIPT.USERDEFINED");
    // A custom list without actions of its own keeps those of the empty
    // prefix, which its creation found before its ID was known.
    if (!FillUserActionCombo(CmbUserActionList, FUserActionModule) && CallTemplate == ftBaseCustoms) {
        FUserActionModule = QStringLiteral(".SCRIPT.USERDEFINED");
        FillUserActionCombo(CmbUserActionList, FUserActionModule);
    }
    const bool any = CmbUserActionList->Count() > 0;
    // With the first action selected, the run button has a valid index from the start.
    if (any) CmbUserActionList->SetItemIndex(0);
    PnlFormActions->SetVisible(any);
    CmbUserActionList->SetVisible(any);
    BtnUserActions->SetVisible(any);
}

// Runs once per form, after the controls are bound. It settles whether this is the first screen,
// hooks the search box, runs the OnCreate hook and loads the actions, the thread query and the
// theme. The parameter prefix is read in the middle, so an entity screen's kind must already be
// set.
void T_FrmBaseTemplateForm::FormCreate(TObject*) {
    wasFormItemClicked = false;
    TKvaApp* app = AppObject();

    // The first screen of a project the list opened by itself is the
    // run's home: it cannot close and its back button opens the profile.
    if (TFrmProjectList* list = FrmProjectList();
        list && list->AppSingleProject && gListWithFirstTemplateForm != list) {
        gListWithFirstTemplateForm = list;
        ThisFormIsFirst = true;
    }

    // The form text has no search box under this list, so the control's own box is found by its
    // type. The first match is taken.
    for (int i = 0; FormListView && i < FormListView->ChildrenCount(); ++i)
        if (auto* box = dynamic_cast<TSearchBox*>(FormListView->Child(i))) {
            ListViewSearchBox = box;
            break;
        }
    if (ListViewSearchBox) {
        // The list's own filtering stays; the count follows it.
        FListViewSearchFilter = ListViewSearchBox->OnChangeTracking;
        // The old handler must be saved before this assignment overwrites it. A second run of
        // FormCreate would store the form's own handler in FListViewSearchFilter in place of the
        // list's.
        ListViewSearchBox->OnChangeTracking =
            TNotifyEvent::Bind<&T_FrmBaseTemplateForm::OnSearchBoxChangeTracking>(this);
        ListViewSearchBox->SetTextPrompt(LocalizeText(QStringLiteral("Search Something ...|Bir Şey Ara...")));
        ListViewSearchBox->SetStyleLookup(QStringLiteral("editstyle"));
        SetControlMargins(ListViewSearchBox, 30, 0, 30, ListViewSearchBox->Margins()->Bottom());
    }

    // Stays hidden until SetFormOptions knows whether records may be added.
    BtnAddNewRecord->SetVisible(false);
    FormProgress->SetVisible(false);
    // With the design's caption and no application object the title ends in ">Template Form>",
    // with nothing after the last mark.
    SetCaption(Name() + QLatin1Char('>') + Caption() + QLatin1Char('>') +
               (app ? app->FAppUserDisplayName : QString()));

    const QString T = fFormTemplateName();
    // The name given here is the one RunFormScript uses, T + "Form". Scripts address the form by
    // it, so the two places must change together.
    if (app && ScriptEnvironment().EnvironmentScripter)
        app->PrepareScripter(ScriptEnvironment().EnvironmentScripter, this, T + QStringLiteral("Form"));

    // The hook's result is not looked at: a script that fails does not stop the creation.
    const QString onCreate = GetProjectParam(T + QStringLiteral(".SCRIPT.Form"), QStringLiteral("OnCreate")).Value_Text;
    if (!onCreate.isEmpty()) RunFormScript(onCreate);

    FillUserActions();

    // The form owns the query, so a former one is freed before its pointer is replaced. On the
    // first run it is null.
    delete SaveFormDataQry;
    SaveFormDataQry = ListProjectThreads(QStringLiteral("U02162678K"), QString());

    ImgRefresh->SetVisible(true);
    FormListView->DeleteButtonText = LocalizeText(QStringLiteral("Edit|Düzenle"));
    SetupFormTemplate();
}

// The theme may arrive after this call has returned, and ApplyTheme then runs from the callback.
// The catch covers only errors raised during the call itself.
void T_FrmBaseTemplateForm::SetupFormTemplate() {
    try {
        LoadThemeStyle(kvGeneralTheme, this, [this](TKvThemeStyle* style) { ApplyTheme(style); });
    } catch (const Exception& e) {
        // A theme that cannot be read leaves the list in its own colours.
        LogInfo(QStringLiteral("Lists"), QStringLiteral("List theme not applied: ") + e.Message());
    }
}

// A theme without a picture leaves the background as it is but still sets the two button colours.
void T_FrmBaseTemplateForm::ApplyTheme(TKvThemeStyle* style) {
    if (style->kvThemeBitmap()) {
        Fill()->SetKind(TBrushKind::Bitmap);
        Fill()->Bitmap()->SetBitmap(style->kvThemeBitmap());
        Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
    }
    BtnAddNewRecord->SetTintColor(AlphaColor(style->kvThemeMainColor));
    // Relies on DesignStandardListItems having added BTN_EDIT. Only the tint changes, so the
    // caption keeps its own colour.
    FormListView->ItemAppearanceObjects()->Find(QStringLiteral("BTN_EDIT"))->TintColor = style->kvThemeMainColor;
}

// Reads the options under the module prefix, so the kind, the custom ID and CallRecordOption must
// be set before. Every option is assigned anew, which makes a repeated call harmless to earlier
// values.
void T_FrmBaseTemplateForm::SetFormOptions() {
    const bool adds = CallRecordOption == froAddNew || CallRecordOption == froAddNewDetail;
    BtnAddNewRecord->SetVisible(adds && CallTemplate != ftMembers);
    // For ftMembers this is true while the button stays hidden, so the flag does not tell whether
    // the button can be seen.
    ParamAddNewIsActive = adds;

    const QString T = fFormTemplateName();
    ParamAddNewImageIsActive = ListTemplateOptionIsOne(T + QStringLiteral(".AddImage"));
    ParamImageInListView = GetProjectParam(T + QStringLiteral(".ImageInList"), QStringLiteral("Active")).Value_Integer > 0;
    ParamEditRecordIsActive = ListTemplateOptionIsOne(T + QStringLiteral(".EditRecord"));
    ParamCamBarcodeIsActive = ListTemplateOptionIsOne(T + QStringLiteral(".CAMBARCODE"));
    ParamRESTRICT_RECORDS = GetProjectParam(T, QStringLiteral("RESTRICT_RECORDS")).Value_Integer;

    // A Size of "200" gives the suffix "_200", which is put into the picture links. It is cleared
    // first so that no old suffix remains when pictures are off or no size is given.
    ParamImageSizeInListView.clear();
    if (ParamImageInListView) {
        const QString size = GetProjectParam(T + QStringLiteral(".ImageInList"), QStringLiteral("Size")).Value_Str;
        if (!size.isEmpty()) ParamImageSizeInListView = QStringLiteral("_") + size;
    }
}

// A missing application or an empty script counts as success, so false always means that a script
// ran and failed.
bool T_FrmBaseTemplateForm::RunFormScript(const QString& AScript) {
    TKvaApp* app = AppObject();
    if (!app || AScript.isEmpty()) return true;
    return app->ExecScriptInNewScripter(AScript, this, fFormTemplateName() + QStringLiteral("Form"));
}

void T_FrmBaseTemplateForm::BtnUserActionsClick(TObject*) {
    // The index is -1 when nothing is selected. The upper check keeps the lookup in Values within
    // its bounds.
    const int index = CmbUserActionList->ItemIndex();
    if (index < 0 || index >= CmbUserActionList->Values()->Count()) return;
    // The script is read at the click and not when the combo is filled, so the combo holds only
    // its parameter name.
    const QString script =
        GetProjectParam(FUserActionModule, CmbUserActionList->Values()->Strings(index)).Value_Text;
    TKvaApp* app = AppObject();
    if (!app) return;
    app->FResumeLocalEvent = true;
    // An empty script is passed over without a message; a failed one shows the scripter's log.
    if (!script.isEmpty() && !RunFormScript(script)) RzMes(app->LocalScripterLog);
}

void T_FrmBaseTemplateForm::BtnFormMenuClick(TObject*) {
    ShowMenuRight(this);
}

// There are two ways back. A screen opened from the main form returns to the project list, or to
// the user profile if it is the first screen. Any other screen empties its lists and brings its
// calling form to the front.
void T_FrmBaseTemplateForm::BtnGoBackClick(TObject*) {
    // The side menu was opened for this form, so it is removed before the form hides or closes.
    FreeMenuRight();
    TKvaApp* app = AppObject();
    TFrmProjectList* list = FrmProjectList();
    if (BackForm && BackForm->ClassName() == QLatin1String("TAppMainForm")) {
        // This branch leaves the form open, since CloseQuery would refuse to close it anyway.
        if (list && list->AppSingleProject && ThisFormIsFirst) {
            if (app) app->CallUserProfile(this);
            return;
        }
        if (list) list->Show();
        Hide();
        Close();
        return;
    }
    ClearLists();
    Hide();
    if (BackForm) {
        BackForm->Activate();
        BackForm->BringToFront();
    }
    // Closing comes last because a pick list still hands its choice to BackForm in DoClose, so the
    // calling form must exist until then.
    Close();
}

// The transfer sits here and not in the back button, so it happens however the pick list is
// closed. It comes before the base DoClose, while the form's values are still in place.
void T_FrmBaseTemplateForm::DoClose(TCloseAction& Action) {
    if (CallDisplayType == fdtGuide) {
        GuideValuesTransferToBackForm();
        Hide();
    }
    TTemplateScreen::DoClose(Action);
}

// The first screen refuses every request to close, including a Close call from its own code. For
// other screens the base class decides.
bool T_FrmBaseTemplateForm::CloseQuery() {
    if (ThisFormIsFirst) return false;
    return TTemplateScreen::CloseQuery();
}

} // namespace kv
