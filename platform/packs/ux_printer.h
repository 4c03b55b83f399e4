#pragma once
// The UI extras' shared printer: one printer object for the process,
// created on first use, on Qt PrintSupport. Its devices are the system's
// (CUPS) printers and "PDF", which writes the file given by PdfFile.
// Coordinates are points (1/72 inch). Beginning a document opens its page
// and calls the content callback, which is expected to end the document.

#include <QPainter>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;

namespace kv {

enum TUxTextAlign : std::uint8_t { gtaCenter, gtaLeading, gtaTrailing };

class TUxPrinter {
public:
    static TUxPrinter* Shared();
    // Frees the shared printer; the next use creates a new one.
    static void Release();
    // The print dialog: true when the user confirms. The program shows
    // Qt's; tests install an answer.
    using TPrintDialog = std::function<bool(QPrinter& printer)>;
    static void SetPrintDialog(TPrintDialog dialog);

    ~TUxPrinter();

    QStringList Printers() const;
    QString PrinterName() const { return FName; }
    // An unknown name raises.
    void SetPrinterName(const QString& name);
    QString PdfFile;
    QSizeF PageSize() const; // points

    void SetOnDrawContent(std::function<void()> callback) { FOnDrawContent = std::move(callback); }
    bool HasDrawContent() const { return bool(FOnDrawContent); }
    bool ShowDialog();
    void BeginDoc();
    void EndDoc();
    bool Printing() const { return FPainter != nullptr; }
    // Draws text (HTML honoured) in the rectangle; raises outside a document.
    QString DrawText(const QRectF& rect, const QString& text, bool wordWrap, TUxTextAlign horizontal,
                     TUxTextAlign vertical, float fontSize, const QColor& color);

private:
    TUxPrinter();
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<QPainter> FPainter;
    QString FName;
    std::function<void()> FOnDrawContent;
};

} // namespace kv
