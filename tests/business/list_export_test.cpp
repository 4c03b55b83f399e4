// The list's CSV export: the fields of each item, quoting where a text
// would shift the fields, formulas kept as text, one safe file name in the
// files folder, and a write that fails told to the user.
#include "tests/business/list_screen_support.h"

#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/list_view.h"
#include "platform/ui/os_launcher.h"

#include <QDir>
#include <QFile>

namespace kv::test {
namespace {

// Each test gives Run a script that opens list screens and one callback per screen; the callback
// names the list through its breadcrumb label and calls ListViewToExcel. The test then reads the
// CSV back from a temporary folder. A recording launcher takes the place of the real one, so a
// finished export shows as a path in Opened and no program starts. Launcher and folder must be in
// place before Run, because the export uses both while the screen is still up.
class TRecordingLauncher : public TOsLauncher {
public:
    void OpenAddress(const QString& AAddress) override { Opened << AAddress; }
    QStringList Opened;
};

class ListExport : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        FPrevious = SetOsLauncher(&Launcher);
        // File names are appended to this path as they are, so it has to end with the slash.
        AppObject()->FAppFilesPath = Files.path() + QLatin1Char('/');
    }
    void TearDown() override {
        // The launcher in use is a member of this fixture: leaving it installed would keep a
        // pointer to an object that dies with the test.
        SetOsLauncher(FPrevious);
        ListScreenTest::TearDown();
    }
    TRecordingLauncher Launcher;
    QTemporaryDir Files;

private:
    TOsLauncher* FPrevious = nullptr;
};

TEST_F(ListExport, EachItemIsOneLineOfEightFieldsInAFileNamedAfterTheBreadcrumb) {
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            f->LblBrowse->SetText(QStringLiteral("Shop"));
            // A name with the separator and a quote, as a record may hold.
            f->FormListView->Items()->Item(2)->SetData(QStringLiteral("MAIN_TEXT"), QStringLiteral("W; \"flat\""));
            // The export reads the items as they stand in the list, so the text set just above
            // reaches the file without a new load.
            f->ListViewToExcel();
        }});
    const QString path = QDir(Files.path()).filePath(QStringLiteral("Shop.csv"));
    ASSERT_EQ(Launcher.Opened, QStringList{path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // Six texts and then the item's detail, "P1;B-1", whose own semicolon makes it fields seven
    // and eight. The comma in 12,50 needs no quotes because the separator is the semicolon.
    EXPECT_EQ(lines[0], QStringLiteral("Bolt M6;steel;12,50;box;%1;in stock;P1;B-1").arg(QString(50, QLatin1Char('x'))));
    EXPECT_EQ(lines[0].split(QLatin1Char(';')).size(), 8);
    // The semicolon puts the text in quotes and each quote inside is doubled; five empty fields
    // follow before P3, so the count of eight holds.
    EXPECT_EQ(lines[2], QStringLiteral("\"W; \"\"flat\"\"\";;;;;;P3;W-1"));
}

// The amount stands where a product has its two key fields, which makes seven fields. A row
// without an amount keeps its separators: "Washer;;;;;;" is a name and six empty fields.
TEST_F(ListExport, ABasketRowIsOneLineOfItsSixTextsAndItsAmount) {
    Run(BasketScript("C1"), {[&](T_FrmBaseTemplateForm* f) {
            f->LblBrowse->SetText(QStringLiteral("Basket"));
            f->ListViewToExcel();
        }});
    QFile file(QDir(Files.path()).filePath(QStringLiteral("Basket.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Bolt M6;steel;12,50;box;%1;in stock;25").arg(QString(50, QLatin1Char('x'))));
    EXPECT_EQ(lines[2], QStringLiteral("Washer;;;;;;"));
}

TEST_F(ListExport, TheProListAndAnEmptyListWriteNothing) {
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenFormParams.OpenFormTemplate := ftProducts;\r\n"
                       "  Kavrena.OpenFormParams.OpenListObject := loProListView;\r\n"
                       "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                       "  Kavrena.OpenFormParams.OpenListObject := loDefault;\r\n"
                       "  Kavrena.OpenFormParams.QueryFilter := 'Product_Price > 1000';\r\n"
                       "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) { f->ListViewToExcel(); },
         [&](T_FrmBaseTemplateForm* f) { f->ListViewToExcel(); }});
    // Both screens must really have been shown, or the two checks for emptiness below would pass
    // without an export having been tried.
    EXPECT_EQ(Shown.size(), 2);
    EXPECT_TRUE(Launcher.Opened.isEmpty());
    EXPECT_TRUE(QDir(Files.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ListExport, FileNamesStayInsideTheFilesFolder) {
    // Separators, colons, line breaks and leading dots each become an underscore, so "../a/b"
    // gives three of them before the a. Blanks at the ends go, and a text that leaves no name,
    // such as "" or "..", becomes List.
    const struct {
        const char* Name;
        const char* File;
    } rows[] = {
        {"../a/b", "___a_b.csv"}, {"__Acme\\Bolt", "__Acme_Bolt.csv"}, {"..", "List.csv"},
        {" Shop ", "Shop.csv"},   {"", "List.csv"},                   {"a:b\nc", "a_b_c.csv"}, {".hidden", "_hidden.csv"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ListExportFileName(QString::fromLatin1(r.Name)), QString::fromLatin1(r.File)) << r.Name;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            f->LblBrowse->SetText(QStringLiteral("../a/b"));
            f->ListViewToExcel();
        }});
    EXPECT_EQ(QDir(Files.path()).entryList(QDir::Files), QStringList{QStringLiteral("___a_b.csv")});
}

