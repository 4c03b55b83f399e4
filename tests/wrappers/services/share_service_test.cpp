// The share service from a script, through a sheet that records what it
// was offered.

#include "platform/packs/ux_share.h"
#include "tests/wrappers/services/messaging_fixture.h"

using namespace kv;
using namespace kv::test;

namespace {

// Runs one Pascal script against a share sheet replaced by a lambda, which turns what it is
// offered into plain strings. The three recorded offers are compared once the script has ended and
// the earlier sheet is back in place.
class Share_ : public ScriptedServiceTest {};

TEST_F(Share_, OffersTheItemsInOrderAndKeepsThemAfterSharing) {
    std::vector<QStringList> offers;
    // SetShareSheet hands back the sheet it replaces. The lambda holds offers by reference, so the
    // earlier sheet has to return before this test's locals go.
    const TUxShareSheet previous = SetShareSheet([&](const std::vector<TUxShareItem>& items) {
        QStringList offer;
        // The kind goes in front of the content, so one list comparison covers kind, content and
        // order: a 4 by 3 bitmap reads "image:4x3".
        for (const TUxShareItem& i : items)
            offer << (i.Kind == TUxShareItem::skText   ? "text:" + i.Text
                      : i.Kind == TUxShareItem::skFile ? "file:" + i.FileName
                                                       : QString("image:%1x%2").arg(i.Image.width()).arg(i.Image.height()));
        offers.push_back(offer);
    });
    RunMain("var S, B;\r\n"
            "begin\r\n"
            "  S := TKVShareService.Create;\r\n"
            "  B := TBitmap.Create(4, 3);\r\n"
            "  S.AddText('hello');\r\n"
            "  S.AddFile('/tmp/report.pdf');\r\n"
            "  S.AddImage(B);\r\n"
            "  S.Share;\r\n"
            "  S.Share;\r\n"
            "  S.Clear;\r\n"
            "  S.AddText('again');\r\n"
            "  S.Share;\r\n"
            "  S.Free; B.Free;\r\n"
            "end.");
    SetShareSheet(previous);
    const QStringList all{"text:hello", "file:/tmp/report.pdf", "image:4x3"};
    // Stops here on a wrong count, as the lines below index the vector.
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0], all);
    EXPECT_EQ(offers[1], all) << "the same items twice";
    EXPECT_EQ(offers[2], QStringList({"text:again"}));
}

} // namespace
