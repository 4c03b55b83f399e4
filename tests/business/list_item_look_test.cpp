// What a list screen's items show as the screen renders them: the record's
// picture and status circle, an item as high as its long footer, the
// placeholder of a picture that cannot be had or has not come yet, and the
// picture opened full size from the item.
#include "tests/business/list_screen_support.h"

#include "platform/data/json_query.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/list_view.h"
#include "platform/ui/os_launcher.h"
#include "platform/ui/timer.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <functional>

namespace kv::test {
namespace {

class TOpenedAddresses : public TOsLauncher {
public:
    void OpenAddress(const QString& AAddress) override { Opened << AAddress; }
    QStringList Opened;
};

class ListItemLook : public ListScreenTest {
protected:
    // The colour of the form's picture at a point of an item.
    static QColor ItemPixel(T_FrmBaseTemplateForm* f, const QImage& shot, int index, float x, float y) {
        // ItemRect answers in the list's coordinates while the screenshot covers the whole form,
        // so the point goes through LocalToAbsolute before the pixel is read.
        const TRectF row = f->FormListView->ItemRect(f->FormListView->Items()->Item(index));
        const TPointF at = f->FormListView->LocalToAbsolute(TPointF(row.Left + x, row.Top + y));
        return shot.pixelColor(int(at.X), int(at.Y));
    }
    static QImage Shot(T_FrmBaseTemplateForm* f) {
        // The caller owns the screenshot and frees it here; the returned QImage holds its own
        // share of the pixels and outlives the bitmap.
        const std::unique_ptr<TBitmap> shot(f->MakeScreenshot());
        return shot->Image().convertToFormat(QImage::Format_ARGB32);
    }
    static bool Near(const QColor& a, const QColor& b) {
        // Each channel may be off by up to 59, which allows for JPEG loss and smoothing. It is
        // wide: the status red (229, 57, 53) still counts as near pure red, with differences of
        // 26, 57 and 53, so the point chosen must tell circle and picture apart.
        return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
               std::abs(a.blue() - b.blue()) < 60;
    }
};

// The places of the item template: the status circle and the picture.
constexpr float kSymbolX = 18, kSymbolY = 38, kPictureX = 58, kPictureY = 50;

TEST_F(ListItemLook, ItemsShowTheirPictureStatusCircleAndLongFooters) {
    std::vector<float> heights;
    float measured = 0;
    QColor pictures[2], circles[3];
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            const QImage shot = Shot(f);
            for (int i = 0; i < 3; ++i) {
                heights.push_back(f->FormListView->ItemRect(f->FormListView->Items()->Item(i)).Height());
                circles[i] = ItemPixel(f, shot, i, kSymbolX, kSymbolY);
            }
            // Only the first two items have a picture; the third is left out.
            for (int i = 0; i < 2; ++i) pictures[i] = ItemPixel(f, shot, i, kPictureX, kPictureY);
            // The height of wrapped text depends on the font, so the form itself is asked for it
            // instead of a number being written down.
            measured = f->MeasureFooterHeight(QString(51, QLatin1Char('y')));
        }});
    EXPECT_TRUE(Near(pictures[0], Qt::red)) << "bolt_200.JPG, the list's size";
    EXPECT_TRUE(Near(pictures[1], Qt::blue)) << "nut.JPG";
    EXPECT_TRUE(Near(circles[0], QColor(0xE5, 0x39, 0x35))) << "kvCRed";
    EXPECT_TRUE(Near(circles[1], QColor(0x1E, 0x88, 0xE5))) << "red is no status colour: blue";
    EXPECT_TRUE(Near(circles[2], QColor(0x43, 0xA0, 0x47))) << "kvCGreen";
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(heights[0], 115) << "a footer of 50 characters keeps the template's height";
    // 25 + 90 is the template's 115, so a footer measured above 25 needs more room than the
    // template leaves it.
    EXPECT_GT(measured, 25);
    EXPECT_EQ(heights[1], std::round(measured) + 90) << "51 characters: the footer's measured height + 90";
    EXPECT_EQ(heights[2], 115);
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ListItemLook, AMissingPictureShowsThePlaceholderAndTheFillGoesOnWithOneReport) {
    QColor missing, found, again;
    int items = 0;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            // Overwriting the pointer would leak the query the screen was opened with, so it is
            // deleted first. FillDataToLists then reads the new one, with no call to the server
            // for the records.
            delete f->LoadFormDataQry;
            f->LoadFormDataQry = JsonToQuery(QStringLiteral(
                R"([{"Product_GUID":"M1","Product_Name":"Gone","MetaFile_LINK":"media/gone-look.jpg"},)"
                R"({"Product_GUID":"M2","Product_Name":"Nut","MetaFile_LINK":"media/nut.JPG"},)"
                R"({"Product_GUID":"M3","Product_Name":"Gone too","MetaFile_LINK":"media/gone-look.jpg"}])"));
            f->FillDataToLists();
            items = f->FormListView->Items()->Count();
            const QImage shot = Shot(f);
            // Beside the placeholder's cross.
            missing = ItemPixel(f, shot, 0, kPictureX - 15, kPictureY);
            found = ItemPixel(f, shot, 1, kPictureX - 15, kPictureY);
            again = ItemPixel(f, shot, 2, kPictureX - 15, kPictureY);
        }});
    // Three and not six: a fill replaces the items that were there.
    EXPECT_EQ(items, 3);
    EXPECT_TRUE(Near(missing, QColor(0xE0, 0xE0, 0xE0))) << "the placeholder";
    EXPECT_TRUE(Near(found, Qt::blue));
    EXPECT_TRUE(Near(again, QColor(0xE0, 0xE0, 0xE0)));
    // Two records share the missing link, and the fill still goes on to the last item.
    ASSERT_EQ(Dialogs.Texts().size(), 1) << "one report for the fill";
    // The report names the file that was looked for, after the link took the list's size:
    // gone-look.jpg became gone-look_200.JPG.
    EXPECT_TRUE(Dialogs.Texts()[0].contains(QStringLiteral("gone-look_200.JPG"))) << Dialogs.Texts()[0].toStdString();
}

