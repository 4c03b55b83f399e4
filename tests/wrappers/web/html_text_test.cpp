// The HTML text: markup drawn in its colours and wrapped to the control's
// width.

#include "platform/ui/bitmap.h"
#include "tests/wrappers/web/web_fixture.h"
#include "wrappers/ui/plain_wrappers.h"

#include <memory>

using namespace kv;

namespace {

// The test has a script build an HTML text control, takes screenshots of it and judges them by
// their pixels. InkOf reduces a picture to two numbers: how much strong red it holds and how far
// down its ink reaches. The first proves the markup's colour, and comparing the second at two
// widths proves the wrapping.
struct TInk {
    int Red = 0;     // strongly red pixels
    int Lowest = -1; // the lowest row with any ink
};

TInk InkOf(const TBitmap& shot) {
    TInk ink;
    const QImage& image = shot.Image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Mostly transparent pixels are background, whatever colour they store.
            if (c.alpha() < 128) continue;
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++ink.Red;
            // Rows are visited from top to bottom, so the last assignment is the lowest; a blank
            // picture leaves -1.
            if (c.red() < 200 || c.green() < 200 || c.blue() < 200) ink.Lowest = y;
        }
    return ink;
}

class HTMLText_ : public kv::test::ScriptedWebForm {};

TEST_F(HTMLText_, MarkupIsDrawnInItsColoursAndWrapsToTheWidth) {
    RunMain(QStringLiteral(R"(
var H: TKvHTMLText; C: TComponent;
begin
  H := TKvHTMLText.Create(FrmWeb);
  C := H;
  C.Name := 'Html';
  H.Parent := FrmWeb;
  H.SetBounds(0, 0, 400, 120);
  H.Text := '<p><span style="color:#ff0000"><b>Red</b></span> and plain words</p>';
  H.KvTagInt := 7;
end.)"));
    auto* html = Find<TKvHTMLText>(QStringLiteral("Html"));
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(html->PlainText(), QStringLiteral("Red and plain words"));
    EXPECT_EQ(html->KvTagInt, 7);
    const std::unique_ptr<TBitmap> wide(html->MakeScreenshot());
    const TInk oneLine = InkOf(*wide);
    EXPECT_GT(oneLine.Red, 10) << "the red word";
    ASSERT_GT(oneLine.Lowest, 0);

    // The width drops from 400 to 40.
    html->SetWidth(40);
    const std::unique_ptr<TBitmap> narrow(html->MakeScreenshot());
    EXPECT_GT(InkOf(*narrow).Lowest, oneLine.Lowest + 10) << "the words wrap onto lines below";
}

} // namespace
