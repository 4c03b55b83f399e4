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

using F = TFrmKavrenaBasisForm;

// Every factory's first steps: the control is already owned by the form;
// it goes into xOwner and takes the name. A taken or invalid name raises
// here, so the control stays owned and unnamed and nothing after the
// naming is done.
template <class T> T* FactoryPlaced(T* object, TComponent* xOwner, const QString& xName, bool nameAlways = false) {
    object->SetParent(ObjectAs<TFmxObject>(xOwner));
    if (nameAlways || !xName.isEmpty()) object->SetName(xName);
    return object;
}

// The event sets of the factories. The pointer set is the one every other
// set contains: gesture, keys and mouse.
void FactoryWirePointerSet(F* form, TControl* control) {
    control->OnGesture = TGestureEvent::Bind<&F::TBasisEventOnGesture>(form);
    control->OnKeyUp = TKeyEvent::Bind<&F::TBasisEventOnKeyUp>(form);
    control->OnKeyDown = TKeyEvent::Bind<&F::TBasisEventOnKeyDown>(form);
    control->OnMouseUp = TMouseEvent::Bind<&F::TBasisEventOnMouseUp>(form);
    control->OnMouseDown = TMouseEvent::Bind<&F::TBasisEventOnMouseDown>(form);
    control->OnMouseMove = TMouseMoveEvent::Bind<&F::TBasisEventOnMouseMove>(form);
}

void FactoryWireClick(F* form, TControl* control) {
    control->OnClick = TNotifyEvent::Bind<&F::TBasisEventOnClick>(form);
}

void FactoryWireFocus(F* form, TControl* control) {
    control->OnEnter = TNotifyEvent::Bind<&F::TBasisEventOnEnter>(form);
    control->OnExit = TNotifyEvent::Bind<&F::TBasisEventOnExit>(form);
}

// The full set without focus entry and exit (the pictures take no focus).
void FactoryWireUnfocusedSet(F* form, TControl* control) {
    FactoryWireClick(form, control);
    control->OnResize = TNotifyEvent::Bind<&F::TBasisEventOnResize>(form);
    control->OnTap = TTapEvent::Bind<&F::TBasisEventOnTap>(form);
    FactoryWirePointerSet(form, control);
}

void FactoryWireFullSet(F* form, TControl* control) {
    FactoryWireUnfocusedSet(form, control);
    FactoryWireFocus(form, control);
}

void FactoryWireGesture(F* form, TControl* control) {
    control->OnGesture = TGestureEvent::Bind<&F::TBasisEventOnGesture>(form);
}

// The text inputs' two change events.
template <class T> void FactoryWireChanges(F* form, T* input) {
    input->OnChange = TNotifyEvent::Bind<&F::TBasisEventOnChange>(form);
    input->OnChangeTracking = TNotifyEvent::Bind<&F::TBasisEventOnChangeTracking>(form);
}

void FactoryLook(TControl* control, TAlignLayout align, float height = 0) {
    if (height > 0) control->SetHeight(height);
    control->SetAlign(align);
}

// The containers: 30 high along the top, every event dispatched.
template <class T> T* FactoryTopContainer(F* form, TComponent* xOwner, const QString& xName) {
    T* box = FactoryPlaced(new T(form), xOwner, xName);
    FactoryLook(box, TAlignLayout::Top, 30);
    FactoryWireFullSet(form, box);
    return box;
}

QString FactoryAppFilesPath() {
    TKvaApp* app = AppObject();
    return app ? app->FAppFilesPath : QString();
}

} // namespace

// ------------------------------------------------------------ plain controls

TKvButton* F::AddNewButton(TComponent* xOwner, const QString& xName, const QString& xCaption) {
    auto* button = FactoryPlaced(new TKvButton(this), xOwner, xName);
    button->SetText(xCaption);
    FactoryLook(button, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, button);
    return button;
}

