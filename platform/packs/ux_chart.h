#pragma once
// TUxBarChart: the UI extras' chart, drawn on the control's canvas. Its
// series are lines, bars, pies or sized pies (equal slices whose radius
// follows the value); each point may have a colour of its own. A title
// above, the chart's legend (one entry per series) or a series' legend
// (one entry per point) below, value labels in a FormatFloat format, X
// labels at an angle, automatic Y ranges, and panning by dragging.
//
// LoadFromJSON reads an array of point objects: the Y value from the
// member named yMember, the X label from xMember; OnJSONAddPoint sees each
// point with its object before it is added.

#include "platform/ui/control.h"

#include <memory>
#include <vector>

namespace kv {

class TJSONObject;

enum TUxChartSerieType : std::uint8_t { ustLine, ustBar, ustPie, ustSizedPie };
enum TUxChartAutoRange : std::uint8_t {
    uarDisabled,
    uarEnabled,
    uarEnabledZeroBased,
    uarCommon,
    uarCommonZeroBased
};
enum TUxChartScaleMode : std::uint8_t { usmNone, usmHorizontal, usmVertical };
enum TUxChartFormatType : std::uint8_t { uftNone, uftFloat };
const TTypeInfo* KvTypeInfo(const TUxChartSerieType*);
const TTypeInfo* KvTypeInfo(const TUxChartAutoRange*);
const TTypeInfo* KvTypeInfo(const TUxChartScaleMode*);
const TTypeInfo* KvTypeInfo(const TUxChartFormatType*);

struct TUxChartPoint {
    QString XLabel;
    double Y = 0;
    // 0: the series' colour for its place.
    std::uint32_t Color = 0;
    QString LegendText;
};

class TUxChartSerie : public TPersistent {
    KV_OBJECT(TUxChartSerie, TPersistent)
public:
    QString Title;
    TUxChartSerieType SerieType = ustBar;
    bool LabelsVisible = false;
    bool LegendVisible = false;
    double XValuesAngle = 0;
    QString LabelFormat;
    TUxChartAutoRange AutoXRange = uarEnabled;
    TUxChartAutoRange AutoYRange = uarEnabled;
    // Used when AutoYRange is disabled.
    double YMin = 0;
    double YMax = 100;
    std::vector<TUxChartPoint> Points;
    int Count() const { return int(Points.size()); }
    void AddPoint(const QString& X, double Y);
    void Clear() { Points.clear(); }
    // The colour a point is drawn in.
    std::uint32_t PointColor(int index) const;
};

class TUxChartSeries : public TPersistent {
    KV_OBJECT(TUxChartSeries, TPersistent)
public:
    int Count() const { return int(FItems.size()); }
    // Raises the list index error outside the series.
    TUxChartSerie* Items(int index) const;
    TUxChartSerie* Add();
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TUxChartSerie>> FItems;
};

class TUxChartLoadOptions : public TObject {
    KV_OBJECT(TUxChartLoadOptions, TObject)
public:
    bool ClearSeries = true;
    TUxChartFormatType YFormatType = uftNone;
    QString YFormat;
    TUxChartAutoRange YRange = uarEnabled;
    void Assign(const TUxChartLoadOptions& source);
};

using TUxChartJSONAddPoint =
    Event<void(TObject* Sender, TUxChartSerie* Serie, TUxChartPoint& Point, TJSONObject* JSON)>;

class TUxBarChart : public TControl {
    KV_OBJECT(TUxBarChart, TControl)
public:
    explicit TUxBarChart(TComponent* owner);
    ~TUxBarChart() override;

    TUxChartSeries* Series() const { return FSeries.get(); }
    const QString& TitleText() const { return FTitle; }
    void SetTitleText(const QString& value);
    bool LegendVisible() const { return FLegendVisible; }
    void SetLegendVisible(bool value);
    bool InteractionPanning = false;
    TUxChartScaleMode ScaleMode = usmNone;
    TUxChartLoadOptions* DefaultLoadOptions() const { return FDefaultOptions.get(); }
    // Pans the plot by this offset (dragging with panning on).
    float PanX() const { return FPanX; }
    float PanY() const { return FPanY; }

    // Raises for text that is no JSON array of objects.
    void LoadFromJSON(const QString& text, TUxChartLoadOptions* options, const QString& yMember,
                      const QString& xMember);

    std::function<void(TUxChartSerie* Serie, TUxChartPoint& Point, TJSONObject* JSON)> JSONAddPointHook;

    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseMove(TShiftState shift, float x, float y) override;
    void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

protected:
    void Paint() override;

private:
    std::unique_ptr<TUxChartSeries> FSeries;
    std::unique_ptr<TUxChartLoadOptions> FDefaultOptions;
    QString FTitle;
    bool FLegendVisible = false;
    bool FDragging = false;
    float FDragX = 0, FDragY = 0, FPanX = 0, FPanY = 0;
};

} // namespace kv
