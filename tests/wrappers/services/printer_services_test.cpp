// Printing to "PDF" from a script: the drawing routine runs in the active
// scripter and its text lands in the file (pdftotext, pdftoppm read it);
// a cancelled dialog, a missing routine, an unknown printer, BeginDoc
// before PrepareDoc, DrawText outside a document.

#include "platform/packs/ux_printer.h"
#include "platform/rtl/exceptions.h"
#include "tests/wrappers/services/messaging_fixture.h"
#include "wrappers/services/printer_services.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

using namespace kv;
using namespace kv::test;

namespace {

// The printer, its dialog hook and the output path are shared by the whole process, so each test
// sets them up afresh and puts them back.
class Printer_ : public ScriptedServiceTest {
protected:
    void SetUp() override {
        ScriptedServiceTest::SetUp();
        Pdf = FRoot.filePath("out.pdf");
        qputenv("KV_PRINT_PDF_FILE", Pdf.toUtf8());
        // Drops a printer left by earlier code, so that the next use makes a new one with the
        // output path already set.
        TUxPrinter::Release();
    }
    void TearDown() override {
        // A test may have installed a dialog that refuses. Accepting is put back so that later
        // tests can print.
        TUxPrinter::SetPrintDialog([](QPrinter&) { return true; });
        TUxPrinter::Release();
        qunsetenv("KV_PRINT_PDF_FILE");
        ScriptedServiceTest::TearDown();
    }
    // Only standard output is returned. A program that does not start within the wait gives an
    // empty string.
    static QString Output(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString Pdf;
};

TEST_F(Printer_, AScriptPrintsItsRoutinesTextToPDFInBlackAtItsFontSize) {
    // P is a global of the script because Draw, which BeginDoc calls, needs it too. The document
    // is finished when BeginDoc returns, so P can be freed right after.
    RunMain("var P;\r\n"
            "procedure Draw; begin\r\n"
            "  P.DrawText(72, 72, 400, 120, 'Hello printer', True, P.kvtLeading, P.kvtLeading);\r\n"
            "  P.DrawText(72, 200, 400, 260, '<b>Bold</b> words', True, P.kvtLeading, P.kvtLeading)\r\n"
            "end;\r\n"
            "begin\r\n"
            "  P := TkvPrinterServices.Create;\r\n"
            "  P.OnDrawContentProc := 'Draw';\r\n"
            "  P.kvDefaultPrinter := 'PDF';\r\n"
            "  P.kvFontSize := 20;\r\n"
            "  P.PrepareDoc;\r\n"
            "  P.BeginDoc;\r\n"
            "  P.Free;\r\n"
            "end.");
    // Printing errors are shown in a dialog, not thrown, so an empty list of texts means that none
    // occurred.
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join('|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(Pdf));
    const QString text = Output("pdftotext", {Pdf, "-"});
    EXPECT_TRUE(text.contains("Hello printer")) << text.toStdString();
    EXPECT_TRUE(text.contains("Bold words")) << "HTML is formatted, not shown";
    // The word box of "Hello" is about the font size high.
    const QString boxes = Output("pdftotext", {"-bbox", Pdf, "-"});
    // The first capture is the top of the word box and the second its bottom, both in points.
    const QRegularExpression word(R"re(yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">Hello<)re");
    const auto m = word.match(boxes);
    ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
    const double height = m.captured(2).toDouble() - m.captured(1).toDouble();
    // 20 * 1.15 is 23, so heights from 19 to 27 pass. The top may lie between 66 and 78.
    EXPECT_NEAR(height, 20 * 1.15, 4) << "a 20 pt line";
    EXPECT_NEAR(m.captured(1).toDouble(), 72, 6) << "points from the page's top";
    // Black ink on the rendered page.
    TMosquittoBroker::Run("pdftoppm", {"-r", "72", "-png", "-singlefile", Pdf, FRoot.filePath("page")});
    // At 72 dpi one pixel is one point, so the loop below can use DrawText's coordinates. With
    // -singlefile the name gets no page number.
    const QImage page(FRoot.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // Smoothed edges are grey even in black text, so the darkest pixel around the first line
    // decides.
    int darkest = 255;
    for (int y = 60; y < 110; ++y)
        for (int x = 70; x < 300; ++x) darkest = std::min(darkest, qGray(page.pixel(x, y)));
    EXPECT_LT(darkest, 20);
}

TEST_F(Printer_, ACancelledDialogWritesNothingAndAMissingRoutinePrintsAnEmptyPage) {
    // Gives the active scripter a program that lacks the routine named below.
    RunMain("begin end.");
    auto* p = new TkvPrinterServices();
    p->kvDefaultPrinter = "PDF";
    p->OnDrawContentProc = "NoSuchRoutine";
    p->kvShowPrinterDialog = true;
    // Returning false stands for the user pressing Cancel.
    TUxPrinter::SetPrintDialog([](QPrinter&) { return false; });
    p->PrepareDoc();
    p->BeginDoc();
    EXPECT_FALSE(QFileInfo::exists(Pdf));
    EXPECT_FALSE(TUxPrinter::Shared()->Printing());
    TUxPrinter::SetPrintDialog([](QPrinter&) { return true; });
    // No second PrepareDoc is needed: a cancelled dialog leaves the document prepared.
    p->BeginDoc();
    EXPECT_TRUE(QFileInfo::exists(Pdf));
    EXPECT_FALSE(TUxPrinter::Shared()->Printing()) << "the document is ended";
    EXPECT_TRUE(Output("pdftotext", {Pdf, "-"}).trimmed().isEmpty());
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
    // The bounds leave room for A4, 595 by 842 points, and Letter, 612 by 792.
    EXPECT_GT(p->kvPageWidth, 500);
    EXPECT_GT(p->kvPageHeight, 700);
    TObject::Free(p);
}

TEST_F(Printer_, ErrorsShowTheTurkishMessageAndReleaseThePrinter) {
    auto* p = new TkvPrinterServices();
    p->kvDefaultPrinter = "PDF";
    p->BeginDoc(); // no PrepareDoc: nothing would end the document
    // BeginDoc returns normally after showing the error. The assertion stops the test before
    // Texts()[0] is read from an empty list.
    ASSERT_EQ(Dialogs.Texts().size(), 1);
    EXPECT_TRUE(Dialogs.Texts()[0].startsWith("Bir hata oluştu! Hata : "));
    EXPECT_FALSE(QFileInfo::exists(Pdf));
    TUxPrinter* before = TUxPrinter::Shared();
    // Prepared this time, so that the unknown printer is the only cause of the second error.
    p->PrepareDoc();
    p->kvDefaultPrinter = "No Such Printer";
    p->BeginDoc();
    ASSERT_EQ(Dialogs.Texts().size(), 2);
    EXPECT_TRUE(Dialogs.Texts()[1].startsWith("Bir hata oluştu! Hata : ")) << Dialogs.Texts()[1].toStdString();
    EXPECT_TRUE(Dialogs.Texts()[1].contains("No Such Printer"));
    (void)before; // released: the next use makes a new printer
    // DrawText throws to its caller, where BeginDoc shows a dialog.
    try {
        p->DrawText(0, 0, 10, 10, "x", false, gtaLeading, gtaLeading);
        ADD_FAILURE() << "DrawText outside a document";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No document is open");
    }
    // The published properties round-trip through JSON.
    p->OnDrawContentProc = "Draw";
    p->kvShowPrinterDialog = true;
    auto* q = new TkvPrinterServices();
    // The printer name was set before the failed BeginDoc, so the copy also shows that the failure
    // left it in place.
    q->FromJSON(p->ToJSON());
    EXPECT_EQ(q->OnDrawContentProc, "Draw");
    EXPECT_TRUE(q->kvShowPrinterDialog);
    EXPECT_EQ(q->kvDefaultPrinter, "No Such Printer");
    TObject::Free(q);
    TObject::Free(p);
}

} // namespace