TKvLabel* F::AddNewLabel(TComponent* xOwner, const QString& xName, const QString& xCaption) {
    auto* label = FactoryPlaced(new TKvLabel(this), xOwner, xName);
    label->SetText(xCaption);
    FactoryLook(label, TAlignLayout::Center);
    FactoryWireFullSet(this, label);
    return label;
}

TKvEdit* F::AddNewEdit(TComponent* xOwner, const QString& xName, const QString& xPromptText) {
    auto* edit = FactoryPlaced(new TKvEdit(this), xOwner, xName);
    edit->SetTextPrompt(xPromptText);
    edit->SetVisible(true);
    FactoryLook(edit, TAlignLayout::Center);
    FactoryWireFullSet(this, edit);
    FactoryWireChanges(this, edit);
    return edit;
}

TKvPanel* F::AddNewPanel(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKvPanel>(this, xOwner, xName);
}

TKvLayout* F::AddNewLayout(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKvLayout>(this, xOwner, xName);
}

TKVFlowLayout* F::AddNewFlowLayout(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKVFlowLayout>(this, xOwner, xName);
}

TKVScaledLayout* F::AddNewScaledLayout(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKVScaledLayout>(this, xOwner, xName);
}

TKVGridLayout* F::AddNewGridLayout(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKVGridLayout>(this, xOwner, xName);
}

TKVFramedScrollBox* F::AddNewFramedScrollBox(TComponent* xOwner, const QString& xName) {
    return FactoryTopContainer<TKVFramedScrollBox>(this, xOwner, xName);
}

TKvHorzScrollBox* F::AddNewHorzScrollBox(TComponent* xOwner, const QString& xName) {
    auto* box = FactoryPlaced(new TKvHorzScrollBox(this), xOwner, xName, true);
    FactoryLook(box, TAlignLayout::Center, 30);
    FactoryWirePointerSet(this, box);
    return box;
}

TKvVertScrollBox* F::AddNewVertScrollBox(TComponent* xOwner, const QString& xName) {
    auto* box = FactoryPlaced(new TKvVertScrollBox(this), xOwner, xName, true);
    FactoryLook(box, TAlignLayout::Center, 30);
    FactoryWirePointerSet(this, box);
    return box;
}

TKvPageControl* F::AddNewPageControl(TComponent* xOwner, const QString& xName) {
    auto* pages = FactoryPlaced(new TKvPageControl(this), xOwner, xName);
    FactoryLook(pages, TAlignLayout::Top);
    pages->AddContainer();
    FactoryWireClick(this, pages);
    return pages;
}

TKvCheckBox* F::AddNewCheckBox(TComponent* xOwner, const QString& xName, const QString& xCaption) {
    auto* box = FactoryPlaced(new TKvCheckBox(this), xOwner, xName);
    box->SetText(xCaption);
    box->SetHeight(30);
    FactoryWireFullSet(this, box);
    return box;
}

TKvRadioButton* F::AddNewRadioButton(TComponent* xOwner, const QString& xName, const QString& xCaption) {
    auto* button = FactoryPlaced(new TKvRadioButton(this), xOwner, xName);
    button->SetText(xCaption);
    FactoryLook(button, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, button);
    return button;
}

TKvComboBox* F::AddNewComboBox(TComponent* xOwner, const QString& xName) {
    auto* combo = FactoryPlaced(new TKvComboBox(this), xOwner, xName);
    combo->SetHeight(30);
    FactoryWireFullSet(this, combo);
    combo->OnChange = TNotifyEvent::Bind<&F::TBasisEventOnComboBoxChange>(this);
    return combo;
}

TMemo* F::AddNewMemo(TComponent* xOwner, const QString& xName, const QString& xCaption) {
    auto* memo = FactoryPlaced(new TMemo(this), xOwner, xName);
    memo->SetText(xCaption);
    memo->SetHeight(30);
    FactoryWireFullSet(this, memo);
    FactoryWireChanges(this, memo);
    return memo;
}

