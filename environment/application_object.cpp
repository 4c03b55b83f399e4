/*
 * Builds and tears down the application object that scripts work with, keeps the process-wide
 * folder settings and factories beside it, and registers its members under their script names. The
 * settings live in function-local statics and outlast the object, so a factory must be installed
 * before the step that uses it: the main form's before construction, the downloader's before
 * LoadByProject. LoadByProject needs both GUIDs set; it makes the project's folder and then
 * publishes its path. Screens are opened through events, and without a handler the call raises.
 * The setters fill slots that the database, location and copy methods read.
 */
#include "environment/application_object.h"

#include "environment/designer_class_table.h"
#include "environment/selected_info.h"
#include "languages/product_scripter.h"
#include "platform/data/json_query.h"
#include "platform/data/kv_sqlite_query.h"
#include "platform/data/uni_query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/live_objects.h"
#include "platform/rtl/reflection_published.h"
#include "platform/rtl/string_list.h"
#include "platform/base/localization.h"
#include "platform/ui/bitmap.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace kv {

namespace {

// An empty text means that no folder has been chosen; ProjectsPath then works out the default and
// stores it here.
QString& ProjectsPathSetting() {
    static QString path;
    return path;
}

// Written by LoadByProject and emptied by ForgetProjectFilesPath. The destructor does not touch
// it, so it keeps naming the last project's folder until one of the two runs.
QString& ProjectFilesPathValue() {
    static QString path;
    return path;
}

// Empty until a factory is installed; LoadByProject then leaves the project without a downloader.
TAssetDownloaderFactory& AssetDownloaderFactory() {
    static TAssetDownloaderFactory factory;
    return factory;
}

// Read once in each construction, so a factory installed later takes effect with the next
// application object.
TMainFormFactory& MainFormFactory() {
    static TMainFormFactory factory;
    return factory;
}

// Adds the slash only where it is missing: "/data/p" becomes "/data/p/" and "/data/p/" stays. An
// empty text would become "/", the root, which is why SetProjectsPath tests for empty first.
QString WithSlash(QString path) {
    if (!path.endsWith(u'/')) path += u'/';
    return path;
}

// GUIDs name folders, so only GUID-shaped texts may: nothing from the cloud
// reaches outside the Projects folder.
void CheckGuid(const QString& guid, const char* what) {
    // Compiled once and reused. It wants hexadecimal groups of 8, 4, 4, 4 and 12 digits in either
    // case, with the braces optional; an empty text, or one with a slash or a dot in it, does not
    // match.
    static const QRegularExpression shape(QStringLiteral(
        "^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
    if (!shape.match(guid).hasMatch())
        throw EArgumentException(QStringLiteral("%1 is not a GUID: \"%2\"").arg(QLatin1String(what), guid));
}

} // namespace

// Returns the pointer by reference so that the code which creates the object can register it. The
// constructor does not do this itself. Null means there is no application object, and readers such
// as LiveApp test for it.
TKvaApp*& AppObject() {
    static TKvaApp* app = nullptr;
    return app;
}

// The default is worked out at the first call and then kept. With "/data/app" as the platform's
// data folder it is "/data/app/Projects/". The result ends in a slash whether it was set or worked
// out, and the callers append to it directly.
QString ProjectsPath() {
    QString& path = ProjectsPathSetting();
    if (path.isEmpty())
        path = WithSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) +
               QStringLiteral("Projects/");
    return path;
}

// An empty path brings the default back at the next ProjectsPath call. Load and LoadByProject copy
// the path into the object's own fields, so a change made after them shows there only when they
// run again.
void SetProjectsPath(const QString& path) {
    ProjectsPathSetting() = path.isEmpty() ? QString() : WithSlash(path);
}

// Lets code without an application object at hand find the open project's folder; empty until a
// LoadByProject has succeeded.
QString ProjectFilesPath() {
    return ProjectFilesPathValue();
}

void ForgetProjectFilesPath() {
    ProjectFilesPathValue().clear();
}

// Passing an empty factory switches the downloader off for projects loaded from then on; one
// already made stays.
void SetAssetDownloaderFactory(TAssetDownloaderFactory factory) {
    AssetDownloaderFactory() = std::move(factory);
}

void SetMainFormFactory(TMainFormFactory factory) {
    MainFormFactory() = std::move(factory);
}

// What is made with this as its owner, such as the main scripter, goes with the component; the
// objects made without an owner are freed by name in the destructor. A new ownerless object here
// needs its line there.
TKvaApp::TKvaApp(TComponent* AOwner) : TComponent(AOwner) {
    static std::uint64_t made = 0;
    // The count starts at 1 and rises with each object made, so two application objects never
    // share a number, even if the second lands at the address of the first. Delayed calls keep the
    // number and compare it before they run.
    FGeneration = ++made;
    // A global pointer, overwritten here and freed in the destructor. The previous application
    // object must therefore be gone before the next one is made.
    GlobalSelectedInfo() = new TPSelectedInfo();
    ScripterList = new TStringList();
    MainScripter = new NXOScripter(this, slPascal);
    FOpenFormParams = new TOpenFormParams();
    FOpenFormParams->CustomDataSource = new TKvJSONQuery(this);
    FCommonResultJSON = new TStringList();
    FGlobalVariableStringList = new TStringList();
    // The factory receives this object while it is still being built, so it runs after the lists,
    // the main scripter and the open-form parameters are in place. Without a factory no main form
    // is made here.
    if (MainFormFactory()) FFormMain = MainFormFactory()(this);
    FHoldScreen = false;
    FillDesignerComponentClasses();
}

TKvaApp::~TKvaApp() {
    // The slot is the script's to fill; a dialog that still lives there
    // goes with the application object.
    TObject::Free(kvTaskDialog);
    // FreeAndNil also clears the pointers, so code that runs during the rest of the teardown finds
    // null: GetFormVariable answers with an empty text, and Notification skips the scripter list.
    FreeAndNil(GlobalSelectedInfo());
    FreeAndNil(ScripterList);
    FreeAndNil(FOpenFormParams);
    FreeAndNil(FCommonResultJSON);
    FreeAndNil(FGlobalVariableStringList);
    FreeAndNil(Downloader);
    SetHoldScreen(false);
    // Clears the registration only if it still points here, so that a newer object already
    // registered is kept. From then on LiveApp finds no match for this generation, and waiting
    // timers end without calling their routine.
    if (AppObject() == this) AppObject() = nullptr;
    // The objects it made go with their slots; whatever a script put in a
    // slot is the script's.
}

// Gives code that writes a picture a bitmap in every case. A bitmap already in the slot is used as
// it is; when the slot is empty or holds an object of another class, the application object's own
// bitmap takes its place.
TBitmap* TKvaApp::GlobalBitmapForWriting() {
    if (auto* bitmap = ObjectAs<TBitmap>(FGlobalBitmap)) return bitmap;
    // Made once and held apart from the slot. If a script empties GlobalBitmap, the next call puts
    // the same bitmap back, with whatever was last drawn on it.
    if (!FMadeGlobalBitmap) FMadeGlobalBitmap.Keep(new TBitmap());
    FGlobalBitmap = FMadeGlobalBitmap.Get();
    return FMadeGlobalBitmap;
}

// Keeps the scripter list free of pointers to components that are being destroyed. The base class
// is told first, so its own bookkeeping is done for each operation.
void TKvaApp::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The destructor frees the list before the downloader and other objects, so a removal can
    // still be announced when the list is already gone.
    if (ScripterList) {
        // Counts down because Delete moves the later entries up. With the component at 1 and 2, a
        // loop counting up would delete 1, find the old 2 at place 1 and step past it. There is no
        // early exit, so repeated entries all go.
        for (int i = ScripterList->Count() - 1; i >= 0; --i)
            if (ScripterList->Objects(i) == AComponent) ScripterList->Delete(i);
    }
}

