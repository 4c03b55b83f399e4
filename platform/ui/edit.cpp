/*
 * Keeps two copies of the text in step, the control's own and the one in the hosted QLineEdit.
 * Typing passes the validator and reaches Edited, which updates the control and leaves FCommitted
 * behind; Commit later finds the difference, runs validation and raises OnChange. Text set by code
 * goes the other way, from SetText into the widget, and counts as committed at once. The setting
 * methods store a field and let UpdateWidget push the settings to the widget together.
 */
#include "platform/ui/edit.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/line_alignment.h"
#include "platform/ui/ui_guard.h"

#include <QLineEdit>
#include <QValidator>

namespace kv {

namespace {

// Keeps out what FilterChar does not list and folds the case, for typing
// and pasting alike.
class TEditValidator final : public QValidator {
public:
    explicit TEditValidator(QObject* parent) : QValidator(parent) {}
    QString Filter;
    TEditCharCase CharCase = ecNormal;

    // Folding runs before the filter, so the filter must list the folded characters: with
    // ecUpperCase, a typed "a" is looked up as "A". One unlisted character refuses the whole
    // change: with the filter "0123456789", pasting "12a" inserts nothing. An empty filter admits
    // everything.
    State validate(QString& input, int&) const override {
        if (CharCase == ecUpperCase) input = input.toUpper();
        if (CharCase == ecLowerCase) input = input.toLower();
        if (!Filter.isEmpty())
            for (QChar ch : input)
                if (!Filter.contains(ch)) return Invalid;
        return Acceptable;
    }
};

} // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TTextControl(owner) {
    SetDefaultSize({100, 22});
    SetCanFocus(true);
    auto* line = new QLineEdit;
    // The line edit is the validator's parent and deletes it; setValidator alone takes no
    // ownership.
    line->setValidator(new TEditValidator(line));
    line->setFrame(true);
    // The host must exist before UpdateWidget runs, since Line() reaches the widget through it.
    FHost = std::make_unique<TWidgetHost>(this, line);
    QObject::connect(line, &QLineEdit::textEdited, line,
                     [this](const QString& text) { GuardUi(this, [&] { Edited(text); }); });
    UpdateWidget();
}

TCustomEdit::~TCustomEdit() = default;

QLineEdit* TCustomEdit::Line() const {
    return static_cast<QLineEdit*>(FHost->Widget());
}

TWidgetHost* TCustomEdit::WidgetHost() const {
    return FHost.get();
}

// Cuts to the limit before comparing, so with MaxLength 3 and "abc" shown, setting "abcde" changes
// nothing and raises no event.
void TCustomEdit::SetText(const QString& value) {
    QString text = value;
    if (FMaxLength > 0 && text.size() > FMaxLength) text.truncate(FMaxLength);
    if (text == Text()) return;
    TTextControl::SetText(text);
    if (Line()->text() != text) {
        // While FSetting is true, Edited ignores reports from the widget, so text written by code
        // is never taken for typing.
        FSetting = true;
        Line()->setText(text);
        FSetting = false;
    }
    // Text read from a design becomes the committed baseline silently.
    if (HasState(csLoading)) {
        FCommitted = text;
        return;
    }
    DoChangeTracking();
    // Set before OnChange, so a Commit reached from the handler finds nothing left to report.
    FCommitted = text;
    DoChange();
}

void TCustomEdit::Edited(const QString& text) {
    if (FSetting) return;
    // Calls the inherited SetText, because the override would raise OnChange and move FCommitted
    // on each keystroke.
    TTextControl::SetText(text);
    DoTyping();
    DoChangeTracking();
}

// Does nothing unless the text differs from FCommitted, so Return followed by losing the focus
// reports one change once. Both handlers receive the same local string by reference, and
// OnValidate sees what OnValidating made of it. A correction is written to the control and the
// widget without OnTyping or OnChangeTracking.
void TCustomEdit::Commit() {
    if (Text() == FCommitted) return;
    QString text = Text();
    OnValidating(this, text);
    OnValidate(this, text);
    if (text != Text()) {
        TTextControl::SetText(text);
        FSetting = true;
        Line()->setText(text);
        FSetting = false;
    }
    FCommitted = text;
    DoChange();
}

void TCustomEdit::DoChange() {
    OnChange(this);
}

void TCustomEdit::DoChangeTracking() {
    OnChangeTracking(this);
}

void TCustomEdit::DoTyping() {
    OnTyping(this);
}

void TCustomEdit::KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) {
    // The inherited handling comes first and may clear the key; a cleared Return then commits
    // nothing.
    TTextControl::KeyDown(key, keyChar, shift);
    if (key == vkReturn) Commit();
}

void TCustomEdit::DoExit() {
    TTextControl::DoExit();
    Commit();
}

void TCustomEdit::Loaded() {
    TTextControl::Loaded();
    // Takes the loaded text as the baseline, so the first Commit reports only later edits.
    FCommitted = Text();
    UpdateWidget();
}

void TCustomEdit::DoTextChanged() {
    // The settings changed (or the text): the widget shows them.
    UpdateWidget();
}

