// The thread form's map: a place text becomes the one pin of a map made
// once in the place's layout; the device's place stands in for none; a text
// that is no place raises and leaves the map as it was; the map shows the
// stand-in's tiles and pin icon (the sources installed as the client's
// start-up installs them), and its grid and a drawn pin while the servers
// are away.

#include "app/map_sources.h"
#include "business/thread_location_map.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "platform/packs/map_image_loader.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/form.h"
#include "platform/ui/layouts.h"
#include "tests/cloud/cloud_test_support.h"
#include "tests/support/spin_until.h"
#include "tests/support/ui_environment.h"

#include <QThreadPool>

using namespace kv;
using namespace kv::test;

namespace {

// The stand-in's tiles and pin icon (tools/cloudsim/kvsim/map_tiles.py).
constexpr QRgb kStandInTile = 0xFFAAD3DF;
constexpr QRgb kStandInPin = 0xFFD02070;
constexpr QRgb kLand = 0xFFF2EFE9;
constexpr QRgb kGrid = 0xFFC3C3C3;
constexpr QRgb kDrawnPin = 0xFFD32F2F;

class ThreadLocationMapTest : public CloudWorldTest {
protected:
    QString Fixture() const override { return QStringLiteral("business"); }
    void SetUp() override {
        CloudWorldTest::SetUp();
        ResetScriptEnvironment();
        Adjust([this](TCloudSettings& s) {
            s.MapTileUrlTemplate = World->Url(QStringLiteral("/tiles/{z}/{x}/{y}.png"));
            s.MapPinIconHost = World->Url(QString());
        });
        InstallMapSources();
        Form = TCommonCustomForm::Create<TForm>(nullptr);
        Form->SetClientWidth(320);
        Form->SetClientHeight(240);
        Host = new TLayout(Form);
        Host->SetParent(Form);
        Host->SetBounds(0, 0, 320, 240);
    }
    void TearDown() override {
        TObject::Free(Form);
        // No fetch outlives the test; its answers find the map gone.
        TaskPool().waitForDone();
        SpinUntil([] { return !CheckSynchronize(); });
        SetMapSources(TMapSources());
        FreeScriptEnvironment();
        CloudWorldTest::TearDown();
    }
    void Show(const QString& place) { ShowRecordLocationOnMap(Form, Map, Host, place); }
    void ExpectOnePinAt(const TMapCoordinate& at, const QString& why) const {
        ASSERT_TRUE(Map) << why.toStdString();
        ASSERT_EQ(Map->MarkerCount(), 1) << why.toStdString();
        EXPECT_NEAR(Map->Markers(0).Position.Latitude, at.Latitude, 1e-12) << why.toStdString();
        EXPECT_NEAR(Map->Markers(0).Position.Longitude, at.Longitude, 1e-12) << why.toStdString();
        EXPECT_EQ(Map->Location(), Map->Markers(0).Position) << why.toStdString();
    }
    QImage Shot() const {
        std::unique_ptr<TBitmap> shot(Form->MakeScreenshot());
        return shot->Image().convertToFormat(QImage::Format_ARGB32);
    }
    // The requests of one kind ("tile", "pin") that reached the stand-in.
    std::vector<nlohmann::json> Requests(const char* op) const {
        std::vector<nlohmann::json> out;
        for (const auto& c : World->Calls())
            if (c.value("op", "") == op) out.push_back(c);
        return out;
    }

    TForm* Form = nullptr;
    TLayout* Host = nullptr;
    TUxMapView* Map = nullptr;
};

} // namespace

TEST_F(ThreadLocationMapTest, APlaceTextBecomesTheOnePinOfOneMap) {
    const struct {
        const char* Text;
        TMapCoordinate At;
        const char* Why;
    } rows[] = {
        {"41.0082|28.9784", {41.0082, 28.9784}, "decimal points"},
        {"41,0082|28,9784", {41.0082, 28.9784}, "decimal commas: the same pin"},
        {"  -33.8688 | 151.2093 ", {-33.8688, 151.2093}, "blanks around"},
        {"12.5", {12.5, 12.5}, "a single number is both"},
        {"90|-180", {90, -180}, "the ends of the range"},
    };
    const QChar saved = FormatSettings().DecimalSeparator;
    for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
        FormatSettings().DecimalSeparator = separator;
        for (const auto& row : rows) {
            Show(QString::fromUtf8(row.Text));
            ExpectOnePinAt(row.At, QStringLiteral("%1 with '%2'").arg(QString::fromUtf8(row.Why)).arg(separator));
        }
    }
    FormatSettings().DecimalSeparator = saved;

    // Made once, the form's own, filling the layout; the zoom is the user's.
    EXPECT_EQ(Map->Owner(), Form);
    EXPECT_EQ(Map->Parent(), Host);
    EXPECT_EQ(Map->BoundsRect(), Host->LocalRect());
    EXPECT_EQ(Map->Zoom(), TUxMapView::kDefaultZoom);
    TUxMapView* const made = Map;
    Map->SetZoom(11);
    Show(QStringLiteral("40.1|29.2"));
    EXPECT_EQ(Map, made);
    EXPECT_EQ(Map->Zoom(), 11);
    ExpectOnePinAt({40.1, 29.2}, QStringLiteral("a second place"));
    EXPECT_EQ(Map->Markers(0).Title, QStringLiteral("Record Location"));
    EXPECT_EQ(Map->Markers(0).IconUrl, World->Url(QStringLiteral("/api/v1/pin?text=P&size=24&hoffset=1")));
}