// Sets the starting state that does not depend on a project. The project's folder and downloader
// are left alone; they belong to LoadByProject.
void TKvaApp::Load() {
    // The same text GetCurrentLocation stores when its wait runs out, so this value means no
    // position in both cases.
    FLocationValue = QStringLiteral("0|0");
    LocalScripterLog.clear();
    FAppBasePath = ProjectsPath();
    FPlatformIsMobile = false;
    FPlatformIsTurkish = IsTurkishLocale();
}

// Needs Firm_GUID and Project_GUID set beforehand. The checks and the folder come before anything
// of the previous project is replaced, so a raise from them leaves its path and downloader in
// place; only the location has been reset by then.
void TKvaApp::LoadByProject() {
    FLocationValue = QStringLiteral("0|0");
    CheckGuid(Firm_GUID, "The firm");
    CheckGuid(Project_GUID, "The project");
    // The folder is the Projects path, then the firm's GUID, then the project's, with a closing
    // slash, so file names can be appended directly. The GUIDs are used as written, braces and
    // letter case included.
    const QString path = ProjectsPath() + Firm_GUID + u'/' + Project_GUID + u'/';
    // mkpath also creates missing parent folders and succeeds when the folder is already there, so
    // opening a project again is no error.
    if (!QDir().mkpath(path)) throw EFCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(path));
    FAppFilesPath = path;
    // The old downloader was made for the previous folder, so it goes before the new one is made.
    // If no factory is installed the pointer stays null.
    FreeAndNil(Downloader);
    if (AssetDownloaderFactory()) Downloader = AssetDownloaderFactory()(this, FAppFilesPath);
    // Comes last, so the path other code reads through ProjectFilesPath changes only after the
    // folder exists and the downloader has been made.
    ProjectFilesPathValue() = FAppFilesPath;
}

