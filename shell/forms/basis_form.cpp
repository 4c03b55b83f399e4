/*
 * Runs script routines in answer to the events of a form and its controls. AddNewEvent stores a
 * key such as "Button1.OnClick" and a routine such as "Main.DoClick" at the same index of two
 * lists. A handler copies the event's data into the kv fields, then Dispatch looks up the key and
 * passes the code to TBasisCommonExecScript. The lists live from MakeOwnParts to FormDestroy;
 * outside that time binding and dispatching do nothing. Run and StopCounting keep the
 * application's count of running forms, which brings the project list back when it reaches zero.
 */
#include "shell/forms/basis_form.h"
#include "platform/rtl/component_label.h"
#include "shell/forms/basis_form_factories.h"

#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/project_units.h"
#include "languages/product_scripter.h"
#include "platform/base/app_log.h"
#include "platform/base/text_helpers.h"
#include "platform/packs/ux_mqtt_client.h"
#include "platform/packs/ux_web_browser.h"
#include "shell/forms/side_menu_hooks.h"
#include "platform/rtl/deferred_free.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/strings.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/string_grid.h"
#include "shell/forms/basis_form_utilities.h"
#include "wrappers/services/mqtt_client_component.h"
#include "wrappers/services/project_channel.h"
#include "wrappers/ui/data_list_view.h"
#include "wrappers/ui/named_colors.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/pro_list_view.h"

#include <cstring>

