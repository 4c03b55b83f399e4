#pragma once
// The scripts' chart: one series of a line, bar, pie or sized pie chart
// loaded from JSON point objects or a dataset. A point's "color" member
// names its colour (any case; anything else is azure).

#include "platform/packs/ux_chart.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

class TDataSet;

enum TChartType : std::uint8_t { kvCLine, kvCBar, kvCPie, kvCSizedPie };
const TTypeInfo* KvTypeInfo(const TChartType*);

class TKvChartLoadOptions : public TUxChartLoadOptions {
    KV_OBJECT(TKvChartLoadOptions, TUxChartLoadOptions)
};

// The ARGB colour of a name of the table; azure for any other.
std::uint32_t ChartColorByName(const QString& name);

class TKvChart : public TUxBarChart {
    KV_OBJECT(TKvChart, TUxBarChart)
public:
    explicit TKvChart(TComponent* AOwner);

    // A text without "[" is taken as one point. With ChartItemsValue
    // empty nothing changes, the title neither.
    void kvLoadDataFromJSONStr(const QString& JsonStr);
    void kvLoadDataFromDataset(TDataSet* SourceDS);
    // These act on the first series and raise the list index error
    // without one.
    void SetAutoXRange(int AType);
    void SetAutoYRange(int AType);
    void SetInteractionPanning(bool AState) { InteractionPanning = AState; }
    void SetInteractionScaleMode(int AType);
    double XValuesAngle() const;
    void SetXValuesAngle(double value);
    QString FormatLabel() const;
    // Every series.
    void SetFormatLabel(const QString& value);

    QString XAxisText;
    QString ChartItemsValue;
    QString ChartItemText = QStringLiteral("Chart Item Text");
    QString ChartTitle = QStringLiteral("Chart Title");
    TChartType ChartType = kvCBar;

    KV_WRAPPER_TAGS

private:
    void HandleJSONAddPoint(TUxChartSerie* Serie, TUxChartPoint& Point, TJSONObject* JSON);
};

const std::vector<TClass>& DataChartClasses();

} // namespace kv