TKvNumberBox* F::AddNewNumberBox(TComponent* xOwner, const QString& xName) {
    auto* box = FactoryPlaced(new TKvNumberBox(this), xOwner, xName);
    box->SetText(QStringLiteral("0"));
    box->SetVisible(true);
    FactoryLook(box, TAlignLayout::Center);
    FactoryWireClick(this, box);
    FactoryWireFocus(this, box);
    box->OnChange = TNotifyEvent::Bind<&F::TBasisEventOnChange>(this);
    FactoryWireGesture(this, box);
    return box;
}

TKvDateEdit* F::AddNewDateEdit(TComponent* xOwner, const QString& xName) {
    auto* edit = FactoryPlaced(new TKvDateEdit(this), xOwner, xName);
    edit->SetVisible(true);
    FactoryLook(edit, TAlignLayout::Center);
    FactoryWireFullSet(this, edit);
    edit->OnChange = TNotifyEvent::Bind<&F::TBasisEventOnChange>(this);
    return edit;
}

TKvSwitch* F::AddNewSwitch(TComponent* xOwner, const QString& xName) {
    auto* toggle = FactoryPlaced(new TKvSwitch(this), xOwner, xName);
    FactoryLook(toggle, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, toggle);
    return toggle;
}

TKvExpander* F::AddNewExpander(TComponent* xOwner, const QString& xName, const QString& xCaption) {
    auto* expander = FactoryPlaced(new TKvExpander(this), xOwner, xName);
    expander->SetText(xCaption);
    FactoryWireFullSet(this, expander);
    return expander;
}

TKvRecTangle* F::AddNewRectangle(TComponent* xOwner, const QString& xName) {
    auto* shape = FactoryPlaced(new TKvRecTangle(this), xOwner, xName);
    FactoryLook(shape, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, shape);
    return shape;
}

TKvCircle* F::AddNewCircle(TComponent* xOwner, const QString& xName) {
    auto* shape = FactoryPlaced(new TKvCircle(this), xOwner, xName);
    FactoryLook(shape, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, shape);
    return shape;
}

TKvImage* F::AddNewImage(TComponent* xOwner, const QString& xName) {
    auto* image = FactoryPlaced(new TKvImage(this), xOwner, xName, true);
    FactoryLook(image, TAlignLayout::Center, 30);
    FactoryWireUnfocusedSet(this, image);
    return image;
}

TKvChart* F::AddNewChart(TComponent* xOwner, const QString& xName, const QString& xTitle) {
    auto* chart = FactoryPlaced(new TKvChart(this), xOwner, xName);
    chart->ChartTitle = xTitle;
    chart->SetWidth(300);
    FactoryLook(chart, TAlignLayout::Center, 300);
    FactoryWireGesture(this, chart);
    return chart;
}

TKvMenuFrame* F::AddNewMenuFrame(TComponent* xOwner, const QString& xName) {
    auto* frame = FactoryPlaced(new TKvMenuFrame(this), xOwner, xName);
    frame->SetWidth(400);
    FactoryLook(frame, TAlignLayout::Center, 400);
    FactoryWireGesture(this, frame);
    return frame;
}

TKvRadioGroup* F::AddNewRadioGroup(TComponent* xOwner, const QString& xName, const QString& xCaption) {
    auto* group = FactoryPlaced(new TKvRadioGroup(this), xOwner, xName);
    group->SetText(xCaption);
    FactoryWireGesture(this, group);
    return group;
}

TKvTimer* F::AddNewTimer(TComponent* xOwner, const QString& xName, std::int32_t xInterval) {
    auto* timer = FactoryPlaced(new TKvTimer(this), xOwner, xName);
    timer->SetEnabled(false);
    timer->SetInterval(xInterval);
    timer->SetOnTimer(TNotifyEvent::Bind<&F::TBasisEventOnTimer>(this));
    return timer;
}