// Pictures that only the stand-in has: the screen shows without them and
// fills them in as they come, asks once for one that is not there, and a
// screen closed meanwhile takes nothing.
class ListPicturesFromTheNetwork : public ListItemLook {
protected:
    // One product per link, the fill on the shown screen as a refresh does.
    static void FillWithLinks(T_FrmBaseTemplateForm* f, const QStringList& links) {
        // The links go into the JSON unescaped, so they must hold no quote or backslash. Each link
        // is put in by the last arg, so a percent sign with a digit in it is not taken for a place
        // to fill.
        QString json = QStringLiteral("[");
        for (int i = 0; i < links.size(); ++i)
            json += QStringLiteral(R"(%1{"Product_GUID":"N%2","Product_Name":"Net %2","MetaFile_LINK":"%3"})")
                        .arg(i ? QStringLiteral(",") : QString())
                        .arg(i)
                        .arg(links[i]);
        delete f->LoadFormDataQry;
        f->LoadFormDataQry = JsonToQuery(json + QLatin1Char(']'));
        f->FillDataToLists();
    }
    // Turns the event loop until done() holds (at most 10 s).
    static bool TurnUntil(const std::function<bool()>& done) { return SpinUntil(done, 10000); }
    int Gets(const char* part) const {
        int n = 0;
        // The part may stand anywhere in the path, so it has to be specific enough to match one
        // file only. Calls that lack an op or a path count as no match.
        for (const auto& c : World->Calls())
            n += c.value("op", "") == "GET" && c.value("path", "").find(part) != std::string::npos;
        return n;
    }
    static constexpr float kBeside = kPictureX - 15; // beside the placeholder's cross
};

