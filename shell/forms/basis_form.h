#pragma once
// TFrmKavrenaBasisForm: the form every project script shows (TBaseForm and
// TkvForm are other names of it). A script binds an event of a control,
// or of the form, to a routine with AddNewEvent: the key is the object's
// Name and the event's suffix ("BtnSave.OnClick"), the code a unit and a
// routine ("Main.SaveClicked"). When the event fires, the form's
// dispatcher stores the event's data in the public sender fields, looks
// the key up (ignoring case) and runs the code in the application's
// active scripter (TBasisCommonExecScript).
//
// Forms started with Run are counted in the application object's
// FormCount until they close; the project list shows again when the last
// one has closed. A closed script form is freed.
//
// It is also the client's script form class: a project's form unit comes
// up as one, running its own copy of the unit and filled from the unit's
// form text, and a binding whose code names that unit runs the routine in
// the form's own copy.

#include "languages/fmx/script_form.h"
#include "platform/rtl/object_ref.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/animation.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/motion_sensor.h"
#include "platform/base/lifecycle.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/actions.h"
#include "platform/ui/orientation_sensor.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/timer.h"

namespace kv {

class TColumn;
class TSkinItem;
class TKvOrButton;
class TkvListView;
class TListViewItem;
class TkvMQTT;
class TkvMQTTClient;
class TKvRecTangle;
class TkvAlphaColor;
class TBitmap;
class TKvQRCodeGenerator;
class TKVProWebBrowser;
class TKvWebBrowser;
class TKvButton;
class TKvLabel;
class TKvEdit;
class TKvPanel;
class TKvLayout;
class TKVFlowLayout;
class TKVScaledLayout;
class TKVGridLayout;
class TKVFramedScrollBox;
class TKvHorzScrollBox;
class TKvVertScrollBox;
class TKvPageControl;
class TKvCheckBox;
class TKvRadioButton;
class TKvComboBox;
class TMemo;
class TKvNumberBox;
class TKvDateEdit;
class TKvSwitch;
class TKvExpander;
class TKvCircle;
class TKvImage;
class TKvChart;
class TKvMenuFrame;
class TKvRadioGroup;
class TKvTimer;
class TKvMotionSensor;
class TKvBitMapListAnimation;
class TKvProButton;
class TKvProLabel;
class TKvProPanel;
class TKvProEdit;
class TKvProSearchEdit;
class TKvProDateEdit;
class TKvProComboBox;
class TKvProImage;
class TKVProGrid;
class TStringGrid;
class TKvProListView;
class TKvProListViewDesignerPanel;
class TBindSourceDB;
class TLinkGridToDataSource;
class TBindingsList;
class TStyleBook;
class TDataSet;
class TUxWaitingIndicator;
class NXOScripter;
struct TUxBeforeNavigateParams;
struct TUxNavigateCompleteParams;

// The bindable events; the key suffix is "." and the name without "tbe".
enum TBasisEvent : std::uint8_t {
    tbeOnClick,
    tbeOnEnter,
    tbeOnExit,
    tbeOnItemClick,
    tbeOnChange,
    tbeOnChangeTracking,
    tbeOnGetQRCode,
    tbeOnTimer,
    tbeOnFormResize,
    tbeOnFormActivate,
    tbeOnFormClose,
    tbeOnFormCloseQuery,
    tbeOnFormDeactivate,
    tbeOnFormHide,
    tbeOnFormShow,
    tbeOnFormKeyDown,
    tbeOnFormKeyUp,
    tbeOnFormBackground,
    tbeOnFormTerminate,
    tbeOnMotionSensorChoosing,
    tbeOnMotionSensorStateChanged,
    tbeOnMQTTStatusChanged,
    tbeOnMQTTPublishReceived,
    tbeOnVirtualKeyboardShown,
    tbeOnVirtualKeyboardHidden,
    tbeOnGridCellClick,
    tbeOnGesture,
    tbeOnMouseDown,
    tbeOnMouseMove,
    tbeOnMouseUp,
    tbeOnProGridCellClick,
    tbeOnProGridCellDblClick,
    tbeOnMQTTClientConnected,
    tbeOnMQTTClientDisconnected,
    tbeOnMQTTClientMessage,
    tbeOnProWebBrowserBeforeNavigate,
    tbeOnProWebBrowserNavigateComplete,
    tbeOnKeyUp,
    tbeOnKeyDown,
};
constexpr int kBasisEventCount = tbeOnKeyDown + 1;
enum TGradientDirection : std::uint8_t { kvGNone, kvGVertical, kvGHorizontal, kvGCross };
enum TOrientationSensorType : std::uint8_t { ostTilt, ostHeading };
const TTypeInfo* KvTypeInfo(const TBasisEvent*);
const TTypeInfo* KvTypeInfo(const TGradientDirection*);
const TTypeInfo* KvTypeInfo(const TOrientationSensorType*);

// ".OnClick" for tbeOnClick, and so on.
QString BasisEventSuffix(TBasisEvent event);

// The options of the string grid's cell colouring.
class TKVGridDefaultDrawCell : public TPersistent {
    KV_OBJECT(TKVGridDefaultDrawCell, TPersistent)
public:
    TKVGridDefaultDrawCell() = default;
    bool UseDefaultDrawCell() const { return FUseDefaultDrawCell; }
    void SetUseDefaultDrawCell(bool value) { FUseDefaultDrawCell = value; }
    std::int32_t ColorControlColID() const { return FColorControlColID; }
    void SetColorControlColID(std::int32_t value) { FColorControlColID = value; }
    const QString& ColorControlCellValue() const { return FColorControlCellValue; }
    void SetColorControlCellValue(const QString& value) { FColorControlCellValue = value; }

private:
    bool FUseDefaultDrawCell = false;
    std::int32_t FColorControlColID = 0;
    QString FColorControlCellValue;
};

class TFrmKavrenaBasisForm : public TScriptForm {
    KV_OBJECT(TFrmKavrenaBasisForm, TScriptForm)
public:
    explicit TFrmKavrenaBasisForm(TComponent* AOwner);
    ~TFrmKavrenaBasisForm() override;