TKvMotionSensor* F::AddNewSensorsMotion(TComponent*, const QString& xName) {
    auto* sensor = new TKvMotionSensor(this);
    if (!xName.isEmpty()) sensor->SetName(xName);
    sensor->OnStateChanged = TNotifyEvent::Bind<&F::TBasisEventOnMotionSensorStateChanged>(this);
    return sensor;
}

TKvBitMapListAnimation* F::AddNewBitmapListAnimation(TComponent* xOwner, const QString& xName) {
    auto* animation = FactoryPlaced(new TKvBitMapListAnimation(this), xOwner, xName);
    animation->SetPropertyName(QStringLiteral("Fill.Bitmap.Bitmap"));
    return animation;
}

// ------------------------------------------------------------ Pro controls

TKvProButton* F::AddNewProButton(TComponent* xOwner, const QString& xName, const QString& xCaption) {
    auto* button = FactoryPlaced(new TKvProButton(this), xOwner, xName);
    button->SetPictureSourcePath(FactoryAppFilesPath());
    TSkinMaterial* look = button->SelfOwnMaterial();
    look->DrawCaptionParam()->FontHorzAlign = fhaCenter;
    look->DrawCaptionParam()->FontVertAlign = fvaCenter;
    TSkinDrawPictureParam* picture = look->DrawPictureParam();
    picture->IsAutoFit = true;
    picture->PictureHorzAlign = fhaCenter;
    picture->PictureVertAlign = fvaCenter;
    picture->MouseDownEffect = TDrawEffectTypes{dectOffset, dectAlpha};
    button->SetCaption(xCaption);
    FactoryLook(button, TAlignLayout::Center, 30);
    FactoryWireFullSet(this, button);
    return button;
}

TKvProLabel* F::AddNewProLabel(TComponent* xOwner, const QString& xName, const QString& xCaption) {
    auto* label = FactoryPlaced(new TKvProLabel(this), xOwner, xName);
    label->SetCaption(xCaption);
    FactoryLook(label, TAlignLayout::Center);
    FactoryWireFullSet(this, label);
    return label;
}

TKvProPanel* F::AddNewProPanel(TComponent* xOwner, const QString& xName) {
    auto* panel = FactoryPlaced(new TKvProPanel(this), xOwner, xName);
    FactoryLook(panel, TAlignLayout::Center, 30);
    FactoryWireClick(this, panel);
    FactoryWirePointerSet(this, panel);
    return panel;
}

TKvProEdit* F::AddNewProEdit(TComponent* xOwner, const QString& xName, const QString& xPromptText) {
    auto* edit = FactoryPlaced(new TKvProEdit(this), xOwner, xName);
    edit->SetTextPrompt(xPromptText);
    edit->SetVisible(true);
    FactoryLook(edit, TAlignLayout::Center);
    FactoryWireFullSet(this, edit);
    FactoryWireChanges(this, edit);
    return edit;
}

TKvProSearchEdit* F::AddNewProSearchEdit(TComponent* xOwner, const QString& xName, const QString& xPromptText) {
    auto* edit = FactoryPlaced(new TKvProSearchEdit(this), xOwner, xName);
    edit->SetTextPrompt(xPromptText);
    if (edit->SearchIcon) edit->SearchIcon->OnClick = TNotifyEvent::Bind<&F::TBasisEventOnSearchIconClick>(this);
    // Both changes filter the target list as the text is typed.
    edit->OnChange = TNotifyEvent::Bind<&F::TBasisEventOnSearchEditChange>(this);
    edit->OnChangeTracking = TNotifyEvent::Bind<&F::TBasisEventOnSearchEditChange>(this);
    FactoryWirePointerSet(this, edit);
    return edit;
}

TKvProDateEdit* F::AddNewProDateEdit(TComponent* xOwner, const QString& xName) {
    auto* edit = FactoryPlaced(new TKvProDateEdit(this), xOwner, xName);
    TSkinMaterial* look = edit->SelfOwnMaterial();
    look->SetIsTransparent(false);
    look->BackColor()->IsFill = true;
    look->BackColor()->BorderWidth = 1;
    edit->SetVisible(true);
    FactoryLook(edit, TAlignLayout::Center);
    FactoryWirePointerSet(this, edit);
    return edit;
}