void TCustomEdit::UpdateWidget() {
    QLineEdit* line = Line();
    TFont font;
    ResultingFont(font);
    line->setFont(font.ToQFont());
    QPalette palette = line->palette();
    palette.setColor(QPalette::Text, ToQColor(ResultingFontColor()));
    line->setPalette(palette);
    line->setAlignment(LineAlignmentOf(TextSettings()->HorzAlign()));
    line->setPlaceholderText(FTextPrompt);
    line->setEchoMode(FPassword ? QLineEdit::Password : QLineEdit::Normal);
    // Zero means no limit for the control, but Qt would take it literally; 32767 is QLineEdit's
    // own default.
    line->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
    line->setReadOnly(FReadOnly);
    // The cast relies on the constructor having installed a TEditValidator; a validator of another
    // type must not be put on this line edit.
    auto* validator = static_cast<TEditValidator*>(const_cast<QValidator*>(line->validator()));
    validator->Filter = FFilterChar;
    validator->CharCase = FCharCase;
}

void TCustomEdit::SetTextPrompt(const QString& value) {
    FTextPrompt = value;
    UpdateWidget();
}

void TCustomEdit::SetPassword(bool value) {
    FPassword = value;
    UpdateWidget();
}

void TCustomEdit::SetMaxLength(int value) {
    FMaxLength = std::max(0, value);
    UpdateWidget();
    // Shortens the control's text through SetText, so the cut raises the change events: "abcdef"
    // with a new limit of 4 becomes "abcd". Negative limits were already turned into 0, which cuts
    // nothing.
    if (FMaxLength > 0 && Text().size() > FMaxLength) SetText(Text().left(FMaxLength));
}

void TCustomEdit::SetFilterChar(const QString& value) {
    FFilterChar = value;
    UpdateWidget();
}

void TCustomEdit::SetReadOnly(bool value) {
    FReadOnly = value;
    UpdateWidget();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
    FCharCase = value;
    UpdateWidget();
}

// Qt gives -1 as the selection start when nothing is selected; the cursor position then stands in.
int TCustomEdit::SelStart() const {
    const int start = Line()->selectionStart();
    return start >= 0 ? start : Line()->cursorPosition();
}

// Moving the cursor drops the selection, so set the start first and the length after it.
void TCustomEdit::SetSelStart(int value) {
    Line()->setCursorPosition(value);
}

int TCustomEdit::SelLength() const {
    return Line()->selectedText().size();
}

// Selects from the current SelStart: start 2 and length 3 cover the characters at indexes 2 to 4.
void TCustomEdit::SetSelLength(int value) {
    Line()->setSelection(SelStart(), value);
}

QString TCustomEdit::SelText() const {
    return Line()->selectedText();
}

void TCustomEdit::SelectAll() {
    Line()->selectAll();
}

void TCustomEdit::ClearSelection() {
    Line()->deselect();
}

TSearchBox::TSearchBox(TComponent* owner) : TEdit(owner) {}

KV_REFLECT_ENUM(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase")
KV_REFLECT_ENUM(TVirtualKeyboardType, "Default", "NumbersAndPunctuation", "NumberPad", "PhonePad", "Alphabet",
                "URL", "NamePhonePad", "EmailAddress", "DecimalNumberPad")
KV_REFLECT_EVENT(TValidateTextEvent, "Sender", "Text")

KV_REFLECT(TCustomEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("TextPrompt", &TCustomEdit::TextPrompt, &TCustomEdit::SetTextPrompt);
    c.Published("Password", &TCustomEdit::Password, &TCustomEdit::SetPassword).Default(false);
    c.Published("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
    c.Published("FilterChar", &TCustomEdit::FilterChar, &TCustomEdit::SetFilterChar);
    c.Published("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
    c.Published("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
    c.Published("KeyboardType", &TCustomEdit::KeyboardType, &TCustomEdit::SetKeyboardType)
        .Default(TVirtualKeyboardType::Default);
    // The default is true because the constructor turns focus on; the defaults here must match a
    // new edit's values.
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
    c.Property("SelStart", &TCustomEdit::SelStart, &TCustomEdit::SetSelStart);
    c.Property("SelLength", &TCustomEdit::SelLength, &TCustomEdit::SetSelLength);
    c.Property("SelText", &TCustomEdit::SelText);
    c.Property("CaretPosition", &TCustomEdit::CaretPosition, &TCustomEdit::SetCaretPosition);
    c.Method("SelectAll", &TCustomEdit::SelectAll);
    c.Method("ClearSelection", &TCustomEdit::ClearSelection);
    c.Event("OnChange", &TCustomEdit::OnChange);
    c.Event("OnChangeTracking", &TCustomEdit::OnChangeTracking);
    c.Event("OnTyping", &TCustomEdit::OnTyping);
    c.Event("OnValidating", &TCustomEdit::OnValidating);
    c.Event("OnValidate", &TCustomEdit::OnValidate);
}

KV_REFLECT(TEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TSearchBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
