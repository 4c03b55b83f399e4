/*
 * Keeps three copies of one text in step: the string list FLines, the text held by TTextControl
 * and the Qt editor's document. A change from code enters through FLines, whose change event runs
 * LinesChanged, and that pushes the text to the other two. Typing enters through the editor's
 * textChanged signal, and Edited carries it back into FLines. FSetting marks a copy in progress,
 * so neither direction answers its own echo. FCommitted holds the text as of the last commit,
 * against which DoExit decides whether OnChange is due.
 */
#include "platform/ui/memo.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/ui_guard.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace kv {

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomMemo(owner, new QPlainTextEdit) {}

TCustomMemo::TCustomMemo(TComponent* owner, QPlainTextEdit* editor)
    : TTextControl(owner, TTextSettings::TDefaults{TTextAlign::Leading, TTextAlign::Leading, true,
                                                   TAlphaColors::Black}),
      FLines(std::make_unique<TStringList>()) {
    SetDefaultSize({100, 100});
    SetCanFocus(true);
    // The host must exist before UpdateWidget runs below, since Editor() reads the widget from it.
    FHost = std::make_unique<TWidgetHost>(this, editor);
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor,
                     [this] { GuardUi(this, [&] { Edited(); }); });
    FLines->SetOnChange(TNotifyEvent::Bind<&TCustomMemo::LinesChanged>(this));
    UpdateWidget();
}

TCustomMemo::~TCustomMemo() {
    // Detached first, so that nothing the list does during teardown calls back into a memo already
    // being destroyed.
    FLines->SetOnChange(nullptr);
}

QPlainTextEdit* TCustomMemo::Editor() const {
    return static_cast<QPlainTextEdit*>(FHost->Widget());
}

TWidgetHost* TCustomMemo::WidgetHost() const {
    return FHost.get();
}

void TCustomMemo::SetText(const QString& value) {
    // Through the lines: they split the text at every kind of line break.
    FLines->SetText(value);
}

void TCustomMemo::LinesChanged(TObject*) {
    if (FSetting) return;
    ShowLines();
    // While a design loads, the text counts as committed and no event is raised.
    if (HasState(csLoading)) {
        FCommitted = Text();
        return;
    }
    OnChangeTracking(this);
    FCommitted = Text();
    OnChange(this);
}

void TCustomMemo::ShowLines() {
    QStringList lines;
    for (int i = 0; i < FLines->Count(); ++i) lines << FLines->Strings(i);
    const QString shown = lines.join(u'\n');
    // The two forms differ at the end: lines "a" and "b" show as "a\nb", while Text also ends "b"
    // with a line break.
    TTextControl::SetText(FLines->Text());
    // Setting equal text again would reset the caret and the undo history.
    if (Editor()->toPlainText() == shown) return;
    FSetting = true;
    Editor()->setPlainText(shown);
    FSetting = false;
}

void TCustomMemo::Edited() {
    if (FSetting) return;
    // The editor reports new colours of its text (syntax highlighting) as a
    // change too: only a change of the text is an edit.
    if (Editor()->toPlainText() == FLines->ToStringList().join(u'\n')) return;
    FSetting = true;
    FLines->SetText(Editor()->toPlainText());
    FSetting = false;
    TTextControl::SetText(FLines->Text());
    OnChangeTracking(this);
}

void TCustomMemo::DoExit() {
    TTextControl::DoExit();
    if (Text() == FCommitted) return;
    // Committed before the event, so a handler that moves the focus does not raise OnChange again
    // for the same text. Typing "x" and deleting it again raises OnChangeTracking twice but no
    // OnChange here.
    FCommitted = Text();
    OnChange(this);
}

void TCustomMemo::Loaded() {
    TTextControl::Loaded();
    FCommitted = Text();
    UpdateWidget();
}

void TCustomMemo::DoTextChanged() {
    UpdateWidget();
}

void TCustomMemo::UpdateWidget() {
    QPlainTextEdit* editor = Editor();
    TFont font;
    ResultingFont(font);
    editor->setFont(font.ToQFont());
    // Changes a copy of the editor's own palette, so its other colours stay as they are.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, ToQColor(ResultingFontColor()));
    editor->setPalette(palette);
    editor->setReadOnly(FReadOnly);
    editor->setLineWrapMode(TextSettings()->WordWrap() ? QPlainTextEdit::WidgetWidth
                                                       : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetReadOnly(bool value) {
    FReadOnly = value;
    UpdateWidget();
}

void TCustomMemo::GoToTextEnd() {
    // Moving without keeping the anchor also drops the selection.
    Editor()->moveCursor(QTextCursor::End);
    Editor()->ensureCursorVisible();
}

void TCustomMemo::GoToTextBegin() {
    Editor()->moveCursor(QTextCursor::Start);
    Editor()->ensureCursorVisible();
}

void TCustomMemo::SelectAll() {
    Editor()->selectAll();
}

void TCustomMemo::CopyToClipboard() {
    Editor()->copy();
}

KV_REFLECT(TCustomMemo) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
    // The lines carry the text in a design.
    c.Published("Text", &TTextControl::Text, &TCustomMemo::SetText).Stored(false);
    // These defaults must match the member initialisers and the constructor's SetCanFocus(true).
    c.Published("ReadOnly", &TCustomMemo::ReadOnly, &TCustomMemo::SetReadOnly).Default(false);
    c.Published("MaxLength", &TCustomMemo::MaxLength, &TCustomMemo::SetMaxLength).Default(0);
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
    c.Method("GoToTextEnd", &TCustomMemo::GoToTextEnd);
    c.Method("GoToTextBegin", &TCustomMemo::GoToTextBegin);
    c.Method("SelectAll", &TCustomMemo::SelectAll);
    c.Method("CopyToClipboard", &TCustomMemo::CopyToClipboard);
    c.Event("OnChange", &TCustomMemo::OnChange);
    c.Event("OnChangeTracking", &TCustomMemo::OnChangeTracking);
}

KV_REFLECT(TMemo) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
