// Style books: the looks a form's book gives the controls that have no
// setting of their own, seen in rendered pixels, and books read from a
// file.

#include "platform/rtl/reflection_values.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/list_box.h"
#include "platform/ui/style_book.h"
#include "tests/platform/ui/ui_test_support.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using kv::test::Near;

namespace {

// Covers how a form's style book reaches its controls, how books load from JSON, and how an object
// style builds children on a list box item. This helper makes an in-memory book for the first
// test, with a background fill, a text colour and a list look whose colours are all Null. That
// test reads font colours and pixels before the book is set, while it is set and after it is
// freed. The file test loads a good file before the bad ones, so there is something for a refusal
// to leave intact. The last test writes and reads an item's objects by their style names.
TStyleBook* MakeBook(TComponent* owner, std::uint32_t background, std::uint32_t text) {
    auto* book = new TStyleBook(owner);
    // Each look is a name, three colours and a glyph. The first colour is the fill and the third
    // the text colour; Null leaves a part unset. The capital in "Text" is needed by the test that
    // expects lookups to ignore case.
    book->SetStyleSet({QStringLiteral("Default"),
                       {{QStringLiteral("backgroundstyle"), AlphaColor(background), TAlphaColors::Null,
                         TAlphaColors::Null, TStyleGlyph::None},
                        {QStringLiteral("Text"), TAlphaColors::Null, TAlphaColors::Null, AlphaColor(text),
                         TStyleGlyph::None},
                        {QStringLiteral("clearlist"), TAlphaColors::Null, TAlphaColors::Null, TAlphaColors::Null,
                         TStyleGlyph::None}}});
    return book;
}

TEST(StyleBook, TheFormsBookPaintsWhatHasNoSettingOfItsOwn) {
    test::TFormFixture form(200, 100);
    TStyleBook* book = MakeBook(form.get(), 0xFF102030u, 0xFFFF0000u);
    auto* styled = new TLabel(form.get());
    styled->SetParent(form.get());
    auto* own = new TLabel(form.get());
    own->SetParent(form.get());
    // FontColor is left out of the styled settings, so the green set next belongs to the label and
    // the book's red must not replace it.
    own->SetStyledSettings(TStyledSettings{TStyledSetting::Family, TStyledSetting::Size});
    own->SetFontColor(AlphaColor(0xFF00FF00u));
    auto* list = new TListBox(form.get());
    list->SetParent(form.get());
    // The list covers x from 100 to 199 and leaves the left half to the form, so the samples at x
    // 50 and x 150 hit different things.
    list->SetBounds(100, 0, 100, 100);
    list->SetStyleLookup(QStringLiteral("CLEARLIST"));

    EXPECT_EQ(styled->ResultingFontColor(), TAlphaColors::Black) << "no book yet";
    // Taken before the book is set, so the last pixel check can show that the colour at (150, 90)
    // comes from the book and was not there already.
    const QImage plain = test::Render(form.get());
    form->SetStyleBook(book);
    EXPECT_EQ(styled->ResultingFontColor(), AlphaColor(0xFFFF0000u)) << "lookups ignore case";
    EXPECT_EQ(own->ResultingFontColor(), AlphaColor(0xFF00FF00u));
    const QImage styledLook = test::Render(form.get());
    EXPECT_TRUE(Near(styledLook.pixelColor(50, 90), QColor(0x10, 0x20, 0x30)));
    EXPECT_TRUE(Near(styledLook.pixelColor(150, 90), QColor(0x10, 0x20, 0x30))) << "a list without a fill";
    EXPECT_FALSE(Near(plain.pixelColor(150, 90), QColor(0x10, 0x20, 0x30)));

    // The book goes: the form forgets it.
    TObject::Free(book);
    // The form outlives the book here, so a pointer it kept would dangle. The label then falls
    // back to black, as before the book was set.
    EXPECT_EQ(form->StyleBook(), nullptr);
    EXPECT_EQ(styled->ResultingFontColor(), TAlphaColors::Black);
}

TEST(StyleBook, ReadsItsSetsFromAFileOrRefusesIt) {
    QTemporaryDir dir;
    const QString good = dir.filePath("looks.json"), bad = dir.filePath("bad.json");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The top level maps a set's name to its list of looks. Six digits mean an opaque colour, so
    // "#336699" becomes 0xFF336699; with eight digits the first two are the alpha, so "#80FFFFFF"
    // keeps 0x80.
    file.write(R"({"Default": [{"Name": "text", "Text": "#336699"}, {"Name": "actiontoolbutton", "Glyph": "save"}],
                  "Android": [{"Name": "backgroundstyle", "Fill": "#80FFFFFF"}]})");
    // Closing flushes the buffered text to disk; the book opens the file by name and could
    // otherwise find it empty.
    file.close();
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("{ not json");
    junk.close();

