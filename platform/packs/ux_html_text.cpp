/*
 * Keeps the markup both as text and as a parsed Qt document; SetText parses it, and Paint lays it
 * out at the current width and draws it.
 */
#include "platform/packs/ux_html_text.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

#include <QPainter>
#include <QTextDocument>

namespace kv {

TUxHTMLText::TUxHTMLText(TComponent* AOwner)
    : TControl(AOwner), FDocument(std::make_unique<QTextDocument>()) {
    FDocument->setDocumentMargin(0);
}

// Defined here because the header only declares QTextDocument, and deleting it needs the full
// type.
TUxHTMLText::~TUxHTMLText() = default;

void TUxHTMLText::SetText(const QString& value) {
    if (value == FText) return;
    FText = value;
    FDocument->setHtml(value);
    Repaint();
}

QString TUxHTMLText::PlainText() const {
    return FDocument->toPlainText();
}

void TUxHTMLText::Paint() {
    QPainter* p = TempCanvas()->Painter();
    if (!p || FText.isEmpty()) return;
    // Set at each paint, so a resized control wraps anew.
    FDocument->setTextWidth(Width());
    p->save();
    p->setOpacity(AbsoluteOpacity());
    FDocument->drawContents(p, LocalRect().ToQt());
    p->restore();
}

KV_REFLECT(TUxHTMLText) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Text", &TUxHTMLText::Text, &TUxHTMLText::SetText);
}

} // namespace kv
