// Bitmaps (files by content and extension, thumbnails, pixels), drawing on a
// bitmap's canvas, path data, colours as identifiers.

#include "platform/rtl/streams.h"
#include "platform/ui/alpha_color.h"
#include "platform/ui/canvas.h"
#include "tests/support/ui_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

TEST(Bitmap, SavesAndLoadsByExtensionAndByContent) {
    QTemporaryDir dir;
    TBitmap picture(8, 4);
    picture.Clear(TAlphaColors::Red);
    // The bottom right pixel differs from the rest, so a flipped or shifted image would show in
    // the lossless formats.
    picture.SetPixel(7, 3, TAlphaColors::Blue);
    for (const char* ext : {"png", "bmp", "jpg"}) {
        const QString file = dir.filePath(QStringLiteral("p.") + QString::fromLatin1(ext));
        picture.SaveToFile(file);
        // Named wrongly on purpose: reading goes by the content.
        const QString renamed =
            dir.filePath(QStringLiteral("p_") + QString::fromLatin1(ext) + QStringLiteral(".dat"));
        QFile::rename(file, renamed);
        TBitmap loaded;
        loaded.LoadFromFile(renamed);
        EXPECT_EQ(loaded.Width(), 8) << ext;
        EXPECT_EQ(loaded.Height(), 4) << ext;
        const TAlphaColor c = loaded.Pixel(0, 0);
        EXPECT_GT(RedOf(c), 200) << ext;
        // JPEG is lossy: a single blue pixel among red ones does not survive exactly, and the red
        // itself is only required to exceed 200.
        if (QByteArray(ext) != "jpg") {
            EXPECT_EQ(loaded.Pixel(7, 3), TAlphaColors::Blue) << ext;
        }
    }
    // The reverse of the renamed files: a proper extension on content that is no picture still has
    // to fail.
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    TBitmap broken;
    // Caught by hand because the message, which names the file, is compared; ADD_FAILURE reports
    // the case where nothing is thrown.
    try {
        broken.LoadFromFile(junk.fileName());
        ADD_FAILURE();
    } catch (const EBitmapLoadingFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Loading bitmap failed (%1)").arg(junk.fileName()));
    }
    EXPECT_THROW(broken.LoadFromFile(dir.filePath(QStringLiteral("missing.png"))), EBitmapLoadingFailed);
    // Neither failed load left anything behind in the target.
    EXPECT_TRUE(broken.IsEmpty());
}

TEST(Bitmap, StreamsThumbnailsAndSizes) {
    TBitmap picture(200, 100);
    picture.Clear(TAlphaColors::Green);
    TMemoryStream stream;
    picture.SaveToStream(&stream);
    // Saving leaves the position at the end of the data, so without the rewind the load would find
    // nothing to read.
    stream.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(&stream);
    EXPECT_EQ(back.Width(), 200);
    // The caller owns the thumbnail. The smaller ratio, 50 / 200 = 0.25, applies to both sides, so
    // 200 x 100 becomes 50 x 25 and not 50 x 50.
    std::unique_ptr<TBitmap> thumb(picture.CreateThumbnail(50, 50));
    EXPECT_EQ(thumb->Width(), 50);
    EXPECT_EQ(thumb->Height(), 25) << "the proportions stay";
    picture.Resize(20, 20);
    EXPECT_EQ(picture.Height(), 20);
    TBitmap empty;
    EXPECT_TRUE(empty.IsEmpty());
    // Ten thousand million pixels, more than a 32-bit count can hold; the size has to be refused
    // with this exception.
    EXPECT_THROW(empty.SetSize(100000, 100000), EBitmapSizeTooBig);
}