namespace {

// The business screens are not part of this client yet: a script that
// opens one learns which screen it asked for, where the call would
// otherwise do nothing without a word.
[[noreturn]] void NoScreenFor(TFormTemplate FormName) {
    // The enumerator's name comes from the type's reflection data, so the message names the kind
    // as scripts write it, for example ftTasks.
    throw Exception(QStringLiteral("The screen %1 is not in this client").arg(GetEnumName(TypeOf<TFormTemplate>(), FormName)));
}

} // namespace

// Hands the request to the handler installed through OpenFormEvent. The returned 0 says only that
// the handler came back; what a screen has to report goes through GlobalResult.
int TKvaApp::OpenForm(TFormTemplate FormName, TFormDisplayType OpenStyle, TFormRecordOption Recording,
                      TFormFilterOption FilterOption) {
    // Cleared before the handler test, so a script cannot take the previous screen's answer for
    // this one's, not even after the raise.
    FGlobalResult.clear();
    if (!FOpenFormEvent) NoScreenFor(FormName);
    FOpenFormEvent(FormName, OpenStyle, Recording, FilterOption);
    return 0;
}

// The variant that takes its settings from a parameter object and has an event of its own. A null
// object is passed on to the handler as it is.
int TKvaApp::RunOpenForm(TOpenFormParams* OpenFormParams) {
    FGlobalResult.clear();
    // Only the message needs the template, so null parameters are named as ftNone here instead of
    // being read through.
    if (!FRunOpenFormEvent) NoScreenFor(OpenFormParams ? OpenFormParams->OpenFormTemplate : ftNone);
    FRunOpenFormEvent(OpenFormParams);
    return 0;
}

void TKvaApp::SetHoldScreen(bool value) {
    FHoldScreen = value;
}

void TKvaApp::SetProjectListForm(TComponent* value) {
    FProjectListForm = value;
}

void TKvaApp::SetActiveScripter(NXOScripter* value) {
    FActiveScripter = value;
}

// ReloadFormData reads this form and does nothing while it is null.
void TKvaApp::SetScripterActiveForm(TComponent* value) {
    ScripterActiveForm = value;
}