    TStyleBook book(nullptr);
    book.LoadFromFile(good);
    ASSERT_NE(book.Look("text"), nullptr);
    EXPECT_EQ(book.Look("text")->Text, AlphaColor(0xFF336699u));
    EXPECT_EQ(book.Look("actiontoolbutton")->Glyph, TStyleGlyph::Save);
    // Look does not reach into the Android set, while StyleSet gets at it by name.
    EXPECT_EQ(book.Look("backgroundstyle"), nullptr) << "another platform's look";
    EXPECT_EQ(book.StyleSet("Android")->Find("backgroundstyle")->Fill, AlphaColor(0x80FFFFFFu));
    EXPECT_THROW(book.LoadFromFile(bad), EReadError);
    EXPECT_THROW(book.LoadFromFile(dir.filePath("missing.json")), EFOpenError);
    EXPECT_NE(book.Look("text"), nullptr) << "a refused file changes nothing";
}

} // namespace

namespace kv::test {
namespace {

TEST(StyleBookObjects, AListBoxItemOfAnObjectStyleGetsItsObjectsAddressedByStyleName) {
    TFormFixture form(300, 200);
    auto* book = new TStyleBook(form.get());
    // The callback builds the objects for whichever item takes this style. Each is owned by that
    // item, so none outlives it.
    book->SetObjectStyle(QStringLiteral("RowStyle"), [](TControl* item) {
        auto* label = new TLabel(item);
        label->SetParent(item);
        label->SetStyleName(QStringLiteral("MAIN_TEXT"));
        label->SetBounds(0, 0, 100, 20);
        auto* side = new TLayout(item);
        side->SetParent(item);
        auto* edit = new TEdit(item);
        // The edit sits one level deeper, item to side to edit, and the layout between has no
        // style name. A search of direct children alone would miss it.
        edit->SetParent(side);
        edit->SetStyleName(QStringLiteral("EdtAmount"));
        auto* image = new TImage(item);
        image->SetParent(item);
        image->SetStyleName(QStringLiteral("IMG_SYMBOL"));
    });
    form->SetStyleBook(book);
    auto* box = new TListBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 300, 200);
    auto* item = new TListBoxItem(form.get());
    item->SetParent(box);
    item->SetStyleLookup(QStringLiteral("rowstyle"));
    ASSERT_NE(item->FindStyleResource(QStringLiteral("EdtAmount")), nullptr) << "nested objects too";
    // A bare style name addresses the object's main value, text for a label and a bitmap for an
    // image; a name with a dot, as in "IMG_SYMBOL.Height", addresses one property of it.
    item->SetStylesData(QStringLiteral("MAIN_TEXT"), QStringLiteral("Bolt"));
    item->SetStylesData(QStringLiteral("IMG_SYMBOL.Height"), 16);
    TBitmap picture(4, 4);
    item->SetStylesData(QStringLiteral("IMG_SYMBOL"), ObjectToVariant(&picture));
    // The text goes straight into the edit, so reading "2,5" back through StylesData shows that it
    // asks the live object and not a store of earlier writes.
    static_cast<TEdit*>(item->FindStyleResource(QStringLiteral("EdtAmount")))->SetText(QStringLiteral("2,5"));
    EXPECT_EQ(item->StylesData(QStringLiteral("MAIN_TEXT")).AsString(), QStringLiteral("Bolt"));
    EXPECT_EQ(item->StylesData(QStringLiteral("EdtAmount")).AsString(), QStringLiteral("2,5"));
    auto* image = static_cast<TImage*>(item->FindStyleResource(QStringLiteral("IMG_SYMBOL")));
    EXPECT_EQ(image->Height(), 16);
    EXPECT_EQ(image->Bitmap()->Width(), 4);
    EXPECT_EQ(item->FindStyleResource(QStringLiteral("nothing")), nullptr);
    // A style the book lacks takes the objects away.
    item->SetStyleLookup(QStringLiteral("unknown"));
    EXPECT_EQ(item->FindStyleResource(QStringLiteral("MAIN_TEXT")), nullptr);
}

} // namespace
} // namespace kv::test
