/*
 * Writes the visible input of a form to an A4 PDF and returns the file's path, which
 * ExportThreadToPdf then opens. WriteThreadPdf checks the name and collects the header and lines
 * from the form's components before it creates the file. It then draws the lines downwards,
 * starting a new page with the same header and footer when the next one does not fit.
 */
#include "shell/thread_pdf.h"

#include "environment/application_object.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "shell/shell_open.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace kv {

namespace {

// Compares the exact class name, so an object of a derived class does not match, as it would with
// dynamic_cast alone.
bool IsClass(const TObject* object, const char* name) {
    return object->ClassName() == QLatin1String(name);
}

// Lines follow the form's component order, not the positions on the screen. A memo gives one
// entry, with its line breaks inside.
QStringList InputLines(TComponent* form) {
    QStringList lines;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        if (IsClass(c, "TSkinFMXEdit") || IsClass(c, "TKvSkinFMXEdit")) {
            auto* edit = dynamic_cast<TCustomEdit*>(c);
            if (edit && edit->Visible()) lines << edit->TextPrompt() + QStringLiteral("  ") + edit->Text();
        } else if (IsClass(c, "TSkinFMXMemo")) {
            auto* memo = dynamic_cast<TCustomMemo*>(c);
            if (memo && memo->Visible()) lines << memo->Text();
        }
    }
    return lines;
}

} // namespace

QString WriteThreadPdf(TComponent* Form, const QString& Name) {
    // The name must be a plain file name, so that the path stays in the chosen folder; "a/b"
    // throws before anything is written.
    if (Name.isEmpty() || Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) ||
        Name == QLatin1String("..") || Name == QLatin1String("."))
        throw Exception(QStringLiteral("Invalid file name: ") + Name);
    // Without an application object or a files path the folder stays empty, and the file goes to
    // the current directory.
    QString folder = AppObject() ? AppObject()->FAppFilesPath : QString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString path = folder + Name + QStringLiteral(".pdf");

    QString header;
    if (auto* label = dynamic_cast<TTextControl*>(Form->FindComponent(QStringLiteral("LblBrowse"))))
        header = label->Text();
    const QString footer = QStringLiteral("Thread Footer");
    const QStringList lines = InputLines(Form);

    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one unit is one point, so the margins and gaps below are in points.
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer)) throw Exception(QStringLiteral("Cannot write the file ") + path);
    QFont font;
    font.setPointSizeF(10);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0));
    // Measured for the writer rather than the screen, so that the heights agree with what the
    // painter draws.
    const QFontMetricsF metrics(font, &writer);
    const QRectF page = QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())).adjusted(36, 24, -36, -24);
    const QRectF headerRect(page.left(), page.top(), page.width(), metrics.height() + 4);
    const QRectF footerRect(page.left(), page.bottom() - metrics.height(), page.width(), metrics.height());
    auto drawFrame = [&] {
        painter.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter, header);
        painter.drawText(footerRect, Qt::AlignLeft | Qt::AlignVCenter, footer);
    };
    drawFrame();
    // The first row is empty, as the form's layout has it.
    qreal y = headerRect.bottom() + 10 + metrics.height();
    for (const QString& line : lines) {
        // The huge height lets the text wrap as far as it needs; only the resulting height is
        // used.
        const QRectF box = metrics.boundingRect(QRectF(page.left(), 0, page.width(), 1e6), Qt::TextWordWrap, line);
        if (y + box.height() > footerRect.top() - 4) {
            writer.newPage();
            drawFrame();
            y = headerRect.bottom() + 10;
        }
        painter.drawText(QRectF(page.left(), y, page.width(), box.height()), Qt::TextWordWrap, line);
        // Advances by at least one text row, so an empty memo still takes up space.
        y += std::max(box.height(), metrics.height());
    }
    // Ends the document before the path is returned, as ExportThreadToPdf opens the file at once.
    painter.end();
    return path;
}

void ExportThreadToPdf(TComponent* Form, const QString& Name) {
    TShellOpen::Open(WriteThreadPdf(Form, Name));
}

} // namespace kv
