// What the scene draws, read back pixel by pixel: fills, gradients, bitmap
// fills, corner radii, strokes inside the bounds, inherited opacity, z-order
// and clipping, text placement.

#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"
#include "platform/ui/text.h"
#include "tests/support/ui_environment.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::Near;
using kv::test::PixelAt;
using kv::test::Render;

namespace {

// The outline is switched off so that the pixels inside the bounds show the fill alone. Each new
// box joins its parent after the earlier ones and is therefore drawn over them.
TRectangle* Box(TFmxObject* parent, TComponent* owner, float x, float y, float w, float h,
                TAlphaColor color) {
    auto* r = new TRectangle(owner);
    r->SetParent(parent);
    r->SetBounds(x, y, w, h);
    r->Fill()->SetColor(color);
    r->Stroke()->SetKind(TBrushKind::None);
    return r;
}

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

TEST(Paint, SolidFillsStackInChildOrderAndBringToFrontRedraws) {
    test::TFormFixture form(100, 100);
    TRectangle* red = Box(form.get(), form.get(), 10, 10, 50, 50, TAlphaColors::Red);
    TRectangle* blue = Box(form.get(), form.get(), 30, 30, 50, 50, TAlphaColors::Blue);
    QImage image = Render(form.get());
    EXPECT_TRUE(Near(PixelAt(image, 5, 5), kWhite)) << "the form's default background";
    // Only red covers this point, since blue starts at 30. The two overlap from 30 to 60, which is
    // where 45,45 checks the order.
    EXPECT_TRUE(Near(PixelAt(image, 20, 20), kRed));
    EXPECT_TRUE(Near(PixelAt(image, 45, 45), kBlue)) << "the later child is on top";
    red->BringToFront();
    // An image is a snapshot, so each change needs a new Render() before its pixels are read.
    EXPECT_TRUE(Near(PixelAt(Render(form.get()), 45, 45), kRed));
    red->SetVisible(false);
    EXPECT_TRUE(Near(PixelAt(Render(form.get()), 20, 20), kWhite));
    (void)blue;
}

TEST(Paint, OpacityIsInheritedByChildren) {
    test::TFormFixture form(100, 100);
    auto* layout = new TLayout(form.get());
    layout->SetParent(form.get());
    layout->SetBounds(0, 0, 100, 100);
    layout->SetOpacity(0.5f);
    TRectangle* red = Box(layout, form.get(), 10, 10, 40, 40, TAlphaColors::Red);
    Box(layout, form.get(), 50, 50, 40, 40, TAlphaColors::Blue)->SetOpacity(0.5f);
    const QImage image = Render(form.get());
    // Half red over white leaves green and blue at 255 x 0.5, about 128. The tolerance of 4 takes
    // up rounding.
    EXPECT_TRUE(Near(PixelAt(image, 20, 20), QColor(255, 128, 128), 4));
    // The layout's 0.5 times the box's own 0.5 gives 0.25, so red and green keep 255 x 0.75, about
    // 191.
    EXPECT_TRUE(Near(PixelAt(image, 70, 70), QColor(191, 191, 255), 4)) << "0.5 x 0.5 over white";
    EXPECT_FLOAT_EQ(red->AbsoluteOpacity(), 0.5f);
    // A disabled control is drawn at 0.6 of its opacity.
    red->SetEnabled(false);
    // 0.5 from the layout times 0.6 for being disabled is 0.3. On white that leaves green and blue
    // at 255 x 0.7, about 179, as the pixel check below expects.
    EXPECT_FLOAT_EQ(red->AbsoluteOpacity(), 0.3f);
    EXPECT_TRUE(Near(PixelAt(Render(form.get()), 20, 20), QColor(255, 179, 179), 4));
}

TEST(Paint, LinearGradientsRunBetweenTheirRelativePoints) {
    test::TFormFixture form(100, 20);
    TRectangle* r = Box(form.get(), form.get(), 0, 0, 100, 20, TAlphaColors::White);
    TBrush* fill = r->Fill();
    fill->SetKind(TBrushKind::Gradient);
    // The gradient already has its two end points, so they are recoloured and none is added.
    fill->Gradient()->Points()->Points(0)->SetColor(TAlphaColors::Black);
    fill->Gradient()->Points()->Points(1)->SetColor(TAlphaColors::White);
    // From the left edge to the centre, as a form colour of "horizontal" runs.
    fill->Gradient()->StartPosition()->SetPoint({0, 0.5f});
    // Points are fractions of the rectangle, so on 100 pixels the run goes from 0 to 50. Pixel 25
    // is halfway, about 128, and pixel 49 is almost white.
    fill->Gradient()->StopPosition()->SetPoint({0.5f, 0.5f});
    const QImage image = Render(form.get());
    EXPECT_LT(PixelAt(image, 1, 10).red(), 10);
    EXPECT_NEAR(PixelAt(image, 25, 10).red(), 128, 8);
    EXPECT_GT(PixelAt(image, 49, 10).red(), 245);
    EXPECT_GT(PixelAt(image, 90, 10).red(), 250) << "past the stop point the last colour stays";
}

TEST(Paint, BitmapFillsTileStretchOrStayOriginal) {
    // Four different colours, so that a pixel tells which part of the picture was drawn there.
    TBitmap picture(2, 2);
    picture.SetPixel(0, 0, TAlphaColors::Red);
    picture.SetPixel(1, 0, TAlphaColors::Lime);
    picture.SetPixel(0, 1, TAlphaColors::Blue);
    picture.SetPixel(1, 1, TAlphaColors::Black);
    struct TCase {
        TWrapMode Mode;
        QPoint At;
        QColor Expected;
        const char* Why;
    };
    // Stretched to 40 x 40, each source pixel fills a 20 x 20 quarter, with 10,10 and 30,30 at the
    // centres of two of them. Tiled, a position repeats every two pixels: 2,0 reads source 0,0 and
    // 3,1 reads source 1,1.
    const TCase cases[] = {
        {TWrapMode::TileStretch, {10, 10}, kRed, "stretched: the top left quarter"},
        {TWrapMode::TileStretch, {30, 30}, QColor(0, 0, 0), "stretched: the bottom right quarter"},
        {TWrapMode::Tile, {2, 0}, kRed, "tiled every two pixels"},
        {TWrapMode::Tile, {3, 1}, QColor(0, 0, 0), "tiled every two pixels"},
        {TWrapMode::TileOriginal, {1, 0}, QColor(0, 255, 0), "drawn once at its own size"},
        {TWrapMode::TileOriginal, {10, 10}, kWhite, "and nothing beyond it"},
    };
    for (const TCase& c : cases) {
        test::TFormFixture form(40, 40);
        TRectangle* r = Box(form.get(), form.get(), 0, 0, 40, 40, TAlphaColors::White);
        r->Fill()->SetKind(TBrushKind::Bitmap);
        r->Fill()->Bitmap()->SetBitmap(&picture);
        r->Fill()->Bitmap()->SetWrapMode(c.Mode);
        QImage image = Render(form.get());
        if (c.Mode == TWrapMode::TileOriginal && c.At.x() > 2) {
            // The rest of the rectangle shows the form behind it.
            EXPECT_TRUE(Near(PixelAt(image, c.At.x(), c.At.y()), c.Expected)) << c.Why;
            continue;
        }
        // The wide tolerance leaves room for neighbouring colours that blend when the tiny picture
        // is scaled up.
        EXPECT_TRUE(Near(PixelAt(image, c.At.x(), c.At.y()), c.Expected, 40)) << c.Why;
    }
}

TEST(Paint, CornerRadiiCutOnlyTheChosenCornersAndStrokesStayInside) {
    test::TFormFixture form(60, 60);
    TRectangle* r = Box(form.get(), form.get(), 10, 10, 40, 40, TAlphaColors::Red);
    r->SetXRadius(10);
    r->SetYRadius(10);
    r->SetCorners({TCorner::TopLeft});
    QImage image = Render(form.get());
    // The arc's centre is at 20,20. The middle of pixel 11,11 is 8.5 away from it both ways, about
    // 12 in a straight line, so it lies beyond the radius of 10.
    EXPECT_TRUE(Near(PixelAt(image, 11, 11), kWhite)) << "the rounded corner is cut";
    EXPECT_TRUE(Near(PixelAt(image, 48, 11), kRed)) << "a square corner is not";
    EXPECT_TRUE(Near(PixelAt(image, 30, 30), kRed));
    // A 4-unit stroke is drawn inside the 40 x 40 bounds.
    r->SetCorners({});
    // The radii are still 10, but with no corner chosen all four are square again, so the stroke
    // is tested on a plain rectangle.
    r->Stroke()->SetKind(TBrushKind::Solid);
    r->Stroke()->SetColor(TAlphaColors::Blue);
    r->Stroke()->SetThickness(4);
    image = Render(form.get());
    // The stroke covers x from 10 to 14: pixel 11 is in it, 9 is outside the bounds, and 16 is
    // already fill.
    EXPECT_TRUE(Near(PixelAt(image, 11, 30), kBlue));
    EXPECT_TRUE(Near(PixelAt(image, 9, 30), kWhite)) << "nothing outside the bounds";
    EXPECT_TRUE(Near(PixelAt(image, 16, 30), kRed));
}

TEST(Paint, ClippingKeepsChildrenInsideAndRotationTurnsAroundTheCentre) {
    test::TFormFixture form(100, 100);
    auto* clip = new TLayout(form.get());
    clip->SetParent(form.get());
    clip->SetBounds(0, 0, 50, 50);
    clip->SetClipChildren(true);
    // The box covers 25 to 75 while its parent ends at 50, so 40,40 is in both and 60,60 is in the
    // overhang only.
    Box(clip, form.get(), 25, 25, 50, 50, TAlphaColors::Red);
    QImage image = Render(form.get());
    EXPECT_TRUE(Near(PixelAt(image, 40, 40), kRed));
    EXPECT_TRUE(Near(PixelAt(image, 60, 60), kWhite)) << "clipped by the parent";
    clip->SetClipChildren(false);
    EXPECT_TRUE(Near(PixelAt(Render(form.get()), 60, 60), kRed));

    test::TFormFixture turned(100, 100);
    TRectangle* bar = Box(turned.get(), turned.get(), 10, 45, 80, 10, TAlphaColors::Red);
    // The bar's centre is 50,50. Turned by 90 degrees, its 80 x 10 becomes x 45 to 55 and y 10 to
    // 90.
    bar->SetRotationAngle(90);
    image = Render(turned.get());
    EXPECT_TRUE(Near(PixelAt(image, 50, 15), kRed)) << "a horizontal bar turned upright around its middle";
    EXPECT_TRUE(Near(PixelAt(image, 15, 50), kWhite));
    // The top left corner is 40 left of the centre and 5 above it. The clockwise turn takes it 5
    // right and 40 above, that is to 55,10.
    EXPECT_NEAR(bar->LocalToAbsolute({0, 0}).X, 55, 0.01);
    EXPECT_NEAR(bar->LocalToAbsolute({0, 0}).Y, 10, 0.01);
}

// The bounding box of the pixels darker than mid-grey.
QRect InkBox(const QImage& image) {
    // A default QRect is null, and united() with a null rectangle gives the other one, so the
    // first dark pixel starts the box. With no dark pixel the box stays empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128) box = box.united(QRect(x, y, 1, 1));
    return box;
}

TEST(Paint, TextIsPlacedByItsAlignment) {
    struct TCase {
        TTextAlign Horz;
        TTextAlign Vert;
        const char* Why;
    };
    const TCase cases[] = {
        {TTextAlign::Leading, TTextAlign::Leading, "top left"},
        {TTextAlign::Center, TTextAlign::Center, "centred"},
        {TTextAlign::Trailing, TTextAlign::Trailing, "bottom right"},
    };
    for (const TCase& c : cases) {
        test::TFormFixture form(200, 60);
        auto* text = new TText(form.get());
        text->SetParent(form.get());
        text->SetBounds(0, 0, 200, 60);
        text->SetText(QStringLiteral("HHHH"));
        text->TextSettings()->Font()->SetSize(20);
        text->TextSettings()->SetHorzAlign(c.Horz);
        text->TextSettings()->SetVertAlign(c.Vert);
        const QRect ink = InkBox(Render(form.get()));
        // An empty box has no edges worth comparing, so the test stops here if no text was drawn.
        ASSERT_FALSE(ink.isEmpty()) << c.Why;
        EXPECT_GT(ink.width(), 30) << c.Why;
        EXPECT_LT(ink.height(), 22) << "about a 20-unit font: " << c.Why;
        const int cx = ink.center().x(), cy = ink.center().y();
        // The centre is checked against half the bounds, 100 across and 30 down.
        switch (c.Horz) {
        case TTextAlign::Leading: EXPECT_LT(ink.left(), 5) << c.Why; break;
        case TTextAlign::Center: EXPECT_NEAR(cx, 100, 4) << c.Why; break;
        case TTextAlign::Trailing: EXPECT_GT(ink.right(), 194) << c.Why; break;
        }
        // The limits for top and bottom are looser than those for the sides, because a line of
        // text keeps room above and below its capitals.
        switch (c.Vert) {
        case TTextAlign::Leading: EXPECT_LT(ink.top(), 10) << c.Why; break;
        case TTextAlign::Center: EXPECT_NEAR(cy, 30, 4) << c.Why; break;
        case TTextAlign::Trailing: EXPECT_GT(ink.bottom(), 50) << c.Why; break;
        }
    }
}

TEST(Paint, ALabelUsesTheStylesSizeUnlessItsStyledSettingsLeaveSizeOut) {
    auto inkHeight = [](bool styledSize) {
        test::TFormFixture form(200, 60);
        auto* label = new TLabel(form.get());
        label->SetParent(form.get());
        label->SetBounds(0, 0, 200, 60);
        label->SetText(QStringLiteral("HHHH"));
        // Set in both runs, so the styled settings alone decide whether the 30 takes effect.
        label->TextSettings()->Font()->SetSize(30);
        if (!styledSize) label->SetStyledSettings({TStyledSetting::Family, TStyledSetting::Style});
        return InkBox(Render(form.get())).height();
    };
    // Ink is measured on capitals, which are lower than the font's nominal size. The limits 12 and
    // 18 lie far enough apart to tell a 12 font from a 30 one.
    EXPECT_LT(inkHeight(true), 12) << "the style's 12";
    EXPECT_GT(inkHeight(false), 18) << "its own 30";
}

TEST(Paint, AControlPaintsItselfIntoAScreenshotAndOnPaintSeesItsCanvas) {
    // Has no owner and no form, so the screenshot has to work for a control that is in no window.
    TLayout root(nullptr);
    root.SetBounds(0, 0, 30, 20);
    Box(&root, &root, 0, 0, 15, 20, TAlphaColors::Red);
    int painted = 0;
    TRectF paintedRect;
    auto onPaint = [&](TObject*, TCanvas* canvas, const TRectF& rect) {
        ++painted;
        paintedRect = rect;
        TBrush blue(TBrushKind::Solid, TAlphaColors::Blue);
        // The canvas uses the control's own coordinates. The blue half begins at x = 15, just
        // where the red child ends, so neither covers the other.
        canvas->FillRect(TRectF(15, 0, 30, 20), 0, 0, kAllCorners, 1, &blue);
    };
    root.OnPaint = TOnPaintEvent::Callable(&onPaint);
    // The caller has to free the returned bitmap, hence the unique_ptr.
    std::unique_ptr<TBitmap> shot(root.MakeScreenshot());
    ASSERT_EQ(shot->Width(), 30);
    // Compared exactly, unlike the rendered forms: both points are well inside an opaque fill,
    // where nothing is blended.
    EXPECT_EQ(shot->Pixel(5, 5), TAlphaColors::Red);
    EXPECT_EQ(shot->Pixel(25, 5), TAlphaColors::Blue);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(paintedRect, TRectF(0, 0, 30, 20));
}

} // namespace