TKvProComboBox* F::AddNewProComboBox(TComponent* xOwner, const QString& xName) {
    auto* combo = FactoryPlaced(new TKvProComboBox(this), xOwner, xName);
    combo->SetHeight(30);
    FactoryWireFullSet(this, combo);
    return combo;
}

TKvProImage* F::AddNewProImage(TComponent* xOwner, const QString& xName) {
    auto* image = FactoryPlaced(new TKvProImage(this), xOwner, xName, true);
    image->SetPictureSourcePath(FactoryAppFilesPath());
    image->SelfOwnMaterial()->DrawPictureParam()->IsAutoFit = true;
    FactoryLook(image, TAlignLayout::Center, 30);
    FactoryWireUnfocusedSet(this, image);
    return image;
}

TKVProGrid* F::AddNewProGrid(TComponent* xOwner, const QString& xName) {
    auto* grid = FactoryPlaced(new TKVProGrid(this), xOwner, xName);
    grid->SetWidth(200);
    FactoryLook(grid, TAlignLayout::Center, 300);
    grid->OnCellClick = TCellClick::Bind<&F::TBasisEventOnProGridCellClick>(this);
    grid->OnCellDblClick = TCellClick::Bind<&F::TBasisEventOnProGridCellDblClick>(this);
    FactoryWirePointerSet(this, grid);
    return grid;
}

TStringGrid* F::AddNewStringGrid(TComponent* xOwner, const QString& xName) {
    auto* grid = FactoryPlaced(new TStringGrid(this), xOwner, xName);
    grid->SetWidth(200);
    FactoryLook(grid, TAlignLayout::Center, 300);
    grid->OnCellClick = TCellClick::Bind<&F::TBasisEventOnGridCellClick>(this);
    FactoryWirePointerSet(this, grid);
    return grid;
}

TKvProListView* F::AddNewProListView(TComponent* xOwner, const QString& xName) {
    auto* list = FactoryPlaced(new TKvProListView(this), xOwner, xName);
    list->SetWidth(200);
    FactoryLook(list, TAlignLayout::Center, 300);
    list->SetListType(QStringLiteral("vertical"));
    list->OnClickItem = TSkinItemEvent::Bind<&F::TBasisEventOnProListViewItemClick>(this);
    FactoryWirePointerSet(this, list);
    return list;
}

TKvProListViewDesignerPanel* F::AddNewProListViewDesignerPanel(TComponent* xOwner, const QString& xName) {
    if (!xOwner || xOwner->ClassName().compare(QLatin1String("TKvProListView"), Qt::CaseInsensitive) != 0)
        return nullptr;
    auto* list = ObjectAs<TKvProListView>(xOwner);
    if (!list) return nullptr;
    auto* panel = FactoryPlaced(new TKvProListViewDesignerPanel(list), list, xName);
    panel->SetAlign(TAlignLayout::Top);
    FactoryWireGesture(this, panel);
    panel->SetHeight(60);
    list->SetDesignerPanel(panel);
    return panel;
}

TkvListView* F::AddNewListView(TComponent* xOwner, const QString& xName) {
    TkvListView* list = FormKvListView;
    list->SetVisible(true);
    FactoryPlaced(list, xOwner, xName);
    list->OnItemClick = TListViewItemEvent::Bind<&F::FormKvListViewItemClick>(this);
    // The list shows no edit button, and its two texts start at the item's
    // left edge.
    TItemAppearanceObjects* objects = list->ItemAppearanceObjects();
    if (objects->Count() > 8) objects->Items(8)->SetVisible(false);
    if (objects->Count() > 2) {
        objects->Items(1)->PlaceOffsetX = 0;
        objects->Items(2)->PlaceOffsetX = 0;
    }
    FactoryWirePointerSet(this, list);
    return list;
}