// The destructor frees what it finds in this slot, so a dialog that is to outlive the application
// object must be taken out of it first.
void TKvaApp::SetkvTaskDialog(TComponent* value) {
    kvTaskDialog = value;
}

// Takes a component of any class; the check comes at the next connect or query, through
// ConnectionIn. A connection assigned here replaces the one DBSQLServerConnect would make, and
// that method then makes no query for it.
void TKvaApp::SetDBSQLServerConnection(TComponent* value) {
    FDBSQLServerConnection = value;
}

void TKvaApp::SetDBSQLServerQuery(TComponent* value) {
    FDBSQLServerQuery = value;
}

// As for the SQL Server slot, the class is checked when the connection is used, not when it is
// assigned.
void TKvaApp::SetDBSQLiteConnection(TComponent* value) {
    FDBSQLiteConnection = value;
}

void TKvaApp::SetDBSQLiteQuery(TDataSet* value) {
    FDBSQLiteQuery = value;
}

void TKvaApp::SetDBCloudQuery(TKvJSONQuery* value) {
    FDBCloudQuery = value;
}

// GetCurrentLocation makes a location object only while this slot is empty, so one assigned here
// is used in its place.
void TKvaApp::SetLocationManager(TComponent* value) {
    FLocationManager = value;
}

// RzAssignToBeforeDataSet arrives here with a copy, while a script that assigns the property
// stores its own dataset.
void TKvaApp::SetDBPostQueryBefore(TKvJSONQuery* value) {
    FDBPostQueryBefore = value;
}

void TKvaApp::SetDBPostQueryAfter(TKvJSONQuery* value) {
    FDBPostQueryAfter = value;
}

void TKvaApp::SetDBSelectedQItemForThread(TKvJSONQuery* value) {
    FDBSelectedQItemForThread = value;
}