TEST(Canvas, DrawsOnABitmapBetweenBeginAndEndScene) {
    TBitmap bitmap(40, 40);
    TCanvas* canvas = bitmap.Canvas();
    int changes = 0;
    auto changed = [&](TObject*) { ++changes; };
    // Attached before the scene opens. The three drawing calls together bring one notice, not
    // three.
    bitmap.OnChange = TNotifyEvent::Callable(&changed);
    ASSERT_TRUE(canvas->BeginScene());
    canvas->Fill()->SetColor(TAlphaColors::Blue);
    canvas->FillEllipse(TRectF(0, 0, 40, 40), 1);
    canvas->Stroke()->SetColor(TAlphaColors::Red);
    canvas->Stroke()->SetThickness(2);
    // Two thick and centred on y 20, the line covers y 19 to 21, so pixel row 20 is fully red with
    // no blended edge.
    canvas->DrawLine({0, 20}, {40, 20}, 1);
    TPathData triangle;
    triangle.SetData(QStringLiteral("M 0,0 L 10,0 L 0,10 Z"));
    canvas->Fill()->SetColor(TAlphaColors::Lime);
    // The triangle covers the points with x + y below 10. Pixel (2, 2) lies in it but outside the
    // circle of radius 20 around (20, 20), so it shows the half-opaque fill alone: 0.5 * 255 is
    // about 128.
    canvas->FillPath(&triangle, 0.5f);
    canvas->EndScene();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bitmap.Pixel(20, 10), TAlphaColors::Blue);
    EXPECT_EQ(bitmap.Pixel(20, 20), TAlphaColors::Red);
    EXPECT_EQ(AlphaOf(bitmap.Pixel(39, 39)), 0) << "outside the ellipse";
    const TAlphaColor half = bitmap.Pixel(2, 2);
    EXPECT_NEAR(AlphaOf(half), 128, 2) << "half-opaque green on transparent";
    // An empty bitmap has no scene.
    TBitmap empty;
    EXPECT_FALSE(empty.Canvas()->BeginScene());
}

TEST(Canvas, PathDataReadsAndWritesSvgPaths) {
    TPathData path;
    path.SetData(QStringLiteral("m10 10 h 20 v 5 l -20 0 z"));
    // The relative steps run from (10, 10) to (30, 10), (30, 15) and (10, 15). TRectF holds edges,
    // so 30 and 15 are right and bottom, not a size.
    EXPECT_EQ(path.GetBounds(), TRectF(10, 10, 30, 15));
    path.SetData(QStringLiteral("M 10,10 L 30,10 C 1 2 3 4 5 6 z"));
    // Written back in one form: absolute commands, commas within pairs, and the closing z as a
    // line to the start point. The text read back therefore need not equal the text set.
    EXPECT_EQ(path.Data(), QStringLiteral("M 10,10 L 30,10 C 1,2 3,4 5,6 L 10,10"));
    EXPECT_THROW(path.SetData(QStringLiteral("M 1")), EArgumentException);
    EXPECT_THROW(path.SetData(QStringLiteral("X 1 2")), EArgumentException);
}

// Colours with a name are written as that name, others as x and eight hex digits with alpha first;
// both forms must read back to the same value.
TEST(AlphaColor, NamesAndHexIdentifiers) {
    struct TCase {
        TAlphaColor Color;
        const char* Ident;
    };
    const TCase cases[] = {
        {TAlphaColors::White, "claWhite"},     {AlphaColor(0xFF000000), "claBlack"},
        {AlphaColor(0xFF808080), "claGray"},   {AlphaColor(0x00000000), "claNull"},
        {AlphaColor(0xFF3CB187), "xFF3CB187"}, {AlphaColor(0x80FF0000), "x80FF0000"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(AlphaColorToIdent(c.Color), QString::fromLatin1(c.Ident));
        TAlphaColor back{};
        ASSERT_TRUE(IdentToAlphaColor(QString::fromLatin1(c.Ident), back)) << c.Ident;
        EXPECT_EQ(back, c.Color) << c.Ident;
    }
    TAlphaColor c{};
    // Reading accepts more than writing produces: any case, the spelling "grey", and # with six
    // digits, which gets an alpha of FF. Unknown names and five digits return false.
    EXPECT_TRUE(IdentToAlphaColor(QStringLiteral("clagrey"), c));
    EXPECT_EQ(c, AlphaColor(0xFF808080));
    EXPECT_TRUE(IdentToAlphaColor(QStringLiteral("#3cb187"), c));
    EXPECT_EQ(c, AlphaColor(0xFF3CB187));
    EXPECT_FALSE(IdentToAlphaColor(QStringLiteral("claNoSuch"), c));
    EXPECT_FALSE(IdentToAlphaColor(QStringLiteral("x12345"), c));
    // Adding or removing a colour name has to change this number too.
    EXPECT_EQ(AlphaColorNames().size(), 155u);
}

} // namespace
