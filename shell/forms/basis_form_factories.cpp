/*
 * Builds controls and service components at run time for a form and its scripts, and describes
 * these factories to the script side. A typical factory creates the object with the form as owner,
 * hands it to FactoryPlaced for parent and name, sets its content and look, and then binds events
 * to the form's shared TBasisEvent handlers through the FactoryWire helpers. The handlers are
 * bound to the form the factory was called on, whatever xOwner is, so one form receives the events
 * of all it wired. A few factories depart from this path: the list view reuses a list the form
 * already holds, the designer panel belongs to its list, and the sensor and MQTT objects get no
 * parent.
 */
#include "shell/forms/basis_form_factories.h"

#include "environment/application_object.h"
#include "platform/packs/ux_web_browser.h"
#include "platform/ui/memo.h"
#include "platform/ui/string_grid.h"
#include "wrappers/services/mqtt_client_component.h"
#include "wrappers/services/project_channel.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/data_chart.h"
#include "wrappers/ui/data_list_view.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/menu_frame.h"
#include "wrappers/ui/page_control.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/pro_list_view.h"
#include "wrappers/ui/tool_controls.h"
#include "wrappers/ui/value_combo_box.h"

namespace kv {

namespace {

// Every factory's first steps: the control is already owned by the form;
// it goes into xOwner and takes the name. A taken or invalid name raises
// here, so the control stays owned and unnamed and nothing after the
// naming is done.
template <class T>
T* FactoryPlaced(T* object, TComponent* xOwner, const QString& xName, bool nameAlways = false) {
    // Parent and owner are separate here: the constructor set the owner, and this sets only the
    // visual container. ObjectAs gives null for an xOwner that is not a TFmxObject, so the control
    // then has no parent.
    object->SetParent(ObjectAs<TFmxObject>(xOwner));
    // An empty xName normally skips SetName and leaves the object as its constructor named it.
    // With nameAlways the empty string is passed on to SetName as well; the horizontal and
    // vertical scroll boxes and the two image factories ask for that.
    if (nameAlways || !xName.isEmpty()) object->SetName(xName);
    return object;
}

// The event sets of the factories. The pointer set is the one every other
// set contains: gesture, keys and mouse.
void FactoryWirePointerSet(TFrmKavrenaBasisForm* form, TControl* control) {
    // Bind fixes the handler at compile time and takes the form as its target. Each slot holds one
    // handler, so wiring a control again replaces what was there instead of adding to it.
    control->OnGesture = TGestureEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnGesture>(form);
    control->OnKeyUp = TKeyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnKeyUp>(form);
    control->OnKeyDown = TKeyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnKeyDown>(form);
    control->OnMouseUp = TMouseEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnMouseUp>(form);
    control->OnMouseDown = TMouseEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnMouseDown>(form);
    control->OnMouseMove = TMouseMoveEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnMouseMove>(form);
}

// Kept apart from the larger sets because page controls, number boxes and Pro panels take the
// click without the whole set.
void FactoryWireClick(TFrmKavrenaBasisForm* form, TControl* control) {
    control->OnClick = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnClick>(form);
}

// Separate for the same kind of reason: the number box needs entry and exit but not the keys and
// mouse of the pointer set.
void FactoryWireFocus(TFrmKavrenaBasisForm* form, TControl* control) {
    control->OnEnter = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnEnter>(form);
    control->OnExit = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnExit>(form);
}

// The full set without focus entry and exit (the pictures take no focus).
void FactoryWireUnfocusedSet(TFrmKavrenaBasisForm* form, TControl* control) {
    // The sets build on each other: this one is click, resize, tap and the pointer set, and
    // FactoryWireFullSet adds focus. An event added here therefore reaches the controls of both
    // sets.
    FactoryWireClick(form, control);
    control->OnResize = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnResize>(form);
    control->OnTap = TTapEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnTap>(form);
    FactoryWirePointerSet(form, control);
}

// Ten further slots beyond focus come from the unfocused set only if that set grows; today the
// full set is its nine events plus OnEnter and OnExit, eleven in all.
void FactoryWireFullSet(TFrmKavrenaBasisForm* form, TControl* control) {
    FactoryWireUnfocusedSet(form, control);
    FactoryWireFocus(form, control);
}

// For controls that report nothing but gestures through the common handlers, such as the chart,
// the menu frame and the browsers. It is not to be added to the pointer set, which binds the same
// slot already.
void FactoryWireGesture(TFrmKavrenaBasisForm* form, TControl* control) {
    control->OnGesture = TGestureEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnGesture>(form);
}

// The text inputs' two change events.
template <class T> void FactoryWireChanges(TFrmKavrenaBasisForm* form, T* input) {
    // A template, since T only has to offer both members. Call it after the initial text is set,
    // as AddNewMemo does, so that filling the control does not reach the form as a change.
    input->OnChange = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnChange>(form);
    input->OnChangeTracking = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnChangeTracking>(form);
}

// A height of 0, the default, means that the control keeps the height it was made with; a negative
// one is ignored in the same way. So a label placed with Center alone keeps its height, while a
// button placed with Center and 30 becomes 30 high. Width is never touched here, and factories
// that need one set it themselves.
void FactoryLook(TControl* control, TAlignLayout align, float height = 0) {
    if (height > 0) control->SetHeight(height);
    control->SetAlign(align);
}

// The containers: 30 high along the top, every event dispatched.
template <class T>
T* FactoryTopContainer(TFrmKavrenaBasisForm* form, TComponent* xOwner, const QString& xName) {
    // The form, not xOwner, is the owner, so the container lives until the form frees it even if
    // xOwner goes first, unless something else frees it.
    T* box = FactoryPlaced(new T(form), xOwner, xName);
    FactoryLook(box, TAlignLayout::Top, 30);
    FactoryWireFullSet(form, box);
    return box;
}

// Gives an empty path when there is no application object, so the picture factories can run
// without one; they pass the result on unchecked.
QString FactoryAppFilesPath() {
    TKvaApp* app = AppObject();
    return app ? app->FAppFilesPath : QString();
}

} // namespace

// ------------------------------------------------------------ plain controls

TKvButton* TFrmKavrenaBasisForm::AddNewButton(TComponent* xOwner, const QString& xName,
                                              const QString& xCaption) {
    // The caption is set after naming, so whatever SetName does to the text, xCaption is what
    // stays, even when it is empty. The other captioned factories keep the same order.
    auto* button = FactoryPlaced(new TKvButton(this), xOwner, xName);
    button->SetText(xCaption);
    FactoryLook(button, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, button);
    return button;
}

TKvLabel* TFrmKavrenaBasisForm::AddNewLabel(TComponent* xOwner, const QString& xName,
                                            const QString& xCaption) {
    // No height is passed, so the label keeps its own and is only centred.
    auto* label = FactoryPlaced(new TKvLabel(this), xOwner, xName);
    label->SetText(xCaption);
    FactoryLook(label, TAlignLayout::Center);
    FactoryWireFullSet(this, label);
    return label;
}

TKvEdit* TFrmKavrenaBasisForm::AddNewEdit(TComponent* xOwner, const QString& xName,
                                          const QString& xPromptText) {
    // Besides the full set an edit gets both change events, bound last. xPromptText goes to the
    // prompt, not to the text, so the edit's content is left as it was made.
    auto* edit = FactoryPlaced(new TKvEdit(this), xOwner, xName);
    edit->SetTextPrompt(xPromptText);
    edit->SetVisible(true);
    FactoryLook(edit, TAlignLayout::Center);
    FactoryWireFullSet(this, edit);
    FactoryWireChanges(this, edit);
    return edit;
}

// The six container factories from here to the framed scroll box differ only in the class made; a
// change to their height, alignment or events belongs in FactoryTopContainer.
TKvPanel* TFrmKavrenaBasisForm::AddNewPanel(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKvPanel>(this, xOwner, xName);
}

TKvLayout* TFrmKavrenaBasisForm::AddNewLayout(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKvLayout>(this, xOwner, xName);
}

TKVFlowLayout* TFrmKavrenaBasisForm::AddNewFlowLayout(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKVFlowLayout>(this, xOwner, xName);
}

TKVScaledLayout* TFrmKavrenaBasisForm::AddNewScaledLayout(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKVScaledLayout>(this, xOwner, xName);
}

TKVGridLayout* TFrmKavrenaBasisForm::AddNewGridLayout(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKVGridLayout>(this, xOwner, xName);
}

TKVFramedScrollBox* TFrmKavrenaBasisForm::AddNewFramedScrollBox(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKVFramedScrollBox>(this, xOwner, xName);
}

TKvHorzScrollBox* TFrmKavrenaBasisForm::AddNewHorzScrollBox(TComponent* xOwner, const QString& xName) {
    // Unlike the containers above, this box is centred, takes its name even when that is empty,
    // and gets the pointer set only: no click, tap, resize or focus events come from it.
    auto* box = FactoryPlaced(new TKvHorzScrollBox(this), xOwner, xName, true);
    FactoryLook(box, TAlignLayout::Center, 30);
    FactoryWirePointerSet(this, box);
    return box;
}

TKvVertScrollBox* TFrmKavrenaBasisForm::AddNewVertScrollBox(TComponent* xOwner, const QString& xName) {
    // Same steps as AddNewHorzScrollBox; keep the two alike when one changes.
    auto* box = FactoryPlaced(new TKvVertScrollBox(this), xOwner, xName, true);
    FactoryLook(box, TAlignLayout::Center, 30);
    FactoryWirePointerSet(this, box);
    return box;
}

TKvPageControl* TFrmKavrenaBasisForm::AddNewPageControl(TComponent* xOwner, const QString& xName) {
    auto* pages = FactoryPlaced(new TKvPageControl(this), xOwner, xName);
    FactoryLook(pages, TAlignLayout::Top);
    // One container is added before the caller gets the control, so scripts that add their own
    // must count it. Only the click is wired afterwards, so nothing done here reaches the form's
    // click handler.
    pages->AddContainer();
    FactoryWireClick(this, pages);
    return pages;
}

TKvCheckBox* TFrmKavrenaBasisForm::AddNewCheckBox(TComponent* xOwner, const QString& xName,
                                                  const QString& xCaption) {
    auto* box = FactoryPlaced(new TKvCheckBox(this), xOwner, xName);
    box->SetText(xCaption);
    // Only the height is set; the alignment stays as the constructor left it, unlike the radio
    // button, which is centred.
    box->SetHeight(30);
    FactoryWireFullSet(this, box);
    return box;
}

TKvRadioButton* TFrmKavrenaBasisForm::AddNewRadioButton(TComponent* xOwner, const QString& xName,
                                                        const QString& xCaption) {
    // Built like a button: centred, 30 high, full event set. No group is assigned here, so
    // grouping is left to the caller.
    auto* button = FactoryPlaced(new TKvRadioButton(this), xOwner, xName);
    button->SetText(xCaption);
    FactoryLook(button, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, button);
    return button;
}

TKvComboBox* TFrmKavrenaBasisForm::AddNewComboBox(TComponent* xOwner, const QString& xName) {
    auto* combo = FactoryPlaced(new TKvComboBox(this), xOwner, xName);
    combo->SetHeight(30);
    FactoryWireFullSet(this, combo);
    // The combo box has a change handler of its own instead of the general TBasisEventOnChange
    // that edits and memos use, so changes to one do not affect the other.
    combo->OnChange = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnComboBoxChange>(this);
    return combo;
}

TMemo* TFrmKavrenaBasisForm::AddNewMemo(TComponent* xOwner, const QString& xName, const QString& xCaption) {
    auto* memo = FactoryPlaced(new TMemo(this), xOwner, xName);
    // The text goes in before FactoryWireChanges, so the form's change handlers are not called for
    // the initial content.
    memo->SetText(xCaption);
    memo->SetHeight(30);
    FactoryWireFullSet(this, memo);
    FactoryWireChanges(this, memo);
    return memo;
}

TKvNumberBox* TFrmKavrenaBasisForm::AddNewNumberBox(TComponent* xOwner, const QString& xName) {
    auto* box = FactoryPlaced(new TKvNumberBox(this), xOwner, xName);
    // The starting text is set while OnChange is still unbound, so the form sees no change event
    // for this 0.
    box->SetText(QStringLiteral("0"));
    box->SetVisible(true);
    FactoryLook(box, TAlignLayout::Center);
    // Assembled from the small sets: click, focus, one change event and gesture. Keys, mouse, tap
    // and resize are left unbound, and there is no change tracking.
    FactoryWireClick(this, box);
    FactoryWireFocus(this, box);
    box->OnChange = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnChange>(this);
    FactoryWireGesture(this, box);
    return box;
}

TKvDateEdit* TFrmKavrenaBasisForm::AddNewDateEdit(TComponent* xOwner, const QString& xName) {
    auto* edit = FactoryPlaced(new TKvDateEdit(this), xOwner, xName);
    edit->SetVisible(true);
    FactoryLook(edit, TAlignLayout::Center);
    FactoryWireFullSet(this, edit);
    // One change event only; FactoryWireChanges would also need OnChangeTracking on the control.
    edit->OnChange = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnChange>(this);
    return edit;
}

TKvSwitch* TFrmKavrenaBasisForm::AddNewSwitch(TComponent* xOwner, const QString& xName) {
    // The full set carries no change event, so the form hears of a toggle through click or tap
    // handlers unless the script binds more.
    auto* toggle = FactoryPlaced(new TKvSwitch(this), xOwner, xName);
    FactoryLook(toggle, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, toggle);
    return toggle;
}

TKvExpander* TFrmKavrenaBasisForm::AddNewExpander(TComponent* xOwner, const QString& xName,
                                                  const QString& xCaption) {
    // Size and alignment stay as the constructor left them; only caption and events are set.
    auto* expander = FactoryPlaced(new TKvExpander(this), xOwner, xName);
    expander->SetText(xCaption);
    FactoryWireFullSet(this, expander);
    return expander;
}

TKvRecTangle* TFrmKavrenaBasisForm::AddNewRectangle(TComponent* xOwner, const QString& xName) {
    // Rectangle and circle share the same steps: centred, height 30, full set. The width is the
    // class's own.
    auto* shape = FactoryPlaced(new TKvRecTangle(this), xOwner, xName);
    FactoryLook(shape, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, shape);
    return shape;
}

TKvCircle* TFrmKavrenaBasisForm::AddNewCircle(TComponent* xOwner, const QString& xName) {
    auto* shape = FactoryPlaced(new TKvCircle(this), xOwner, xName);
    FactoryLook(shape, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, shape);
    return shape;
}

TKvImage* TFrmKavrenaBasisForm::AddNewImage(TComponent* xOwner, const QString& xName) {
    // The name is set even when empty, and focus events are left out, as in AddNewProImage.
    auto* image = FactoryPlaced(new TKvImage(this), xOwner, xName, true);
    FactoryLook(image, TAlignLayout::Center, 30);
    FactoryWireUnfocusedSet(this, image);
    return image;
}

TKvChart* TFrmKavrenaBasisForm::AddNewChart(TComponent* xOwner, const QString& xName, const QString& xTitle) {
    auto* chart = FactoryPlaced(new TKvChart(this), xOwner, xName);
    chart->ChartTitle = xTitle;
    // Width is set here and height through FactoryLook, which takes no width; together they make
    // the chart 300 by 300.
    chart->SetWidth(300);
    FactoryLook(chart, TAlignLayout::Center, 300);
    FactoryWireGesture(this, chart);
    return chart;
}

TKvMenuFrame* TFrmKavrenaBasisForm::AddNewMenuFrame(TComponent* xOwner, const QString& xName) {
    auto* frame = FactoryPlaced(new TKvMenuFrame(this), xOwner, xName);
    // Gives 400 by 400, the width here and the height below.
    frame->SetWidth(400);
    FactoryLook(frame, TAlignLayout::Center, 400);
    FactoryWireGesture(this, frame);
    return frame;
}

TKvRadioGroup* TFrmKavrenaBasisForm::AddNewRadioGroup(TComponent* xOwner, const QString& xName,
                                                      const QString& xCaption) {
    // Left at its own size and alignment, with gestures as the only event bound.
    auto* group = FactoryPlaced(new TKvRadioGroup(this), xOwner, xName);
    group->SetText(xCaption);
    FactoryWireGesture(this, group);
    return group;
}

TKvTimer* TFrmKavrenaBasisForm::AddNewTimer(TComponent* xOwner, const QString& xName,
                                            std::int32_t xInterval) {
    auto* timer = FactoryPlaced(new TKvTimer(this), xOwner, xName);
    // Disabled first, so it cannot fire while the interval and handler are being set. It is handed
    // back still disabled, and the caller has to enable it. xInterval is passed on without a range
    // check.
    timer->SetEnabled(false);
    timer->SetInterval(xInterval);
    timer->SetOnTimer(TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnTimer>(this));
    return timer;
}

// The first parameter is unnamed because it is ignored: the sensor is owned by the form and gets
// no parent. It keeps the signature in line with the other factories, so scripts call it the same
// way.
TKvMotionSensor* TFrmKavrenaBasisForm::AddNewSensorsMotion(TComponent*, const QString& xName) {
    auto* sensor = new TKvMotionSensor(this);
    // FactoryPlaced is not used, as there is no parent to set; the rule that an empty name is
    // skipped is repeated here by hand.
    if (!xName.isEmpty()) sensor->SetName(xName);
    sensor->OnStateChanged =
        TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnMotionSensorStateChanged>(this);
    return sensor;
}

TKvBitMapListAnimation* TFrmKavrenaBasisForm::AddNewBitmapListAnimation(TComponent* xOwner,
                                                                        const QString& xName) {
    auto* animation = FactoryPlaced(new TKvBitMapListAnimation(this), xOwner, xName);
    // The property path is followed from the animation's parent, so xOwner should be an object
    // whose Fill has a bitmap, such as a shape. No frames are set and nothing is started here.
    animation->SetPropertyName(QStringLiteral("Fill.Bitmap.Bitmap"));
    return animation;
}

// ------------------------------------------------------------ Pro controls

TKvProButton* TFrmKavrenaBasisForm::AddNewProButton(TComponent* xOwner, const QString& xName,
                                                    const QString& xCaption) {
    auto* button = FactoryPlaced(new TKvProButton(this), xOwner, xName);
    // Picture paths are resolved against this folder, so it is set before a script can assign a
    // picture.
    button->SetPictureSourcePath(FactoryAppFilesPath());
    TSkinMaterial* look = button->SelfOwnMaterial();
    // Caption and picture are both centred in both directions, so a button given both draws them
    // over the same middle point unless the script moves one.
    look->DrawCaptionParam()->FontHorzAlign = fhaCenter;
    look->DrawCaptionParam()->FontVertAlign = fvaCenter;
    TSkinDrawPictureParam* picture = look->DrawPictureParam();
    picture->IsAutoFit = true;
    picture->PictureHorzAlign = fhaCenter;
    picture->PictureVertAlign = fvaCenter;
    // The two effects are combined as a set: a pressed picture is shifted and changes its opacity.
    picture->MouseDownEffect = TDrawEffectTypes{dectOffset, dectAlpha};
    button->SetCaption(xCaption);
    FactoryLook(button, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, button);
    return button;
}

TKvProLabel* TFrmKavrenaBasisForm::AddNewProLabel(TComponent* xOwner, const QString& xName,
                                                  const QString& xCaption) {
    // Pro controls take their text through SetCaption rather than SetText; the rest follows
    // AddNewLabel.
    auto* label = FactoryPlaced(new TKvProLabel(this), xOwner, xName);
    label->SetCaption(xCaption);
    FactoryLook(label, TAlignLayout::Center);
    FactoryWireFullSet(this, label);
    return label;
}

TKvProPanel* TFrmKavrenaBasisForm::AddNewProPanel(TComponent* xOwner, const QString& xName) {
    // Centred, where the plain containers go along the top, and wired with click and pointer
    // events but not with tap, resize or focus.
    auto* panel = FactoryPlaced(new TKvProPanel(this), xOwner, xName);
    FactoryLook(panel, TAlignLayout::Center, 30);
    FactoryWireClick(this, panel);
    FactoryWirePointerSet(this, panel);
    return panel;
}

TKvProEdit* TFrmKavrenaBasisForm::AddNewProEdit(TComponent* xOwner, const QString& xName,
                                                const QString& xPromptText) {
    // Mirrors AddNewEdit step by step, so both kinds of edit send the form the same events.
    auto* edit = FactoryPlaced(new TKvProEdit(this), xOwner, xName);
    edit->SetTextPrompt(xPromptText);
    edit->SetVisible(true);
    FactoryLook(edit, TAlignLayout::Center);
    FactoryWireFullSet(this, edit);
    FactoryWireChanges(this, edit);
    return edit;
}

TKvProSearchEdit* TFrmKavrenaBasisForm::AddNewProSearchEdit(TComponent* xOwner, const QString& xName,
                                                            const QString& xPromptText) {
    auto* edit = FactoryPlaced(new TKvProSearchEdit(this), xOwner, xName);
    edit->SetTextPrompt(xPromptText);
    // The icon is a separate control that may be absent, so its click is bound only if it exists.
    // That click has its own handler and does not pass through the form's general click handler.
    if (edit->SearchIcon)
        edit->SearchIcon->OnClick =
            TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnSearchIconClick>(this);
    // Both changes filter the target list as the text is typed.
    edit->OnChange = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnSearchEditChange>(this);
    // Shares the handler with OnChange, so one edit can run it more than once with the same text;
    // it has to tolerate repeats.
    edit->OnChangeTracking = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnSearchEditChange>(this);
    FactoryWirePointerSet(this, edit);
    return edit;
}

TKvProDateEdit* TFrmKavrenaBasisForm::AddNewProDateEdit(TComponent* xOwner, const QString& xName) {
    auto* edit = FactoryPlaced(new TKvProDateEdit(this), xOwner, xName);
    TSkinMaterial* look = edit->SelfOwnMaterial();
    // The material must be opaque and its back colour filled for the background to show; the
    // border of 1 then outlines the field.
    look->SetIsTransparent(false);
    look->BackColor()->IsFill = true;
    look->BackColor()->BorderWidth = 1;
    edit->SetVisible(true);
    FactoryLook(edit, TAlignLayout::Center);
    FactoryWirePointerSet(this, edit);
    return edit;
}

TKvProComboBox* TFrmKavrenaBasisForm::AddNewProComboBox(TComponent* xOwner, const QString& xName) {
    // Gets its height and the full set, while the alignment is left as made.
    auto* combo = FactoryPlaced(new TKvProComboBox(this), xOwner, xName);
    combo->SetHeight(30);
    FactoryWireFullSet(this, combo);
    return combo;
}

TKvProImage* TFrmKavrenaBasisForm::AddNewProImage(TComponent* xOwner, const QString& xName) {
    auto* image = FactoryPlaced(new TKvProImage(this), xOwner, xName, true);
    // As with the Pro button, the base folder is set first; automatic fit is then switched on for
    // the picture.
    image->SetPictureSourcePath(FactoryAppFilesPath());
    image->SelfOwnMaterial()->DrawPictureParam()->IsAutoFit = true;
    FactoryLook(image, TAlignLayout::Center, 30);
    FactoryWireUnfocusedSet(this, image);
    return image;
}

TKVProGrid* TFrmKavrenaBasisForm::AddNewProGrid(TComponent* xOwner, const QString& xName) {
    auto* grid = FactoryPlaced(new TKVProGrid(this), xOwner, xName);
    grid->SetWidth(200);
    FactoryLook(grid, TAlignLayout::Center, 300);
    // Cell clicks and double clicks go to handlers of the Pro grid's own, not to
    // TBasisEventOnClick, which is not bound here.
    grid->OnCellClick = TCellClick::Bind<&TFrmKavrenaBasisForm::TBasisEventOnProGridCellClick>(this);
    grid->OnCellDblClick = TCellClick::Bind<&TFrmKavrenaBasisForm::TBasisEventOnProGridCellDblClick>(this);
    FactoryWirePointerSet(this, grid);
    return grid;
}

TStringGrid* TFrmKavrenaBasisForm::AddNewStringGrid(TComponent* xOwner, const QString& xName) {
    auto* grid = FactoryPlaced(new TStringGrid(this), xOwner, xName);
    grid->SetWidth(200);
    FactoryLook(grid, TAlignLayout::Center, 300);
    // Uses a different cell click handler from the Pro grid, although the event type is the same.
    grid->OnCellClick = TCellClick::Bind<&TFrmKavrenaBasisForm::TBasisEventOnGridCellClick>(this);
    // Cell drawing also goes through the form, so what this handler does shows in every string
    // grid made by this factory.
    grid->OnDrawColumnCell =
        TDrawColumnCellEvent::Bind<&TFrmKavrenaBasisForm::StringGridDefaultDrawColumnCell>(this);
    FactoryWirePointerSet(this, grid);
    return grid;
}

TKvProListView* TFrmKavrenaBasisForm::AddNewProListView(TComponent* xOwner, const QString& xName) {
    auto* list = FactoryPlaced(new TKvProListView(this), xOwner, xName);
    list->SetWidth(200);
    FactoryLook(list, TAlignLayout::Center, 300);
    // The list type is given as text, so a misspelt value would not be caught at compile time.
    list->SetListType(QStringLiteral("vertical"));
    list->OnClickItem = TSkinItemEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnProListViewItemClick>(this);
    FactoryWirePointerSet(this, list);
    return list;
}

TKvProListViewDesignerPanel* TFrmKavrenaBasisForm::AddNewProListViewDesignerPanel(TComponent* xOwner,
                                                                                  const QString& xName) {
    // The owner must be of the class named TKvProListView itself, compared without regard to case;
    // a derived class with a name of its own is refused. A null owner is refused too, and nothing
    // has been created by then.
    if (!xOwner || xOwner->ClassName().compare(QLatin1String("TKvProListView"), Qt::CaseInsensitive) != 0)
        return nullptr;
    auto* list = ObjectAs<TKvProListView>(xOwner);
    // The name alone does not prove the type, so the cast is checked before list is used.
    if (!list) return nullptr;
    // Owned by the list and not by the form, so the panel goes when its list is freed. Its
    // gestures are still sent to the form.
    auto* panel = FactoryPlaced(new TKvProListViewDesignerPanel(list), list, xName);
    panel->SetAlign(TAlignLayout::Top);
    FactoryWireGesture(this, panel);
    panel->SetHeight(60);
    // Being a child is not enough: the list has to be told which panel is its designer panel. This
    // comes last, once the panel has its place and height.
    list->SetDesignerPanel(panel);
    return panel;
}

TkvListView* TFrmKavrenaBasisForm::AddNewListView(TComponent* xOwner, const QString& xName) {
    // Nothing is created: the form's own FormKvListView is used and must exist by now. A second
    // call on the same form therefore returns the same list, moved to the new xOwner and renamed
    // if a name is given, and pointers from earlier calls refer to it as well.
    TkvListView* list = FormKvListView;
    list->SetVisible(true);
    FactoryPlaced(list, xOwner, xName);
    list->OnItemClick = TListViewItemEvent::Bind<&TFrmKavrenaBasisForm::FormKvListViewItemClick>(this);
    // The list shows no edit button, and its two texts start at the item's
    // left edge.
    TItemAppearanceObjects* objects = list->ItemAppearanceObjects();
    // Each bound protects the highest index used below it: Items(8) needs at least nine objects,
    // Items(2) at least three. With five objects, for example, the button step is skipped and the
    // text offsets are still set.
    if (objects->Count() > 8) objects->Items(8)->SetVisible(false);
    if (objects->Count() > 2) {
        objects->Items(1)->PlaceOffsetX = 0;
        objects->Items(2)->PlaceOffsetX = 0;
    }
    FactoryWirePointerSet(this, list);
    return list;
}

// ------------------------------------------------------------ web, QR code, MQTT

TKvWebBrowser* TFrmKavrenaBasisForm::AddNewWebBrowser(TComponent* xOwner, const QString& xName) {
    // Only gestures are bound, and size and alignment are left to the caller.
    auto* browser = FactoryPlaced(new TKvWebBrowser(this), xOwner, xName);
    FactoryWireGesture(this, browser);
    return browser;
}

TKVProWebBrowser* TFrmKavrenaBasisForm::AddNewProWebBrowser(TComponent* xOwner, const QString& xName) {
    auto* browser = FactoryPlaced(new TKVProWebBrowser(this), xOwner, xName);
    FactoryWireGesture(this, browser);
    // Navigation is reported in two stages, before a document is opened and after it has
    // completed, each to its own handler on the form. No address is loaded here, so both are bound
    // before the script can navigate.
    browser->SetOnBeforeNavigateDocument(
        TUxBeforeNavigateEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnProWebBrowserBeforeNavigate>(this));
    browser->SetOnNavigateComplete(
        TUxNavigateCompleteEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnProWebBrowserNavigateComplete>(
            this));
    return browser;
}

TKvQRCodeGenerator* TFrmKavrenaBasisForm::AddNewQRCodeGenerator(TComponent* xOwner, const QString& xName,
                                                                const QString& xQRText) {
    auto* code = FactoryPlaced(new TKvQRCodeGenerator(this), xOwner, xName);
    // The tag string receives xName even when it is empty, while the component's name is then
    // skipped.
    code->SetTagString(xName);
    code->SetHeight(30);
    FactoryWireFullSet(this, code);
    code->SetOnGetQRCode(TUxQRCodeEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnGetQRCode>(this));
    // The text comes last, so that if setting it raises the QR code event, the handler is already
    // bound.
    code->SetText(xQRText);
    return code;
}

TkvMQTTClient* TFrmKavrenaBasisForm::AddNewMQTTClient(TComponent* xOwner, const QString& xName) {
    // Made with xOwner as its owner instead of the form, so its lifetime follows xOwner. The
    // handlers still point at the form, which has to stay alive as long as the client can raise
    // events.
    auto* client = new TkvMQTTClient(xOwner);
    if (!xName.isEmpty()) client->SetName(xName);
    client->FOnConnected = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnMQTTClientConnected>(this);
    client->FOnDisconnected =
        TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnMQTTClientDisconnected>(this);
    client->FOnMessage = TKVOnMessage::Bind<&TFrmKavrenaBasisForm::TBasisEventOnMQTTClientMessage>(this);
    return client;
}

// The first parameter is ignored, as in AddNewSensorsMotion: the channel is made for this form.
// Without an application object the project and user identifiers are empty strings.
TkvMQTT* TFrmKavrenaBasisForm::AddNewMQTTConnection(TComponent*, const QString& xName) {
    TKvaApp* app = AppObject();
    auto* channel =
        new TkvMQTT(this, app ? app->Project_GUID : QString(), app ? app->FAppUserGUID : QString());
    if (!xName.isEmpty()) channel->SetName(xName);
    // The events are bound on the client inside the channel, not on the channel itself, so the
    // constructor must have made fMQTTClient.
    channel->fMQTTClient->SetOnPublishReceived(
        TUxMQTTPublishEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnMQTTPublishReceived>(this));
    channel->fMQTTClient->SetOnConnectedStatusChanged(
        TUxMQTTStatusEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnMQTTStatusChanged>(this));
    return channel;
}

// ------------------------------------------------------------ for scripts

void DescribeBasisFormFactories(TClassBuilder<TFrmKavrenaBasisForm>& c) {
    // Shared parameter lists for the common signatures. Their length and order must match the C++
    // parameters, so a factory with another third parameter gives its own list in place.
    const TParamNames two = {"xOwner", "xName"};
    const TParamNames caption = {"xOwner", "xName", "xCaption"};
    const TParamNames prompt = {"xOwner", "xName", "xPromptText"};
    // A factory is offered to scripts by its line here, under the quoted name; a new or renamed
    // one needs its line changed as well.
    c.Method("AddNewButton", &TFrmKavrenaBasisForm::AddNewButton, caption, mvPublished);
    c.Method("AddNewLabel", &TFrmKavrenaBasisForm::AddNewLabel, caption, mvPublished);
    c.Method("AddNewEdit", &TFrmKavrenaBasisForm::AddNewEdit, prompt, mvPublished);
    c.Method("AddNewPanel", &TFrmKavrenaBasisForm::AddNewPanel, two, mvPublished);
    c.Method("AddNewLayout", &TFrmKavrenaBasisForm::AddNewLayout, two, mvPublished);
    c.Method("AddNewFlowLayout", &TFrmKavrenaBasisForm::AddNewFlowLayout, two, mvPublished);
    c.Method("AddNewScaledLayout", &TFrmKavrenaBasisForm::AddNewScaledLayout, two, mvPublished);
    c.Method("AddNewGridLayout", &TFrmKavrenaBasisForm::AddNewGridLayout, two, mvPublished);
    c.Method("AddNewFramedScrollBox", &TFrmKavrenaBasisForm::AddNewFramedScrollBox, two, mvPublished);
    c.Method("AddNewHorzScrollBox", &TFrmKavrenaBasisForm::AddNewHorzScrollBox, two, mvPublished);
    c.Method("AddNewVertScrollBox", &TFrmKavrenaBasisForm::AddNewVertScrollBox, two, mvPublished);
    c.Method("AddNewPageControl", &TFrmKavrenaBasisForm::AddNewPageControl, two, mvPublished);
    c.Method("AddNewCheckBox", &TFrmKavrenaBasisForm::AddNewCheckBox, caption, mvPublished);
    c.Method("AddNewRadioButton", &TFrmKavrenaBasisForm::AddNewRadioButton, caption, mvPublished);
    c.Method("AddNewComboBox", &TFrmKavrenaBasisForm::AddNewComboBox, two, mvPublished);
    c.Method("AddNewMemo", &TFrmKavrenaBasisForm::AddNewMemo, caption, mvPublished);
    c.Method("AddNewNumberBox", &TFrmKavrenaBasisForm::AddNewNumberBox, two, mvPublished);
    c.Method("AddNewDateEdit", &TFrmKavrenaBasisForm::AddNewDateEdit, two, mvPublished);
    c.Method("AddNewSwitch", &TFrmKavrenaBasisForm::AddNewSwitch, two, mvPublished);
    c.Method("AddNewExpander", &TFrmKavrenaBasisForm::AddNewExpander, caption, mvPublished);
    c.Method("AddNewRectangle", &TFrmKavrenaBasisForm::AddNewRectangle, two, mvPublished);
    c.Method("AddNewCircle", &TFrmKavrenaBasisForm::AddNewCircle, two, mvPublished);
    c.Method("AddNewImage", &TFrmKavrenaBasisForm::AddNewImage, two, mvPublished);
    c.Method("AddNewChart", &TFrmKavrenaBasisForm::AddNewChart, {"xOwner", "xName", "xTitle"}, mvPublished);
    c.Method("AddNewMenuFrame", &TFrmKavrenaBasisForm::AddNewMenuFrame, two, mvPublished);
    c.Method("AddNewRadioGroup", &TFrmKavrenaBasisForm::AddNewRadioGroup, caption, mvPublished);
    c.Method("AddNewTimer", &TFrmKavrenaBasisForm::AddNewTimer, {"xOwner", "xName", "xInterval"},
             mvPublished);
    // Both names are listed although the C++ side ignores xOwner, because scripts still pass it.
    // The same holds for AddNewMQTTConnection.
    c.Method("AddNewSensorsMotion", &TFrmKavrenaBasisForm::AddNewSensorsMotion, two, mvPublished);
    c.Method("AddNewBitmapListAnimation", &TFrmKavrenaBasisForm::AddNewBitmapListAnimation, two, mvPublished);
    c.Method("AddNewProButton", &TFrmKavrenaBasisForm::AddNewProButton, caption, mvPublished);
    c.Method("AddNewProLabel", &TFrmKavrenaBasisForm::AddNewProLabel, caption, mvPublished);
    c.Method("AddNewProPanel", &TFrmKavrenaBasisForm::AddNewProPanel, two, mvPublished);
    c.Method("AddNewProEdit", &TFrmKavrenaBasisForm::AddNewProEdit, prompt, mvPublished);
    c.Method("AddNewProSearchEdit", &TFrmKavrenaBasisForm::AddNewProSearchEdit, prompt, mvPublished);
    c.Method("AddNewProDateEdit", &TFrmKavrenaBasisForm::AddNewProDateEdit, two, mvPublished);
    c.Method("AddNewProComboBox", &TFrmKavrenaBasisForm::AddNewProComboBox, two, mvPublished);
    c.Method("AddNewProImage", &TFrmKavrenaBasisForm::AddNewProImage, two, mvPublished);
    c.Method("AddNewProGrid", &TFrmKavrenaBasisForm::AddNewProGrid, two, mvPublished);
    c.Method("AddNewStringGrid", &TFrmKavrenaBasisForm::AddNewStringGrid, two, mvPublished);
    c.Method("AddNewProListView", &TFrmKavrenaBasisForm::AddNewProListView, two, mvPublished);
    c.Method("AddNewProListViewDesignerPanel", &TFrmKavrenaBasisForm::AddNewProListViewDesignerPanel, two,
             mvPublished);
    c.Method("AddNewListView", &TFrmKavrenaBasisForm::AddNewListView, two, mvPublished);
    c.Method("AddNewWebBrowser", &TFrmKavrenaBasisForm::AddNewWebBrowser, two, mvPublished);
    c.Method("AddNewProWebBrowser", &TFrmKavrenaBasisForm::AddNewProWebBrowser, two, mvPublished);
    c.Method("AddNewQRCodeGenerator", &TFrmKavrenaBasisForm::AddNewQRCodeGenerator,
             {"xOwner", "xName", "xQRText"}, mvPublished);
    c.Method("AddNewMQTTClient", &TFrmKavrenaBasisForm::AddNewMQTTClient, two, mvPublished);
    c.Method("AddNewMQTTConnection", &TFrmKavrenaBasisForm::AddNewMQTTConnection, two, mvPublished);
}

} // namespace kv