void TKvaApp::SetDBSelectedQItemForGuide(TKvJSONQuery* value) {
    FDBSelectedQItemForGuide = value;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

// The quoted names are what scripts use, so renaming a C++ member leaves scripts working, while
// changing a quoted name breaks them. An entry's second accessor is its setter; entries with a
// single accessor give none. The names in braces follow the order of the C++ parameters.
KV_REFLECT(TKvaApp) {
    c.Constructor<TComponent*>("Create", {"AOwner"});
    c.Published("AppID", &TKvaApp::FAppID, &TKvaApp::FAppID);
    c.Published("AppPlatform", &TKvaApp::FAppPlatform, &TKvaApp::FAppPlatform);
    c.Published("AppPlatformDeviceModel", &TKvaApp::FAppPlatformDeviceModel,
                &TKvaApp::FAppPlatformDeviceModel);
    c.Published("AppPlatformDeviceVersion", &TKvaApp::FAppPlatformDeviceVersion,
                &TKvaApp::FAppPlatformDeviceVersion);
    c.Published("AppPlatformDeviceID", &TKvaApp::FAppPlatformDeviceID, &TKvaApp::FAppPlatformDeviceID);
    c.Published("AppProjectName", &TKvaApp::FAppProjectName, &TKvaApp::FAppProjectName);
    c.Published("AppUserDisplayName", &TKvaApp::FAppUserDisplayName, &TKvaApp::FAppUserDisplayName);
    c.Published("AppUserGUID", &TKvaApp::FAppUserGUID);
    c.Published("AppUserProfile", &TKvaApp::FAppUserProfile);
    c.Published("OpenFormEvent", &TKvaApp::OpenFormEvent, &TKvaApp::SetOpenFormEvent);
    // No setter is given: a script fills in the object the constructor made but cannot swap it,
    // which keeps the destructor's free matched to it. The same holds for GlobalVariableStringList
    // and CommonResultJSON.
    c.Published("OpenFormParams", &TKvaApp::FOpenFormParams);
    c.Published("RunOpenFormEvent", &TKvaApp::RunOpenFormEvent, &TKvaApp::SetRunOpenFormEvent);
    c.Published("GlobalResult", &TKvaApp::FGlobalResult, &TKvaApp::FGlobalResult);
    // DBCloudPostJSON writes this after each successful save, over anything a script has put
    // there.
    c.Published("LastResultGUID", &TKvaApp::FLastResultGUID, &TKvaApp::FLastResultGUID);
    c.Published("GlobalResultInteger", &TKvaApp::FGlobalResultInteger, &TKvaApp::FGlobalResultInteger);
    c.Published("GlobalVariableString", &TKvaApp::FGlobalVariableString, &TKvaApp::FGlobalVariableString);
    c.Published("GlobalVariableInteger", &TKvaApp::FGlobalVariableInteger, &TKvaApp::FGlobalVariableInteger);
    c.Published("GlobalVariableDateTime", &TKvaApp::FGlobalVariableDateTime,
                &TKvaApp::FGlobalVariableDateTime);
    c.Published("GlobalVariableStringList", &TKvaApp::FGlobalVariableStringList);
    // Both accessors go straight to the slot, so reading the property does not create a bitmap;
    // GlobalBitmapForWriting does that.
    c.Published("GlobalBitmap", &TKvaApp::FGlobalBitmap, &TKvaApp::FGlobalBitmap);
    c.Published("CommonResultJSON", &TKvaApp::FCommonResultJSON);
    c.Published("ResumeLocalEvent", &TKvaApp::FResumeLocalEvent, &TKvaApp::FResumeLocalEvent);
    c.Published("DBSQLServerConnection", &TKvaApp::FDBSQLServerConnection, &TKvaApp::SetDBSQLServerConnection);
    c.Published("DBSQLServerQuery", &TKvaApp::FDBSQLServerQuery, &TKvaApp::SetDBSQLServerQuery);
    c.Published("DBSQLiteConnection", &TKvaApp::FDBSQLiteConnection, &TKvaApp::SetDBSQLiteConnection);
    c.Published("DBSQLiteQuery", &TKvaApp::FDBSQLiteQuery, &TKvaApp::SetDBSQLiteQuery);
    c.Published("DBCloudQuery", &TKvaApp::FDBCloudQuery, &TKvaApp::SetDBCloudQuery);
    c.Published("LocationIsActive", &TKvaApp::FLocationIsActive, &TKvaApp::FLocationIsActive);
    // GetCurrentLocation returns before there is a position and stores it here later, so a script
    // has to read this again after the call.
    c.Published("LocationValue", &TKvaApp::FLocationValue, &TKvaApp::FLocationValue);
    c.Published("LocationRetrieved", &TKvaApp::FLocationRetrieved, &TKvaApp::FLocationRetrieved);
    c.Published("RefreshTimePerMS", &TKvaApp::FRefreshTimePerMS, &TKvaApp::FRefreshTimePerMS);
    c.Published("AppBasePath", &TKvaApp::FAppBasePath, &TKvaApp::FAppBasePath);
    // Without a setter, because LoadByProject sets it together with the value behind
    // ProjectFilesPath and the two must name the same folder.
    c.Published("AppFilesPath", &TKvaApp::FAppFilesPath);
    c.Published("PlatformIsMobile", &TKvaApp::FPlatformIsMobile, &TKvaApp::FPlatformIsMobile);
    c.Published("PlatformIsTurkish", &TKvaApp::FPlatformIsTurkish, &TKvaApp::FPlatformIsTurkish);
    c.Published("ProjectTimer", &TKvaApp::FProjectTimer, &TKvaApp::FProjectTimer);
    c.Published("TimerProgressIn", &TKvaApp::FTimerProgressIn, &TKvaApp::FTimerProgressIn);
    c.Published("TimerProgressBreak", &TKvaApp::FTimerProgressBreak, &TKvaApp::FTimerProgressBreak);
    c.Published("EventLog", &TKvaApp::FEventLog, &TKvaApp::FEventLog);
    c.Published("ShowExceptions", &TKvaApp::FShowExceptions);
    c.Published("FormMain", &TKvaApp::FFormMain);
    c.Published("ProjectListForm", &TKvaApp::FProjectListForm, &TKvaApp::SetProjectListForm);
    c.Published("FormCount", &TKvaApp::FFormCount, &TKvaApp::FFormCount);
    c.Published("LocationManager", &TKvaApp::FLocationManager, &TKvaApp::SetLocationManager);
    c.Published("DBPostQueryBefore", &TKvaApp::FDBPostQueryBefore, &TKvaApp::SetDBPostQueryBefore);
    c.Published("DBPostQueryAfter", &TKvaApp::FDBPostQueryAfter, &TKvaApp::SetDBPostQueryAfter);
    c.Published("DBSelectedQItemForThread", &TKvaApp::FDBSelectedQItemForThread, &TKvaApp::SetDBSelectedQItemForThread);
    c.Published("DBSelectedQItemForGuide", &TKvaApp::FDBSelectedQItemForGuide, &TKvaApp::SetDBSelectedQItemForGuide);
    c.Published("ActiveScripter", &TKvaApp::FActiveScripter, &TKvaApp::SetActiveScripter);
    c.Published("LastUnitName", &TKvaApp::FLastUnitName, &TKvaApp::FLastUnitName);
    c.Published("HoldScreen", &TKvaApp::HoldScreen, &TKvaApp::SetHoldScreen);

    c.Field("LocalScripterLog", &TKvaApp::LocalScripterLog);
    // This and Project_GUID are the inputs of LoadByProject, which builds the folder path from
    // them.
    c.Property("Firm_GUID", &TKvaApp::Firm_GUID);
    c.Property("Project_GUID", &TKvaApp::Project_GUID);
    c.Field("ProjectOnTimerScriptText", &TKvaApp::ProjectOnTimerScriptText);
    c.Field("Global_ProjectParamJSON", &TKvaApp::Global_ProjectParamJSON);
    c.Property("ScripterActiveForm", &TKvaApp::ScripterActiveForm, &TKvaApp::SetScripterActiveForm);
    c.Property("ScripterList", &TKvaApp::ScripterList);
    c.Property("MainScripter", &TKvaApp::MainScripter);
    c.Property("Downloader", &TKvaApp::Downloader);
    c.Property("kvTaskDialog", &TKvaApp::kvTaskDialog, &TKvaApp::SetkvTaskDialog);

    c.Method("Load", &TKvaApp::Load);
    c.Method("LoadByProject", &TKvaApp::LoadByProject);
    c.Method("OpenForm", &TKvaApp::OpenForm, {"FormName", "OpenStyle", "Recording", "FilterOption"});
    c.Method("RunOpenForm", &TKvaApp::RunOpenForm, {"OpenFormParams"});
    c.Method("PrepareScripter", &TKvaApp::PrepareScripter, {"ScripterObj", "FormObj", "FormName"});
    c.Method("ExecScriptInNewScripter", &TKvaApp::ExecScriptInNewScripter,
             {"xScript", "FormObj", "FormName"});
    c.Method("ExecScriptInActiveScripter", &TKvaApp::ExecScriptInActiveScripter,
             {"xScript", "FormObj", "FormName"});
    c.Method("ExecScriptInNewScript", &TKvaApp::ExecScriptInNewScript,
             {"xScript", "ScriptName", "FormObj", "FormName"});
    c.Method("ExecProjectProcedure", &TKvaApp::ExecProjectProcedure,
             {"xProcedureName", "FormObj", "FormName"});
    c.Method("RunUnit", &TKvaApp::RunUnit, {"AUnitName"});
    c.Method("GetUnitText", &TKvaApp::GetUnitText, {"AUnitName"});
    c.Method("ApplyFormDesign", &TKvaApp::ApplyFormDesign, {"AForm", "ADesignUnitName"});
    c.Method("GetSubRoutineFromUnits", &TKvaApp::GetSubRoutineFromUnits, {"ASubRoutineName"});
    // Out marks the second parameter as one the method writes, so the script's variable receives
    // the value.
    c.Method("FindScriptByRoutineStrict", &TKvaApp::FindScriptByRoutineStrict,
             {"ARoutine", Out("Ambiguous")});
    c.Method("kvWriteLog", &TKvaApp::kvWriteLog, {"LogStr"});
    c.Method("Ask", &TKvaApp::Ask, {"AskStr"});
    c.Method("AskAndCall", &TKvaApp::AskAndCall, {"xAskStr", "CallYesProc", "CallNoProc"});
    c.Method("ProcessMessages", &TKvaApp::ProcessMessages);
    c.Method("KavrenaID", &TKvaApp::KavrenaID);
    c.Method("HexToColor", &TKvaApp::HexToColor, {"HexStr"});
    c.Method("SendNotification", &TKvaApp::SendNotification, {"TitleStr", "BodyStr", "UserGUID"});
    c.Method("SendNotifyAllUsers", &TKvaApp::SendNotifyAllUsers, {"TitleStr", "BodyStr", "WithoutUsers"});
    c.Method("SendMailNoReplay", &TKvaApp::SendMailNoReplay, {"TitleStr", "BodyStr", "UserGUID"});
    c.Method("GetFormVariable", &TKvaApp::GetFormVariable, {"SourceForm", "VarName"});
    c.Method("RzAssignToBeforeDataSet", &TKvaApp::RzAssignToBeforeDataSet, {"xdsSource"});
    c.Method("RzAssignToAfterDataSet", &TKvaApp::RzAssignToAfterDataSet, {"xdsSource"});
    c.Method("RzAssignToSelectedItemDataSet", &TKvaApp::RzAssignToSelectedItemDataSet,
             {"xdsSource", "xSourceFilter"});
    c.Method("RzAssignToSelectedItemDataSetGuide", &TKvaApp::RzAssignToSelectedItemDataSetGuide,
             {"xdsSource", "xSourceFilter"});
    c.Method("SetAnchors", &TKvaApp::SetAnchors, {"AControl", "ALeft", "ATop", "ARight", "ABottom"});
    c.Method("CallUserProfile", &TKvaApp::CallUserProfile, {"OnForm"});
    c.Method("ReloadFormData", &TKvaApp::ReloadFormData);
    c.Method("CallPollQuizAnswers", &TKvaApp::CallPollQuizAnswers,
             {"OwnerForm", "OnCompletedScript", "OnCompleteErrorScript", "OnHideScript"});
    c.Method("RuntimeDebugDesign", &TKvaApp::RuntimeDebugDesign, {"AForm"});
    c.Method("kvParseJSON", &TKvaApp::kvParseJSON, {"jsonString", "keys"});
    c.Method("CreateGUID", &TKvaApp::CreateGUID);
    c.Method("DateDiff", &TKvaApp::DateDiff, {"DatePart", "StartDate", "EndDate"});
    c.Method("FileToBase64", &TKvaApp::FileToBase64, {"AFileName"});
    c.Method("FileToStream", &TKvaApp::FileToStream, {"AFileName"});
    c.Method("Base64ToStream", &TKvaApp::Base64ToStream, {"ABase64"});
    c.Method("StreamToBase64", &TKvaApp::StreamToBase64, {"AStream"});
    c.Method("StringListNew", &TKvaApp::StringListNew);
    c.Method("StringListItemString", &TKvaApp::StringListItemString, {"AStringList", "AIndex"});
    c.Method("StringListItemObject", &TKvaApp::StringListItemObject, {"AStringList", "AIndex"});
    c.Method("GetGlobalVarStringListItemString", &TKvaApp::GetGlobalVarStringListItemString, {"AIndex"});
    c.Method("GetProjectUserDefParam", &TKvaApp::GetProjectUserDefParam, {"xParamName"});
    c.Method("GetProjectUserData", &TKvaApp::GetProjectUserData, {"xDataID"});
    c.Method("MemberIncludeToProject", &TKvaApp::MemberIncludeToProject, {"sAppMemberGUID"});
    c.Method("DBSQLServerConnect", &TKvaApp::DBSQLServerConnect,
             {"ProviderName", "Server", "UserName", "UserPassword", "Database", "Port"});
    c.Method("DBSQLServerQueryWith", &TKvaApp::DBSQLServerQueryWith, {"SQLStr"});
    c.Method("DBSQLiteConnect", &TKvaApp::DBSQLiteConnect, {"ASQLiteDatabase", "ASQLiteUPassword"});
    c.Method("DBSQLiteQueryWith", &TKvaApp::DBSQLiteQueryWith, {"SQLStr"});
    c.Method("DBCloudSQLSelectWith", &TKvaApp::DBCloudSQLSelectWith, {"SQLStr"});
    c.Method("DBCloudQueryWith", &TKvaApp::DBCloudQueryWith, {"CloudDataSource", "Filter_GUID", "FilterStr"});
    c.Method("DBCloudPostQuery", &TKvaApp::DBCloudPostQuery, {"CloudDataSource", "DataObject"});
    c.Method("DBCloudPostJSON", &TKvaApp::DBCloudPostJSON, {"CloudDataSource", "DataJSON"});
    // The resulting dataset has no owner, unlike those from the query methods above that are made
    // with the application object.
    c.Method("KvDataSetFromJSON", &TKvaApp::KvDataSetFromJSON, {"payload"});
    c.Method("DBDatasetGetAsJSON", &TKvaApp::DBDatasetGetAsJSON, {"SourceQ"});
    c.Method("DBXCopyRecord", &TKvaApp::DBXCopyRecord, {"SourceQ", "DestQ"});
    c.Method("GetAssets", &TKvaApp::GetAssets);
    c.Method("AddAsset", &TKvaApp::AddAsset, {"APath", "AFileName"});
    c.Method("ClearTemporary", &TKvaApp::ClearTemporary);
    c.Method("SaveAsProject", &TKvaApp::SaveAsProject, {"AFileName"});
    c.Method("Base64ToFile", &TKvaApp::Base64ToFile, {"AFileName", "ABase64"});
    c.Method("DeleteFileFromPath", &TKvaApp::DeleteFileFromPath, {"AFilePath"});
    c.Method("GlobalBitmapSaveToFile", &TKvaApp::GlobalBitmapSaveToFile, {"aFileName"});
    c.Method("UrlImageDownLoad", &TKvaApp::UrlImageDownLoad,
             {"LocalPath", "AUrl", "OnImage", "OnDownloadedEvent"});
    c.Method("ImageChooser", &TKvaApp::ImageChooser, {"Sender", "ImageViewer"});
    c.Method("ProjectEncryptAES", &TKvaApp::ProjectEncryptAES, {"ValueStr"});
    c.Method("ProjectDecryptAES", &TKvaApp::ProjectDecryptAES, {"ValueStr"});
    c.Method("SetClipBoard", &TKvaApp::SetClipBoard, {"AValue"});
    c.Method("GetClipBoard", &TKvaApp::GetClipBoard);
    c.Method("ShellExec", &TKvaApp::ShellExec, {"ACommand", "AParams"});
    // With a CallProcAfter the call returns at once and a timer of at least 1 ms runs the routine;
    // without one the call itself waits, and a negative TimeOut counts as 0.
    c.Method("SleepAndCall", &TKvaApp::SleepAndCall, {"TimeOut", "CallProcBefore", "CallProcAfter"});
    // Looks for a position every 250 ms. The wait ends at the 80th look, when 80 times 250 reaches
    // the limit of 20000 ms.
    c.Method("GetCurrentLocation", &TKvaApp::GetCurrentLocation);
}

} // namespace kv
