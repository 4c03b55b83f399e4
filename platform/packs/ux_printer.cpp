/*
 * Runs one document at a time on a shared QPrinter. BeginDoc opens a painter scaled to points and
 * calls the content callback, DrawText lays out HTML and paints it, and EndDoc closes the painter.
 * FPainter exists exactly while a document is open, and the other methods go by that. The name
 * "PDF" selects Qt's file output instead of a system printer and needs PdfFile set before
 * BeginDoc.
 */
#include "platform/packs/ux_printer.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace kv {

namespace {

std::unique_ptr<TUxPrinter>& SharedSlot() {
    static std::unique_ptr<TUxPrinter> printer;
    return printer;
}

TUxPrinter::TPrintDialog& DialogSlot() {
    static TUxPrinter::TPrintDialog dialog = [](QPrinter& printer) {
        QPrintDialog d(&printer);
        return d.exec() == QDialog::Accepted;
    };
    return dialog;
}

const QString kPdf = QStringLiteral("PDF");

} // namespace

TUxPrinter* TUxPrinter::Shared() {
    // The constructor is private, so std::make_unique could not call it.
    if (!SharedSlot()) SharedSlot().reset(new TUxPrinter());
    return SharedSlot().get();
}

// A document still open is ended by the destructor. Pointers obtained from Shared() earlier are
// invalid afterwards.
void TUxPrinter::Release() {
    SharedSlot().reset();
}

void TUxPrinter::SetPrintDialog(TPrintDialog dialog) {
    DialogSlot() = std::move(dialog);
}

TUxPrinter::TUxPrinter() {
    // QPrinter needs the Qt application to exist first.
    EnsureQtApplication();
    FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    FName = FPrinter->printerName();
    // Without a default system printer the name is empty, and PDF output takes over.
    if (FName.isEmpty()) SetPrinterName(kPdf);
}

TUxPrinter::~TUxPrinter() {
    if (Printing()) EndDoc();
}

QStringList TUxPrinter::Printers() const {
    return QPrinterInfo::availablePrinterNames() << kPdf;
}

void TUxPrinter::SetPrinterName(const QString& name) {
    if (name == kPdf) {
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
    } else {
        // Checked before anything is changed, so a refused name leaves the former printer
        // selected.
        if (!QPrinterInfo::availablePrinterNames().contains(name))
            throw Exception(QStringLiteral("Printer selection failed: there is no printer named \"%1\".").arg(name));
        FPrinter->setOutputFormat(QPrinter::NativeFormat);
        FPrinter->setPrinterName(name);
    }
    FName = name;
}

QSizeF TUxPrinter::PageSize() const {
    return FPrinter->pageLayout().fullRectPoints().size();
}

bool TUxPrinter::ShowDialog() {
    // With an empty function installed, the answer counts as confirmed.
    return DialogSlot() ? DialogSlot()(*FPrinter) : true;
}

void TUxPrinter::BeginDoc() {
    if (Printing()) throw Exception(QStringLiteral("A document is already open."));
    if (FName == kPdf) {
        if (PdfFile.isEmpty()) throw Exception(QStringLiteral("No file is set for the printer \"PDF\"."));
        FPrinter->setOutputFileName(PdfFile);
    }
    // Puts the origin at the paper's corner instead of the printable area's, which agrees with the
    // full page that PageSize reports.
    FPrinter->setFullPage(true);
    // Held locally until begin succeeds, so a failure leaves Printing() false.
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(FPrinter.get())) throw Exception(QStringLiteral("The printer could not begin a document."));
    // Points, whatever the device's resolution.
    const qreal scale = FPrinter->resolution() / 72.0;
    // At 600 dots per inch the scale is about 8.33, so 72 units cover 600 dots, one inch.
    painter->scale(scale, scale);
    FPainter = std::move(painter);
    // Called with FPainter already set, so the callback can draw and call EndDoc. Without a
    // callback the document stays open until EndDoc.
    if (FOnDrawContent) FOnDrawContent();
}

void TUxPrinter::EndDoc() {
    if (!FPainter) return;
    FPainter->end();
    FPainter.reset();
}

QString TUxPrinter::DrawText(const QRectF& rect, const QString& text, bool wordWrap, TUxTextAlign horizontal,
                             TUxTextAlign vertical, float fontSize, const QColor& color) {
    if (!FPainter) throw Exception(QStringLiteral("No document is open"));
    QTextDocument doc;
    // Laid out at 72 dots per inch, so that its units are the painter's points.
    static QImage pointDevice = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // 2835 dots per metre times 0.0254 is about 72 per inch.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    doc.documentLayout()->setPaintDevice(&pointDevice);
    QFont font = doc.defaultFont();
    font.setPointSizeF(fontSize);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    const char* align = horizontal == gtaCenter ? "center" : horizontal == gtaTrailing ? "right" : "left";
    // Set before setHtml, because a default style sheet applies only to HTML set after it.
    doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(color.name()));
    doc.setHtml(QStringLiteral("<body><div align=\"%1\">%2</div></body>").arg(QLatin1String(align), text));
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    doc.setDefaultTextOption(option);
    doc.setTextWidth(rect.width());
    const qreal height = doc.size().height();
    qreal top = rect.top();
    // For a text 40 high in a rectangle of 100, centring adds 30 and trailing 60. A taller text
    // gets a negative offset and is clipped.
    if (vertical == gtaCenter) top += (rect.height() - height) / 2;
    if (vertical == gtaTrailing) top += rect.height() - height;
    FPainter->save();
    FPainter->translate(rect.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, color);
    // The painter's origin has moved to the text's top, so the rectangle is expressed relative to
    // it: in the centred example it starts at -30.
    context.clip = QRectF(0, rect.top() - top, rect.width(), rect.height());
    FPainter->setClipRect(context.clip);
    doc.documentLayout()->draw(FPainter.get(), context);
    FPainter->restore();
    return QString();
}

} // namespace kv
