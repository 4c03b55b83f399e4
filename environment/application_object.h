#pragma once
// TKvaApp: the host object every project script sees as "Kavrena" and
// "Self". It holds the open project's and the member's data, the scripters
// that run the project, the hooks that open the business screens, the
// scripts' database objects, the location settings and the project timer.
//
// Scripts read and write its published properties and public fields,
// except what the host alone decides: who the member is and may do
// (AppUserGUID, AppUserProfile), which project is open (Firm_GUID,
// Project_GUID, AppFilesPath) and the objects it owns (OpenFormParams,
// the string lists, FormMain) are read-only to scripts.
//
// Every slot that holds an object is a reference that reads nil once its
// object has been freed (object_ref.h), whoever frees it.

#include "environment/open_form_params.h"
#include "platform/rtl/component.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/object_ref.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class NXOScripter;
class TBitmap;
class TDataSet;
class TKvJSONQuery;
class TKvSQLiteQuery;
class TUniQuery;
class TMemoryStream;
class TStringList;
class TsxScript;

class TKvaApp : public TComponent {
    KV_OBJECT(TKvaApp, TComponent)
public:
    explicit TKvaApp(TComponent* AOwner);
    ~TKvaApp() override;

    // "0|0" for the location, an empty log, the Projects folder, the
    // platform flags.
    void Load();
    // The open project's files folder (Projects/<firm>/<project>/), made
    // when missing, and a new asset downloader for it. Raises when a GUID is
    // not GUID-shaped or the folder cannot be made.
    void LoadByProject();
    // Empties GlobalResult and calls the handler; 0. Without a handler (the
    // business screens are not in this client yet) an error names the screen.
    int OpenForm(TFormTemplate FormName, TFormDisplayType OpenStyle, TFormRecordOption Recording,
                 TFormFilterOption FilterOption);
    int RunOpenForm(TOpenFormParams* OpenFormParams);
    // Gives the scripter everything a project script may name (see
    // prepare_scripter.cpp).
    void PrepareScripter(NXOScripter* ScripterObj, TComponent* FormObj, const QString& FormName);

    // Running project code (script_runner.cpp, project_units.cpp). The two
    // New... operations report a script's error and answer false; the
    // others let errors pass to their caller.
    bool ExecScriptInNewScripter(const QString& xScript, TComponent* FormObj, const QString& FormName);
    bool ExecScriptInActiveScripter(const QString& xScript, TComponent* FormObj, const QString& FormName);
    bool ExecScriptInNewScript(const QString& xScript, const QString& ScriptName, TComponent* FormObj,
                               const QString& FormName);
    bool ExecProjectProcedure(const QString& xProcedureName, TComponent* FormObj, const QString& FormName);
    void RunUnit(const QString& AUnitName);
    QString GetUnitText(const QString& AUnitName);
    void ApplyFormDesign(TComponent* AForm, const QString& ADesignUnitName);
    TsxScript* GetSubRoutineFromUnits(const QString& ASubRoutineName);
    TsxScript* FindScriptByRoutineStrict(const QString& ARoutine, bool& Ambiguous);
    // The scripts' entry into the query trace.
    void kvWriteLog(const QString& LogStr);
    // The Yes/No confirmation: true for Yes (app_questions.cpp).
    bool Ask(const QString& AskStr);
    // A Yes/No question (default button Cancel, help 0) whose answer runs
    // the Yes or the No routine by name; without an active scripter the
    // message "ActiveScripter is Nil" and no question.
    void AskAndCall(const QString& xAskStr, const QString& CallYesProc, const QString& CallNoProc);

