// The Pro edits: field types and their filters, null and number tests
// under both decimal separators, the stored position, the square search
// picture and the date as text.

#include "platform/rtl/date_time.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/bitmap.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/pro_controls.h"

using namespace kv;

namespace {

using ProEdits = kv::test::ProForm;

// The decimal separator for one test.
struct TSeparator {
    // Saved is filled by the initialiser before the body overwrites the global setting. Objects in
    // one scope are destroyed in reverse order, so nested ones unwind correctly: the second
    // restores the first one's separator, then the first restores the original.
    explicit TSeparator(QChar c) : Saved(FormatSettings().DecimalSeparator) {
        FormatSettings().DecimalSeparator = c;
    }
    ~TSeparator() { FormatSettings().DecimalSeparator = Saved; }
    QChar Saved;
};

} // namespace

TEST_F(ProEdits, TheFieldTypeSetsTheFilterAndKeyboard) {
    TSeparator comma(u',');
    auto* edit = Make<TKvProEdit>();
    EXPECT_EQ(edit->TextPrompt(), QStringLiteral("Type something..."));
    // The order of the rows matters, as one edit goes through them in turn. taText shows what
    // taFloat set, and taString clears the filter but still has the keyboard from before; moving a
    // row changes what it should expect.
    const struct {
        TTypeOfField Type;
        const char* Filter;
        TVirtualKeyboardType Keyboard;
    } rows[] = {
        {taFloat, "0123456789,", TVirtualKeyboardType::DecimalNumberPad},
        {taText, "0123456789,", TVirtualKeyboardType::DecimalNumberPad}, // other types keep both
        {taString, "", TVirtualKeyboardType::DecimalNumberPad},
        {taInteger, "0123456789", TVirtualKeyboardType::NumberPad},
        {taDate, "", TVirtualKeyboardType::NumberPad},
    };
    for (const auto& row : rows) {
        edit->SetKvTypeOfField(row.Type);
        EXPECT_EQ(edit->FilterChar(), QString::fromLatin1(row.Filter)) << int(row.Type);
        EXPECT_EQ(edit->KeyboardType(), row.Keyboard) << int(row.Type);
    }
    TSeparator point(u'.');
    edit->SetKvTypeOfField(taFloat);
    EXPECT_EQ(edit->FilterChar(), QStringLiteral("0123456789.,")) << "both separators: neither is dropped";
}

TEST_F(ProEdits, NullAndNumberTestsFollowTheDecimalSeparator) {
    auto* edit = Make<TKvProEdit>();
    // Text that is not a number under the row's separator reads as 0, and a float field counts 0
    // as null. So "2.5" is null with a comma but 2.5 with a point, while the spaces round " 2,5 "
    // do no harm.
    const struct {
        char Separator;
        const char* Text;
        double Number;
        bool NullAsFloat;
    } rows[] = {
        {',', "", 0, true},    {',', "+", 0, true},      {',', "-", 0, true},   {',', "INF", 0, true},
        {',', "abc", 0, true}, {',', "0", 0, true},      {',', "0,0", 0, true}, {',', " 2,5 ", 2.5, false},
        {',', "2.5", 0, true}, {'.', "2.5", 2.5, false}, {'.', "0.0", 0, true}, {'.', "-3", -3, false},
    };
    for (const auto& row : rows) {
        // The separator has to be in place before the text is read, and the former one comes back
        // at the end of each pass.
        TSeparator separator(QChar::fromLatin1(row.Separator));
        edit->SetText(QString::fromLatin1(row.Text));
        EXPECT_DOUBLE_EQ(edit->GetAsFloat(), row.Number) << row.Separator << row.Text;
        edit->SetKvTypeOfField(taFloat);
        EXPECT_EQ(edit->IsNull(), row.NullAsFloat) << row.Separator << row.Text;
        edit->SetKvTypeOfField(taString);
        // A string field is null only when blank, so "0" is null as a float and not as a string.
        EXPECT_EQ(edit->IsNull(), QString::fromLatin1(row.Text).trimmed().isEmpty()) << row.Text;
        edit->SetKvTypeOfField(taInteger);
        EXPECT_FALSE(edit->IsNull()) << "other types are never null";
    }
}

TEST_F(ProEdits, LeftAndTopReadTheLastValueWritten) {
    auto* edit = Make<TKvProEdit>();
    edit->kvSetPosition(12, 34);
    EXPECT_EQ(edit->Position()->X(), 12);
    // Moving the control through Position() leaves the stored pair alone: X becomes 99 while
    // Left() still gives 12.
    edit->Position()->SetX(99);
    EXPECT_EQ(edit->Left(), 12);
    EXPECT_EQ(edit->Top(), 34);
}

TEST_F(ProEdits, TheSearchPictureStaysSquareAndSwitchesToTheBarcodeOnce) {
    auto* search = Make<TKvProSearchEdit>();
    search->SetBounds(0, 0, 200, 40);
    ASSERT_TRUE(search->SearchIcon);
    EXPECT_EQ(search->TextPrompt(), QStringLiteral("Search Here ..."));
    EXPECT_FLOAT_EQ(search->SearchIcon->Width(), 40);
    // The picture's width follows the edit's height, 40 and then 30, whatever the edit's own
    // width.
    search->SetHeight(30);
    EXPECT_FLOAT_EQ(search->SearchIcon->Width(), 30);
    EXPECT_FALSE(search->SearchIcon->Picture()->IsEmpty()) << "embedded, nothing fetched";
    EXPECT_TRUE(search->SearchIcon->Picture()->Url().isEmpty());

    // QImage compares by content, so keeping the picture from before the switch is enough to tell
    // that it changed.
    const QImage searching = search->SearchIcon->Picture()->Bitmap()->Image();
    search->SetkvBarcodeReader(true);
    const QImage barcode = search->SearchIcon->Picture()->Bitmap()->Image();
    EXPECT_NE(barcode, searching);
    search->SetkvBarcodeReader(false);
    EXPECT_EQ(search->SearchIcon->Picture()->Bitmap()->Image(), barcode) << "False switches nothing back";
}

TEST_F(ProEdits, ADateEditGivesItsDateAsText) {
    auto* date = Make<TKvProDateEdit>();
    date->SetDate(EncodeDate(2026, 3, 7));
    EXPECT_EQ(date->DateStr(), DateToStr(EncodeDate(2026, 3, 7)));
}
