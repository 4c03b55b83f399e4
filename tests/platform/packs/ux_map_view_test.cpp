// The tile map: the projection, what it draws without tiles and with them,
// the disk cache, a map freed while its tiles are on their way, dragging and
// the wheel, and a marker's icon. Tiles come from a fetch of the test's own
// (PNG bytes made here), on the pool as in the client.

#include "platform/packs/map_image_loader.h"
#include "platform/packs/map_projection.h"
#include "platform/packs/ux_map_view.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/form.h"
#include "tests/support/spin_until.h"
#include "tests/support/ui_environment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace kv;
using kv::test::SpinUntil;

namespace {

constexpr QRgb kTileBlue = 0xFF3060C0;
constexpr QRgb kIconGreen = 0xFF20A040;
constexpr QRgb kLand = 0xFFF2EFE9;
constexpr QRgb kGrid = 0xFFC3C3C3;
constexpr QRgb kPinRed = 0xFFD32F2F;

QByteArray SolidPng(QRgb colour, int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What the fetch was asked, from the pool's threads.
struct TFetchLog {
    std::mutex Lock;
    QStringList Urls;
    void Add(const QString& url) {
        std::lock_guard held(Lock);
        Urls << url;
    }
    QStringList Taken() {
        std::lock_guard held(Lock);
        return Urls;
    }
    void Clear() {
        std::lock_guard held(Lock);
        Urls.clear();
    }
};

// The four tiles around the middle of the world, in a 256 x 256 map there.
bool ShowsFourTiles(const QImage& shot) {
    for (const QPoint p : {QPoint(60, 60), QPoint(200, 60), QPoint(60, 200), QPoint(200, 200)})
        if (shot.pixel(p) != kTileBlue) return false;
    return true;
}

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSaved = MapSources();
        Form = TCommonCustomForm::Create<TForm>(nullptr);
        Form->SetClientWidth(256);
        Form->SetClientHeight(256);
        Map = NewMap();
    }
    void TearDown() override {
        if (Form) TObject::Free(Form);
        // No fetch outlives the test (a worker decoding while the program
        // ends would meet Qt torn down); answers still queued for maps of
        // this test find them gone.
        TaskPool().waitForDone();
        SpinUntil([] { return !CheckSynchronize(); });
        SetMapSources(FSaved);
    }
    TUxMapView* NewMap() {
        auto* map = new TUxMapView(Form);
        map->SetParent(Form);
        map->SetBounds(0, 0, 256, 256);
        return map;
    }
    // Tiles from "tiles://z/x/y", and icons at "icon://...".
    void ServeTiles(const QString& cacheFolder, bool serverAway = false) {
        TMapSources sources;
        sources.TileUrlTemplate = QStringLiteral("tiles://{z}/{x}/{y}");
        sources.CacheFolder = cacheFolder;
        sources.Fetch = [this, serverAway](const QString& url) {
            Fetched.Add(url);
            if (serverAway) return QByteArray();
            return url.startsWith(QLatin1String("icon:")) ? SolidPng(kIconGreen, 24) : SolidPng(kTileBlue, 256);
        };
        SetMapSources(sources);
    }
    QImage Shot() {
        std::unique_ptr<TBitmap> shot(Form->MakeScreenshot());
        return shot->Image().convertToFormat(QImage::Format_ARGB32);
    }

    TForm* Form = nullptr;
    TUxMapView* Map = nullptr;
    TFetchLog Fetched;

private:
    TMapSources FSaved;
};

} // namespace

TEST(MapProjection, PlacesAndWorldPixelsCorrespond) {
    const struct {
        double Lat, Lon;
        int Zoom;
        double X, Y;
        const char* Why;
    } rows[] = {
        {0, 0, 0, 128, 128, "the middle of the one tile"},
        {0, -180, 1, 0, 256, "the west edge at the equator"},
        {kMercatorMaxLatitude, 180, 0, 256, 0, "the projection's north-east corner"},
        {-89.9, 0, 0, 128, 256, "nearer the pole than the projection goes: its edge"},
    };
    for (const auto& row : rows) {
        const QPointF p = MapCoordinateToWorld({row.Lat, row.Lon}, row.Zoom);
        EXPECT_NEAR(p.x(), row.X, 1e-6) << row.Why;
        EXPECT_NEAR(p.y(), row.Y, 1e-6) << row.Why;
    }
    const TMapCoordinate istanbul{41.0082, 28.9784};
    const TMapCoordinate back = MapWorldToCoordinate(MapCoordinateToWorld(istanbul, 15), 15);
    EXPECT_NEAR(back.Latitude, istanbul.Latitude, 1e-9);
    EXPECT_NEAR(back.Longitude, istanbul.Longitude, 1e-9);
}

TEST_F(MapViewTest, WithoutTilesDrawsTheGridAndADrawnPin) {
    SetMapSources(TMapSources());
    EXPECT_EQ(Map->Zoom(), TUxMapView::kDefaultZoom);
    // At zoom 15 grid lines stand 0.005 degrees (117 pixels) apart: the
    // equator crosses the middle.
    QImage shot = Shot();
    EXPECT_EQ(shot.pixel(200, 128), kGrid);
    EXPECT_EQ(shot.pixel(60, 60), kLand);

    Map->AddMarker(TMapMarkerDescriptor::Create({0, 0}, QStringLiteral("Here")));
    shot = Shot();
    EXPECT_EQ(shot.pixel(131, 104), kPinRed) << "the pin's head stands above the place (the meridian runs at 128)";
    EXPECT_EQ(shot.pixel(60, 60), kLand);
    Map->ClearMarkers();
    EXPECT_EQ(Map->MarkerCount(), 0);
    EXPECT_EQ(Shot().pixel(131, 104), kLand);
}