    // ---- binding
    // Stores or replaces the binding of one event of one object (a control,
    // the form, or a component such as an MQTT client). A code without "."
    // is completed with the running unit's name; a code naming a unit the
    // active scripter lacks is stored all the same, after the message
    // "<unit> Unit Bulunamadi".
    void AddNewEvent(TComponent* EventControl, TBasisEvent BasisEvent, const QString& xCode);
    // Runs one code: the unit's routine in the active scripter when both
    // exist, else the routine part as a script of its own in a new scripter
    // ("BasisForm"). Blank codes, or no active scripter: nothing.
    void TBasisCommonExecScript(const QString& ScriptText);
    const TStringList* EventObjectList() const { return FEventObjectList; }
    const TStringList* EventCodeList() const { return FEventCodeList; }

    // ---- showing (counted, modal, plain)
    void Run();
    TModalResult RunModal();
    void kvShow();

    // ---- dispatchers of controls' events
    void TBasisEventOnClick(TObject* Sender);
    void TBasisEventOnEnter(TObject* Sender);
    void TBasisEventOnExit(TObject* Sender);
    void TBasisEventOnChange(TObject* Sender);
    void TBasisEventOnComboBoxChange(TObject* Sender);
    void TBasisEventOnChangeTracking(TObject* Sender);
    void TBasisEventOnResize(TObject* Sender);
    void TBasisEventOnTimer(TObject* Sender);
    void TBasisEventOnTap(TObject* Sender, const TPointF& Point);
    void TBasisEventOnGesture(TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled);
    void TBasisEventOnKeyDown(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift);
    void TBasisEventOnKeyUp(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift);
    void TBasisEventOnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void TBasisEventOnMouseMove(TObject* Sender, TShiftState Shift, float X, float Y);
    void TBasisEventOnMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void TBasisEventOnGridCellClick(TColumn* Column, int Row);
    // The motion sensor's: the chosen index stays as the sensor passed it.
    void TBasisEventOnMotionSensorStateChanged(TObject* Sender);
    void TBasisEventOnMotionSensorChoosing(TObject* Sender, const TSensorArray& Sensors, int& ChoseSensorIndex);
    // The Pro controls' (the factories wire them; scripts do not see them).
    void TBasisEventOnProGridCellClick(TColumn* Column, int Row);
    void TBasisEventOnProGridCellDblClick(TColumn* Column, int Row);
    void TBasisEventOnProListViewItemClick(TObject* Sender, TSkinItem* AItem);
    // Shows the target list's items whose texts hold the edit's text; runs
    // no routine.
    void TBasisEventOnSearchEditChange(TObject* Sender);
    void TBasisEventOnSearchIconClick(TObject* Sender);
    // The MQTT components: the general client's three events, and the
    // project channel's working client (the key is its owner's name).
    void TBasisEventOnMQTTClientConnected(TObject* Sender);
    void TBasisEventOnMQTTClientDisconnected(TObject* Sender);
    void TBasisEventOnMQTTClientMessage(TObject* Sender, const QString& ATopic, const QString& APayload,
                                        const QString& ASenderClientID);
    void TBasisEventOnMQTTStatusChanged(TObject* ASender, bool AConnected, int AStatus);
    void TBasisEventOnMQTTPublishReceived(TObject* ASender, int APacketID, const QString& ATopic,
                                          const QByteArray& APayload);
    // The QR code's new bitmap: a bound routine finds a copy of it in the
    // application object's GlobalBitmap.
    void TBasisEventOnGetQRCode(TObject* Sender, TBitmap* ABitmap);
    // The Pro web browser's navigations. A routine bound to the
    // before-navigate key may set kvSenderNavigateCancel to keep the
    // current page, as the close query's routine sets kvCanClose.
    void TBasisEventOnProWebBrowserBeforeNavigate(TObject* Sender, TUxBeforeNavigateParams& Params);
    void TBasisEventOnProWebBrowserNavigateComplete(TObject* Sender, TUxNavigateCompleteParams& Params);

