// The base form's operations on itself that scripts call: showing, window
// and size, components, appearance, collisions, SQL dates, grid bindings,
// the cell colouring, the waiting indicator and the share picture; and the
// designed parts they work on.

#include "shell/forms/basis_form_utilities.h"

#include "environment/application_object.h"
#include "platform/base/number_helpers.h"
#include "platform/data/dataset.h"
#include "platform/packs/data_bindings.h"
#include "platform/packs/skin_controls.h"
#include "platform/packs/ux_waiting_indicator.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/strings.h"
#include "platform/ui/animation.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image.h"
#include "platform/ui/style_book.h"
#include "shell/picture_files.h"
#include "wrappers/ui/named_colors.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_controls.h"

#include <memory>

namespace kv {

// ------------------------------------------------------------ the designed parts

void TFrmKavrenaBasisForm::MakeDesignedUtilityParts() {
    // The action list comes first because the actions below are attached to it. The form owns each
    // part made here, and each gets a name, so FindComponent can return it to a script.
    FormActionList = new TActionList(this);
    FormActionList->SetName(QStringLiteral("FormActionList"));
    ShowShareSheet = new TShowShareSheetAction(this);
    ShowShareSheet->SetName(QStringLiteral("ShowShareSheet"));
    ShowShareSheet->SetActionList(FormActionList);
    // The share action gets its bitmap in this handler, just before it executes, so it shares what
    // FormPicture holds at the click and not an earlier picture.
    ShowShareSheet->OnBeforeExecute =
        TNotifyEvent::Bind<&TFrmKavrenaBasisForm::ShowShareSheetBeforeExecute>(this);
    AnAction = new TAction(this);
    AnAction->SetName(QStringLiteral("AnAction"));
    AnAction->SetActionList(FormActionList);
    AnAction->SetText(QStringLiteral("AnAction"));
    TakePhotoFromCamera = new TTakePhotoFromCameraAction(this);
    TakePhotoFromCamera->SetName(QStringLiteral("TakePhotoFromCamera"));
    TakePhotoFromCamera->SetActionList(FormActionList);
    // The button must exist before this method runs. Its click is bound to the action's
    // ExecuteFrom; the cast to TContainedAction gives Bind an object of the class that the bound
    // method is named with.
    BtnFormPictureShare->OnClick =
        TNotifyEvent::Bind<&TContainedAction::ExecuteFrom>(static_cast<TContainedAction*>(ShowShareSheet));

    // This is only the first value of FormBindSourceDB. The field means the current source:
    // AddNewGridBinding points it at another one and RemoveGridBinding may set it to null.
    FormBindSourceDB = new TBindSourceDB(this);
    FormBindSourceDB->SetName(QStringLiteral("FormBindSourceDB"));
    FormBindingsList = new TBindingsList(this);
    FormBindingsList->SetName(QStringLiteral("FormBindingsList"));
    StyleBook1 = new TStyleBook(this);
    StyleBook1->SetName(QStringLiteral("StyleBook1"));
}

// Each part is built only while its field is null, so a repeated call keeps the existing indicator
// and sensor with their settings. LytTopBar must exist by then, as the indicator is placed in it.
void TFrmKavrenaBasisForm::MakeUtilityParts() {
    if (!FormWaiting) {
        FormWaiting = new TUxWaitingIndicator(this);
        FormWaiting->SetName(QStringLiteral("FormWaiting"));
        FormWaiting->SetParent(LytTopBar);
        FormWaiting->SetAlign(TAlignLayout::Right);
        FormWaiting->SetWidth(41);
        FormWaiting->SetHeight(50);
        FormWaiting->SetTabOrder(2);
        // The indicator rests inactive until StartProcessMessages turns it on.
        FormWaiting->SetActive(false);
        FormWaiting->SetIndicatorShape(wisProgress);
        FormWaiting->SetMoveShape(wmsCircle);
        FormWaiting->SetAnimationSpeed(3);
    }
    if (!FormOrientationSensor) {
        // The sensor has no owner, unlike the indicator, so the form's destruction does not free
        // it. FreeUtilityParts has to.
        FormOrientationSensor = new TOrientationSensor(nullptr);
        FormOrientationSensor->OnSensorChoosing =
            TOrientationSensorChoosingEvent::Bind<&TFrmKavrenaBasisForm::FormOrientationSensorSensorChoosing>(
                this);
    }
}

// The pending timer goes first, because its callback holds a pointer to this form and would
// otherwise run on a form being taken down. The sensor is freed by hand and its field set to null,
// so MakeUtilityParts could build it again. The indicator is left to its owner, the form.
void TFrmKavrenaBasisForm::FreeUtilityParts() {
    CancelWaitingStop();
    FreeAndNil(FormOrientationSensor);
}

// Answers the sensor's question by writing an index into ChoseSensorIndex. The first sensor with
// the wanted reading wins: if tilt is asked for and only entries 1 and 2 have HasTiltX, the result
// is 1.
void TFrmKavrenaBasisForm::FormOrientationSensorSensorChoosing(TObject*,
                                                               const TOrientationSensorArray& Sensors,
                                                               int& ChoseSensorIndex) {
    // Every type other than ostTilt is treated as a request for a heading.
    const bool tilt = FormOrientationSensorType == ostTilt;
    for (std::size_t i = 0; i < Sensors.size(); ++i)
        if (tilt ? Sensors[i].HasTiltX : Sensors[i].HasHeadingX) {
            ChoseSensorIndex = int(i);
            return;
        }
    // Reached when no sensor fits, an empty array included. ChoseSensorIndex then keeps the value
    // it came in with.
    ShowMessage(tilt ? QStringLiteral("Inclinometer not available")
                     : QStringLiteral("Compass not available"));
}

// ------------------------------------------------------------ showing, window and size

void TFrmKavrenaBasisForm::kvHide() {
    Hide();
}

void TFrmKavrenaBasisForm::kvSetCaption(const QString& ACaption) {
    SetCaption(ACaption);
}

void TFrmKavrenaBasisForm::kvSetWindowState(TWindowState AState) {
    SetWindowState(AState);
}

void TFrmKavrenaBasisForm::kvSetPosition(TFormPosition APosition) {
    SetPosition(APosition);
}

// Width and height are those of the client area, without the window's frame and caption, which is
// the space a script can lay controls out in.
float TFrmKavrenaBasisForm::kvWidth() {
    return float(ClientWidth());
}

float TFrmKavrenaBasisForm::kvHeight() {
    return float(ClientHeight());
}

TTouchManager* TFrmKavrenaBasisForm::kvTouch() {
    return Touch();
}

// A script passes the gesture as the ordinal of a TInteractiveGesture. A null AObject means the
// form itself.
void TFrmKavrenaBasisForm::kvSetTouchIG(int igT, TControl* AObject) {
    // The ordinal is checked before the cast below, so a number outside Zoom to DoubleTap leaves
    // the gestures as they were.
    if (igT < int(TInteractiveGesture::Zoom) || igT > int(TInteractiveGesture::DoubleTap)) return;
    TTouchManager* touch = AObject ? AObject->Touch() : Touch();
    // The whole set is replaced, not added to: after two calls with different gestures only the
    // second one is enabled.
    touch->SetInteractiveGestures(TInteractiveGestures{TInteractiveGesture(igT)});
}

// ------------------------------------------------------------ components

void TFrmKavrenaBasisForm::kvGetChild(TFmxObject* AComponent) {
    // Only the visual parent changes. The component keeps its owner, so which FindComponent finds
    // it and who frees it stay the same.
    if (AComponent) AComponent->SetParent(this);
}

void TFrmKavrenaBasisForm::kvGetChildEx(TFmxObject* AComponent, TFmxObject* AOnComponent) {
    if (AComponent) AComponent->SetParent(AOnComponent);
}

// The search covers components owned by the form, which need not be its visual children. An
// unknown name gives null.
TComponent* TFrmKavrenaBasisForm::kvFindComponent(const QString& xObjectName) {
    return FindComponent(xObjectName);
}

void TFrmKavrenaBasisForm::DoAnimateFloat(TFmxObject* AFMXObject, const QString& APropertyName,
                                          float NewValue, float Duration, TAnimationType AType,
                                          TInterpolationType AInterpolation) {
    if (AFMXObject)
        TAnimator::AnimateFloat(AFMXObject, APropertyName, NewValue, Duration, AType, AInterpolation);
}

void TFrmKavrenaBasisForm::AddAssetFromUrl(const QString& AssetFilenameURL) {
    TKvaApp* app = AppObject();
    // Without an application object the asset is looked up against an empty path instead of the
    // application's files folder.
    EnsureAsset(app ? app->FAppFilesPath : QString(), AssetFilenameURL);
}

// ------------------------------------------------------------ appearance

void TFrmKavrenaBasisForm::SetFormColor(const QString& color1, const QString& color2,
                                        TGradientDirection gradientDirection) {
    // Start and stop points relative to the form: from an edge, or the top
    // left corner, to the centre.
    struct TGradientLine {
        float StartX, StartY, StopX, StopY;
    };
    // Filled by the three gradient cases only. The solid case finishes inside the switch, and an
    // unknown direction leaves before the fill is touched, so the code after the switch always has
    // a line to use.
    TGradientLine line;
    switch (gradientDirection) {
    case kvGNone:
        // A solid fill takes color1 alone; color2 is not read.
        Fill()->SetKind(TBrushKind::Solid);
        Fill()->SetColor(AlphaColor(kvGraphics->kvHexToColor(color1)));
        return;
    // The points are fractions of the form's size. On a form 400 wide and 600 high, this line runs
    // from (200, 0) to (200, 300), the horizontal one from (0, 300) to (200, 300), and the cross
    // from (0, 0) to (200, 300).
    case kvGVertical: line = {0.5f, 0, 0.5f, 0.5f}; break;
    case kvGHorizontal: line = {0, 0.5f, 0.5f, 0.5f}; break;
    case kvGCross: line = {0, 0, 0.5f, 0.5f}; break;
    default: return;
    }
    const TAlphaColor start = AlphaColor(kvGraphics->kvHexToColor(color1));
    const TAlphaColor stop = AlphaColor(kvGraphics->kvHexToColor(color2));
    TGradient* gradient = Fill()->Gradient();
    gradient->SetStyle(TGradientStyle::Linear);
    gradient->SetColor(start);
    gradient->SetColor1(stop);
    gradient->StartPosition()->SetPoint({line.StartX, line.StartY});
    gradient->StopPosition()->SetPoint({line.StopX, line.StopY});
    // The kind is switched last, so the brush becomes a gradient only once its colours and points
    // are in place.
    Fill()->SetKind(TBrushKind::Gradient);
}

void TFrmKavrenaBasisForm::SetFormBGImage(const QString& imgURL) {
    // GetBitmap hands over a bitmap that this method owns and frees on return. Blanks around the
    // address are trimmed here, while SetImage passes its file name on unchanged.
    const std::unique_ptr<TBitmap> picture(GetBitmap(Trim(imgURL)));
    Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
    Fill()->Bitmap()->SetBitmap(picture.get());
    Fill()->SetKind(TBrushKind::Bitmap);
}

void TFrmKavrenaBasisForm::SetImage(TComponent* xComponent, const QString& xImageFile) {
    if (!xComponent) return;
    // By the exact class: a subclass is another kind of control.
    const QString cls = xComponent->ClassName();
    // The comparison ignores case, so the class name must match in full but not in capitals.
    auto is = [&cls](const char* name) { return SameText(cls, QString::fromLatin1(name)); };
    // Other classes are turned away before GetBitmap, so no picture is loaded for a control that
    // cannot show it.
    TComponent* target = is("TKvImage") || is("TKvProImage") || is("TKvProButton") ? xComponent : nullptr;
    if (!target) return;
    const std::unique_ptr<TBitmap> picture(GetBitmap(xImageFile));
    // The cast alone would accept any class derived from TImage, so the name is tested again. The
    // two other classes fall through to the branches that assign to their own picture properties.
    if (auto* image = ObjectAs<TImage>(target); image && is("TKvImage"))
        image->SetBitmap(picture.get());
    else if (auto* proImage = ObjectAs<TKvProImage>(target))
        proImage->Picture()->Assign(picture.get());
    else if (auto* proButton = ObjectAs<TKvProButton>(target))
        proButton->NormalPicture()->Assign(picture.get());
}

// ------------------------------------------------------------ collisions

namespace {

// Overlap with a positive area: rectangles that only touch do not collide.
bool BoundsOverlap(const TControl* a, const TControl* b) {
    return a->BoundsRect().IntersectsWith(b->BoundsRect());
}

// A null pointer counts as hidden, which lets callers test a control and use it in one condition.
bool ShownControl(const TControl* control) {
    return control && control->Visible();
}

// A control or a form that is not hidden.
bool ShownOwner(TFmxObject* owner) {
    // Controls and forms answer with their own Visible. Any other object has no such state here
    // and passes as long as it is not null.
    if (auto* control = ObjectAs<TControl>(owner)) return control->Visible();
    if (auto* form = ObjectAs<TCommonCustomForm>(owner)) return form->Visible();
    return owner != nullptr;
}

// The children of owner that AControl is tested against, in child order.
template <class F> void ForEachCollisionCandidate(TControl* AControl, TFmxObject* owner, F visit) {
    // The visitor steers the walk: true goes on to the next child, false ends it. Neither owner
    // nor AControl may be null, which both callers check first. The visitor must not add or remove
    // children, since the loop counts by index.
    for (int i = 0; i < owner->ChildrenCount(); ++i) {
        auto* child = ObjectAs<TControl>(owner->Child(i));
        // AControl is skipped because it may be a child of the same owner and would overlap
        // itself. Children without a name are left out too, so they count neither for
        // kvIsIntersectsAny nor for kvIsIntersectsList.
        if (!child || child == AControl || !child->Visible() || child->Name().isEmpty()) continue;
        if (BoundsOverlap(AControl, child) && !visit(child)) return;
    }
}

} // namespace

bool TFrmKavrenaBasisForm::kvIsIntersectsWith(TControl* AControl, TControl* BControl) {
    // The order matters: the bounds are read only after both pointers have proved not to be null.
    return ShownControl(AControl) && ShownControl(BControl) && BoundsOverlap(AControl, BControl);
}

bool TFrmKavrenaBasisForm::kvIsIntersectsAny(TControl* AControl, TFmxObject* AOwnerControl) {
    if (!ShownControl(AControl) || !ShownOwner(AOwnerControl)) return false;
    bool found = false;
    ForEachCollisionCandidate(AControl, AOwnerControl, [&found](TControl*) {
        found = true;
        // One hit settles the answer, so the walk stops at the first overlapping child.
        return false;
    });
    return found;
}

TStringList* TFrmKavrenaBasisForm::kvIsIntersectsList(TControl* AControl, TFmxObject* AOwnerControl) {
    // The list is created before the checks, so the caller gets an empty list, never null, when a
    // control is hidden or missing. Each call makes a new list, which the caller has to free.
    auto* list = new TStringList();
    if (!ShownControl(AControl) || !ShownOwner(AOwnerControl)) return list;
    ForEachCollisionCandidate(AControl, AOwnerControl, [list](TControl* child) {
        // Each entry pairs the child's name with the control itself, so the pointer is good only
        // while that control lives.
        list->AddObject(child->Name(), child);
        return true;
    });
    return list;
}

// ------------------------------------------------------------ SQL dates

QString TFrmKavrenaBasisForm::kvDateTimeToSQLStr(TDateTime DateTimeValue) {
    // SQL reads "-" and ":" whatever the user's locale separates with.
    TFormatSettings fs = FormatSettings();
    // The separators are changed in a local copy, so the application's own settings keep the
    // user's locale.
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    // Minutes are written nn, because mm means the month in this format. A time of seven minutes
    // and nine seconds past two in the afternoon ends the text with 14:07:09.
    return FormatDateTime(QStringLiteral("YYYY-MM-DD hh:nn:ss"), DateTimeValue, fs);
}

TDateTime TFrmKavrenaBasisForm::kvSQLDateTimeToDateTime(const QString& AnsiDate) {
    return SqlTextToDateTime(AnsiDate);
}

// ------------------------------------------------------------ grid bindings

TLinkGridToDataSource* TFrmKavrenaBasisForm::BindGrid(TLinkGridToDataSource* link, TComponent* AGridControl,
                                                      TDataSet* ADataSet, const QString& linkName) {
    // An existing link found by name already carries it, perhaps in other capitals, and is not
    // renamed. A new link gets its name here.
    if (link->Name().compare(linkName, Qt::CaseInsensitive) != 0) link->SetName(linkName);
    link->SetCategory(QStringLiteral("Quick Bindings"));
    link->SetBindingsList(FormBindingsList);
    link->SetDataSource(FormBindSourceDB);
    link->SetGridControl(AGridControl);
    // The grid reaches its data through the source, so this also changes the data set of any other
    // link that uses the same source. The field can be null after RemoveGridBinding, hence the
    // check.
    if (FormBindSourceDB) FormBindSourceDB->SetDataSet(ADataSet);
    return link;
}

// Binds a grid to a data set through a named link. A link already present is reused with its
// source; otherwise a new link is made, normally with a source of its own. Either way
// FormBindSourceDB is moved to the right source first, because BindGrid takes the source from that
// field.
void TFrmKavrenaBasisForm::AddNewGridBinding(TComponent* AGridControl, TDataSet* ADataSet,
                                             const QString& ABindingName) {
    // The current source is a component of the form a script may free.
    if (!IsLiveObject(FormBindSourceDB)) FormBindSourceDB = nullptr;
    const QString gridName = AGridControl ? AGridControl->Name() : QString();
    // With no name given, a grid called Grid1 gets the link Grid1BindingLink, and a source made
    // for it is called BS_Grid1BindingLink.
    const QString linkName = ABindingName.isEmpty() ? gridName + QStringLiteral("BindingLink") : ABindingName;
    try {
        // A link of that name is bound anew, with its own source.
        if (auto* existing = ObjectAs<TLinkGridToDataSource>(FindComponent(linkName))) {
            // Without this step the link would be moved to whichever source was bound last, and
            // the data set of that source would be replaced.
            if (existing->DataSource()) FormBindSourceDB = existing->DataSource();
            BindGrid(existing, AGridControl, ADataSet, linkName);
            return;
        }
        auto* link = new TLinkGridToDataSource(this);
        // The new link has no name yet, so this search cannot find it. BindGrid names it later.
        if (!FindComponent(ABindingName)) {
            FormBindSourceDB = new TBindSourceDB(this);
            FormBindSourceDB->SetName(QStringLiteral("BS_") + linkName);
        }
        BindGrid(link, AGridControl, ADataSet, linkName);
    } catch (const Exception&) {
        // Once more with a new link on the current source; this time the
        // error is the script's.
        BindGrid(new TLinkGridToDataSource(this), AGridControl, ADataSet, linkName);
    }
}

// Expects the link's full name, because no suffix is added: a default binding of Grid1 is removed
// with Grid1BindingLink. The link goes before the source it refers to, and a missing one of the
// two does not stop the other from being freed.
void TFrmKavrenaBasisForm::RemoveGridBinding(const QString& ABindingName) {
    if (TComponent* link = FindComponent(ABindingName)) TObject::Free(link);
    if (TComponent* source = FindComponent(QStringLiteral("BS_") + ABindingName)) {
        // The field is cleared before the source is freed, so it is not left pointing at a
        // destroyed object.
        if (source == FormBindSourceDB) FormBindSourceDB = nullptr;
        TObject::Free(source);
    }
}

// ------------------------------------------------------------ cell colouring

void TFrmKavrenaBasisForm::StringGridDefaultDrawColumnCell(TObject* Sender, TCanvas* Canvas, TColumn* Column,
                                                           const TRectF& Bounds, int Row,
                                                           const Variant& Value, TGridDrawStates State) {
    // Nothing is painted here unless the form's draw settings exist and are switched on.
    if (!FormGridDefaultDrawCell || !FormGridDefaultDrawCell->UseDefaultDrawCell()) return;
    auto* grid = ObjectAs<TCustomGrid>(Sender);
    if (!grid || !Canvas) return;
    // The deciding cell is in the control column of the same row, not the cell being drawn, so a
    // whole row gets one colour. With control column 2, every cell of row 5 turns green when cell
    // (2, 5) equals the control value, and grey otherwise.
    const bool matches = grid->Cells(FormGridDefaultDrawCell->ColorControlColID(), Row) ==
                         FormGridDefaultDrawCell->ColorControlCellValue();
    TBrush brush(TBrushKind::Solid, AlphaColor(matches ? 0xFF008000 : 0xFF808080));
    TRectF cell = Bounds;
    // The fill reaches 3 units past each edge: a cell of 100 by 20 is painted as 106 by 26.
    cell.Inflate(3, 3);
    Canvas->FillRect(cell, 0, 0, kAllCorners, 1, &brush, TCornerType::Round);
    // The content is drawn after the fill, which would otherwise cover it, and within the original
    // bounds.
    if (Column) Column->DefaultDrawCell(Canvas, Bounds, Row, Value, State);
}

// ------------------------------------------------------------ waiting indicator

void TFrmKavrenaBasisForm::CancelWaitingStop() {
    // Zero stands for no pending timer, so a repeated call ends here.
    if (!FWaitingTimer) return;
    FWaitingTimerService->DestroyTimer(FWaitingTimer);
    FWaitingTimer = 0;
}

void TFrmKavrenaBasisForm::StartProcessMessages(int TimeOut) {
    // A timer left from an earlier call would end the new wait too soon. After a call with 500 and
    // then one with 0, the indicator runs until StopProcessMessages.
    CancelWaitingStop();
    // A script may have freed the indicator, as any component of the form.
    if (!IsLiveObject(FormWaiting)) return;
    FormWaiting->SetActive(true);
    FormWaiting->SetVisible(true);
    // Zero or a negative time means no timed stop.
    if (TimeOut <= 0) return;
    // The timed stop runs on the user-interface thread, once.
    FWaitingTimerService = TimerService();
    // The service is kept in a field so that the timer is destroyed by the one that created it.
    // The callback captures the form, so the timer must not outlive it.
    FWaitingTimer = FWaitingTimerService->CreateTimer(TimeOut, [this] { StopProcessMessages(); });
}

void TFrmKavrenaBasisForm::StopProcessMessages() {
    // This also runs when the timer itself made the call, and it is what keeps the timer from
    // firing again. It comes before the liveness check so the timer ends even if the indicator is
    // gone.
    CancelWaitingStop();
    if (!IsLiveObject(FormWaiting)) return;
    FormWaiting->SetActive(false);
    FormWaiting->SetVisible(false);
}

// ------------------------------------------------------------ share, scripter, no-ops

void TFrmKavrenaBasisForm::ShowShareSheetBeforeExecute(TObject*) {
    // Scripts can free either part. If one is gone, the action keeps the bitmap it had.
    if (IsLiveObject(ShowShareSheet) && IsLiveObject(FormPicture))
        ShowShareSheet->SetBitmap(FormPicture->Bitmap());
}

void TFrmKavrenaBasisForm::ActivateFormScripts() {
    TKvaApp* app = AppObject();
    // With no application or no scripter on this form, the active scripter stays as it is.
    if (app && FormScripter) app->SetActiveScripter(FormScripter);
}

// These four do nothing, but they are registered below, so a script that calls them runs on
// without effect.
void TFrmKavrenaBasisForm::CallBarcodeReader(TComponent*) {}
void TFrmKavrenaBasisForm::CallBarcodeReaderWithScript(TComponent*, const QString&) {}
void TFrmKavrenaBasisForm::TaskDialogMessage(const QString&) {}
void TFrmKavrenaBasisForm::ClassAndDefs(TClass) {}

// ------------------------------------------------------------ script interface

void DescribeBasisFormUtilities(TClassBuilder<TFrmKavrenaBasisForm>& c) {
    using F = TFrmKavrenaBasisForm;
    // The quoted names are what scripts use, so renaming one breaks the scripts that mention it.
    // The names in braces follow the order of the method's parameters.
    c.Field("FormActionList", &F::FormActionList, mvPublished);
    c.Field("ShowShareSheet", &F::ShowShareSheet, mvPublished);
    c.Field("AnAction", &F::AnAction, mvPublished);
    c.Field("TakePhotoFromCamera", &F::TakePhotoFromCamera, mvPublished);
    c.Field("FormBindSourceDB", &F::FormBindSourceDB, mvPublished);
    c.Field("FormBindingsList", &F::FormBindingsList, mvPublished);
    c.Field("StyleBook1", &F::StyleBook1, mvPublished);
    // These two come from MakeUtilityParts, not from the designed parts, and are registered
    // without mvPublished, so they take the builder's default visibility.
    c.Field("FormWaiting", &F::FormWaiting);
    c.Field("FormOrientationSensor", &F::FormOrientationSensor);
    c.Method("kvHide", &F::kvHide, {}, mvPublished);
    c.Method("kvSetCaption", &F::kvSetCaption, {"ACaption"}, mvPublished);
    c.Method("kvSetWindowState", &F::kvSetWindowState, {"AState"}, mvPublished);
    c.Method("kvSetPosition", &F::kvSetPosition, {"APosition"}, mvPublished);
    c.Method("kvWidth", &F::kvWidth, {}, mvPublished);
    c.Method("kvHeight", &F::kvHeight, {}, mvPublished);
    c.Method("kvTouch", &F::kvTouch, {}, mvPublished);
    c.Method("kvSetTouchIG", &F::kvSetTouchIG, {"igT", "AObject"}, mvPublished);
    c.Method("kvGetChild", &F::kvGetChild, {"AComponent"}, mvPublished);
    c.Method("kvGetChildEx", &F::kvGetChildEx, {"AComponent", "AOnComponent"}, mvPublished);
    c.Method("kvFindComponent", &F::kvFindComponent, {"xObjectName"}, mvPublished);
    c.Method("DoAnimateFloat", &F::DoAnimateFloat,
             {"AFMXObject", "APropertyName", "NewValue", "Duration", "AType", "AInterpolation"}, mvPublished);
    c.Method("AddAssetFromUrl", &F::AddAssetFromUrl, {"AssetFilenameURL"}, mvPublished);
    c.Method("SetFormColor", &F::SetFormColor, {"color1", "color2", "gradientDirection"}, mvPublished);
    c.Method("SetFormBGImage", &F::SetFormBGImage, {"imgURL"}, mvPublished);
    c.Method("SetImage", &F::SetImage, {"xComponent", "xImageFile"}, mvPublished);
    c.Method("kvIsIntersectsWith", &F::kvIsIntersectsWith, {"AControl", "BControl"}, mvPublished);
    c.Method("kvIsIntersectsAny", &F::kvIsIntersectsAny, {"AControl", "AOwnerControl"}, mvPublished);
    c.Method("kvIsIntersectsList", &F::kvIsIntersectsList, {"AControl", "AOwnerControl"}, mvPublished);
    c.Method("kvDateTimeToSQLStr", &F::kvDateTimeToSQLStr, {"DateTimeValue"}, mvPublished);
    c.Method("kvSQLDateTimeToDateTime", &F::kvSQLDateTimeToDateTime, {"AnsiDate"}, mvPublished);
    c.Method("AddNewGridBinding", &F::AddNewGridBinding, {"AGridControl", "ADataSet", "ABindingName"},
             mvPublished);
    c.Method("RemoveGridBinding", &F::RemoveGridBinding, {"ABindingName"}, mvPublished);
    c.Method("StringGridDefaultDrawColumnCell", &F::StringGridDefaultDrawColumnCell,
             {"Sender", "Canvas", "Column", "Bounds", "Row", "Value", "State"}, mvPublished);
    c.Method("StartProcessMessages", &F::StartProcessMessages, {"TimeOut"}, mvPublished);
    c.Method("StopProcessMessages", &F::StopProcessMessages, {}, mvPublished);
    c.Method("ShowShareSheetBeforeExecute", &F::ShowShareSheetBeforeExecute, {"Sender"}, mvPublished);
    c.Method("ActivateFormScripts", &F::ActivateFormScripts, {}, mvPublished);
    c.Method("CallBarcodeReader", &F::CallBarcodeReader, {"TargetObject"}, mvPublished);
    c.Method("CallBarcodeReaderWithScript", &F::CallBarcodeReaderWithScript,
             {"TargetObject", "OnAfterScript"}, mvPublished);
    c.Method("TaskDialogMessage", &F::TaskDialogMessage, {"AMessage"}, mvPublished);
    c.Method("ClassAndDefs", &F::ClassAndDefs, {"kvClass"}, mvPublished);
    c.Method("FormOrientationSensorSensorChoosing", &F::FormOrientationSensorSensorChoosing,
             {"Sender", "Sensors", "ChoseSensorIndex"}, mvPublished);
}

} // namespace kv
