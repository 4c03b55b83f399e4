#pragma once
// TMemo: lines of text in a real Qt text editor hosted in the scene. Lines
// is the text as a string list; changing it from code shows at once and
// raises OnChangeTracking and OnChange, as writing Text does. Typing raises
// OnChangeTracking for each change and OnChange when the focus leaves.

#include "platform/rtl/string_list.h"
#include "platform/ui/styled_control.h"
#include "platform/ui/widget_host.h"

#include <memory>

class QPlainTextEdit;

namespace kv {

class TCustomMemo : public TTextControl {
    KV_OBJECT(TCustomMemo, TTextControl)
public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* value) { FLines->Assign(value); }
    void SetText(const QString& value) override;
    // The text as typed: the lines joined by CR LF, with no line break
    // after the last one (Text, as Lines.Text, ends every line with one).
    QString TypedText() const { return FLines->ToStringList().join(QStringLiteral("\r\n")); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = std::max(0, value); }
    // Moves the caret behind the last character and shows it.
    void GoToTextEnd();
    void GoToTextBegin();
    void SelectAll();
    void CopyToClipboard();

    TNotifyEvent OnChange;
    TNotifyEvent OnChangeTracking;

    void Loaded() override;
    TWidgetHost* WidgetHost() const override;

protected:
    // Subclasses bring an editor of their own (a code editor); the memo
    // takes it over.
    TCustomMemo(TComponent* owner, QPlainTextEdit* editor);
    void DoExit() override;
    void DoTextChanged() override;
    // Puts the settings into the editor widget.
    virtual void UpdateWidget();
    QPlainTextEdit* Editor() const;

private:
    void LinesChanged(TObject*);
    void Edited();
    void ShowLines();
    std::unique_ptr<TWidgetHost> FHost;
    std::unique_ptr<TStringList> FLines;
    QString FCommitted;
    int FMaxLength = 0;
    bool FReadOnly = false;
    bool FSetting = false;
};

class TMemo : public TCustomMemo {
    KV_OBJECT(TMemo, TCustomMemo)
public:
    using TCustomMemo::TCustomMemo;
};

} // namespace kv