TEST_F(ListExport, ACellThatBeginsLikeAFormulaIsWrittenAsText) {
    // A spreadsheet takes a cell that starts with =, +, - or @ for a formula; the apostrophe in
    // front keeps it text. Only the first character counts, so "a=b" stays. Quoting comes after
    // the apostrophe and encloses it, as the first row and the carriage return show; a tab alone
    // needs no quotes.
    const struct {
        const char *Cell, *Written;
    } rows[] = {
        {"=HYPERLINK(\"http://evil.test\",\"Click\")",
         "\"'=HYPERLINK(\"\"http://evil.test\"\",\"\"Click\"\")\""},
        {"+1+2", "'+1+2"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"a=b", "a=b"},
    };
    QStringList written;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            f->LblBrowse->SetText(QStringLiteral("Shop"));
            // All rows go through one screen and one file name, so each result has to be read
            // before the next export replaces it.
            for (const auto& r : rows) {
                f->FormListView->Items()->Item(2)->SetData(QStringLiteral("MAIN_TEXT"),
                                                           QString::fromLatin1(r.Cell));
                f->ListViewToExcel();
                QFile file(QDir(Files.path()).filePath(QStringLiteral("Shop.csv")));
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                // The third line belongs to item 2. The file is opened without text translation,
                // so a carriage return inside the cell is still there to compare.
                const QString last = QString::fromUtf8(file.readAll()).section(QLatin1Char('\n'), 2, 2);
                // Cutting off the unchanged tail leaves the first field with its quotes. If the
                // tail is not found, left(-1) gives the whole line and the comparison below fails.
                written << last.left(last.lastIndexOf(QStringLiteral(";;;;;;P3;W-1")));
            }
        }});
    ASSERT_EQ(written.size(), int(std::size(rows)));
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(written[int(i)], QString::fromLatin1(rows[i].Written)) << rows[i].Cell;
}

TEST_F(ListExport, AFileThatCannotBeWrittenSaysWhyAndOpensNothing) {
    // The files folder is a file: nothing can be written beneath it.
    const QString notAFolder = QDir(Files.path()).filePath(QStringLiteral("plain"));
    QFile plain(notAFolder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    AppObject()->FAppFilesPath = notAFolder + QLatin1Char('/');
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            f->LblBrowse->SetText(QStringLiteral("Shop"));
            f->ListViewToExcel();
        }});
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith(QStringLiteral("The list could not be saved as Shop.csv: ")))
        << Boxes[0].toStdString();
    // The prefix ends with a colon and a blank, so a longer text means that a reason follows; its
    // wording is not compared.
    EXPECT_GT(Boxes[0].size(), QStringLiteral("The list could not be saved as Shop.csv: ").size())
        << "and why";
    EXPECT_TRUE(Launcher.Opened.isEmpty());
}

} // namespace
} // namespace kv::test
