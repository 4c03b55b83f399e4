/*
 * Builds the console window in code: a top bar with two buttons and a header, and below it an
 * editor made by a separate step. The constructor makes the bar and binds the events; FormCreate
 * makes the editor and may run again from FormShow without making a second one. The header label
 * and the editor are reflected as fields, so other code can fill them by name.
 */
#include "shell/console_form.h"

#include "platform/packs/ux_memo.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/label.h"
#include "platform/ui/shapes.h"
#include "shell/editor_extensions.h"

namespace kv {

namespace {

// Gives the bar no outline, leaving its fill as the only thing drawn.
TRectangle* MakeBar(TComponent* owner, TFmxObject* parent, const QString& name, TAlignLayout align) {
    auto* r = new TRectangle(owner);
    r->SetName(name);
    r->SetAlign(align);
    r->Stroke()->SetKind(TBrushKind::None);
    parent->AddObject(r);
    return r;
}

// A bar button without a caption: its role's icon says what it does.
TSpeedButton* MakeBarButton(TComponent* owner, TFmxObject* parent, const QString& name, TAlignLayout align,
                            const QString& role) {
    auto* b = new TSpeedButton(owner);
    b->SetName(name);
    b->SetAlign(align);
    b->SetBounds(0, 0, 50, 40);
    b->SetStyleLookup(role);
    parent->AddObject(b);
    return b;
}

} // namespace

TFrmkvConsole::TFrmkvConsole(TComponent* AOwner) : TForm(AOwner, 0) {
    SetName(QStringLiteral("FrmkvConsole"));
    SetCaption(QStringLiteral("Console"));
    SetClientWidth(643);
    SetClientHeight(530);
    SetPosition(TFormPosition::OwnerFormCenter);

    LytTopBar = MakeBar(this, this, QStringLiteral("LytTopBar"), TAlignLayout::Top);
    LytTopBar->SetHeight(50);
    // The color is alpha, red, green, blue: FF is fully opaque, then 0, 178 and 130.
    LytTopBar->Fill()->SetColor(AlphaColor(0xFF00B282));

    BtnGoBack = MakeBarButton(this, LytTopBar, QStringLiteral("BtnGoBack"), TAlignLayout::Left,
                              QStringLiteral("arrowlefttoolbutton"));
    BtnGoBack->SetHint(QStringLiteral("Back"));
    BtnGoBack->SetShowHint(true);
    BtnGoBack->OnClick = TNotifyEvent::Bind<&TFrmkvConsole::BtnGoBackClick>(this);

    BtnFormMenu = MakeBarButton(this, LytTopBar, QStringLiteral("BtnFormMenu"), TAlignLayout::MostRight,
                                QStringLiteral("drawertoolbutton"));
    BtnFormMenu->SetHint(QStringLiteral("Menu"));

    LblHeader = new TLabel(this);
    LblHeader->SetName(QStringLiteral("LblHeader"));
    // Client takes the width that the buttons at the left and right edges leave free.
    LblHeader->SetAlign(TAlignLayout::Client);
    LblHeader->SetText(QStringLiteral("-"));
    LytTopBar->AddObject(LblHeader);

    OnCreate = TNotifyEvent::Bind<&TFrmkvConsole::FormCreate>(this);
    OnShow = TNotifyEvent::Bind<&TFrmkvConsole::FormShow>(this);
}

void TFrmkvConsole::FormCreate(TObject*) {
    // The test makes this callable from both OnCreate and OnShow; the first call that gets here
    // makes the editor.
    if (SyntaxMemo) return;
    SyntaxMemo = new TUxMemo(this);
    SyntaxMemo->SetName(QStringLiteral("SyntaxMemo"));
    AddObject(SyntaxMemo);
    SyntaxMemo->SetAlign(TAlignLayout::Client);
    SyntaxMemo->SetFontFamily(QStringLiteral("Consolas"));
    SyntaxMemo->SetWordWrapColumn(80);
    AddEditorExtensions(SyntaxMemo);
    SyntaxMemo->SetActiveSource(-1);
    SyntaxMemo->SetReadOnly(true);
}

// Covers a window shown before its create event has run.
void TFrmkvConsole::FormShow(TObject* Sender) {
    FormCreate(Sender);
}

// The editor must exist by now, so this needs FormCreate or a first showing before it; the same
// goes for SetMemoLanguageNxo.
void TFrmkvConsole::SetMemoLanguageBase() {
    SyntaxMemo->SetLanguage(mlPascal);
}

void TFrmkvConsole::SetMemoLanguageNxo() {
    SyntaxMemo->SetLanguage(mlJavascript);
}

void TFrmkvConsole::BtnGoBackClick(TObject*) {
    // Hiding keeps the window and the text in its editor for the next showing.
    Hide();
}

KV_REFLECT(TFrmkvConsole) {
    c.Field("LblHeader", &TFrmkvConsole::LblHeader);
    c.Field("SyntaxMemo", &TFrmkvConsole::SyntaxMemo);
    c.Method("SetMemoLanguageBase", &TFrmkvConsole::SetMemoLanguageBase);
    c.Method("SetMemoLanguageNxo", &TFrmkvConsole::SetMemoLanguageNxo);
}

} // namespace kv