    // ---- dialogs, members and screen data (app_services.cpp)
    // Lets the user interface handle what is pending, then returns.
    void ProcessMessages();
    // The edition selector: 1 in this edition.
    int KavrenaID();
    // "null" (any case) gives 0; otherwise the colour $FFRRGGBB of the text
    // ("#" optional); a malformed text raises EConvertError.
    std::int64_t HexToColor(const QString& HexStr);
    // Notifies a member of the project, whose GUID must be one of the
    // member list; the title carries the project's name. False, with a
    // message, for anyone else; false without member data (offline).
    bool SendNotification(const QString& TitleStr, const QString& BodyStr, const QString& UserGUID);
    bool SendNotifyAllUsers(const QString& TitleStr, const QString& BodyStr, const QString& WithoutUsers);
    bool SendMailNoReplay(const QString& TitleStr, const QString& BodyStr, const QString& UserGUID);
    // The GUID, code or name of the record last selected in a business
    // screen of that kind; "" for any other name or kind.
    QString GetFormVariable(TFormTemplate SourceForm, const QString& VarName);
    // Copies of record sets for the built-in screens, through JSON; the
    // filtered forms keep only the records that pass the filter.
    void RzAssignToBeforeDataSet(TKvJSONQuery* xdsSource);
    void RzAssignToAfterDataSet(TKvJSONQuery* xdsSource);
    void RzAssignToSelectedItemDataSet(TKvJSONQuery* xdsSource, const QString& xSourceFilter);
    void RzAssignToSelectedItemDataSetGuide(TKvJSONQuery* xdsSource, const QString& xSourceFilter);
    // Alignment none and anchors on exactly the sides given; no control: nothing.
    void SetAnchors(TComponent* AControl, bool ALeft, bool ATop, bool ARight, bool ABottom);
    // The screens above the environment, through the hooks their owners
    // install (app_screen_hooks.h).
    void CallUserProfile(TComponent* OnForm);
    void ReloadFormData();
    QString CallPollQuizAnswers(TComponent* OwnerForm, const QString& OnCompletedScript,
                                const QString& OnCompleteErrorScript, const QString& OnHideScript);
    void RuntimeDebugDesign(TComponent* AForm);

    // ---- data and text services (app_data_services.cpp)
    QString kvParseJSON(const QString& jsonString, const QString& keys);
    QString CreateGUID();
    // Whole units between the dates, whatever their order: the part names
    // day, hour, minute and second (any case, plurals too) and the codes d,
    // dd, hh, mi, n, s and ss; any other part raises an error naming it.
    std::int32_t DateDiff(const QString& DatePart, TDateTime StartDate, TDateTime EndDate);
    QString FileToBase64(const QString& AFileName);
    TMemoryStream* FileToStream(const QString& AFileName);
    TMemoryStream* Base64ToStream(const QString& ABase64);
    QString StreamToBase64(TMemoryStream* AStream);
    TStringList* StringListNew();
    QString StringListItemString(TStringList* AStringList, int AIndex);
    TObject* StringListItemObject(TStringList* AStringList, int AIndex);
    QString GetGlobalVarStringListItemString(int AIndex);
    TKvJSONQuery* GetProjectUserDefParam(const QString& xParamName);
    TKvJSONQuery* GetProjectUserData(const QString& xDataID);
    TKvJSONQuery* MemberIncludeToProject(const QString& sAppMemberGUID);

    // ---- script databases (app_script_databases.cpp)
    // Connect operations make the connection, its bound query and its
    // driver component once and reuse them; a failure is reported with the
    // operation's name as its source, appended to LocalScripterLog with a
    // carriage return, and answered false. No text they write holds the
    // password.
    bool DBSQLServerConnect(const QString& ProviderName, const QString& Server, const QString& UserName,
                            const QString& UserPassword, const QString& Database, std::int32_t Port);
    // A new query owned by the application object, opened on the statement
    // (a dropped connection is opened again first); without a connection the
    // message "Remote Connection Not Ready" and nil.
    TUniQuery* DBSQLServerQueryWith(const QString& SQLStr);
    bool DBSQLiteConnect(const QString& ASQLiteDatabase, const QString& ASQLiteUPassword);
    // A new query owned by the application object, opened on the statement
    // (a dropped connection is opened again first); without a connection the
    // message "Local Connection Not Ready" and nil.
    TKvSQLiteQuery* DBSQLiteQueryWith(const QString& SQLStr);
    // The cloud's datasets, owned by the caller (nil offline).
    TKvJSONQuery* DBCloudSQLSelectWith(const QString& SQLStr);
    // The list of the kind; for ftNone, ftThreadDetails and ftBaseCustoms a
    // new empty closed dataset owned by the application object, nothing sent.
    TKvJSONQuery* DBCloudQueryWith(TFormTemplate CloudDataSource, const QString& Filter_GUID,
                                   const QString& FilterStr);
    // Saves the record of the kind; on success LastResultGUID names it.
    bool DBCloudPostQuery(TFormTemplate CloudDataSource, TKvJSONQuery* DataObject);
    bool DBCloudPostJSON(TFormTemplate CloudDataSource, const QString& DataJSON);
    // A new dataset owned by the caller, loaded from "[" + payload + "]".
    TKvJSONQuery* KvDataSetFromJSON(const QString& payload);
    // The records of any dataset as an indented JSON array.
    QString DBDatasetGetAsJSON(TDataSet* SourceQ);
    // The source's current record into the destination's, field by name.
    void DBXCopyRecord(TDataSet* SourceQ, TDataSet* DestQ);

