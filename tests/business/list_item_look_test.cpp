// What a list screen's items show as the screen renders them: the record's
// picture and status circle, an item as high as its long footer, the
// placeholder of a picture that cannot be had, and the picture opened full
// size from the item.
#include "tests/business/list_screen_support.h"

#include "platform/data/json_query.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/list_view.h"
#include "platform/ui/os_launcher.h"
#include "platform/ui/timer.h"

#include <QColor>
#include <QFile>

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
        const TRectF row = f->FormListView->ItemRect(f->FormListView->Items()->Item(index));
        const TPointF at = f->FormListView->LocalToAbsolute(TPointF(row.Left + x, row.Top + y));
        return shot.pixelColor(int(at.X), int(at.Y));
    }
    static QImage Shot(T_FrmBaseTemplateForm* f) {
        const std::unique_ptr<TBitmap> shot(f->MakeScreenshot());
        return shot->Image().convertToFormat(QImage::Format_ARGB32);
    }
    static bool Near(const QColor& a, const QColor& b) {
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
            for (int i = 0; i < 2; ++i) pictures[i] = ItemPixel(f, shot, i, kPictureX, kPictureY);
            measured = f->MeasureFooterHeight(QString(51, QLatin1Char('y')));
        }});
    EXPECT_TRUE(Near(pictures[0], Qt::red)) << "bolt_200.JPG, the list's size";
    EXPECT_TRUE(Near(pictures[1], Qt::blue)) << "nut.JPG";
    EXPECT_TRUE(Near(circles[0], QColor(0xE5, 0x39, 0x35))) << "kvCRed";
    EXPECT_TRUE(Near(circles[1], QColor(0x1E, 0x88, 0xE5))) << "red is no status colour: blue";
    EXPECT_TRUE(Near(circles[2], QColor(0x43, 0xA0, 0x47))) << "kvCGreen";
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(heights[0], 115) << "a footer of 50 characters keeps the template's height";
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
    EXPECT_EQ(items, 3);
    EXPECT_TRUE(Near(missing, QColor(0xE0, 0xE0, 0xE0))) << "the placeholder";
    EXPECT_TRUE(Near(found, Qt::blue));
    EXPECT_TRUE(Near(again, QColor(0xE0, 0xE0, 0xE0)));
    ASSERT_EQ(Dialogs.Texts().size(), 1) << "one report for the fill";
    EXPECT_TRUE(Dialogs.Texts()[0].contains(QStringLiteral("gone-look_200.JPG"))) << Dialogs.Texts()[0].toStdString();
}

TEST_F(ListItemLook, APictureOpensFullSizeFromTheAssetsFolder) {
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
            clock.Advance(1000);
            PressItem(f, 0, kPictureX, kPictureY);
        }});
    SetListScreenAssetsPath(QString());
    SetOsLauncher(previous);
    const QString path = QDir(assets.path()).filePath(QStringLiteral("imageTemp.jpg"));
    EXPECT_EQ(launcher.Opened, QStringList{path});
    QImage opened(path);
    ASSERT_FALSE(opened.isNull());
    EXPECT_TRUE(Near(opened.pixelColor(20, 20), Qt::green)) << "bolt.jpg, not the list's bolt_200.JPG";
}

} // namespace
} // namespace kv::test