    // ---- factories
    // Each makes a control owned by the form, in xOwner (its parent; nil
    // leaves it unshown), named xName when the name is not empty (a taken
    // or invalid name raises and the control stays unnamed), with the
    // defaults of its kind and its events handed to the dispatchers above.
    TKvButton* AddNewButton(TComponent* xOwner, const QString& xName, const QString& xCaption);
    TKvLabel* AddNewLabel(TComponent* xOwner, const QString& xName, const QString& xCaption);
    TKvEdit* AddNewEdit(TComponent* xOwner, const QString& xName, const QString& xPromptText);
    TKvPanel* AddNewPanel(TComponent* xOwner, const QString& xName);
    TKvLayout* AddNewLayout(TComponent* xOwner, const QString& xName);
    TKVFlowLayout* AddNewFlowLayout(TComponent* xOwner, const QString& xName);
    TKVScaledLayout* AddNewScaledLayout(TComponent* xOwner, const QString& xName);
    TKVGridLayout* AddNewGridLayout(TComponent* xOwner, const QString& xName);
    TKVFramedScrollBox* AddNewFramedScrollBox(TComponent* xOwner, const QString& xName);
    // The two scroll boxes, the image and the Pro image take xName even
    // when it is empty.
    TKvHorzScrollBox* AddNewHorzScrollBox(TComponent* xOwner, const QString& xName);
    TKvVertScrollBox* AddNewVertScrollBox(TComponent* xOwner, const QString& xName);
    // With its first page already added.
    TKvPageControl* AddNewPageControl(TComponent* xOwner, const QString& xName);
    TKvCheckBox* AddNewCheckBox(TComponent* xOwner, const QString& xName, const QString& xCaption);
    TKvRadioButton* AddNewRadioButton(TComponent* xOwner, const QString& xName, const QString& xCaption);
    TKvComboBox* AddNewComboBox(TComponent* xOwner, const QString& xName);
    TMemo* AddNewMemo(TComponent* xOwner, const QString& xName, const QString& xCaption);
    TKvNumberBox* AddNewNumberBox(TComponent* xOwner, const QString& xName);
    TKvDateEdit* AddNewDateEdit(TComponent* xOwner, const QString& xName);
    TKvSwitch* AddNewSwitch(TComponent* xOwner, const QString& xName);
    TKvExpander* AddNewExpander(TComponent* xOwner, const QString& xName, const QString& xCaption);
    TKvRecTangle* AddNewRectangle(TComponent* xOwner, const QString& xName);
    TKvCircle* AddNewCircle(TComponent* xOwner, const QString& xName);
    TKvImage* AddNewImage(TComponent* xOwner, const QString& xName);
    TKvChart* AddNewChart(TComponent* xOwner, const QString& xName, const QString& xTitle);
    TKvMenuFrame* AddNewMenuFrame(TComponent* xOwner, const QString& xName);
    TKvRadioGroup* AddNewRadioGroup(TComponent* xOwner, const QString& xName, const QString& xCaption);
    // Disabled: nothing ticks until the script enables it.
    TKvTimer* AddNewTimer(TComponent* xOwner, const QString& xName, std::int32_t xInterval);
    // A sensor has no parent: xOwner is not used.
    TKvMotionSensor* AddNewSensorsMotion(TComponent* xOwner, const QString& xName);
    TKvBitMapListAnimation* AddNewBitmapListAnimation(TComponent* xOwner, const QString& xName);
    TKvProButton* AddNewProButton(TComponent* xOwner, const QString& xName, const QString& xCaption);
    TKvProLabel* AddNewProLabel(TComponent* xOwner, const QString& xName, const QString& xCaption);
    TKvProPanel* AddNewProPanel(TComponent* xOwner, const QString& xName);
    TKvProEdit* AddNewProEdit(TComponent* xOwner, const QString& xName, const QString& xPromptText);
    // Its text filters its target list; its icon's click is dispatched.
    TKvProSearchEdit* AddNewProSearchEdit(TComponent* xOwner, const QString& xName, const QString& xPromptText);
    TKvProDateEdit* AddNewProDateEdit(TComponent* xOwner, const QString& xName);
    TKvProComboBox* AddNewProComboBox(TComponent* xOwner, const QString& xName);
    TKvProImage* AddNewProImage(TComponent* xOwner, const QString& xName);
    TKVProGrid* AddNewProGrid(TComponent* xOwner, const QString& xName);
    TStringGrid* AddNewStringGrid(TComponent* xOwner, const QString& xName);
    TKvProListView* AddNewProListView(TComponent* xOwner, const QString& xName);
    // Only in a Pro list view (else nil, and nothing is made): owned by the
    // list and made its item designer panel.
    TKvProListViewDesignerPanel* AddNewProListViewDesignerPanel(TComponent* xOwner, const QString& xName);
    // The form's one built-in list view, shown in xOwner under xName: a
    // second call moves and renames the same list.
    TkvListView* AddNewListView(TComponent* xOwner, const QString& xName);
    // The web page and the Pro web page (with its two navigation events).
    TKvWebBrowser* AddNewWebBrowser(TComponent* xOwner, const QString& xName);
    TKVProWebBrowser* AddNewProWebBrowser(TComponent* xOwner, const QString& xName);
    // A QR code 30 high, its tag text the name, its bitmap event
    // dispatched, showing xQRText (set last, once its events are wired).
    TKvQRCodeGenerator* AddNewQRCodeGenerator(TComponent* xOwner, const QString& xName,
                                              const QString& xQRText);
    // A general MQTT client owned by xOwner (no parent), its events bound
    // to the dispatchers above; named when xName is not empty.
    TkvMQTTClient* AddNewMQTTClient(TComponent* xOwner, const QString& xName);
    // The project channel of the open project and the signed-in user,
    // owned by the form; xOwner is not used.
    TkvMQTT* AddNewMQTTConnection(TComponent* xOwner, const QString& xName);

