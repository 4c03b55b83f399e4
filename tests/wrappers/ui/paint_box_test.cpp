// The drawing surface by its pixels: gestures made of mouse steps, the
// preview while painting, resizes against the backup, stamps, loads and
// saves.

#include "platform/rtl/streams.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"
#include "tests/platform/ui/ui_test_support.h"
#include "wrappers/ui/paint_box.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

using namespace kv;
using kv::test::Near;

namespace {

// Colours are 0xAARRGGBB with full alpha, the layout QColor::fromRgba reads, so pixels and
// constants compare without reordering channels.
constexpr TAlphaColor kRed = AlphaColor(0xFFFF0000u);
constexpr TAlphaColor kBlack = AlphaColor(0xFF000000u);
constexpr TAlphaColor kWhite = AlphaColor(0xFFFFFFFFu);
constexpr TAlphaColor kGreen = AlphaColor(0xFF00FF00u);
constexpr TAlphaColor kBlue = AlphaColor(0xFF0000FFu);

// The tests call the box's mouse handlers directly and then read Picture(), the committed surface.
// A preview is not there yet; seeing one takes a render of the whole form. The form is 200 by 150
// unless a derived fixture asks for another size.
class PaintBoxTest : public ::testing::Test {
protected:
    explicit PaintBoxTest(int width = 200, int height = 150) : Form(width, height) {
        Box = new TkvPaintBox(Form.get());
    }
    TAlphaColor At(int x, int y) const { return Box->Picture()->Pixel(x, y); }
    static QColor Colour(TAlphaColor c) { return QColor::fromRgba(c); }
    bool Is(int x, int y, TAlphaColor c) const { return Near(Colour(At(x, y)), Colour(c), 8); }
    void Down(float x, float y) { Box->MouseDown(TMouseButton::mbLeft, {}, x, y); }
    void Move(float x, float y) { Box->MouseMove({}, x, y); }
    void Up(float x, float y) { Box->MouseUp(TMouseButton::mbLeft, {}, x, y); }
    // Presses at the first point, moves through the rest and releases at the last, so the last
    // point gets both a move and a release. The list needs at least one point, since the first is
    // read at once.
    void Drag(std::initializer_list<TPointF> points) {
        const TPointF* p = points.begin();
        Down(p->X, p->Y);
        for (++p; p != points.end(); ++p) Move(p->X, p->Y);
        Up((points.end() - 1)->X, (points.end() - 1)->Y);
    }