    // ---- files and assets (app_files.cpp). Paths may use "\" for "/".
    // The full paths of the asset folder's files (top level); the local
    // path of an asset, downloaded when missing. Both raise "No project is
    // loaded" before a project has been opened.
    std::vector<QString> GetAssets();
    QString AddAsset(const QString& APath, const QString& AFileName);
    // Empties the project's files folder (folder_clearing.h).
    void ClearTemporary();
    // Writes Global_ProjectParamJSON to the file.
    void SaveAsProject(const QString& AFileName);
    // Creates or empties the file, then writes the decoded bytes.
    void Base64ToFile(const QString& AFileName, const QString& ABase64);
    // True when a file (or a link) was there and is gone; false for a
    // folder, a missing path or a file that could not be deleted.
    bool DeleteFileFromPath(const QString& AFilePath);

    // ---- pictures, project texts, clipboard and shell (app_pictures.cpp,
    // app_project_encryption.cpp, app_desktop.cpp)
    // GlobalBitmap in the file's format (PNG, JPEG or BMP by its extension,
    // any other raises); without a bitmap the message "Saving Bitmap is
    // Null" (localized) and no file.
    void GlobalBitmapSaveToFile(const QString& aFileName);
    // The picture named after the address's last part, downloaded into the
    // folder when missing, loaded into OnImage. OnDownloadedEvent does nothing.
    void UrlImageDownLoad(const QString& LocalPath, const QString& AUrl, TBitmap* OnImage,
                          const QString& OnDownloadedEvent);
    // The picture chooser over Sender for the image ImageViewer.
    void ImageChooser(TComponent* Sender, TComponent* ImageViewer);
    // The request encoding's AES under the key derived from Project_GUID:
    // every member's device reads the texts of the project.
    QString ProjectEncryptAES(const QString& ValueStr);
    QString ProjectDecryptAES(const QString& ValueStr);
    void SetClipBoard(const Variant& AValue);
    Variant GetClipBoard();
    // Starts the command with its parameters (or opens the document) and
    // returns at once; the outcome is not reported.
    void ShellExec(const QString& ACommand, const QString& AParams);

    // ---- timed calls and the location (app_timed_calls.cpp)
    // Runs the before-routine now and the after-routine once TimeOut ms
    // have passed, in the scripter active then; without an after-routine
    // the user-interface thread waits TimeOut ms. A bare name is taken from
    // the current unit.
    void SleepAndCall(std::int32_t TimeOut, const QString& CallProcBefore, const QString& CallProcAfter);
    // Asks the location object for the position; LocationValue takes it
    // when it arrives ("0|0" when none came).
    void GetCurrentLocation();
    // Each application object's number: a delivery made for one never
    // touches the next.
    std::uint64_t Generation() const { return FGeneration; }

    const TOpenFormEvent& OpenFormEvent() const { return FOpenFormEvent; }
    void SetOpenFormEvent(const TOpenFormEvent& value) { FOpenFormEvent = value; }
    const TRunFormEvent& RunOpenFormEvent() const { return FRunOpenFormEvent; }
    void SetRunOpenFormEvent(const TRunFormEvent& value) { FRunOpenFormEvent = value; }

    bool HoldScreen() const { return FHoldScreen; }
    void SetHoldScreen(bool value);

    // References to objects owned elsewhere.
    void SetProjectListForm(TComponent* value);
    void SetActiveScripter(NXOScripter* value);
    void SetScripterActiveForm(TComponent* value);
    void SetkvTaskDialog(TComponent* value);

    // The slots scripts may fill with objects of their own (the script
    // databases, the location object, the record sets). The application
    // object frees at its end only what it made itself (TOwnedRef::Keep),
    // never an object a script put there.
    void SetDBSQLServerConnection(TComponent* value);
    void SetDBSQLServerQuery(TComponent* value);
    void SetDBSQLiteConnection(TComponent* value);
    void SetDBSQLiteQuery(TDataSet* value);
    void SetDBCloudQuery(TKvJSONQuery* value);
    void SetLocationManager(TComponent* value);
    void SetDBPostQueryBefore(TKvJSONQuery* value);
    void SetDBPostQueryAfter(TKvJSONQuery* value);
    void SetDBSelectedQItemForThread(TKvJSONQuery* value);
    void SetDBSelectedQItemForGuide(TKvJSONQuery* value);
    // The bitmap GlobalBitmap holds; when it holds none (or no bitmap), a
    // new empty one the application object frees at its end.
    TBitmap* GlobalBitmapForWriting();

