// The scripts' chart: what a JSON or dataset load makes of each chart type,
// point colours by name, the setters' errors, and one bar chart's pixels.

#include "platform/data/json_query.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/bitmap.h"
#include "wrappers/ui/data_chart.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// The three rows take the three colour paths of a load: a known name in odd case, an unknown name,
// and no colour member at all.
const char* const kSales = R"([{"month":"Jan","total":10,"color":"CLRED"},
                              {"month":"Feb","total":30,"color":"noSuchColour"},
                              {"month":"Mar","total":20}])";

// Sets the member names and the type before the load, since the load builds the series from them;
// with an empty ChartItemsValue it would build nothing. The caller owns the chart, which has no
// parent.
std::unique_ptr<TKvChart> SalesChart(TChartType type) {
    auto chart = std::make_unique<TKvChart>(nullptr);
    chart->XAxisText = QStringLiteral("month");
    chart->ChartItemsValue = QStringLiteral("total");
    chart->ChartType = type;
    chart->kvLoadDataFromJSONStr(QString::fromLatin1(kSales));
    return chart;
}

// Gives back the message so that a test can compare the exact text. The fixed text at the end
// makes a call that raised nothing fail that comparison instead of slipping through. Only
// Exception is caught; anything else goes on to the test runner.
QString Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

TEST(DataChart, EachTypeGivesItsSeriesAndLegends) {
    // Line and bar charts show the chart's legend and hide the series' own; the two pie types do
    // the opposite. Each type must give one series, whatever the row count.
    const struct {
        TChartType Type;
        TUxChartSerieType Serie;
        bool SerieLegend;
        bool ChartLegend;
    } rows[] = {{kvCLine, ustLine, false, true},
                {kvCBar, ustBar, false, true},
                {kvCPie, ustPie, true, false},
                {kvCSizedPie, ustSizedPie, true, false}};
    for (const auto& row : rows) {
        const auto chart = SalesChart(row.Type);
        // An ASSERT, because the next line takes item 0 and the rest of the loop reads through it.
        ASSERT_EQ(chart->Series()->Count(), 1) << row.Type;
        const TUxChartSerie* serie = chart->Series()->Items(0);
        EXPECT_EQ(serie->SerieType, row.Serie) << row.Type;
        EXPECT_EQ(serie->LegendVisible, row.SerieLegend) << row.Type;
        EXPECT_EQ(chart->LegendVisible(), row.ChartLegend) << row.Type;
        EXPECT_TRUE(serie->LabelsVisible);
        EXPECT_EQ(serie->Title, QStringLiteral("Chart Item Text"));
        EXPECT_EQ(chart->TitleText(), QStringLiteral("Chart Title"));
        ASSERT_EQ(serie->Count(), 3);
        EXPECT_EQ(serie->Points[1].XLabel, QStringLiteral("Feb"));
        EXPECT_EQ(serie->Points[1].LegendText, QStringLiteral("Feb"));
        EXPECT_DOUBLE_EQ(serie->Points[1].Y, 30);
    }
}

TEST(DataChart, PointColoursComeByNameInAnyCaseElseAzure) {
    const auto chart = SalesChart(kvCBar);
    const TUxChartSerie* serie = chart->Series()->Items(0);
    // Colours are alpha first, so opaque red is 0xFFFF0000; "CLRED" finds it although the name is
    // usually written clRed.
    EXPECT_EQ(serie->Points[0].Color, 0xFFFF0000u);
    // A name that is not known becomes azure and does not stop the load.
    EXPECT_EQ(serie->Points[1].Color, 0xFFF0FFFFu);
    EXPECT_EQ(serie->Points[2].Color, 0u) << "no colour member: the series' own";
    EXPECT_EQ(ChartColorByName(QStringLiteral("clyellowgreen")), 0xFF9ACD32u);
    // Asked directly, an empty name gives azure, while the row without a colour kept 0 above. A
    // load must therefore leave a missing member alone and not look it up as an empty name.
    EXPECT_EQ(ChartColorByName(QString()), 0xFFF0FFFFu);
}

TEST(DataChart, ABareObjectIsOnePointAndAnEmptyValueNameChangesNothing) {
    TKvChart chart(nullptr);
    chart.ChartItemsValue = QStringLiteral("v");
    chart.XAxisText = QStringLiteral("x");
    chart.kvLoadDataFromJSONStr(QStringLiteral(R"({"x":"only","v":4.5})"));
    ASSERT_EQ(chart.Series()->Items(0)->Count(), 1);
    EXPECT_DOUBLE_EQ(chart.Series()->Items(0)->Points[0].Y, 4.5);

    chart.ChartTitle = QStringLiteral("New title");
    // Without a value name the load stops before it touches the chart: the title set just above is
    // not applied, and the one old point stays although two rows were passed.
    chart.ChartItemsValue.clear();
    chart.kvLoadDataFromJSONStr(QStringLiteral(R"([{"x":"a","v":1},{"x":"b","v":2}])"));
    EXPECT_EQ(chart.TitleText(), QStringLiteral("Chart Title"));
    EXPECT_EQ(chart.Series()->Items(0)->Count(), 1);
}