    kv::test::TFormFixture Form;
    TkvPaintBox* Box;
};

TEST_F(PaintBoxTest, StartsWhiteAtItsParentsSizeAndTurnsBlackOnTheFirstResize) {
    EXPECT_EQ(Box->Picture()->Width(), 200);
    EXPECT_EQ(Box->Picture()->Height(), 150);
    EXPECT_TRUE(Is(100, 75, kWhite));
    EXPECT_EQ(Box->FuncDraw(), fdPen);
    EXPECT_EQ(Box->Thickness(), 1);

    // The backup the surface was made with is black; the resize is not
    // passed on to the resize event.
    int resizes = 0;
    auto count = [&](TObject*) { ++resizes; };
    Box->OnResize = TNotifyEvent::Callable(&count);
    // The margin leaves 200 - 10.5 = 189.5, so a width of 189 shows truncation where rounding
    // would give 190.
    Box->Margins()->SetLeft(10.5f);
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(Box->Picture()->Width(), 189) << "cut to a whole number";
    EXPECT_TRUE(Is(100, 75, kBlack));
}

TEST_F(PaintBoxTest, AResizeStretchesWhatWasDrawnButNotAFillOrALoadedBitmap) {
    Box->SetBackgroundColor(kRed);
    Box->SetFuncDraw(fdRectangle);
    Drag({{0, 0}, {100, 150}});
    Form->SetClientWidth(400); // the left half, red, grows to 200 wide
    ASSERT_EQ(Box->Picture()->Width(), 400);
    // x = 150 was white before the resize; it turns red only because the edge at 100 is stretched
    // to 200, not because the surface merely gained room on the right.
    EXPECT_TRUE(Is(150, 75, kRed));
    EXPECT_TRUE(Is(300, 75, kWhite));

    // These leave the backup behind: the next resize brings back the rectangle.
    Box->FillColor(kGreen);
    TBitmap blue(50, 50);
    blue.Clear(kBlue);
    Box->LoadFromBitmap(&blue);
    EXPECT_TRUE(Is(25, 25, kBlue));
    EXPECT_TRUE(Is(300, 75, kGreen));
    Form->SetClientWidth(200);
    EXPECT_TRUE(Is(25, 25, kRed));
    EXPECT_TRUE(Is(150, 75, kWhite));
}

TEST_F(PaintBoxTest, ARectangleIsPreviewedWhileDraggedAndCommittedOnRelease) {
    Box->SetBackgroundColor(kRed);
    Box->SetThickness(3);
    Box->SetFuncDraw(fdRectangle);
    Down(10, 10);
    Move(30, 30);
    Move(50, 40);
    EXPECT_TRUE(Is(30, 25, kWhite)) << "nothing is committed before the release";
    // Rendering the form runs the paint, which lays the pending shape over the picture. With
    // thickness 3, the edge at x = 10 covers about 8.5 to 11.5, so pixel 10 is black.
    const QImage shown = kv::test::Render(Form.get());
    EXPECT_TRUE(Near(shown.pixelColor(30, 25), Qt::red, 8)) << "but the paint shows it";
    EXPECT_TRUE(Near(shown.pixelColor(10, 25), Qt::black, 8));
    Up(50, 40);
    EXPECT_TRUE(Is(30, 25, kRed));
    EXPECT_TRUE(Is(10, 25, kBlack));
    EXPECT_TRUE(Is(50, 25, kBlack));
    EXPECT_TRUE(Is(30, 40, kBlack));
    EXPECT_TRUE(Is(60, 25, kWhite));
    EXPECT_TRUE(Is(30, 45, kWhite));
    EXPECT_FALSE(Box->Drawing());

    // Back to (20, 20) before the release: only the smaller rectangle stays.
    Box->FillColor(kWhite);
    // Each move replaces the previewed shape instead of adding to it: the press stays at (10, 10),
    // (50, 40) is given up for (20, 20), and so (30, 30), inside the larger rectangle, must stay
    // white.
    Drag({{10, 10}, {50, 40}, {20, 20}});
    EXPECT_TRUE(Is(15, 15, kRed));
    EXPECT_TRUE(Is(20, 15, kBlack));
    EXPECT_TRUE(Is(30, 30, kWhite));
    EXPECT_TRUE(Is(50, 25, kWhite));
}

TEST_F(PaintBoxTest, NoFillOutlinesRectanglesAndEllipses) {
    Box->SetBackgroundColor(kRed);
    Box->SetThickness(3);
    // The filled ellipse has to stay the last row: the corner check after the loop looks at what
    // that row left, and a filled rectangle would have made (24, 24) red.
    const struct {
        TFunctionDraw tool;
        bool noFill;
        TAlphaColor inside;
    } rows[] = {
        {fdRectangle, true, kWhite}, {fdRectangle, false, kRed},
        {fdEllipse, true, kWhite},   {fdEllipse, false, kRed},
    };
    for (const auto& row : rows) {
        Box->FillColor(kWhite);
        Box->SetFuncDraw(row.tool);
        Box->SetNoFill(row.noFill);
        // The shape's centre is (70, 60). An ellipse touches its bounding box halfway along each
        // side, so (20, 60) lies on the outline of both shapes.
        Drag({{20, 20}, {120, 100}});
        SCOPED_TRACE(int(row.tool) * 10 + row.noFill);
        EXPECT_TRUE(Is(70, 60, row.inside));
        EXPECT_TRUE(Is(20, 60, kBlack)) << "the outline in the foreground colour";
        EXPECT_TRUE(Is(150, 60, kWhite));
    }
    // The ellipse leaves its bounding box's corners alone.
    EXPECT_TRUE(Is(24, 24, kWhite));
}

TEST_F(PaintBoxTest, LeavingDropsAPendingShapeAndTheClearToolWaitsForTheRelease) {
    Box->SetThickness(5);
    Box->SetFuncDraw(fdLine);
    Down(10, 10);
    Move(100, 100);
    // Leaving ends the gesture without committing it. The points checked are the middle and the
    // end of the previewed line, where a committed one would be black.
    Box->MouseLeave();
    EXPECT_FALSE(Box->Drawing());
    EXPECT_TRUE(Is(55, 55, kWhite));
    EXPECT_TRUE(Is(100, 100, kWhite));

    Box->SetBackgroundColor(kRed);
    Box->SetFuncDraw(fdFillBgr);
    Down(10, 10);
    Move(100, 100);
    EXPECT_TRUE(Is(100, 100, kWhite)) << "moves are ignored";
    Box->MouseLeave();
    Up(100, 100); // a release after a leave starts and ends a gesture of its own
    EXPECT_TRUE(Is(5, 5, kRed));
    EXPECT_TRUE(Is(190, 140, kRed));
}

TEST_F(PaintBoxTest, ClicksAndReleasesWithoutAPressStillDraw) {
    Box->SetThickness(10);
    Down(50, 50);
    Up(50, 50);
    // A click gives a dot of diameter 10, radius 5: a pixel 3 to the right of the centre is
    // inside, one 8 below it is outside.
    EXPECT_TRUE(Is(50, 50, kBlack)) << "a round dot";
    EXPECT_TRUE(Is(53, 50, kBlack));
    EXPECT_TRUE(Is(50, 58, kWhite));

    Box->SetFuncDraw(fdLine);
    Up(120, 80);
    EXPECT_TRUE(Is(120, 80, kBlack));
    Box->SetFuncDraw(fdNone);
    Drag({{10, 100}, {60, 100}});
    EXPECT_TRUE(Is(35, 100, kWhite));
    Box->SetFuncDraw(fdPolyLine);
    Drag({{10, 100}, {60, 100}});
    EXPECT_TRUE(Is(35, 100, kWhite));
}

TEST_F(PaintBoxTest, PenStrokesAndStampsAreCommittedOnEveryMove) {
    Box->SetThickness(4);
    // The pen is the tool the box starts with. Each checked pixel is the midpoint of a segment,
    // (10, 20) to (60, 20) and then (60, 20) to (60, 70).
    Down(10, 20);
    Move(60, 20);
    EXPECT_TRUE(Is(35, 20, kBlack)) << "before the release";
    Move(60, 70);
    Up(60, 70);
    EXPECT_TRUE(Is(60, 45, kBlack));

    TBitmap stamp(10, 6);
    stamp.Clear(kRed);
    Box->SetBitmapStamp(&stamp);
    stamp.Clear(kWhite); // the surface keeps its own copy
    // A null stamp is ignored: the red copy taken earlier is still what gets drawn.
    Box->SetBitmapStamp(nullptr);
    Box->SetFuncDraw(fdBitmapStamp);
    Down(100, 100);
    Move(150, 100);
    Up(150, 120);
    // A 10 by 6 stamp centred on (150, 100) spans x 145 to 154 and y 97 to 102, so the second and
    // third points lie just inside opposite corners. The one for the release at (150, 120) starts
    // at y 117, which leaves (150, 110) white.
    for (const TPointF p : {TPointF(150, 100), TPointF(146, 98), TPointF(153, 102), TPointF(150, 120)})
        EXPECT_TRUE(Is(int(p.X), int(p.Y), kRed)) << p.X << "," << p.Y;
    EXPECT_TRUE(Is(125, 100, kWhite)) << "a stamp per point, not a line";
    EXPECT_TRUE(Is(150, 110, kWhite));
    EXPECT_TRUE(Is(100, 100, kWhite)) << "the press stamps nothing";
}

class WidePaintBoxTest : public PaintBoxTest {
protected:
    WidePaintBoxTest() : PaintBoxTest(800, 200) {}
};

TEST_F(WidePaintBoxTest, StampTextCentresTheTextLeftOfAndAboveThePoint) {
    Box->SetForegroundColor(kRed);
    TFont font;
    font.SetSize(20);
    Box->StampText(600, 100, &font, QStringLiteral("HHHH"));
    // Empty text must draw nothing. Any pixel near x = 100 would move the left bound and pull the
    // measured centre far from 575.
    Box->StampText(100, 100, &font, QString());
    // The bounds start inside out, so the first coloured pixel sets all four. With nothing drawn,
    // right stays at -1 and the assertion after the scan stops the test.
    int left = 800, right = -1, top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 800; ++x)
            if (!Is(x, y, kWhite)) {
                EXPECT_TRUE(QColor::fromRgba(At(x, y)).red() > 200) << "in the foreground colour";
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(right, left);
    EXPECT_NEAR((left + right) / 2.0, 575, 2);
    // Capitals sit a little above the middle of their line.
    EXPECT_NEAR((top + bottom) / 2.0, 80, 4);
    EXPECT_GT(bottom - top, 10) << "taller than its rectangle, not cut";
}

TEST_F(PaintBoxTest, BrushesAreReplacedOnlyWhenAValueDiffers) {
    const TStrokeBrush* stroke = Box->StrokeBrush();
    const TBrush* fill = Box->FillBrush();
    // These are the values the box starts with, so the setters must leave the very same brush
    // objects in place; the pointers are compared, not the contents.
    Box->SetForegroundColor(kBlack);
    Box->SetBackgroundColor(kWhite);
    Box->SetThickness(1);
    EXPECT_EQ(Box->StrokeBrush(), stroke);
    EXPECT_EQ(Box->FillBrush(), fill);

    Box->SetThickness(6);
    Box->SetForegroundColor(kRed);
    EXPECT_EQ(Box->StrokeBrush()->Thickness(), 6) << "a new colour keeps the thickness";
    EXPECT_EQ(Box->StrokeBrush()->Color(), kRed);
    EXPECT_EQ(Box->StrokeBrush()->Cap(), TStrokeCap::Round);
    Box->SetBackgroundColor(kRed);
    EXPECT_EQ(Box->FillBrush()->Color(), kRed);
    EXPECT_TRUE(Is(10, 10, kWhite)) << "the picture does not change";

    // A NaN always differs; the surface takes it, its brush keeps a sane width.
    Box->SetThickness(NAN);
    EXPECT_TRUE(std::isnan(Box->Thickness()));
    Box->SetThickness(2);
    EXPECT_EQ(Box->StrokeBrush()->Thickness(), 2);
}

TEST_F(PaintBoxTest, SavesByExtensionAndLoadsBack) {
    QTemporaryDir dir;
    Box->SetBackgroundColor(kRed);
    Box->SetFuncDraw(fdRectangle);
    // Left half red, right half white: x = 50 and 150 are sampled well away from the border at
    // 100, where JPEG compression blurs colours.
    Drag({{0, 0}, {100, 150}});
    for (const char* name : {"p.png", "p.jpg", "p.bmp"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        Box->SaveToFile(path);
        TBitmap back;
        back.LoadFromFile(path);
        SCOPED_TRACE(name);
        EXPECT_EQ(back.Width(), 200);
        EXPECT_TRUE(Near(QColor::fromRgba(back.Pixel(50, 75)), Qt::red, 12));
        EXPECT_TRUE(Near(QColor::fromRgba(back.Pixel(150, 75)), Qt::white, 12));
    }
    EXPECT_THROW(Box->SaveToFile(dir.filePath(QStringLiteral("p.xyz"))), EBitmapSavingFailed);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p.xyz"))));

    TMemoryStream png, jpeg;
    Box->SaveToStream(&png);
    Box->SaveToJPEGStream(&jpeg);
    png.SetPosition(0);
    jpeg.SetPosition(0);
    EXPECT_TRUE(png.ReadAll().startsWith("\x89PNG"));
    EXPECT_TRUE(jpeg.ReadAll().startsWith("\xFF\xD8"));

    // A stream's picture comes with its size; an unreadable file changes nothing.
    TBitmap small(30, 20);
    small.Clear(kBlue);
    TMemoryStream smallPng;
    small.SaveToStream(&smallPng);
    smallPng.SetPosition(0);
    // Unlike LoadFromBitmap, which draws into the surface it finds, this gives the picture the
    // loaded size, 30 by 20.
    Box->LoadFromStream(&smallPng);
    EXPECT_EQ(Box->Picture()->Width(), 30);
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_THROW(Box->LoadFromFile(junk.fileName()), EBitmapLoadingFailed);
    EXPECT_EQ(Box->Picture()->Width(), 30);
    EXPECT_TRUE(Is(5, 5, kBlue));
    Box->LoadFromFile(dir.filePath(QStringLiteral("p.png")));
    EXPECT_EQ(Box->Picture()->Width(), 200);
}

TEST_F(PaintBoxTest, SaveToBitmapCopiesOrMakesAThumbnailButNotIntoAZeroWideBitmap) {
    TBitmap copy;
    Box->SaveToBitmap(&copy);
    EXPECT_EQ(copy.Width(), 200);
    EXPECT_EQ(copy.Height(), 150);

    TBitmap empty;
    Box->SaveToBitmap(&empty, 40, 30);
    EXPECT_TRUE(empty.IsEmpty());
    // A target that already has some size, even 1 by 1, is resized to the thumbnail; an empty one
    // is left empty. The call without a size fills even an empty bitmap.
    TBitmap thumb(1, 1);
    Box->SaveToBitmap(&thumb, 40, 30);
    EXPECT_EQ(thumb.Width(), 40);
    EXPECT_EQ(thumb.Height(), 30);
    EXPECT_TRUE(Near(QColor::fromRgba(thumb.Pixel(20, 15)), Qt::white, 3));
}

} // namespace