    // ---- the form's own events
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift);
    void FormKeyUp(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, float X, float Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void FormGesture(TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled);
    void FormVirtualKeyboardShown(TObject* Sender, bool KeyboardVisible, const TRect& Bounds);
    void FormVirtualKeyboardHidden(TObject* Sender, bool KeyboardVisible, const TRect& Bounds);
    void HandleLifeCycle(TAppLifecycleEvent Event);
    // In check mode a click toggles the item's "CheckItem" mark and its
    // GUID among the checked ones; then ".OnItemClick" is dispatched.
    void FormKvListViewItemClick(TObject* Sender, TListViewItem* AItem);
    void BtnGoBackClick(TObject* Sender);
    void BtnFormMenuClick(TObject* Sender);

    // ---- the form's utilities (basis_form_utilities.cpp)
    void kvHide();
    void kvSetCaption(const QString& ACaption);
    void kvSetWindowState(TWindowState AState);
    void kvSetPosition(TFormPosition APosition);
    // The client area's size.
    float kvWidth();
    float kvHeight();
    TTouchManager* kvTouch();
    // AObject's (or, for nil, the form's) interactive gestures become the
    // one gesture igT (0 zoom .. 6 double tap); other values change nothing.
    void kvSetTouchIG(int igT, TControl* AObject);
    void kvGetChild(TFmxObject* AComponent);
    void kvGetChildEx(TFmxObject* AComponent, TFmxObject* AOnComponent);
    // The form's component of that name (ignoring case), or nil.
    TComponent* kvFindComponent(const QString& xObjectName);
    void DoAnimateFloat(TFmxObject* AFMXObject, const QString& APropertyName, float NewValue, float Duration,
                        TAnimationType AType, TInterpolationType AInterpolation);
    // Downloads the asset into the project's files folder when missing.
    void AddAssetFromUrl(const QString& AssetFilenameURL);
    // "#RRGGBB" colours: a solid fill, or a linear gradient from an edge or
    // the top left corner to the centre of the form.
    void SetFormColor(const QString& color1, const QString& color2, TGradientDirection gradientDirection);
    // The picture stretched over the form.
    void SetFormBGImage(const QString& imgURL);
    // Puts the picture into a TKvImage, TKvProImage or TKvProButton (by the
    // exact class); other components are left alone.
    void SetImage(TComponent* xComponent, const QString& xImageFile);
    // Collisions of visible controls whose bounds overlap with a positive
    // area; the list (the caller's) names the named visible children of
    // AOwnerControl (a control or a form) that AControl overlaps.
    bool kvIsIntersectsWith(TControl* AControl, TControl* BControl);
    bool kvIsIntersectsAny(TControl* AControl, TFmxObject* AOwnerControl);
    TStringList* kvIsIntersectsList(TControl* AControl, TFmxObject* AOwnerControl);
    // "YYYY-MM-DD hh:nn:ss" and back; SQL always separates with "-" and ":".
    QString kvDateTimeToSQLStr(TDateTime DateTimeValue);
    TDateTime kvSQLDateTimeToDateTime(const QString& AnsiDate);
    // Shows ADataSet in the grid through a link named ABindingName (or the
    // grid's name and "BindingLink") and a binding source "BS_" + that
    // name; a link of that name that exists already is bound anew.
    void AddNewGridBinding(TComponent* AGridControl, TDataSet* ADataSet, const QString& ABindingName);
    void RemoveGridBinding(const QString& ABindingName);
    // With UseDefaultDrawCell: rows whose control column holds the control
    // value exactly are green, the others grey, the text drawn on top.
    void StringGridDefaultDrawColumnCell(TObject* Sender, TCanvas* Canvas, TColumn* Column, const TRectF& Bounds,
                                         int Row, const Variant& Value, TGridDrawStates State);
    // The top bar's waiting indicator: on (and off again after TimeOut ms
    // when TimeOut > 0), and off. A later start or stop cancels the timed
    // stop of an earlier start.
    void StartProcessMessages(int TimeOut);
    void StopProcessMessages();
    void ShowShareSheetBeforeExecute(TObject* Sender);
    // Makes the form's own scripter the active one; nothing while the form
    // has none.
    void ActivateFormScripts();
    // Accepted, with no effect on this platform.
    void CallBarcodeReader(TComponent* TargetObject);
    void CallBarcodeReaderWithScript(TComponent* TargetObject, const QString& OnAfterScript);
    void TaskDialogMessage(const QString& AMessage);
    void ClassAndDefs(TClass kvClass);
    // Picks the first sensor that reads tilt (ostTilt) or heading
    // (ostHeading); without one the user is told and the choice stays.
    void FormOrientationSensorSensorChoosing(TObject* Sender, const TOrientationSensorArray& Sensors,
                                             int& ChoseSensorIndex);

    TActionList* FormActionList = nullptr;
    TShowShareSheetAction* ShowShareSheet = nullptr;
    TAction* AnAction = nullptr;
    TTakePhotoFromCameraAction* TakePhotoFromCamera = nullptr;
    TBindSourceDB* FormBindSourceDB = nullptr;
    TBindingsList* FormBindingsList = nullptr;
    TStyleBook* StyleBook1 = nullptr; // empty: the form's own looks are the platform's
    TUxWaitingIndicator* FormWaiting = nullptr;
    TOrientationSensor* FormOrientationSensor = nullptr;

private:
    // The designed actions, binding source and bindings list.
    void MakeDesignedUtilityParts();
    // The waiting indicator and the orientation sensor, made at creation
    // and the sensor freed at destruction.
    void MakeUtilityParts();
    void FreeUtilityParts();
    void CancelWaitingStop();
    TLinkGridToDataSource* BindGrid(TLinkGridToDataSource* link, TComponent* AGridControl, TDataSet* ADataSet,
                                    const QString& linkName);
    // Never assigned here: a host may give the form a scripter of its own.
    NXOScripter* FormScripter = nullptr;
    TTimerService* FWaitingTimerService = nullptr;
    TTimerService::THandle FWaitingTimer = 0;

public:

    // ---- the design's components
    TKvRecTangle* LytTopBar = nullptr;
    TKvOrButton* BtnGoBack = nullptr;
    TKvOrButton* BtnFormMenu = nullptr;
    TImage* FormPicture = nullptr;
    TKvOrButton* BtnFormPictureShare = nullptr;
    TBitmapAnimation* BitmapAnimation1 = nullptr;
    TkvListView* FormKvListView = nullptr;

    // ---- public fields, in the order scripts list them
    TObjectRef<TObject> OwnerObject;
    TObjectRef<TObject> kvSenderItem;
    TObjectRef<TObject> kvSender;
    std::int32_t kvSenderRow = 0;
    std::int32_t kvSenderCol = 0;
    float kvSenderMousePosX = 0;
    float kvSenderMousePosY = 0;
    std::uint16_t kvSenderKey = 0;
    QChar kvSenderKeyChar;
    TShiftState kvSenderKeyShift;
    QString kvSenderNavigateURL;
    bool kvSenderNavigateCancel = false;
    bool kvSenderNavigateSuccess = false;
    std::int32_t kvSenderNavigateErrorCode = 0;
    QString kvTopic;
    QString kvPayload;
    QString kvSenderClientID;
    bool kvCanClose = true;
    bool kvVKVisible = false;
    float kvVKBoundsLeft = 0;
    float kvVKBoundsRight = 0;
    float kvVKBoundsWidth = 0;
    float kvVKBoundsHeight = 0;
    TGestureEventInfo kvFormGestureEvent;
    std::int32_t kvFormGestureEvent_GestureID = 0;
    float kvFormMousePosX = 0;
    float kvFormMousePosY = 0;
    TGestureEventInfo kvObjectGestureEvent;
    std::int32_t kvObjectGestureEvent_GestureID = 0;
    TObjectRef<TObject> NewObject;
    TOrientationSensorType FormOrientationSensorType = ostTilt;
    TKVGridDefaultDrawCell* FormGridDefaultDrawCell = nullptr;

protected:
    // The designed item of FormKvListView, afresh: its objects in order,
    // with or without the check mark of check mode (the last one).
    void LayOutFormListViewItem(bool withCheckMark);
    // A counted form leaves FormCount once its close goes ahead, whatever
    // the handlers chained after the form's own decided.
    void DoClose(TCloseAction& action) override;

private:
    // Steps 2 to 5 of every dispatch: the key of the object's name and the
    // suffix, looked up and, when bound, run.
    void Dispatch(TObject* keyObject, const QString& suffix);
    void DispatchKey(TObject* Sender, TObject* keyObject, const char* suffix, std::uint16_t Key,
                     QChar KeyChar, TShiftState Shift);
    void DispatchMouse(TObject* Sender, bool ofForm, const char* suffix, float X, float Y);
    void DispatchProGridCell(TColumn* Column, int Row, const char* suffix);
    void DispatchKeyboard(TObject* Sender, const char* suffix, bool KeyboardVisible, const TRect& Bounds);
    void StopCounting();
    void MakeFormListView();
    TAppLifecycleHandler LifecycleHandler();
    // The binding tables and the lifecycle handler, made once; a form
    // unit's text may hand OnCreate to the unit, so creation makes them too.
    void MakeOwnParts();
    // The form's own copy of its unit, when the code names that unit and
    // it has the routine.
    TsxScript* OwnUnitFor(const QString& unitName, const QString& routine);

    std::int32_t ScriptI = -1;
    QString FormScriptText;
    TkvAlphaColor* kvGraphics = nullptr;
    TStringList* FEventObjectList = nullptr;
    TStringList* FEventCodeList = nullptr;
    // Started with Run and not yet closed: one of FormCount.
    bool FCounted = false;
    bool FLifecycleRegistered = false;
};

// A control whose events a script binds on its owner form.
class TBasisControl : public TControl {
    KV_OBJECT(TBasisControl, TControl)
public:
    explicit TBasisControl(TComponent* AOwner) : TControl(AOwner) {}
    // AddNewEvent on the owner form; an error when the owner is no base form.
    void Event(TBasisEvent BasisEvent, const QString& xCode);
};

} // namespace kv