TEST_F(ThreadLocationMapTest, NoPlaceShowsTheDevicesPlace) {
    const struct {
        const char* Text;
        const char* Device;
        TMapCoordinate At;
    } rows[] = {
        {"0|0", "40.5|29.25", {40.5, 29.25}},
        {" 00|00 ", "40.5|29.25", {40.5, 29.25}},
        {"", "40,5|29,25", {40.5, 29.25}},
        {"0|0", "0|0", {0, 0}}, // the device knows no better: the pin stands at 0, 0
    };
    for (const auto& row : rows) {
        AppObject()->FLocationValue = QString::fromUtf8(row.Device);
        Show(QString::fromUtf8(row.Text));
        ExpectOnePinAt(row.At, QString::fromUtf8(row.Text) + QStringLiteral(" / ") + QString::fromUtf8(row.Device));
    }
    // Neither knows a place: the map shows what it showed.
    AppObject()->FLocationValue.clear();
    Show(QStringLiteral("0|0"));
    ExpectOnePinAt({0, 0}, QStringLiteral("kept"));
    TUxMapView* none = nullptr;
    ShowRecordLocationOnMap(Form, none, Host, QString());
    ASSERT_TRUE(none) << "the map is made all the same";
    EXPECT_EQ(none->MarkerCount(), 0);
}

TEST_F(ThreadLocationMapTest, ATextThatIsNoPlaceRaisesAndKeepsThePin) {
    Show(QStringLiteral("41|29"));
    for (const char* text : {"abc", "41|north", "41|29|5", "|29", "90.5|0", "0|-180.01", "nan|0", "inf|inf"}) {
        EXPECT_THROW(Show(QString::fromUtf8(text)), EConvertError) << text;
        ExpectOnePinAt({41, 29}, QString::fromUtf8(text));
    }
}

TEST_F(ThreadLocationMapTest, ShowsTheStandInsTilesWithItsPinInTheMiddle) {
    Show(QStringLiteral("41.0082|28.9784"));
    // The icon (24 pixels) stands on the middle of the map.
    ASSERT_TRUE(SpinUntil([&] {
        const QImage shot = Shot();
        return shot.pixel(5, 5) == kStandInTile && shot.pixel(315, 5) == kStandInTile &&
               shot.pixel(5, 235) == kStandInTile &&
               shot.pixel(160, 108) == kStandInPin;
    }));
    EXPECT_EQ(Shot().pixel(160, 124), kStandInTile) << "nothing below the place";
    EXPECT_NE(Shot().pixel(318, 238), kStandInTile) << "the tile server's credit in the corner";
    const auto tiles = Requests("tile");
    ASSERT_FALSE(tiles.empty());
    for (const auto& t : tiles) {
        EXPECT_EQ(t.value("z", -1), 15);
        EXPECT_EQ(t.value("user_agent", ""), kMapUserAgent);
    }
    const auto pins = Requests("pin");
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins[0].value("query", ""), "text=P&size=24&hoffset=1");
}

TEST_F(ThreadLocationMapTest, WithTheServersAwayShowsTheGridAndADrawnPin) {
    World->Faults(R"([{"match":"tile","status":503},{"match":"pin","status":503}])");
    Show(QStringLiteral("41.0082|28.9784"));
    Shot();
    ASSERT_TRUE(SpinUntil([&] { return Requests("tile").size() >= 2 && Requests("pin").size() == 1; }));
    SpinUntil([] { return !CheckSynchronize(); });
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixel(163, 107), kDrawnPin);
    EXPECT_EQ(shot.pixel(318, 238), kLand) << "no credit without its tiles";
    // Meridians cross the top rows every 0.005 degrees (117 pixels), over
    // nothing but land.
    int grid = 0;
    for (int x = 0; x < 320; ++x) {
        grid += shot.pixel(x, 20) == kGrid;
        EXPECT_TRUE(shot.pixel(x, 20) == kGrid || shot.pixel(x, 20) == kLand) << x;
    }
    EXPECT_GE(grid, 2);
}
