/*
 * Loads JSON points into a bar chart class and dresses its first series as a line, bar, pie or
 * sized pie. A dataset is first turned into JSON text, so both sources take the same path: the
 * text is loaded, a hook set in the constructor colours and labels the points, then the first
 * series gets its title, type and labels. The axis range and angle setters work on that first
 * series, so they need a chart that already has one.
 */
#include "wrappers/ui/data_chart.h"

#include "platform/data/json_query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/json.h"
#include "platform/rtl/reflection_builder.h"

namespace kv {

namespace {

constexpr std::uint32_t kAzure = 0xFFF0FFFF;

// Accepts 0 to 4 and raises the caller's message for the rest, so the cast cannot yield a value
// outside that range.
TUxChartAutoRange RangeOf(int AType, const char* message) {
    if (AType < 0 || AType > 4) throw Exception(QString::fromLatin1(message));
    return TUxChartAutoRange(AType);
}

} // namespace

// The whole name must match, prefix included: "CLRED" gives 0xFFFF0000, but "red" falls through to
// azure.
std::uint32_t ChartColorByName(const QString& name) {
    static const struct {
        const char* Name;
        std::uint32_t Color;
    } colours[] = {{"clGreen", 0xFF008000},       {"clRed", 0xFFFF0000},    {"clYellow", 0xFFFFFF00},
                   {"clBlue", 0xFF0000FF},        {"clYellowGreen", 0xFF9ACD32}, {"clAzure", kAzure},
                   {"clTomato", 0xFFFF6347},      {"clPurple", 0xFF800080}, {"clPink", 0xFFFFC0CB},
                   {"clGold", 0xFFFFD700},        {"clPeru", 0xFFCD853F},   {"clOrange", 0xFFFFA500}};
    for (const auto& colour : colours)
        if (name.compare(QLatin1String(colour.Name), Qt::CaseInsensitive) == 0) return colour.Color;
    return kAzure;
}

TKvChart::TKvChart(TComponent* AOwner) : TUxBarChart(AOwner) {
    // Set in the constructor so that it is in place before the first load.
    JSONAddPointHook = [this](TUxChartSerie* serie, TUxChartPoint& point, TJSONObject* json) {
        HandleJSONAddPoint(serie, point, json);
    };
    DefaultLoadOptions()->YFormatType = uftFloat;
    DefaultLoadOptions()->YFormat = QStringLiteral("#0.0");
}

void TKvChart::HandleJSONAddPoint(TUxChartSerie*, TUxChartPoint& Point, TJSONObject* JSON) {
    // A point without a "color" member keeps the colour it came with; only a member with an
    // unknown name turns it azure.
    if (const TJSONValue* colour = JSON ? JSON->GetValue(QStringLiteral("color")) : nullptr)
        Point.Color = ChartColorByName(colour->Value());
    // The legend repeats the X label, which must already be filled in when the hook runs.
    Point.LegendText = Point.XLabel;
}

void TKvChart::kvLoadDataFromJSONStr(const QString& JsonStr) {
    // The loader is given an array: a lone {"x":"A","y":3} becomes [{"x":"A","y":3}].
    const QString text = JsonStr.contains(u'[') ? JsonStr : u'[' + JsonStr + u']';
    TKvChartLoadOptions options;
    if (ChartItemsValue.isEmpty()) return;
    // Switched on at each load, because a pie load switches it off below; a chart changed from pie
    // to bar gets its legend back.
    SetLegendVisible(true);
    options.YRange = uarEnabledZeroBased;
    // Also keeps ChartType within the types table that it indexes below.
    if (ChartType <= kvCSizedPie) {
        LoadFromJSON(text, &options, ChartItemsValue, XAxisText);
        // A load may leave no series, and Items(0) would then raise.
        if (Series()->Count() > 0) {
            TUxChartSerie* serie = Series()->Items(0);
            serie->Title = ChartItemText;
            // In the order of TChartType: kvCPie is 2 and picks ustPie. A new chart type needs its
            // entry here and a wider check above.
            static constexpr TUxChartSerieType types[] = {ustLine, ustBar, ustPie, ustSizedPie};
            serie->SerieType = types[ChartType];
            serie->LabelsVisible = true;
            if (ChartType == kvCPie || ChartType == kvCSizedPie) {
                // Pies show the legend of the series in place of the chart's own.
                serie->LegendVisible = true;
                SetLegendVisible(false);
            }
        }
    }
    SetTitleText(ChartTitle);
}

void TKvChart::kvLoadDataFromDataset(TDataSet* SourceDS) {
    kvLoadDataFromJSONStr(DataSetToJSONText(SourceDS, false, true, true, true));
}

void TKvChart::SetAutoXRange(int AType) {
    // Checked before the series is touched, so a wrong type raises its own message even on a chart
    // without series.
    const TUxChartAutoRange range = RangeOf(AType, "Unknown AutoXRange Type");
    Series()->Items(0)->AutoXRange = range;
    Repaint();
}

void TKvChart::SetAutoYRange(int AType) {
    const TUxChartAutoRange range = RangeOf(AType, "Unknown AutoYRange Type");
    Series()->Items(0)->AutoYRange = range;
    Repaint();
}

void TKvChart::SetInteractionScaleMode(int AType) {
    if (AType < 0 || AType > 2) throw Exception(QStringLiteral("Unknown Scale Type"));
    ScaleMode = TUxChartScaleMode(AType);
}

double TKvChart::XValuesAngle() const { return Series()->Items(0)->XValuesAngle; }

void TKvChart::SetXValuesAngle(double value) {
    Series()->Items(0)->XValuesAngle = value;
    Repaint();
}

// Reads the first series and raises without one, whereas the setter loops over the series and
// accepts an empty chart.
QString TKvChart::FormatLabel() const { return Series()->Items(0)->LabelFormat; }

void TKvChart::SetFormatLabel(const QString& value) {
    for (int i = 0; i < Series()->Count(); ++i) Series()->Items(i)->LabelFormat = value;
    Repaint();
}

const std::vector<TClass>& DataChartClasses() {
    static const std::vector<TClass> classes = {TKvChartLoadOptions::StaticClass(), TKvChart::StaticClass()};
    return classes;
}

KV_REFLECT_ENUM(TChartType, "kvCLine", "kvCBar", "kvCPie", "kvCSizedPie")

KV_REFLECT(TKvChartLoadOptions) {
    c.Constructor<>("Create");
}

KV_REFLECT(TKvChart) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("XAxisText", &TKvChart::XAxisText);
    c.Field("ChartItemsValue", &TKvChart::ChartItemsValue);
    c.Field("ChartItemText", &TKvChart::ChartItemText);
    c.Field("ChartTitle", &TKvChart::ChartTitle);
    c.Field("ChartType", &TKvChart::ChartType);
    // The value lives in the first series, not in the chart, so reading it needs a series.
    c.Published("XValuesAngle", &TKvChart::XValuesAngle, &TKvChart::SetXValuesAngle).Stored(false);
    c.Published("FormatLabel", &TKvChart::FormatLabel, &TKvChart::SetFormatLabel).Stored(false);
    c.Method("kvLoadDataFromJSONStr", &TKvChart::kvLoadDataFromJSONStr, {"JsonStr"});
    c.Method("kvLoadDataFromDataset", &TKvChart::kvLoadDataFromDataset, {"SourceDS"});
    c.Method("SetAutoXRange", &TKvChart::SetAutoXRange, {"AType"});
    c.Method("SetAutoYRange", &TKvChart::SetAutoYRange, {"AType"});
    c.Method("SetInteractionPanning", &TKvChart::SetInteractionPanning, {"AState"});
    c.Method("SetInteractionScaleMode", &TKvChart::SetInteractionScaleMode, {"AType"});
    KV_REFLECT_WRAPPER_TAGS(TKvChart);
}

} // namespace kv