// ------------------------------------------------------------ web, QR code, MQTT

TKvWebBrowser* F::AddNewWebBrowser(TComponent* xOwner, const QString& xName) {
    auto* browser = FactoryPlaced(new TKvWebBrowser(this), xOwner, xName);
    FactoryWireGesture(this, browser);
    return browser;
}

TKVProWebBrowser* F::AddNewProWebBrowser(TComponent* xOwner, const QString& xName) {
    auto* browser = FactoryPlaced(new TKVProWebBrowser(this), xOwner, xName);
    FactoryWireGesture(this, browser);
    browser->SetOnBeforeNavigateDocument(
        TUxBeforeNavigateEvent::Bind<&F::TBasisEventOnProWebBrowserBeforeNavigate>(this));
    browser->SetOnNavigateComplete(
        TUxNavigateCompleteEvent::Bind<&F::TBasisEventOnProWebBrowserNavigateComplete>(this));
    return browser;
}

TKvQRCodeGenerator* F::AddNewQRCodeGenerator(TComponent* xOwner, const QString& xName, const QString& xQRText) {
    auto* code = FactoryPlaced(new TKvQRCodeGenerator(this), xOwner, xName);
    code->SetTagString(xName);
    code->SetHeight(30);
    FactoryWireFullSet(this, code);
    code->SetOnGetQRCode(TUxQRCodeEvent::Bind<&F::TBasisEventOnGetQRCode>(this));
    code->SetText(xQRText);
    return code;
}

TkvMQTTClient* F::AddNewMQTTClient(TComponent* xOwner, const QString& xName) {
    auto* client = new TkvMQTTClient(xOwner);
    if (!xName.isEmpty()) client->SetName(xName);
    client->FOnConnected = TNotifyEvent::Bind<&F::TBasisEventOnMQTTClientConnected>(this);
    client->FOnDisconnected = TNotifyEvent::Bind<&F::TBasisEventOnMQTTClientDisconnected>(this);
    client->FOnMessage = TKVOnMessage::Bind<&F::TBasisEventOnMQTTClientMessage>(this);
    return client;
}

TkvMQTT* F::AddNewMQTTConnection(TComponent*, const QString& xName) {
    TKvaApp* app = AppObject();
    auto* channel = new TkvMQTT(this, app ? app->Project_GUID : QString(), app ? app->FAppUserGUID : QString());
    if (!xName.isEmpty()) channel->SetName(xName);
    channel->fMQTTClient->SetOnPublishReceived(TUxMQTTPublishEvent::Bind<&F::TBasisEventOnMQTTPublishReceived>(this));
    channel->fMQTTClient->SetOnConnectedStatusChanged(
        TUxMQTTStatusEvent::Bind<&F::TBasisEventOnMQTTStatusChanged>(this));
    return channel;
}

// ------------------------------------------------------------ for scripts