namespace kv {

namespace {

// Indexed by TBasisEvent, so the order must be the enum's; KV_REFLECT_ENUM near the end repeats
// the same names. A handler's suffix must equal the name here without its "tbe", or the routine
// bound to that event is not found.
const char* const kBasisEventNames[kBasisEventCount] = {
    "tbeOnClick",
    "tbeOnEnter",
    "tbeOnExit",
    "tbeOnItemClick",
    "tbeOnChange",
    "tbeOnChangeTracking",
    "tbeOnGetQRCode",
    "tbeOnTimer",
    "tbeOnFormResize",
    "tbeOnFormActivate",
    "tbeOnFormClose",
    "tbeOnFormCloseQuery",
    "tbeOnFormDeactivate",
    "tbeOnFormHide",
    "tbeOnFormShow",
    "tbeOnFormKeyDown",
    "tbeOnFormKeyUp",
    "tbeOnFormBackground",
    "tbeOnFormTerminate",
    "tbeOnMotionSensorChoosing",
    "tbeOnMotionSensorStateChanged",
    "tbeOnMQTTStatusChanged",
    "tbeOnMQTTPublishReceived",
    "tbeOnVirtualKeyboardShown",
    "tbeOnVirtualKeyboardHidden",
    "tbeOnGridCellClick",
    "tbeOnGesture",
    "tbeOnMouseDown",
    "tbeOnMouseMove",
    "tbeOnMouseUp",
    "tbeOnProGridCellClick",
    "tbeOnProGridCellDblClick",
    "tbeOnMQTTClientConnected",
    "tbeOnMQTTClientDisconnected",
    "tbeOnMQTTClientMessage",
    "tbeOnProWebBrowserBeforeNavigate",
    "tbeOnProWebBrowserNavigateComplete",
    "tbeOnKeyUp",
    "tbeOnKeyDown",
};

// An object that is not a component gives an empty name, so its key is the suffix alone.
QString NameOf(TObject* object) {
    auto* component = ObjectAs<TComponent>(object);
    return component ? component->Name() : QString();
}

// Nil stands for two cases, no application object and no active scripter, so callers need a single
// test.
NXOScripter* ActiveScripter() {
    TKvaApp* app = AppObject();
    return app ? app->FActiveScripter : nullptr;
}

} // namespace

QString BasisEventSuffix(TBasisEvent event) {
    // A value at or past the count gives an empty suffix instead of reading beyond the table.
    if (int(event) >= kBasisEventCount) return {};
    // Adding 3 skips the "tbe": tbeOnClick becomes ".OnClick".
    return u'.' + QString::fromLatin1(kBasisEventNames[event] + 3);
}

// ------------------------------------------------------------ creation

TFrmKavrenaBasisForm::TFrmKavrenaBasisForm(TComponent* AOwner) : TScriptForm(AOwner) {
    // The design every instance starts from.
    SetClientWidth(707);
    SetClientHeight(613);
    SetPosition(TFormPosition::OwnerFormCenter);
    FormFactor()->SetWidth(320);
    FormFactor()->SetHeight(480);

    LytTopBar = new TKvRecTangle(this);
    LytTopBar->SetName(QStringLiteral("LytTopBar"));
    LytTopBar->SetParent(this);
    LytTopBar->SetAlign(TAlignLayout::MostTop);
    LytTopBar->SetHeight(50);
    LytTopBar->Fill()->SetKind(TBrushKind::None);
    LytTopBar->Stroke()->SetKind(TBrushKind::None);

    auto topBarButton = [this](const char* name, TAlignLayout align, const char* hint) {
        auto* button = new TKvOrButton(this);
        button->SetName(QString::fromLatin1(name));
        button->SetParent(LytTopBar);
        button->SetAlign(align);
        button->SetWidth(50);
        button->SetHeight(30);
        // Margins of 10 above and below a button 30 high add up to the bar's height of 50.
        button->Margins()->SetTop(10);
        button->Margins()->SetBottom(10);
        button->SetHint(QString::fromLatin1(hint));
        return button;
    };
    BtnGoBack = topBarButton("BtnGoBack", TAlignLayout::Left, "Back");
    BtnGoBack->SetText(QStringLiteral("<"));
    BtnGoBack->OnClick = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::BtnGoBackClick>(this);
    BtnGoBack->SetCancel(true);
    BtnFormMenu = topBarButton("BtnFormMenu", TAlignLayout::MostRight, "Menu");
    BtnFormMenu->SetText(QStringLiteral("="));
    BtnFormMenu->Margins()->SetRight(5);
    BtnFormMenu->OnClick = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::BtnFormMenuClick>(this);
    BtnFormPictureShare = topBarButton("BtnFormPictureShare", TAlignLayout::MostRight, "");
    BtnFormPictureShare->SetVisible(false);

    FormPicture = new TImage(this);
    FormPicture->SetName(QStringLiteral("FormPicture"));
    FormPicture->SetParent(this);
    FormPicture->SetVisible(false);
    FormPicture->SetWrapMode(TImageWrapMode::Stretch);

    BitmapAnimation1 = new TBitmapAnimation(this);
    BitmapAnimation1->SetName(QStringLiteral("BitmapAnimation1"));
    BitmapAnimation1->SetParent(this);
    BitmapAnimation1->SetDuration(0.2f);

    MakeFormListView();
    MakeDesignedUtilityParts();

    using F = TFrmKavrenaBasisForm;
    // Apart from OnCreate and OnDestroy, these events lead to methods that dispatch to the bound
    // script routine. Assigning another handler to one of them cuts that event off from the
    // routines, unless the new handler calls the method here.
    OnActivate = TNotifyEvent::Bind<&F::FormActivate>(this);
    OnCreate = TNotifyEvent::Bind<&F::FormCreate>(this);
    OnClose = TCloseEvent::Bind<&F::FormClose>(this);
    OnCloseQuery = TCloseQueryEvent::Bind<&F::FormCloseQuery>(this);
    OnDeactivate = TNotifyEvent::Bind<&F::FormDeactivate>(this);
    OnDestroy = TNotifyEvent::Bind<&F::FormDestroy>(this);
    OnKeyDown = TKeyEvent::Bind<&F::FormKeyDown>(this);
    OnKeyUp = TKeyEvent::Bind<&F::FormKeyUp>(this);
    OnMouseDown = TMouseEvent::Bind<&F::FormMouseDown>(this);
    OnMouseMove = TMouseMoveEvent::Bind<&F::FormMouseMove>(this);
    OnMouseUp = TMouseEvent::Bind<&F::FormMouseUp>(this);
    OnResize = TNotifyEvent::Bind<&F::FormResize>(this);
    OnShow = TNotifyEvent::Bind<&F::FormShow>(this);
    OnHide = TNotifyEvent::Bind<&F::FormHide>(this);
    OnVirtualKeyboardShown = TVirtualKeyboardEvent::Bind<&F::FormVirtualKeyboardShown>(this);
    OnVirtualKeyboardHidden = TVirtualKeyboardEvent::Bind<&F::FormVirtualKeyboardHidden>(this);
    OnGesture = TGestureEvent::Bind<&F::FormGesture>(this);
    // Done here as well as in FormCreate, so that events can be bound before the create event has
    // fired.
    MakeOwnParts();
}

void TFrmKavrenaBasisForm::MakeFormListView() {
    FormKvListView = new TkvListView(this);
    FormKvListView->SetName(QStringLiteral("FormKvListView"));
    FormKvListView->SetParent(this);
    FormKvListView->Margins()->SetRight(10);
    FormKvListView->SetSearchVisible(true);
    FormKvListView->SetItemHeight(115);
    FormKvListView->SetPullToRefresh(true);
    FormKvListView->DeleteButtonText = QStringLiteral("Edit");
    FormKvListView->SetVisible(false);
    FormKvListView->OnItemClick = TListViewItemEvent::Bind<&TFrmKavrenaBasisForm::FormKvListViewItemClick>(this);
    LayOutFormListViewItem(true);
}

// Rebuilds the item layout from the table below. Without the check mark nine of the ten objects
// are made, and a click on an item then reads the checked state from the item itself
// (FormKvListViewItemClick).
void TFrmKavrenaBasisForm::LayOutFormListViewItem(bool withCheckMark) {
    TItemAppearanceObjects* objects = FormKvListView->ItemAppearanceObjects();
    // Emptied first, so that a second call replaces the objects instead of adding them twice.
    objects->Clear();
    using K = TListItemObjectKind;
    constexpr TTextAlign L = TTextAlign::Leading, C = TTextAlign::Center, T = TTextAlign::Trailing;
    struct TLook {
        const char* Name;
        K Kind;
        float X, Y, W, H;
        float FontSize;
        bool Bold;
        TTextAlign TextAlign, TextVertAlign; // the text in its place
        TTextAlign Align, VertAlign;         // the place in the item
        bool WordWrap;
    };
    // The designed item: ten objects in this order.
    static constexpr TLook looks[] = {
        {"IMG_SYMBOL", K::Image, 2, 30, 16, 16, 12, false, L, C, L, L, false},
        {"MAIN_TEXT", K::Text, 28, 22, 379, 30, 19, true, L, C, L, L, true},
        {"SUB_TEXT", K::Text, 28, 51, 379, 32, 12, false, L, C, L, L, false},
        {"SIDE_TEXT_TOP", K::Text, 3, 1, 460, 25, 12, false, T, C, T, L, false},
        {"SIDE_TEXT_CENTER", K::Text, 3, 22, 172, 25, 12, true, T, C, T, L, false},
        {"SIDE_TEXT_BOTTOM", K::Text, 3, 50, 172, 25, 12, false, T, T, T, L, false},
        {"IMG_CONTENT", K::Image, 25, 25, 1, 50, 12, false, L, C, L, L, false},
        {"FOOTER_TEXT", K::Text, 0, 0, 547, 25, 12, false, L, C, L, T, true},
        {"BTN_EDIT", K::TextButton, 0, 0, 50, 25, 12, false, C, C, L, L, false},
        {"CheckItem", K::Accessory, 0, 0, 40, 40, 20, false, C, C, T, C, false},
    };
    for (const TLook& look : looks) {
        // CheckItem is the only accessory in the table, so this leaves out the check mark and
        // nothing else.
        if (!withCheckMark && look.Kind == K::Accessory) continue;
        TTextObjectAppearance* object = objects->Add(QString::fromLatin1(look.Name));
        object->Kind = look.Kind;
        // Pictures fill their place: IMG_SYMBOL is drawn 16 by 16 whatever the size of its image.
        object->Stretch = look.Kind == K::Image;
        object->PlaceOffsetX = look.X;
        object->PlaceOffsetY = look.Y;
        object->Width = look.W;
        object->Height = look.H;
        object->FontSize = look.FontSize;
        object->Bold = look.Bold;
        object->TextAlign = look.TextAlign;
        object->TextVertAlign = look.TextVertAlign;
        object->PlaceAlign = look.Align;
        object->PlaceVertAlign = look.VertAlign;
        object->WordWrap = look.WordWrap;
    }
    // BTN_EDIT is made in both layouts, so it is used without a test; CheckItem may be absent and
    // is tested.
    objects->Find(QStringLiteral("BTN_EDIT"))->DefaultText = QStringLiteral("Edit");
    objects->Find(QStringLiteral("BTN_EDIT"))->TextColor = 0xFF00BFFF; // deep sky blue
    if (TTextObjectAppearance* check = objects->Find(QStringLiteral("CheckItem"))) {
        check->DefaultText = QString(QChar(0x2713));
        // Hidden at first; FormKvListViewItemClick shows the mark when the item becomes checked.
        check->SetVisible(false);
    }
}

// In a list with CheckedProperty a click first flips the item's check and then runs the bound
// routine, which therefore sees the new state. The state is kept in three places that must change
// together: the mark, the list of GUIDs and the item's own flag.
void TFrmKavrenaBasisForm::FormKvListViewItemClick(TObject* Sender, TListViewItem* AItem) {
    kvSender = Sender;
    auto* list = ObjectAs<TkvListView>(Sender);
    // The class name itself is compared, so a descendant with another name is turned away here and
    // no routine runs. Letter case is ignored, as the name is written TkvListView elsewhere.
    if (!list || list->ClassName().compare(QLatin1String("TKvListView"), Qt::CaseInsensitive) != 0) return;
    if (list->CheckedProperty && AItem) {
        TListItemText* mark = AItem->Objects()->FindDrawable(QStringLiteral("CheckItem"));
        // This is the state before the click. A visible mark means checked; only an item without a
        // mark is asked for its flag.
        const bool checked = mark ? mark->Visible : AItem->Checked();
        if (mark) mark->Visible = !checked;
        TStringList* guids = list->CheckedItemGUIDs();
        if (checked) {
            // Detail is the item's key in the list. The index is tested because the key may be
            // absent, and -1 is no place to delete from.
            const int at = guids->IndexOf(AItem->Detail());
            if (at >= 0) guids->Delete(at);
        } else {
            guids->Add(AItem->Detail());
        }
        AItem->SetChecked(!checked);
    }
    Dispatch(list, QStringLiteral(".OnItemClick"));
}

TFrmKavrenaBasisForm::~TFrmKavrenaBasisForm() {
    // Also when the form goes without its destruction handler (deleted, or
    // a subclass that did not call it).
    FormDestroy(this);
    // Does nothing when DoClose has already taken the form out of the count.
    StopCounting();
}

namespace {

// A broadcast calls every handler that was registered when it began, also
// one whose form an earlier handler has freed meanwhile: the relay asks
// whether the form still lives before it hands the event on.
void LifecycleRelay(void* form, TAppLifecycleEvent Event) {
    auto* object = static_cast<TObject*>(form);
    // Must stay ahead of ObjectAs, which needs a living object to look at; the pointer alone may
    // be stale.
    if (!IsLiveObject(object)) return;
    if (auto* basis = ObjectAs<TFrmKavrenaBasisForm>(object)) basis->HandleLifeCycle(Event);
}

} // namespace

// Registering and unregistering both build the handler here, from the same function and form
// pointer, so that both calls name the same registration.
TAppLifecycleHandler TFrmKavrenaBasisForm::LifecycleHandler() {
    return TAppLifecycleHandler(&LifecycleRelay, this);
}

// Each part is tested by itself, so a repeated call makes only what is missing. After FormDestroy,
// which clears the pointers and the flag, a call would make them all anew.
void TFrmKavrenaBasisForm::MakeOwnParts() {
    if (!FEventObjectList) FEventObjectList = new TStringList();
    if (!FEventCodeList) FEventCodeList = new TStringList();
    if (!kvGraphics) kvGraphics = new TkvAlphaColor();
    if (!FormGridDefaultDrawCell) FormGridDefaultDrawCell = new TKVGridDefaultDrawCell();
    // Keeps the constructor and FormCreate from registering the same form twice.
    if (!FLifecycleRegistered) {
        FLifecycleRegistered = true;
        RegisterLifecycleHandler(LifecycleHandler());
    }
    MakeUtilityParts();
}

void TFrmKavrenaBasisForm::FormCreate(TObject* Sender) {
    OwnerObject = Sender;
    MakeOwnParts();
}

// Runs for the destroy event and again from the destructor. The second time the pointers here are
// nil and the flag is clear, so there is nothing left to free or unregister. With the lists gone,
// Dispatch and AddNewEvent return at once.
void TFrmKavrenaBasisForm::FormDestroy(TObject*) {
    FreeUtilityParts();
    FreeAndNil(FEventObjectList);
    FreeAndNil(FEventCodeList);
    FreeAndNil(kvGraphics);
    FreeAndNil(FormGridDefaultDrawCell);
    if (FLifecycleRegistered) {
        FLifecycleRegistered = false;
        UnregisterLifecycleHandler(LifecycleHandler());
    }
}

// ------------------------------------------------------------ binding

void TFrmKavrenaBasisForm::AddNewEvent(TComponent* EventControl, TBasisEvent BasisEvent,
                                       const QString& xCode) {
    if (!FEventObjectList || !FEventCodeList) return;
    // Dispatch builds the same text from the sender and its suffix: Button1 with tbeOnClick gives
    // "Button1.OnClick". The name is taken now, so a component renamed later no longer matches its
    // key.
    const QString key = NameOf(EventControl) + BasisEventSuffix(BasisEvent);
    // Only a click is connected here, and only when the control has no click handler yet. For the
    // other events this method just stores the pair, so the control's event must be led to its
    // dispatcher elsewhere.
    if (BasisEvent == tbeOnClick)
        if (auto* control = ObjectAs<TControl>(EventControl); control && !control->OnClick)
            control->OnClick = TNotifyEvent::Bind<&TFrmKavrenaBasisForm::TBasisEventOnClick>(this);
    QString code = xCode;
    // Without an active scripter there is no unit to check or complete
    // with: the code is kept as given.
    if (NXOScripter* scripter = ActiveScripter()) {
        if (xCode.contains(u'.')) {
            const QString unit = TextBefore(xCode, QStringLiteral("."));
            // The message does not stop the binding: the code is stored all the same, and the unit
            // is looked up again when the event comes.
            if (!scripter->FindScriptByUnitName(unit)) ShowMessage(unit + QStringLiteral(" Unit Bulunamadi"));
        } else if (TsxScript* current = scripter->CurrentScript()) {
            // A form's or an object's own copy of a unit goes by its unit's name.
            const TsxScript* unit = current->OriginalScript() ? current->OriginalScript() : current;
            // "DoClick" bound while Main is the current unit is stored as "Main.DoClick", so the
            // event finds its unit whichever script is current by then.
            code = unit->UnitName() + u'.' + xCode;
        }
    }
    // A key has one routine, so binding it again replaces the code. The control is replaced too,
    // since a new one may have taken the old one's name.
    const int i = FEventObjectList->IndexOf(key);
    if (i >= 0) {
        FEventCodeList->SetStrings(i, code);
        FEventCodeList->SetObjects(i, EventControl);
        FEventObjectList->SetObjects(i, EventControl);
        return;
    }
    // Both lists grow together: Dispatch finds the index in the first and reads the code at that
    // index of the second.
    FEventObjectList->AddObject(key, EventControl);
    FEventCodeList->AddObject(code, EventControl);
}

// Runs code such as "Main.DoClick" in the first place that has the routine: the form's own unit,
// then the active scripter's unit of that name, and failing both a new scripter.
void TFrmKavrenaBasisForm::TBasisCommonExecScript(const QString& ScriptText) {
    NXOScripter* scripter = ActiveScripter();
    if (ScriptText.trimmed().isEmpty() || !scripter) return;
    // The routine may free the form or the control whose event it handles:
    // their own code goes on after it, so they go once it is over.
    const TObjectHold heldForm(this);
    const TObjectHold heldSender(kvSender);
    // Copied out before anything runs, because ScriptText may refer to FormScriptText, which an
    // event raised by the routine overwrites.
    const QString unitName = TextBefore(ScriptText, QStringLiteral("."));
    const QString routine = TextAfter(ScriptText, QStringLiteral("."));
    // The form's own copy goes first, so that the routine works on this form's unit and not on the
    // one the scripter finds by name.
    TsxScript* unit = OwnUnitFor(unitName, routine);
    if (!unit) unit = scripter->FindScriptByUnitName(unitName);
    if (UnitHasRoutine(unit, routine)) {
        unit->VirtualMachine()->ExecuteSubroutine(routine);
        return;
    }
    // Here the routine goes by its bare name; the unit name is dropped.
    AppObject()->ExecScriptInNewScripter(routine, this, QStringLiteral("BasisForm"));
}

TsxScript* TFrmKavrenaBasisForm::OwnUnitFor(const QString& unitName, const QString& routine) {
    TsxScript* own = GetRunScript();
    if (!own || unitName.isEmpty()) return nullptr;
    const TsxScript* original = own->OriginalScript();
    // AddNewEvent stores the original's name for a copied unit, while the copy may go by a name of
    // its own, so either one matches.
    const bool named = SameText(own->UnitName(), unitName) ||
                       (original && SameText(original->UnitName(), unitName));
    // A unit with the right name but without the routine gives nil, which sends the caller on to
    // the scripter's unit.
    return named && UnitHasRoutine(own, routine) ? own : nullptr;
}

// The lookup leaves its index in ScriptI, negative when nothing is bound. Handlers that hand an
// answer back, such as FormCloseQuery, read it after the call to learn whether a routine was
// found.
void TFrmKavrenaBasisForm::Dispatch(TObject* keyObject, const QString& suffix) {
    if (!FEventObjectList || !FEventCodeList) return;
    ScriptI = FEventObjectList->IndexOf(NameOf(keyObject) + suffix);
    if (ScriptI < 0) return;
    FormScriptText = FEventCodeList->Strings(ScriptI);
    TBasisCommonExecScript(FormScriptText);
}

// ------------------------------------------------------------ MQTT

void TFrmKavrenaBasisForm::TBasisEventOnMQTTClientConnected(TObject* Sender) {
    kvSender = Sender;
    Dispatch(Sender, QStringLiteral(".OnMQTTClientConnected"));
}

void TFrmKavrenaBasisForm::TBasisEventOnMQTTClientDisconnected(TObject* Sender) {
    kvSender = Sender;
    Dispatch(Sender, QStringLiteral(".OnMQTTClientDisconnected"));
}

void TFrmKavrenaBasisForm::TBasisEventOnMQTTClientMessage(TObject* Sender, const QString& ATopic,
                                                          const QString& APayload, const QString& ASenderClientID) {
    kvSender = Sender;
    // The routine is started by name without arguments, so the message reaches it through these
    // fields, which must be filled before Dispatch.
    kvTopic = ATopic;
    kvPayload = APayload;
    kvSenderClientID = ASenderClientID;
    Dispatch(Sender, QStringLiteral(".OnMQTTClientMessage"));
}

void TFrmKavrenaBasisForm::TBasisEventOnMQTTStatusChanged(TObject* ASender, bool AConnected, int) {
    kvSender = ASender;
    auto* client = ObjectAs<TComponent>(ASender);
    // The event comes from the inner client, but the routine is bound under the name of the
    // channel that owns it. The key is therefore the owner's name, while kvSender stays the
    // client.
    auto* channel = client ? ObjectAs<TkvMQTT>(client->Owner()) : nullptr;
    if (!channel) return;
    // State and subscription come before the dispatch, so the routine already finds the channel
    // marked as connected.
    channel->fConnected = AConnected;
    // The channel's own project: the one it publishes under.
    if (AConnected) channel->SubscribeChannel();
    Dispatch(channel, QStringLiteral(".OnMQTTStatusChanged"));
}

void TFrmKavrenaBasisForm::TBasisEventOnMQTTPublishReceived(TObject* ASender, int, const QString& ATopic,
                                                            const QByteArray& APayload) {
    kvSender = ASender;
    auto* client = ObjectAs<TComponent>(ASender);
    auto* channel = client ? ObjectAs<TkvMQTT>(client->Owner()) : nullptr;
    if (!channel) return;
    // The channel takes the message in before the routine runs. The fields kvTopic and kvPayload
    // are not touched here; they belong to TBasisEventOnMQTTClientMessage.
    channel->ReadMessage(ATopic, APayload);
    Dispatch(channel, QStringLiteral(".OnMQTTPublishReceived"));
}

// ------------------------------------------------------------ QR code, web browser

void TFrmKavrenaBasisForm::TBasisEventOnGetQRCode(TObject* Sender, TBitmap* ABitmap) {
    kvSender = Sender;
    if (!FEventObjectList || !FEventCodeList) return;
    // These are the steps of Dispatch written out, because the picture has to be copied between
    // the lookup and the run.
    ScriptI = FEventObjectList->IndexOf(NameOf(Sender) + QStringLiteral(".OnGetQRCode"));
    if (ScriptI < 0) return;
    // The copy is made only for a routine that will read it.
    if (TKvaApp* app = AppObject()) {
        // Without a picture the global bitmap is emptied, so that the routine does not take an
        // earlier picture for this one.
        TBitmap* global = app->GlobalBitmapForWriting();
        if (ABitmap)
            global->Assign(ABitmap);
        else
            global->SetSize(0, 0);
    }
    FormScriptText = FEventCodeList->Strings(ScriptI);
    TBasisCommonExecScript(FormScriptText);
}

void TFrmKavrenaBasisForm::TBasisEventOnProWebBrowserBeforeNavigate(TObject* Sender,
                                                                    TUxBeforeNavigateParams& Params) {
    kvSender = Sender;
    kvSenderNavigateURL = Params.URL;
    // Starts from the event's own value, so a routine that leaves the field alone leaves the
    // decision as it was.
    kvSenderNavigateCancel = Params.Cancel;
    Dispatch(Sender, QStringLiteral(".OnProWebBrowserBeforeNavigate"));
    // The field goes back to the event only when a routine was bound to answer.
    if (ScriptI >= 0) Params.Cancel = kvSenderNavigateCancel;
}

void TFrmKavrenaBasisForm::TBasisEventOnProWebBrowserNavigateComplete(TObject* Sender,
                                                                      TUxNavigateCompleteParams& Params) {
    kvSender = Sender;
    // Shares its field with the event before navigation, so it holds the address of whichever came
    // last.
    kvSenderNavigateURL = Params.URL;
    kvSenderNavigateSuccess = Params.Success;
    kvSenderNavigateErrorCode = Params.ErrorCode;
    Dispatch(Sender, QStringLiteral(".OnProWebBrowserNavigateComplete"));
}

// ------------------------------------------------------------ showing

void TFrmKavrenaBasisForm::Run() {
    // Running the form again while it is counted adds nothing. StopCounting clears the flag, so a
    // form run again after closing counts anew.
    if (!FCounted) {
        FCounted = true;
        if (TKvaApp* app = AppObject()) ++app->FFormCount;
    }
    Show();
}

TModalResult TFrmKavrenaBasisForm::RunModal() {
    return ShowModal();
}

// Shows the form without counting it, as RunModal does; a form that never went through Run is
// ignored by StopCounting.
void TFrmKavrenaBasisForm::kvShow() {
    Show();
}

// Called on closing and from the destructor. The flag is cleared at the first call, so the count
// goes down once for each time it went up.
void TFrmKavrenaBasisForm::StopCounting() {
    if (!FCounted) return;
    FCounted = false;
    TKvaApp* app = AppObject();
    if (!app) return;
    --app->FFormCount;
    // Of two running forms the first to close takes the count from 2 to 1 and nothing more
    // happens; the second takes it to 0 and the project list, if there is one, appears again.
    if (app->FFormCount != 0 || !app->FProjectListForm) return;
    // The project list may be a form of its own or a control placed on another form, and each is
    // shown in its own way.
    if (auto* form = ObjectAs<TCommonCustomForm>(app->FProjectListForm))
        form->Show();
    else if (auto* control = ObjectAs<TControl>(app->FProjectListForm))
        control->SetVisible(true);
}

// ------------------------------------------------------------ controls' dispatchers

#define KV_NOTIFY_DISPATCHER(Method, Suffix)                                                                 \
    void TFrmKavrenaBasisForm::Method(TObject* Sender) {                                                     \
        kvSender = Sender;                                                                                   \
        Dispatch(Sender, QStringLiteral(Suffix));                                                            \
    }

// Each of these methods stores the sender and looks up the sender's name with the given suffix.
// Combo boxes have a method of their own but share ".OnChange", so they too are bound with
// tbeOnChange.
KV_NOTIFY_DISPATCHER(TBasisEventOnClick, ".OnClick")
KV_NOTIFY_DISPATCHER(TBasisEventOnEnter, ".OnEnter")
KV_NOTIFY_DISPATCHER(TBasisEventOnExit, ".OnExit")
KV_NOTIFY_DISPATCHER(TBasisEventOnChange, ".OnChange")
KV_NOTIFY_DISPATCHER(TBasisEventOnComboBoxChange, ".OnChange")
KV_NOTIFY_DISPATCHER(TBasisEventOnChangeTracking, ".OnChangeTracking")
KV_NOTIFY_DISPATCHER(TBasisEventOnResize, ".OnResize")
KV_NOTIFY_DISPATCHER(TBasisEventOnTimer, ".OnTimer")
KV_NOTIFY_DISPATCHER(TBasisEventOnMotionSensorStateChanged, ".OnMotionSensorStateChanged")

#undef KV_NOTIFY_DISPATCHER

void TFrmKavrenaBasisForm::TBasisEventOnMotionSensorChoosing(TObject* Sender, const TSensorArray&, int&) {
    kvSender = Sender;
    Dispatch(Sender, QStringLiteral(".OnMotionSensorChoosing"));
}

void TFrmKavrenaBasisForm::TBasisEventOnTap(TObject* Sender, const TPointF&) {
    kvSender = Sender;
}

void TFrmKavrenaBasisForm::TBasisEventOnGesture(TObject* Sender, const TGestureEventInfo& EventInfo, bool&) {
    kvSender = Sender;
    // A control's gesture has its own fields, apart from those FormGesture fills, although both
    // use the suffix ".OnGesture".
    kvObjectGestureEvent = EventInfo;
    kvObjectGestureEvent_GestureID = EventInfo.GestureID;
    Dispatch(Sender, QStringLiteral(".OnGesture"));
}

// Sender and keyObject differ for the form's keys: kvSender is whatever raised the event, while
// the routine is bound under the form's name. Key, character and shift state arrive by value, so
// what a routine writes to the kv fields does not change the event.
void TFrmKavrenaBasisForm::DispatchKey(TObject* Sender, TObject* keyObject, const char* suffix,
                                       std::uint16_t Key, QChar KeyChar, TShiftState Shift) {
    kvSender = Sender;
    kvSenderKey = Key;
    kvSenderKeyChar = KeyChar;
    kvSenderKeyShift = Shift;
    Dispatch(keyObject, QString::fromLatin1(suffix));
}

void TFrmKavrenaBasisForm::TBasisEventOnKeyDown(TObject* Sender, std::uint16_t& Key, QChar& KeyChar,
                                                TShiftState Shift) {
    DispatchKey(Sender, Sender, ".OnKeyDown", Key, KeyChar, Shift);
}

void TFrmKavrenaBasisForm::TBasisEventOnKeyUp(TObject* Sender, std::uint16_t& Key, QChar& KeyChar,
                                              TShiftState Shift) {
    DispatchKey(Sender, Sender, ".OnKeyUp", Key, KeyChar, Shift);
}

void TFrmKavrenaBasisForm::DispatchMouse(TObject* Sender, bool ofForm, const char* suffix, float X, float Y) {
    kvSender = Sender;
    // A control's position goes to the sender's fields, the form's own to
    // the form's.
    (ofForm ? kvFormMousePosX : kvSenderMousePosX) = X;
    (ofForm ? kvFormMousePosY : kvSenderMousePosY) = Y;
    // Form and controls use the same suffixes, and the name in front tells them apart:
    // "Form1.OnMouseDown" against "Button1.OnMouseDown".
    Dispatch(ofForm ? this : Sender, QString::fromLatin1(suffix));
}

void TFrmKavrenaBasisForm::TBasisEventOnMouseDown(TObject* Sender, TMouseButton, TShiftState, float X,
                                                  float Y) {
    DispatchMouse(Sender, false, ".OnMouseDown", X, Y);
}

void TFrmKavrenaBasisForm::TBasisEventOnMouseMove(TObject* Sender, TShiftState, float X, float Y) {
    DispatchMouse(Sender, false, ".OnMouseMove", X, Y);
}

void TFrmKavrenaBasisForm::TBasisEventOnMouseUp(TObject* Sender, TMouseButton, TShiftState, float X,
                                                float Y) {
    DispatchMouse(Sender, false, ".OnMouseUp", X, Y);
}

void TFrmKavrenaBasisForm::TBasisEventOnGridCellClick(TColumn* Column, int Row) {
    // This event brings a column and no sender, so the grid, whose name makes the key, is asked of
    // the column. Without a column the sender is nil and the column number -1.
    TCustomGrid* grid = Column ? Column->Grid() : nullptr;
    kvSender = grid;
    kvSenderItem = Column;
    kvSenderRow = Row;
    kvSenderCol = Column ? Column->Index() : -1;
    Dispatch(grid, QStringLiteral(".OnGridCellClick"));
}

// Works like TBasisEventOnGridCellClick but leaves kvSenderItem as it was, so a routine finds the
// cell through kvSenderCol and kvSenderRow.
void TFrmKavrenaBasisForm::DispatchProGridCell(TColumn* Column, int Row, const char* suffix) {
    TCustomGrid* grid = Column ? Column->Grid() : nullptr;
    kvSender = grid;
    kvSenderCol = Column ? Column->Index() : -1;
    kvSenderRow = Row;
    Dispatch(grid, QString::fromLatin1(suffix));
}

void TFrmKavrenaBasisForm::TBasisEventOnProGridCellClick(TColumn* Column, int Row) {
    DispatchProGridCell(Column, Row, ".OnProGridCellClick");
}

void TFrmKavrenaBasisForm::TBasisEventOnProGridCellDblClick(TColumn* Column, int Row) {
    DispatchProGridCell(Column, Row, ".OnProGridCellDblClick");
}

void TFrmKavrenaBasisForm::TBasisEventOnProListViewItemClick(TObject* Sender, TSkinItem*) {
    kvSender = Sender;
    // The suffix is the one FormKvListViewItemClick uses, so tbeOnItemClick binds a routine to
    // either kind of list.
    Dispatch(Sender, QStringLiteral(".OnItemClick"));
}

// Filters the list by hiding: the items stay in it, and an emptied search text shows them all
// again. No script routine is run.
void TFrmKavrenaBasisForm::TBasisEventOnSearchEditChange(TObject* Sender) {
    auto* edit = ObjectAs<TKvProSearchEdit>(Sender);
    TKvProListView* list = edit ? edit->TargetListView : nullptr;
    if (!list || list->Items()->Count() == 0) return;
    // Both sides are compared in lower case: " ankARA " becomes "ankara" and finds the caption
    // "Ankara Office".
    const QString wanted = edit->Text().trimmed().toLower();
    TSkinItems* items = list->Items();
    // Holds the list's updates back until each item has its new visibility.
    items->BeginUpdate();
    for (int i = 0; i < items->Count(); ++i) {
        TSkinItem* item = items->Items(i);
        // Detail1 is not searched.
        const QString* texts[] = {&item->Detail,     &item->Details[1], &item->Details[2], &item->Details[3],
                                  &item->Details[4], &item->Details[5], &item->Caption};
        // An empty search matches at once. Otherwise the first text that contains the wanted one
        // settles it, and the rest are not compared.
        bool shown = wanted.isEmpty();
        for (const QString* text : texts)
            if (!shown && text->toLower().contains(wanted)) shown = true;
        item->Visible = shown;
    }
    items->EndUpdate();
    list->Repaint();
}

void TFrmKavrenaBasisForm::TBasisEventOnSearchIconClick(TObject* Sender) {
    // The barcode reader the icon would start when the edit's switch is on
    // has no effect on this platform.
    kvSender = Sender;
}

// ------------------------------------------------------------ the form's events

#define KV_FORM_HANDLER(Method, Suffix)                                                                      \
    void TFrmKavrenaBasisForm::Method(TObject* Sender) {                                                     \
        kvSender = Sender;                                                                                   \
        Dispatch(this, QStringLiteral(Suffix));                                                              \
    }

// Unlike the controls' dispatchers these look up the form's own name, whatever the sender is. A
// routine for them must be bound with the form itself as EventControl, giving a key such as
// "Form1.OnFormShow".
KV_FORM_HANDLER(FormActivate, ".OnFormActivate")
KV_FORM_HANDLER(FormDeactivate, ".OnFormDeactivate")
KV_FORM_HANDLER(FormShow, ".OnFormShow")
KV_FORM_HANDLER(FormHide, ".OnFormHide")
KV_FORM_HANDLER(FormResize, ".OnFormResize")

#undef KV_FORM_HANDLER

void TFrmKavrenaBasisForm::FormClose(TObject* Sender, TCloseAction& Action) {
    kvSender = Sender;
    Dispatch(this, QStringLiteral(".OnFormClose"));
    // Set after the routine, and for every close that gets this far: the form is freed, not
    // hidden.
    Action = caFree;
}

void TFrmKavrenaBasisForm::FormCloseQuery(TObject* Sender, bool& CanClose) {
    kvSender = Sender;
    kvCanClose = CanClose;
    Dispatch(this, QStringLiteral(".OnFormCloseQuery"));
    // Without a bound routine CanClose keeps the value it came with; otherwise the routine's
    // kvCanClose decides.
    if (ScriptI >= 0) CanClose = kvCanClose;
    TerminateLifeCycle();
}

void TFrmKavrenaBasisForm::DoClose(TCloseAction& action) {
    // The action is read only after this call, which may change it. With caNone the form stays
    // open and stays in the count.
    TScriptForm::DoClose(action);
    // Only a form that really closes leaves the count, and only once (a
    // routine that freed the form has left it in the destructor).
    if (IsLiveObject(this) && action != caNone) StopCounting();
}

void TFrmKavrenaBasisForm::FormKeyDown(TObject* Sender, std::uint16_t& Key, QChar& KeyChar,
                                       TShiftState Shift) {
    DispatchKey(Sender, this, ".OnFormKeyDown", Key, KeyChar, Shift);
}

void TFrmKavrenaBasisForm::FormKeyUp(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift) {
    DispatchKey(Sender, this, ".OnFormKeyUp", Key, KeyChar, Shift);
}

void TFrmKavrenaBasisForm::FormMouseDown(TObject* Sender, TMouseButton, TShiftState, float X, float Y) {
    DispatchMouse(Sender, true, ".OnMouseDown", X, Y);
}

void TFrmKavrenaBasisForm::FormMouseMove(TObject* Sender, TShiftState, float X, float Y) {
    DispatchMouse(Sender, true, ".OnMouseMove", X, Y);
}

void TFrmKavrenaBasisForm::FormMouseUp(TObject* Sender, TMouseButton, TShiftState, float X, float Y) {
    DispatchMouse(Sender, true, ".OnMouseUp", X, Y);
}

void TFrmKavrenaBasisForm::FormGesture(TObject* Sender, const TGestureEventInfo& EventInfo, bool&) {
    kvSender = Sender;
    kvFormGestureEvent = EventInfo;
    kvFormGestureEvent_GestureID = EventInfo.GestureID;
    Dispatch(this, QStringLiteral(".OnGesture"));
}

void TFrmKavrenaBasisForm::DispatchKeyboard(TObject* Sender, const char* suffix, bool KeyboardVisible,
                                            const TRect& Bounds) {
    // The bounds are stored as floats before the routine runs. Of the position only left and right
    // are handed over, with width and height beside them.
    kvSender = Sender;
    kvVKVisible = KeyboardVisible;
    kvVKBoundsLeft = float(Bounds.Left);
    kvVKBoundsRight = float(Bounds.Right);
    kvVKBoundsWidth = float(Bounds.Width());
    kvVKBoundsHeight = float(Bounds.Height());
    Dispatch(this, QString::fromLatin1(suffix));
}

void TFrmKavrenaBasisForm::FormVirtualKeyboardShown(TObject* Sender, bool KeyboardVisible,
                                                    const TRect& Bounds) {
    DispatchKeyboard(Sender, ".OnVirtualKeyboardShown", KeyboardVisible, Bounds);
}

void TFrmKavrenaBasisForm::FormVirtualKeyboardHidden(TObject* Sender, bool KeyboardVisible,
                                                     const TRect& Bounds) {
    DispatchKeyboard(Sender, ".OnVirtualKeyboardHidden", KeyboardVisible, Bounds);
}

void TFrmKavrenaBasisForm::HandleLifeCycle(TAppLifecycleEvent Event) {
    // Only going to the background and terminating concern a form; for another event the text
    // stays null and the method ends.
    const char* text = Event == alBackground  ? "App background"
                       : Event == alTerminate ? "App terminate"
                                              : nullptr;
    if (!text) return;
    LogInfo(QStringLiteral("BasisForm Lifecycle"), QString::fromLatin1(text));
    // Without the lists FormDestroy has already run: the event is logged, but there is nothing to
    // look up.
    if (!FEventObjectList) return;
    // One failing form must not stop the broadcast; the failure is logged.
    try {
        Dispatch(this, Event == alBackground ? QStringLiteral(".OnFormBackground")
                                             : QStringLiteral(".OnFormTerminate"));
    } catch (const Exception& e) {
        LogError(QStringLiteral("BasisForm Lifecycle"), e.Message());
    }
}

void TFrmKavrenaBasisForm::BtnGoBackClick(TObject*) {
    // The side menu goes first, because closing leads to FormClose, which has this form freed. The
    // hook may be empty, hence the test.
    if (SideMenuHooks().Free) SideMenuHooks().Free();
    Close();
}

void TFrmKavrenaBasisForm::BtnFormMenuClick(TObject*) {
    if (SideMenuHooks().Show) SideMenuHooks().Show(this);
}

// ------------------------------------------------------------ control

void TBasisControl::Event(TBasisEvent BasisEvent, const QString& xCode) {
    // The owner counts here and not the parent: a control placed on such a form but made with
    // another owner ends in the error below.
    auto* form = ObjectAs<TFrmKavrenaBasisForm>(Owner());
    if (!form)
        throw Exception(QStringLiteral("%1: no owner form to bind the event on").arg(ComponentLabel(this)));
    form->AddNewEvent(this, BasisEvent, xCode);
}

// ------------------------------------------------------------ reflection

KV_REFLECT_ENUM(TBasisEvent, "tbeOnClick", "tbeOnEnter", "tbeOnExit", "tbeOnItemClick", "tbeOnChange",
                "tbeOnChangeTracking", "tbeOnGetQRCode", "tbeOnTimer", "tbeOnFormResize", "tbeOnFormActivate",
                "tbeOnFormClose", "tbeOnFormCloseQuery", "tbeOnFormDeactivate", "tbeOnFormHide",
                "tbeOnFormShow", "tbeOnFormKeyDown", "tbeOnFormKeyUp", "tbeOnFormBackground",
                "tbeOnFormTerminate", "tbeOnMotionSensorChoosing", "tbeOnMotionSensorStateChanged",
                "tbeOnMQTTStatusChanged", "tbeOnMQTTPublishReceived", "tbeOnVirtualKeyboardShown",
                "tbeOnVirtualKeyboardHidden", "tbeOnGridCellClick", "tbeOnGesture", "tbeOnMouseDown",
                "tbeOnMouseMove", "tbeOnMouseUp", "tbeOnProGridCellClick", "tbeOnProGridCellDblClick",
                "tbeOnMQTTClientConnected", "tbeOnMQTTClientDisconnected", "tbeOnMQTTClientMessage",
                "tbeOnProWebBrowserBeforeNavigate", "tbeOnProWebBrowserNavigateComplete", "tbeOnKeyUp",
                "tbeOnKeyDown")
KV_REFLECT_ENUM(TGradientDirection, "kvGNone", "kvGVertical", "kvGHorizontal", "kvGCross")
KV_REFLECT_ENUM(TOrientationSensorType, "ostTilt", "ostHeading")

KV_REFLECT(TKVGridDefaultDrawCell) {
    c.Constructor("Create");
    c.Published("UseDefaultDrawCell", &TKVGridDefaultDrawCell::UseDefaultDrawCell,
                &TKVGridDefaultDrawCell::SetUseDefaultDrawCell)
        .Default(false);
    c.Published("ColorControlColID", &TKVGridDefaultDrawCell::ColorControlColID,
                &TKVGridDefaultDrawCell::SetColorControlColID)
        .Default(0);
    c.Published("ColorControlCellValue", &TKVGridDefaultDrawCell::ColorControlCellValue,
                &TKVGridDefaultDrawCell::SetColorControlCellValue);
}

KV_REFLECT(TFrmKavrenaBasisForm) {
    using F = TFrmKavrenaBasisForm;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("LytTopBar", &F::LytTopBar, mvPublished);
    c.Field("BtnGoBack", &F::BtnGoBack, mvPublished);
    c.Field("BtnFormMenu", &F::BtnFormMenu, mvPublished);
    c.Field("FormPicture", &F::FormPicture, mvPublished);
    c.Field("BtnFormPictureShare", &F::BtnFormPictureShare, mvPublished);
    c.Field("BitmapAnimation1", &F::BitmapAnimation1, mvPublished);
    c.Field("FormKvListView", &F::FormKvListView, mvPublished);
    c.Method("FormKvListViewItemClick", &F::FormKvListViewItemClick, {"Sender", "AItem"}, mvPublished);
    // From here on come the fields through which routines read an event's data and, for kvCanClose
    // and kvSenderNavigateCancel, give an answer back. Scripts use these names, so renaming one
    // breaks the scripts that mention it.
    c.Field("OwnerObject", &F::OwnerObject);
    c.Field("kvSenderItem", &F::kvSenderItem);
    c.Field("kvSender", &F::kvSender);
    c.Field("kvSenderRow", &F::kvSenderRow);
    c.Field("kvSenderCol", &F::kvSenderCol);
    c.Field("kvSenderMousePosX", &F::kvSenderMousePosX);
    c.Field("kvSenderMousePosY", &F::kvSenderMousePosY);
    c.Field("kvSenderKey", &F::kvSenderKey);
    c.Field("kvSenderKeyChar", &F::kvSenderKeyChar);
    c.Field("kvSenderKeyShift", &F::kvSenderKeyShift);
    c.Field("kvSenderNavigateURL", &F::kvSenderNavigateURL);
    c.Field("kvSenderNavigateCancel", &F::kvSenderNavigateCancel);
    c.Field("kvSenderNavigateSuccess", &F::kvSenderNavigateSuccess);
    c.Field("kvSenderNavigateErrorCode", &F::kvSenderNavigateErrorCode);
    c.Field("kvTopic", &F::kvTopic);
    c.Field("kvPayload", &F::kvPayload);
    c.Field("kvSenderClientID", &F::kvSenderClientID);
    c.Field("kvCanClose", &F::kvCanClose);
    c.Field("kvVKVisible", &F::kvVKVisible);
    c.Field("kvVKBoundsLeft", &F::kvVKBoundsLeft);
    c.Field("kvVKBoundsRight", &F::kvVKBoundsRight);
    c.Field("kvVKBoundsWidth", &F::kvVKBoundsWidth);
    c.Field("kvVKBoundsHeight", &F::kvVKBoundsHeight);
    c.Field("kvFormGestureEvent", &F::kvFormGestureEvent);
    c.Field("kvFormGestureEvent_GestureID", &F::kvFormGestureEvent_GestureID);
    c.Field("kvFormMousePosX", &F::kvFormMousePosX);
    c.Field("kvFormMousePosY", &F::kvFormMousePosY);
    c.Field("kvObjectGestureEvent", &F::kvObjectGestureEvent);
    c.Field("kvObjectGestureEvent_GestureID", &F::kvObjectGestureEvent_GestureID);
    c.Field("NewObject", &F::NewObject);
    c.Field("FormOrientationSensorType", &F::FormOrientationSensorType);
    c.Field("FormGridDefaultDrawCell", &F::FormGridDefaultDrawCell);
    // The script-facing operations are published: scripts reach published
    // members of host classes by name.
    c.Method("AddNewEvent", &F::AddNewEvent, {"EventControl", "BasisEvent", "xCode"}, mvPublished);
    c.Method("TBasisCommonExecScript", &F::TBasisCommonExecScript, {"ScriptText"}, mvPublished);
    c.Method("Run", &F::Run, {}, mvPublished);
    c.Method("RunModal", &F::RunModal, {}, mvPublished);
    c.Method("kvShow", &F::kvShow, {}, mvPublished);
    // Dispatchers and handlers a script can hand to an event by name.
    c.Method("TBasisEventOnClick", &F::TBasisEventOnClick, {"Sender"}, mvPublished);
    c.Method("TBasisEventOnEnter", &F::TBasisEventOnEnter, {"Sender"}, mvPublished);
    c.Method("TBasisEventOnExit", &F::TBasisEventOnExit, {"Sender"}, mvPublished);
    c.Method("TBasisEventOnChange", &F::TBasisEventOnChange, {"Sender"}, mvPublished);
    c.Method("TBasisEventOnChangeTracking", &F::TBasisEventOnChangeTracking, {"Sender"}, mvPublished);
    c.Method("TBasisEventOnResize", &F::TBasisEventOnResize, {"Sender"}, mvPublished);
    c.Method("TBasisEventOnTimer", &F::TBasisEventOnTimer, {"Sender"}, mvPublished);
    c.Method("TBasisEventOnTap", &F::TBasisEventOnTap, {"Sender", "Point"}, mvPublished);
    c.Method("TBasisEventOnMotionSensorStateChanged", &F::TBasisEventOnMotionSensorStateChanged, {"Sender"},
             mvPublished);
    c.Method("TBasisEventOnMotionSensorChoosing", &F::TBasisEventOnMotionSensorChoosing,
             {"Sender", "Sensors", "ChoseSensorIndex"}, mvPublished);
    c.Method("FormActivate", &F::FormActivate, {"Sender"}, mvPublished);
    c.Method("FormDeactivate", &F::FormDeactivate, {"Sender"}, mvPublished);
    c.Method("FormShow", &F::FormShow, {"Sender"}, mvPublished);
    c.Method("FormHide", &F::FormHide, {"Sender"}, mvPublished);
    c.Method("FormResize", &F::FormResize, {"Sender"}, mvPublished);
    c.Method("FormCreate", &F::FormCreate, {"Sender"}, mvPublished);
    c.Method("FormDestroy", &F::FormDestroy, {"Sender"}, mvPublished);
    c.Method("TBasisEventOnMQTTClientConnected", &F::TBasisEventOnMQTTClientConnected, {"Sender"}, mvPublished);
    c.Method("TBasisEventOnMQTTClientDisconnected", &F::TBasisEventOnMQTTClientDisconnected, {"Sender"},
             mvPublished);
    c.Method("TBasisEventOnGetQRCode", &F::TBasisEventOnGetQRCode, {"Sender", "ABitmap"}, mvPublished);
    // The factories and utilities add their members to this same description, so a script sees
    // them as members of the form.
    DescribeBasisFormFactories(c);
    DescribeBasisFormUtilities(c);
}

KV_REFLECT(TBasisControl) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The script's short way to bind: called on a control, it passes that control to its owner
    // form's AddNewEvent.
    c.Method("Event", &TBasisControl::Event, {"BasisEvent", "xCode"});
}

} // namespace kv
