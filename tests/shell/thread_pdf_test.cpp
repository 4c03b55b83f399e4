// The thread form's PDF read back with pdftotext, and the clipboard.

#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "platform/packs/skin_inputs.h"
#include "platform/ui/label.h"
#include "platform/ui/os_launcher.h"
#include "shell/clipboard_text.h"
#include "shell/thread_pdf.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/ui_environment.h"
#include "wrappers/ui/skin_edit_wrapper.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Exports a form built in the test to a PDF, turns the file back into text with the external
// pdftotext program, and checks what was printed, in which order and on how many pages. The
// fixture supplies a fresh script environment, a temporary files folder and a form with a title
// label, and Add puts inputs on that form. TRecordingLauncher stands in for the desktop and notes
// the address to be opened. The last test needs no form and checks how the clipboard functions
// treat blanks and numbers.
struct TRecordingLauncher : TOsLauncher {
    QStringList Opened;
    // Creating the recorder installs it and keeps the launcher it replaced for the destructor to
    // put back, so nested recorders must end in reverse order.
    TOsLauncher* Previous = SetOsLauncher(this);
    ~TRecordingLauncher() override { SetOsLauncher(Previous); }
    void OpenAddress(const QString& AAddress) override { Opened << AAddress; }
};

QString PdfText(const QString& path) {
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps a prompt and its value on
    // one line, which the patterns below rely on.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString& text) {
    // pdftotext ends each page with a form feed, so one page gives 1 and empty text gives 0.
    return int(text.count(QLatin1Char('\f')));
}

class ThreadPdf : public ::testing::Test {
protected:
    void SetUp() override {
        ResetScriptEnvironment();
        AppObject()->FAppFilesPath = FDir.path() + QLatin1Char('/');
        auto* title = new TLabel(Form.get());
        title->SetName(QStringLiteral("LblBrowse"));
        title->SetText(QStringLiteral("Thread 42"));
    }
    void TearDown() override { FreeScriptEnvironment(); }
    template <class T> T* Add(const char* name, bool visible = true) {
        T* c = new T(Form.get());
        c->SetName(QLatin1String(name));
        c->SetParent(Form.get());
        c->SetVisible(visible);
        return c;
    }
    QTemporaryDir FDir;
    test::TFormFixture Form{300, 300};
};

TEST_F(ThreadPdf, ListsTheVisibleInputsUnderTheHeaderAndOpensTheFile) {
    auto* subject = Add<TKvSkinFMXEdit>("Subject");
    subject->SetTextPrompt(QStringLiteral("Subject"));
    subject->SetText(QStringLiteral("Broken pump"));
    auto* secret = Add<TSkinFMXEdit>("Secret", false);
    secret->SetTextPrompt(QStringLiteral("Hidden"));
    secret->SetText(QStringLiteral("do not print"));
    auto* notes = Add<TSkinFMXMemo>("Notes");
    notes->SetText(QStringLiteral("Replace the seal"));
    // A file of the same name is already there, so the export has to replace it.
    QFile old(FDir.filePath("report.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    TRecordingLauncher launcher;
    ExportThreadToPdf(Form.get(), QStringLiteral("report"));
    const QString path = FDir.filePath("report.pdf");
    EXPECT_EQ(launcher.Opened, QStringList{path});
    const QString text = PdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Thread 42"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Thread Footer")));
    // The two blanks between prompt and text come back as white space.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Subject\\s+Broken pump")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Replace the seal")));
    EXPECT_FALSE(text.contains(QStringLiteral("do not print"))) << "hidden inputs stay out";
    EXPECT_LT(text.indexOf(QStringLiteral("Subject")), text.indexOf(QStringLiteral("Replace")));
    EXPECT_EQ(PdfPages(text), 1);
}

TEST_F(ThreadPdf, TextPastThePageGoesOnTheNextAndBadNamesAreRefused) {
    for (int i = 0; i < 80; ++i) {
        // The temporary Latin-1 bytes live until the end of this statement, long enough for Add to
        // copy the name into a QString.
        auto* edit = Add<TSkinFMXEdit>(QStringLiteral("E%1").arg(i).toLatin1().constData());
        edit->SetTextPrompt(QStringLiteral("Line"));
        edit->SetText(QStringLiteral("value %1").arg(i));
    }
    const QString text = PdfText(WriteThreadPdf(Form.get(), QStringLiteral("long")));
    // Eighty inputs are too many for one page and must fill exactly two; checking the first and
    // the last value shows that the break drops neither end.
    EXPECT_EQ(PdfPages(text), 2);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Line\\s+value 0\\n"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Line\\s+value 79\\n")))) << "nothing lost";
    for (const char* name : {"", "..", "../up", "a/b"}) {
        try {
            WriteThreadPdf(Form.get(), QLatin1String(name));
            // ADD_FAILURE records the accepted name and lets the loop go on to the others.
            ADD_FAILURE() << name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid file name: ") + QLatin1String(name));
        }
    }
}

TEST(ClipboardText, PutsTrimmedTextAndKeepsTheOldForABlankValue) {
    SetClipboardText(Variant(QStringLiteral("  copied text \t")));
    EXPECT_EQ(GetClipboardText().AsString(), QStringLiteral("copied text"));
    // Only blanks are left here, so the earlier text must survive.
    SetClipboardText(Variant(QStringLiteral("   ")));
    EXPECT_EQ(GetClipboardText().AsString(), QStringLiteral("copied text"));
    SetClipboardText(Variant(42));
    EXPECT_EQ(GetClipboardText().AsString(), QStringLiteral("42"));
}

} // namespace
