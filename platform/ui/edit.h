#pragma once
// TEdit: one line of text typed into a real Qt line edit hosted in the
// scene. Its events come in the platform's order: while typing, the form's
// and the edit's OnKeyDown first (a handler that clears Key or KeyChar
// keeps the key from the edit), then OnTyping and OnChangeTracking for each
// change; when the user confirms (Return, or the focus leaving after a
// change), OnValidate may correct the text, then OnChange. Text written by
// code raises OnChangeTracking and OnChange at once, except while a design
// is being read.
//
// FilterChar keeps out every character it does not list, CharCase folds
// what is typed, MaxLength (0: no limit) cuts it, Password masks it.

#include "platform/ui/styled_control.h"
#include "platform/ui/widget_host.h"

#include <memory>

class QLineEdit;

namespace kv {

enum TEditCharCase : std::uint8_t { ecNormal, ecUpperCase, ecLowerCase };
enum class TVirtualKeyboardType : std::uint8_t {
    Default,
    NumbersAndPunctuation,
    NumberPad,
    PhonePad,
    Alphabet,
    URL,
    NamePhonePad,
    EmailAddress,
    DecimalNumberPad,
};
const TTypeInfo* KvTypeInfo(const TEditCharCase*);
const TTypeInfo* KvTypeInfo(const TVirtualKeyboardType*);

using TValidateTextEvent = Event<void(TObject* Sender, QString& Text)>;
const TTypeInfo* KvTypeInfo(const TValidateTextEvent*);

class TCustomEdit : public TTextControl {
    KV_OBJECT(TCustomEdit, TTextControl)
public:
    explicit TCustomEdit(TComponent* owner);
    ~TCustomEdit() override;

    void SetText(const QString& value) override;
    const QString& TextPrompt() const { return FTextPrompt; }
    void SetTextPrompt(const QString& value);
    bool Password() const { return FPassword; }
    void SetPassword(bool value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    const QString& FilterChar() const { return FFilterChar; }
    void SetFilterChar(const QString& value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    TVirtualKeyboardType KeyboardType() const { return FKeyboardType; }
    void SetKeyboardType(TVirtualKeyboardType value) { FKeyboardType = value; }

    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    int CaretPosition() const { return SelStart(); }
    void SetCaretPosition(int value) { SetSelStart(value); }
    void SelectAll();
    void ClearSelection();

    TNotifyEvent OnChange;
    TNotifyEvent OnChangeTracking;
    TNotifyEvent OnTyping;
    TValidateTextEvent OnValidating;
    TValidateTextEvent OnValidate;

    void KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) override;
    void Loaded() override;
    TWidgetHost* WidgetHost() const override;

protected:
    void DoExit() override;
    void DoTextChanged() override;
    // The user confirmed the text: validation, then OnChange when it changed.
    virtual void Commit();
    virtual void DoChange();
    virtual void DoChangeTracking();
    virtual void DoTyping();

private:
    void Edited(const QString& text);
    void UpdateWidget();
    QLineEdit* Line() const;
    std::unique_ptr<TWidgetHost> FHost;
    QString FTextPrompt;
    QString FFilterChar;
    // The text OnChange last reported.
    QString FCommitted;
    int FMaxLength = 0;
    TEditCharCase FCharCase = ecNormal;
    TVirtualKeyboardType FKeyboardType = TVirtualKeyboardType::Default;
    bool FPassword = false;
    bool FReadOnly = false;
    bool FSetting = false;
};

class TEdit : public TCustomEdit {
    KV_OBJECT(TEdit, TCustomEdit)
public:
    using TCustomEdit::TCustomEdit;
};

// The edit a list shows above its items to filter them.
class TSearchBox : public TEdit {
    KV_OBJECT(TSearchBox, TEdit)
public:
    explicit TSearchBox(TComponent* owner);
};

} // namespace kv