void DescribeBasisFormFactories(TClassBuilder<TFrmKavrenaBasisForm>& c) {
    const TParamNames two = {"xOwner", "xName"};
    const TParamNames caption = {"xOwner", "xName", "xCaption"};
    const TParamNames prompt = {"xOwner", "xName", "xPromptText"};
    c.Method("AddNewButton", &F::AddNewButton, caption, mvPublished);
    c.Method("AddNewLabel", &F::AddNewLabel, caption, mvPublished);
    c.Method("AddNewEdit", &F::AddNewEdit, prompt, mvPublished);
    c.Method("AddNewPanel", &F::AddNewPanel, two, mvPublished);
    c.Method("AddNewLayout", &F::AddNewLayout, two, mvPublished);
    c.Method("AddNewFlowLayout", &F::AddNewFlowLayout, two, mvPublished);
    c.Method("AddNewScaledLayout", &F::AddNewScaledLayout, two, mvPublished);
    c.Method("AddNewGridLayout", &F::AddNewGridLayout, two, mvPublished);
    c.Method("AddNewFramedScrollBox", &F::AddNewFramedScrollBox, two, mvPublished);
    c.Method("AddNewHorzScrollBox", &F::AddNewHorzScrollBox, two, mvPublished);
    c.Method("AddNewVertScrollBox", &F::AddNewVertScrollBox, two, mvPublished);
    c.Method("AddNewPageControl", &F::AddNewPageControl, two, mvPublished);
    c.Method("AddNewCheckBox", &F::AddNewCheckBox, caption, mvPublished);
    c.Method("AddNewRadioButton", &F::AddNewRadioButton, caption, mvPublished);
    c.Method("AddNewComboBox", &F::AddNewComboBox, two, mvPublished);
    c.Method("AddNewMemo", &F::AddNewMemo, caption, mvPublished);
    c.Method("AddNewNumberBox", &F::AddNewNumberBox, two, mvPublished);
    c.Method("AddNewDateEdit", &F::AddNewDateEdit, two, mvPublished);
    c.Method("AddNewSwitch", &F::AddNewSwitch, two, mvPublished);
    c.Method("AddNewExpander", &F::AddNewExpander, caption, mvPublished);
    c.Method("AddNewRectangle", &F::AddNewRectangle, two, mvPublished);
    c.Method("AddNewCircle", &F::AddNewCircle, two, mvPublished);
    c.Method("AddNewImage", &F::AddNewImage, two, mvPublished);
    c.Method("AddNewChart", &F::AddNewChart, {"xOwner", "xName", "xTitle"}, mvPublished);
    c.Method("AddNewMenuFrame", &F::AddNewMenuFrame, two, mvPublished);
    c.Method("AddNewRadioGroup", &F::AddNewRadioGroup, caption, mvPublished);
    c.Method("AddNewTimer", &F::AddNewTimer, {"xOwner", "xName", "xInterval"}, mvPublished);
    c.Method("AddNewSensorsMotion", &F::AddNewSensorsMotion, two, mvPublished);
    c.Method("AddNewBitmapListAnimation", &F::AddNewBitmapListAnimation, two, mvPublished);
    c.Method("AddNewProButton", &F::AddNewProButton, caption, mvPublished);
    c.Method("AddNewProLabel", &F::AddNewProLabel, caption, mvPublished);
    c.Method("AddNewProPanel", &F::AddNewProPanel, two, mvPublished);
    c.Method("AddNewProEdit", &F::AddNewProEdit, prompt, mvPublished);
    c.Method("AddNewProSearchEdit", &F::AddNewProSearchEdit, prompt, mvPublished);
    c.Method("AddNewProDateEdit", &F::AddNewProDateEdit, two, mvPublished);
    c.Method("AddNewProComboBox", &F::AddNewProComboBox, two, mvPublished);
    c.Method("AddNewProImage", &F::AddNewProImage, two, mvPublished);
    c.Method("AddNewProGrid", &F::AddNewProGrid, two, mvPublished);
    c.Method("AddNewStringGrid", &F::AddNewStringGrid, two, mvPublished);
    c.Method("AddNewProListView", &F::AddNewProListView, two, mvPublished);
    c.Method("AddNewProListViewDesignerPanel", &F::AddNewProListViewDesignerPanel, two, mvPublished);
    c.Method("AddNewListView", &F::AddNewListView, two, mvPublished);
    c.Method("AddNewWebBrowser", &F::AddNewWebBrowser, two, mvPublished);
    c.Method("AddNewProWebBrowser", &F::AddNewProWebBrowser, two, mvPublished);
    c.Method("AddNewQRCodeGenerator", &F::AddNewQRCodeGenerator, {"xOwner", "xName", "xQRText"}, mvPublished);
    c.Method("AddNewMQTTClient", &F::AddNewMQTTClient, two, mvPublished);
    c.Method("AddNewMQTTConnection", &F::AddNewMQTTConnection, two, mvPublished);
}

} // namespace kv