TEST_F(MapViewTest, DrawsFetchedTilesAndKeepsThemOnDisk) {
    QTemporaryDir cache;
    ServeTiles(cache.path());
    Shot(); // asks for the tiles in view
    ASSERT_TRUE(SpinUntil([&] { return ShowsFourTiles(Shot()); }));
    // The middle of the world at zoom 15 is where four tiles meet.
    QStringList urls = Fetched.Taken();
    urls.sort();
    EXPECT_EQ(urls, QStringList({"tiles://15/16383/16383", "tiles://15/16383/16384", "tiles://15/16384/16383",
                                 "tiles://15/16384/16384"}));
    const QString kept = MapTileCacheFile(MapSources(), 15, 16384, 16384);
    ASSERT_TRUE(QFileInfo::exists(kept));

    // A new map reads kept tiles without asking the server, and an old
    // tile is asked for again but still shown while the server is away.
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-kMapTileMaxAgeDays - 1),
                                QFileDevice::FileModificationTime));
    old.close();
    TObject::Free(Map);
    Fetched.Clear();
    ServeTiles(cache.path(), true);
    Map = NewMap();
    Shot();
    ASSERT_TRUE(SpinUntil([&] { return ShowsFourTiles(Shot()); }));
    EXPECT_EQ(Fetched.Taken(), QStringList({"tiles://15/16384/16384"}));
}

TEST_F(MapViewTest, AMapFreedBeforeItsTilesArriveIsNotTouched) {
    std::atomic<int> started{0};
    // Each fetch waits for the release; leaving the test early releases it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> answered{0};
    TMapSources sources;
    sources.TileUrlTemplate = QStringLiteral("tiles://{z}/{x}/{y}");
    sources.Fetch = [&started, &answered, released](const QString&) {
        ++started;
        released.wait();
        ++answered;
        return SolidPng(kTileBlue, 256);
    };
    SetMapSources(sources);
    Shot();
    ASSERT_TRUE(SpinUntil([&] { return started > 0; }));
    TObject::Free(Form);
    Form = nullptr;
    release.set_value();
    // The fetches under way end; the rest are skipped, and every answer is
    // dropped (the sanitizers see a touch of the freed map).
    ASSERT_TRUE(SpinUntil([&] { return answered == started; }));
    SpinUntil([] { return !CheckSynchronize(); });
    EXPECT_LE(started.load(), 2) << "two fetches at a time; the others were skipped";
}

TEST_F(MapViewTest, DragMovesTheMapAndTheWheelZoomsAboutThePointer) {
    SetMapSources(TMapSources());
    const double world = MapWorldSize(15);
    Map->MouseDown(mbLeft, {}, 100, 100);
    Map->MouseMove({}, 150, 100);
    Map->MouseUp(mbLeft, {}, 150, 100);
    EXPECT_NEAR(Map->Location().Longitude, -50 * 360 / world, 1e-9) << "dragged east: the place west comes in";
    EXPECT_NEAR(Map->Location().Latitude, 0, 1e-9);
    Map->MouseMove({}, 200, 100);
    EXPECT_NEAR(Map->Location().Longitude, -50 * 360 / world, 1e-9) << "the button is up";

    const QPointF pointer(64, 64);
    auto under = [&] {
        const QPointF centre = MapCoordinateToWorld(Map->Location(), Map->Zoom());
        return MapWorldToCoordinate(centre - QPointF(128, 128) + pointer, Map->Zoom());
    };
    Map->MouseMove({}, float(pointer.x()), float(pointer.y()));
    const TMapCoordinate before = under();
    bool handled = false;
    Map->MouseWheel({}, 120, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Map->Zoom(), 16);
    EXPECT_NEAR(under().Latitude, before.Latitude, 1e-9);
    EXPECT_NEAR(under().Longitude, before.Longitude, 1e-9);
    handled = false;
    Map->MouseWheel({}, -240, handled);
    EXPECT_EQ(Map->Zoom(), 14);
    Map->SetZoom(40);
    EXPECT_EQ(Map->Zoom(), TUxMapView::kMaxZoom);
}

TEST_F(MapViewTest, AMarkerShowsItsIconOnceItCame) {
    ServeTiles(QString());
    // Icons are kept for the whole process: an address of this run's own.
    static int run = 0;
    TMapMarkerDescriptor marker = TMapMarkerDescriptor::Create({0, 0}, QString());
    marker.IconUrl = QStringLiteral("icon://pin/%1").arg(++run);
    Map->AddMarker(marker);
    EXPECT_EQ(Shot().pixel(131, 104), kPinRed) << "drawn until the icon comes";
    // The icon stands on the place with the middle of its lower edge.
    ASSERT_TRUE(SpinUntil([&] {
        const QImage shot = Shot();
        return shot.pixel(128, 116) == kIconGreen && ShowsFourTiles(shot);
    }));
    EXPECT_EQ(Shot().pixel(128, 100), kTileBlue) << "24 pixels high";
    EXPECT_TRUE(Fetched.Taken().contains(marker.IconUrl));
    // Another marker of that icon has it at once.
    Map->ClearMarkers();
    Map->AddMarker(marker);
    EXPECT_EQ(Shot().pixel(128, 116), kIconGreen);
}
