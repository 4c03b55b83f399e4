#pragma once
// TUxHTMLText: the UI extras HTML text, a label whose Text is HTML (the
// subset Qt's rich text knows: paragraphs, fonts, colours, lists, tables,
// pictures), wrapped to the control's width and drawn from its top left.

#include "platform/ui/control.h"

#include <memory>

class QTextDocument;

namespace kv {

class TUxHTMLText : public TControl {
    KV_OBJECT(TUxHTMLText, TControl)
public:
    explicit TUxHTMLText(TComponent* AOwner);
    ~TUxHTMLText() override;

    const QString& Text() const { return FText; }
    void SetText(const QString& value);
    // The text without its markup, as shown.
    QString PlainText() const;

protected:
    void Paint() override;

private:
    QString FText;
    std::unique_ptr<QTextDocument> FDocument;
};

} // namespace kv