    // ---- published properties (stored values)
    std::uint8_t FAppID = 0;
    std::int32_t FAppPlatform = 0;
    QString FAppPlatformDeviceModel;
    QString FAppPlatformDeviceVersion;
    QString FAppPlatformDeviceID;
    QString FAppProjectName;
    QString FAppUserDisplayName;
    QString FAppUserGUID;
    std::int32_t FAppUserProfile = 0;
    TOpenFormEvent FOpenFormEvent;
    TOpenFormParams* FOpenFormParams = nullptr;
    TRunFormEvent FRunOpenFormEvent;
    QString FGlobalResult;
    QString FLastResultGUID;
    std::int32_t FGlobalResultInteger = 0;
    QString FGlobalVariableString;
    std::int32_t FGlobalVariableInteger = 0;
    TDateTime FGlobalVariableDateTime = 0;
    TStringList* FGlobalVariableStringList = nullptr;
    TObjectRef<TObject> FGlobalBitmap;
    TStringList* FCommonResultJSON = nullptr;
    bool FResumeLocalEvent = false;
    TOwnedRef<TComponent> FDBSQLServerConnection;
    TOwnedRef<TComponent> FDBSQLServerQuery;
    TOwnedRef<TComponent> FDBSQLiteConnection;
    TOwnedRef<TDataSet> FDBSQLiteQuery;
    TObjectRef<TKvJSONQuery> FDBCloudQuery;
    bool FLocationIsActive = false;
    QString FLocationValue;
    bool FLocationRetrieved = false;
    std::int32_t FRefreshTimePerMS = 0;
    QString FAppBasePath;
    QString FAppFilesPath;
    bool FPlatformIsMobile = false;
    bool FPlatformIsTurkish = false;
    TObjectRef<TComponent> FProjectTimer;
    bool FTimerProgressIn = false;
    bool FTimerProgressBreak = false;
    bool FEventLog = false;
    bool FShowExceptions = true;
    TObjectRef<TComponent> FFormMain;
    TObjectRef<TComponent> FProjectListForm;
    std::int32_t FFormCount = 0;
    TOwnedRef<TComponent> FLocationManager;
    TObjectRef<TKvJSONQuery> FDBPostQueryBefore;
    TObjectRef<TKvJSONQuery> FDBPostQueryAfter;
    TObjectRef<TKvJSONQuery> FDBSelectedQItemForThread;
    TObjectRef<TKvJSONQuery> FDBSelectedQItemForGuide;
    TObjectRef<NXOScripter> FActiveScripter;
    QString FLastUnitName;

    // ---- public fields
    QString LocalScripterLog;
    QString Firm_GUID;
    QString Project_GUID;
    QString ProjectOnTimerScriptText;
    QString Global_ProjectParamJSON;
    TObjectRef<TComponent> ScripterActiveForm;
    TStringList* ScripterList = nullptr;
    TObjectRef<NXOScripter> MainScripter;
    TObject* Downloader = nullptr;
    // Freed with the application object when its dialog still lives.
    TObjectRef<TComponent> kvTaskDialog;
    // Project-timer scripters kept after their tick because routines of
    // theirs are bound to events (script_runner.cpp); not seen by scripts.
    std::vector<TObjectRef<NXOScripter>> KeptTickScripters;

protected:
    // A scripter of ScripterList that goes leaves the list.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The bitmap GlobalBitmapForWriting made, freed with the application object.
    TOwnedRef<TBitmap> FMadeGlobalBitmap;

    bool FHoldScreen = false;
    std::uint64_t FGeneration;
};

// The process's application object (nil between resets).
TKvaApp*& AppObject();

// The application's "Projects" folder, with a trailing "/". The shell sets
// it at start-up; by default it lies under the user's data folder.
QString ProjectsPath();
void SetProjectsPath(const QString& path);

// The open project's files folder, which picture loading by name uses.
QString ProjectFilesPath();
// No project's folder any more, as before the first LoadByProject.
void ForgetProjectFilesPath();

// Makes the project's asset downloader for a base path; installed by the
// cloud layer. Without one, LoadByProject makes none.
using TAssetDownloaderFactory = std::function<TObject*(TKvaApp* app, const QString& basePath)>;
void SetAssetDownloaderFactory(TAssetDownloaderFactory factory);

// The application object's main form, hidden and 1 x 1; installed by the
// user-interface layer. Without one, FormMain stays nil.
using TMainFormFactory = std::function<TComponent*(TKvaApp* app)>;
void SetMainFormFactory(TMainFormFactory factory);

// How SleepAndCall without an after-routine waits on the user-interface
// thread: the thread sleeps unless a test installs its own wait. Returns
// the previous one.
using TUiThreadWait = std::function<void(int ms)>;
TUiThreadWait SetUiThreadWait(TUiThreadWait wait);

} // namespace kv