TEST_F(ListPicturesFromTheNetwork, TheScreenShowsThePlaceholderAndThePictureWhenItComes) {
    // The delay has to be set before the fill asks for the picture; it leaves time to catch the
    // placeholder in the first shot.
    World->Faults(R"([{"match":"washer","delay_ms":300}])");
    const QString washer = World->Url(QStringLiteral("/static/washer.png"));
    QColor before, after;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            FillWithLinks(f, {washer, washer});
            // The second item is watched because it shares its link with the first: the single
            // download has to reach both.
            before = ItemPixel(f, Shot(f), 1, kBeside, kPictureY);
            // The result is not needed here: if the time runs out, the colour read next is still
            // the placeholder's and the check after Run fails.
            TurnUntil([&] { return Near(ItemPixel(f, Shot(f), 1, kBeside, kPictureY), QColor(0, 160, 0)); });
            after = ItemPixel(f, Shot(f), 1, kBeside, kPictureY);
        }});
    EXPECT_TRUE(Near(before, QColor(0xE0, 0xE0, 0xE0))) << "the placeholder while the picture is on its way";
    EXPECT_TRUE(Near(after, QColor(0, 160, 0))) << "washer.png, filled in";
    EXPECT_EQ(Gets("washer.png"), 1) << "two items, one download";
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ListPicturesFromTheNetwork, AMissingPictureIsAskedForOnceAndReportedOnce) {
    // With ten attempts allowed, a single GET shows that the 404 ended the matter and not the
    // limit.
    PictureDownloadPolicy().Attempts = 10;
    const QString gone = World->Url(QStringLiteral("/static/gone.png"));
    bool reported = false;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            FillWithLinks(f, {gone, gone});
            // The screen must stay open until the report comes, since a closed one reports
            // nothing.
            reported = TurnUntil([&] { return !Dialogs.Texts().isEmpty(); });
        }});
    ASSERT_TRUE(reported);
    EXPECT_EQ(Gets("gone.png"), 1) << "a 404 is the answer: no second attempt";
    ASSERT_EQ(Dialogs.Texts().size(), 1) << Dialogs.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Dialogs.Texts()[0].contains(gone + QStringLiteral(" Download failed: HTTP error 404: Not Found")))
        << Dialogs.Texts()[0].toStdString();
}

TEST_F(ListPicturesFromTheNetwork, AScreenClosedBeforeItsPicturesCameTakesNothing) {
    World->Faults(R"([{"match":"washer","delay_ms":300},{"match":"gone","delay_ms":300}])");
    const QString washer = World->Url(QStringLiteral("/static/washer.png"));
    const QString gone = World->Url(QStringLiteral("/static/gone.png"));
    // The screen closes right after its fill.
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) { FillWithLinks(f, {washer, gone}); }});
    ASSERT_TRUE(TurnUntil([&] { return Gets("washer.png") == 1 && Gets("gone.png") == 1; }));
    // Longer than the 300 ms delay, so both answers have time to arrive with the screen already
    // closed.
    RunEventsFor(500);
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << "no report for a screen that is gone: "
                                           << Dialogs.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(AppObject()->FAppFilesPath + QStringLiteral("washer.png")))
        << "the file stays for the next screen";
}

TEST_F(ListItemLook, APictureOpensFullSizeFromTheAssetsFolder) {
    // The link is cut at its first underscore, even one in a folder's name, and .jpg is added:
    // a_200.JPG opens a.jpg. A link without an underscore stays as it is, upper-case ending
    // included.
    const struct {
        const char* Kept;
        const char* Opened;
    } links[] = {
        {"a_200.JPG", "a.jpg"}, {"media/a.JPG", "media/a.JPG"}, {"x_y/a_200.JPG", "x.jpg"}, {"", ""},
    };
    for (const auto& l : links)
        EXPECT_EQ(ListPictureOpenLink(QLatin1String(l.Kept)), QLatin1String(l.Opened)) << l.Kept;

    TManualTimerService clock;
    TOpenedAddresses launcher;
    TOsLauncher* previous = SetOsLauncher(&launcher);
    QTemporaryDir assets;
    SetListScreenAssetsPath(assets.path());
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            PressItem(f, 2, kPictureX, kPictureY); // no picture: a plain click
            // Moves the manual clock on by a second without waiting, so timers of up to that
            // length started by the first press come due before the second.
            clock.Advance(1000);
            PressItem(f, 0, kPictureX, kPictureY);
        }});
    // Path and launcher are shared by all screens and are put back before the checks, because a
    // failing ASSERT leaves the test at once.
    SetListScreenAssetsPath(QString());
    SetOsLauncher(previous);
    const QString path = QDir(assets.path()).filePath(QStringLiteral("imageTemp.jpg"));
    // One address for two presses: the item without a picture opened nothing.
    EXPECT_EQ(launcher.Opened, QStringList{path});
    QImage opened(path);
    ASSERT_FALSE(opened.isNull());
    // The full-size bolt.jpg is green and the list's bolt_200.JPG red, so the colour tells which
    // of them was copied to imageTemp.jpg.
    EXPECT_TRUE(Near(opened.pixelColor(20, 20), Qt::green)) << "bolt.jpg, not the list's bolt_200.JPG";
}

} // namespace
} // namespace kv::test