TEST(DataChart, ADatasetLoadsThroughItsJSONText) {
    TKvJSONQuery query(nullptr);
    // The same rows as in the JSON tests, so both ways of loading must give the same labels and
    // colours.
    query.JSON()->SetText(QString::fromLatin1(kSales));
    query.UpdateDataset();
    TKvChart chart(nullptr);
    chart.XAxisText = QStringLiteral("month");
    chart.ChartItemsValue = QStringLiteral("total");
    chart.kvLoadDataFromDataset(&query);
    ASSERT_EQ(chart.Series()->Items(0)->Count(), 3);
    EXPECT_EQ(chart.Series()->Items(0)->Points[2].XLabel, QStringLiteral("Mar"));
    EXPECT_EQ(chart.Series()->Items(0)->Points[0].Color, 0xFFFF0000u);
}

TEST(DataChart, SettersRaiseTheirTextsAndKeepTheOldValue) {
    // The angle and the ranges live on the series, so a chart that was never loaded has nowhere to
    // read or write them and raises.
    TKvChart empty(nullptr);
    EXPECT_THROW(empty.XValuesAngle(), Exception) << "no series yet";
    EXPECT_THROW(empty.SetAutoYRange(1), Exception);

    const auto chart = SalesChart(kvCBar);
    // 2 is accepted and means vertical. The refused 3 must leave that in place, so the setter has
    // to check its number before it stores anything.
    chart->SetInteractionScaleMode(2);
    EXPECT_EQ(Raised([&] { chart->SetInteractionScaleMode(3); }), QStringLiteral("Unknown Scale Type"));
    EXPECT_EQ(chart->ScaleMode, usmVertical);
    // The refused numbers lie on both sides of the range: 5 is too high for X and -1 too low for
    // Y. 4 is still accepted below.
    EXPECT_EQ(Raised([&] { chart->SetAutoXRange(5); }), QStringLiteral("Unknown AutoXRange Type"));
    EXPECT_EQ(Raised([&] { chart->SetAutoYRange(-1); }), QStringLiteral("Unknown AutoYRange Type"));
    chart->SetAutoYRange(4);
    EXPECT_EQ(chart->Series()->Items(0)->AutoYRange, uarCommonZeroBased);
    chart->SetXValuesAngle(45);
    EXPECT_DOUBLE_EQ(chart->XValuesAngle(), 45);
    chart->SetFormatLabel(QStringLiteral("#0.00"));
    EXPECT_EQ(chart->FormatLabel(), QStringLiteral("#0.00"));
    chart->SetInteractionPanning(true);
    EXPECT_TRUE(chart->InteractionPanning);
}

TEST(DataChart, BarsAreDrawnInTheirPointsColours) {
    auto chart = std::make_unique<TKvChart>(nullptr);
    // The size has to be set before the screenshot, whose width follows it.
    chart->SetBounds(0, 0, 300, 200);
    chart->XAxisText = QStringLiteral("m");
    chart->ChartItemsValue = QStringLiteral("v");
    chart->kvLoadDataFromJSONStr(
        QStringLiteral(R"([{"m":"a","v":10,"color":"clRed"},{"m":"b","v":10,"color":"clBlue"}])"));
    // The caller owns the bitmap that MakeScreenshot returns.
    std::unique_ptr<TBitmap> shot(chart->MakeScreenshot());
    ASSERT_EQ(shot->Width(), 300);
    // The bars stand on zero and fill most of their halves of the plot.
    int red = 0, blue = 0;
    for (int x = 0; x < 300; ++x) {
        // Row 120 of 200 cuts through both bars, which are equally tall because both values are
        // 10. Each bar has about half of the 300 columns at most, so more than 60 exact matches
        // proves a solid bar and still leaves room for axis and gaps.
        const TAlphaColor pixel = shot->Pixel(x, 120);
        red += pixel == 0xFFFF0000u ? 1 : 0;
        blue += pixel == 0xFF0000FFu ? 1 : 0;
    }
    EXPECT_GT(red, 60);
    EXPECT_GT(blue, 60);
    int firstRed = -1, firstBlue = -1;
    // Looks for the leftmost column of each colour and stops as soon as both are known.
    for (int x = 0; x < 300 && (firstRed < 0 || firstBlue < 0); ++x) {
        if (firstRed < 0 && shot->Pixel(x, 120) == 0xFFFF0000u) firstRed = x;
        if (firstBlue < 0 && shot->Pixel(x, 120) == 0xFF0000FFu) firstBlue = x;
    }
    EXPECT_LT(firstRed, firstBlue) << "the first point is the left bar";
}
