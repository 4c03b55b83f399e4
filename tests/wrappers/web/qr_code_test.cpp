// The QR code generator: a scanner (zbarimg) reads back what the code
// holds, and a routine bound to the bitmap event of a code the factory
// made finds a copy of the code in the application object's GlobalBitmap,
// made only for a bound key.

#include "platform/ui/bitmap.h"
#include "tests/wrappers/web/web_fixture.h"
#include "wrappers/ui/plain_wrappers.h"

using namespace kv;
using kv::test::WebMarks;

namespace {

// What zbarimg reads from the picture (empty when it finds no code).
QString Scan(const TBitmap& bitmap, const QTemporaryDir& dir) {
    // Each scan overwrites the same file, so a folder serves one scan at a time.
    const QString file = dir.filePath(QStringLiteral("code.png"));
    bitmap.SaveToFile(file);
    QProcess zbar;
    // With --raw the output is the content alone, without the code's type in front. The trimming
    // below removes the closing line break, so a text that itself begins or ends with blanks would
    // not compare equal.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    zbar.waitForFinished(20000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

class QRCode_ : public kv::test::ScriptedWebForm {
protected:
    QTemporaryDir Dir;
};

TEST_F(QRCode_, AScannerReadsBackTheText) {
    TKvQRCodeGenerator code(nullptr);
    // One generator takes all the texts in turn, so each must fully replace the code before it.
    // They cover an address, digits alone, a long text and letters outside Latin-1.
    for (const QString& text : {QStringLiteral("https://example.com/p?id=42&x=1"), QStringLiteral("12345"),
                                QString(1000, QLatin1Char('K')), QStringLiteral("Çağrı Öğüş 你好")}) {
        code.SetText(text);
        ASSERT_FALSE(code.Bitmap()->IsEmpty());
        EXPECT_EQ(code.Bitmap()->Width(), code.Bitmap()->Height());
        EXPECT_EQ(code.Bitmap()->Pixel(0, 0), TAlphaColors::White) << "the quiet zone";
        EXPECT_EQ(Scan(*code.Bitmap(), Dir), text);
    }
    code.SetText(QString());
    EXPECT_TRUE(code.Bitmap()->IsEmpty());
}

TEST_F(QRCode_, ATextTooLongForAnyCodeRaisesAndKeepsThePreviousCode) {
    TKvQRCodeGenerator code(nullptr);
    code.SetText(QStringLiteral("kept"));
    // The largest QR code holds 2953 bytes, so 8000 letters fit no size. The text and the picture
    // must both survive the exception, hence the two checks.
    EXPECT_THROW(code.SetText(QString(8000, QLatin1Char('x'))), EQRCodeError);
    EXPECT_EQ(code.Text(), QStringLiteral("kept"));
    EXPECT_EQ(Scan(*code.Bitmap(), Dir), QStringLiteral("kept"));
}

TEST_F(QRCode_, ABoundRoutineReadsTheCodeFromGlobalBitmap) {
    RunMain(QStringLiteral(R"(
procedure Got;
var G: TBitmap; S: TComponent;
begin
  G := Kavrena.GlobalBitmap;
  S := FrmWeb.kvSender;
  Mark(S.Name + ' ' + IntToStr(G.Width));
end;
var Q: TKvQRCodeGenerator;
begin
  Q := FrmWeb.AddNewQRCodeGenerator(FrmWeb, 'Code', '');
  FrmWeb.AddNewEvent(Q, tbeOnGetQRCode, 'Main.Got');
  FrmWeb.AddNewQRCodeGenerator(FrmWeb, 'Unbound', 'nobody listens');
end.)"));
    auto* code = Find<TKvQRCodeGenerator>(QStringLiteral("Code"));
    auto* unbound = Find<TKvQRCodeGenerator>(QStringLiteral("Unbound"));
    ASSERT_TRUE(code && unbound);
    EXPECT_EQ(code->TagString(), QStringLiteral("Code"));
    EXPECT_EQ(code->Height(), 30);
    EXPECT_EQ(code->Parent(), Form);
    EXPECT_EQ(Scan(*unbound->Bitmap(), Dir), QStringLiteral("nobody listens"))
        << "its text, set by the factory";
    // The factory's text made Unbound the sender although no routine is bound to it; the missing
    // copy is checked separately.
    EXPECT_EQ(Form->kvSender, unbound);
    EXPECT_EQ(AppObject()->FGlobalBitmap, nullptr) << "no copy for an unbound key";

    // Nothing waits for events here: the routine has run by the time SetText returns.
    code->SetText(QStringLiteral("Kavrena QR"));
    auto* global = ObjectAs<TBitmap>(AppObject()->FGlobalBitmap);
    ASSERT_NE(global, nullptr);
    // Comparing the whole list also shows that the routine ran just once, with the copy already in
    // place for it to read the width.
    EXPECT_EQ(WebMarks(), QStringList({"Code " + QString::number(code->Bitmap()->Width())}));
    EXPECT_EQ(Scan(*global, Dir), QStringLiteral("Kavrena QR"));

    code->SetText(QStringLiteral("second"));
    // The script's bitmap object is reused, so a pointer taken after the first code still shows
    // the latest one.
    EXPECT_EQ(AppObject()->FGlobalBitmap, global) << "the same bitmap takes the next code";
    EXPECT_EQ(Scan(*global, Dir), QStringLiteral("second"));
}

} // namespace
