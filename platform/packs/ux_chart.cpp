#include "platform/packs/ux_chart.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/json.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Colours by place for points and series without one of their own.
constexpr std::uint32_t kPalette[] = {0xFF4472C4, 0xFFED7D31, 0xFFA5A5A5, 0xFFFFC000,
                                      0xFF5B9BD5, 0xFF70AD47, 0xFF264478, 0xFF9E480E};
constexpr int kPaletteSize = int(sizeof(kPalette) / sizeof(kPalette[0]));
constexpr float kTitleHeight = 24;
constexpr float kLegendHeight = 22;
constexpr float kAxisWidth = 44;
constexpr float kXLabelHeight = 30;

QColor ToQColor(std::uint32_t argb) { return QColor::fromRgba(argb); }

QString LabelText(const TUxChartSerie& serie, double value) {
    return FormatFloat(serie.LabelFormat.isEmpty() ? QStringLiteral("0.##") : serie.LabelFormat, value);
}

double JSONNumber(const TJSONValue* value) {
    if (!value) return 0;
    bool ok = false;
    const double number = value->Value().trimmed().toDouble(&ok);
    return ok ? number : 0;
}

} // namespace

// ---- series ----

void TUxChartSerie::AddPoint(const QString& X, double Y) {
    TUxChartPoint point;
    point.XLabel = X;
    point.Y = Y;
    point.LegendText = X;
    Points.push_back(point);
}

std::uint32_t TUxChartSerie::PointColor(int index) const {
    const std::uint32_t own = index >= 0 && index < Count() ? Points[std::size_t(index)].Color : 0;
    if (own != 0) return own;
    // Bars and lines share one colour; pie slices differ.
    return SerieType == ustPie || SerieType == ustSizedPie ? kPalette[index % kPaletteSize] : kPalette[0];
}

TUxChartSerie* TUxChartSeries::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FItems[std::size_t(index)].get();
}

TUxChartSerie* TUxChartSeries::Add() {
    FItems.push_back(std::make_unique<TUxChartSerie>());
    return FItems.back().get();
}

void TUxChartLoadOptions::Assign(const TUxChartLoadOptions& source) {
    ClearSeries = source.ClearSeries;
    YFormatType = source.YFormatType;
    YFormat = source.YFormat;
    YRange = source.YRange;
}

// ---- the chart ----

TUxBarChart::TUxBarChart(TComponent* owner)
    : TControl(owner), FSeries(std::make_unique<TUxChartSeries>()),
      FDefaultOptions(std::make_unique<TUxChartLoadOptions>()) {
    SetWidth(400);
    SetHeight(300);
    SetHitTest(true);
}

TUxBarChart::~TUxBarChart() = default;

void TUxBarChart::SetTitleText(const QString& value) {
    FTitle = value;
    Repaint();
}

void TUxBarChart::SetLegendVisible(bool value) {
    FLegendVisible = value;
    Repaint();
}

void TUxBarChart::LoadFromJSON(const QString& text, TUxChartLoadOptions* options, const QString& yMember,
                               const QString& xMember) {
    const TUxChartLoadOptions& use = options ? *options : *FDefaultOptions;
    std::unique_ptr<TJSONValue, void (*)(TJSONValue*)> parsed(TJSONValue::ParseJSONValue(text),
                                                              [](TJSONValue* v) { TJSONAncestor::FreeUnheld(v); });
    auto* array = dynamic_cast<TJSONArray*>(parsed.get());
    if (!array) throw Exception(QStringLiteral("Chart data is not a JSON array"));
    if (use.ClearSeries) FSeries->Clear();
    TUxChartSerie* serie = FSeries->Add();
    serie->AutoYRange = use.YRange;
    if (use.YFormatType == uftFloat) serie->LabelFormat = use.YFormat;
    for (int i = 0; i < array->Count(); ++i) {
        auto* object = dynamic_cast<TJSONObject*>(array->Items(i));
        if (!object) continue;
        TUxChartPoint point;
        point.Y = JSONNumber(object->GetValue(yMember));
        if (const TJSONValue* x = object->GetValue(xMember)) point.XLabel = x->Value();
        point.LegendText = point.XLabel;
        if (JSONAddPointHook) JSONAddPointHook(serie, point, object);
        serie->Points.push_back(point);
    }
    Repaint();
}

void TUxBarChart::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TControl::MouseDown(button, shift, x, y);
    FDragging = InteractionPanning && button == mbLeft;
    FDragX = x;
    FDragY = y;
}

void TUxBarChart::MouseMove(TShiftState shift, float x, float y) {
    TControl::MouseMove(shift, x, y);
    if (!FDragging) return;
    FPanX += x - FDragX;
    FPanY += y - FDragY;
    FDragX = x;
    FDragY = y;
    Repaint();
}

void TUxBarChart::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    TControl::MouseUp(button, shift, x, y);
    FDragging = false;
}

void TUxBarChart::Paint() {
    TCanvas* canvas = TempCanvas();
    QPainter* painter = canvas ? canvas->Painter() : nullptr;
    if (!painter) return;
    painter->save();
    painter->setOpacity(AbsoluteOpacity());
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillRect(QRectF(0, 0, Width(), Height()), Qt::white);
    QRectF area(0, 0, Width(), Height());
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    if (!FTitle.isEmpty()) {
        QFont bold = font;
        bold.setPixelSize(14);
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(Qt::black);
        painter->drawText(QRectF(0, 0, Width(), kTitleHeight), Qt::AlignCenter, FTitle);
        painter->setFont(font);
        area.setTop(kTitleHeight);
    }
    // The legend entries: the chart's one per series, or a series' one per
    // point.
    struct TEntry {
        QString Text;
        std::uint32_t Color;
    };
    std::vector<TEntry> legend;
    for (int s = 0; s < FSeries->Count(); ++s) {
        const TUxChartSerie* serie = FSeries->Items(s);
        if (serie->LegendVisible)
            for (int p = 0; p < serie->Count(); ++p)
                legend.push_back({serie->Points[std::size_t(p)].LegendText, serie->PointColor(p)});
        else if (FLegendVisible)
            legend.push_back({serie->Title, serie->PointColor(0)});
    }
    if (!legend.empty()) {
        area.setBottom(area.bottom() - kLegendHeight);
        float x = 6;
        const float y = Height() - kLegendHeight / 2;
        for (const TEntry& entry : legend) {
            painter->fillRect(QRectF(x, y - 5, 10, 10), ToQColor(entry.Color));
            painter->setPen(Qt::black);
            const float w = float(painter->fontMetrics().horizontalAdvance(entry.Text));
            painter->drawText(QRectF(x + 14, y - 8, w + 2, 16), Qt::AlignVCenter | Qt::AlignLeft, entry.Text);
            x += 14 + w + 12;
        }
    }
    area.translate(FPanX, FPanY);

    std::vector<const TUxChartSerie*> axisSeries;
    for (int s = 0; s < FSeries->Count(); ++s) {
        const TUxChartSerie* serie = FSeries->Items(s);
        if (serie->SerieType == ustPie || serie->SerieType == ustSizedPie) {
            // A pie fills the area (the first pie takes it).
            const double total = [&] {
                double sum = 0;
                for (const TUxChartPoint& p : serie->Points) sum += std::max(0.0, p.Y);
                return sum;
            }();
            double most = 0;
            for (const TUxChartPoint& p : serie->Points) most = std::max(most, p.Y);
            const double radius = std::max(0.0, std::min(area.width(), area.height()) / 2 - 8);
            const QPointF centre = area.center();
            double start = 90;
            const int n = serie->Count();
            for (int p = 0; p < n; ++p) {
                const TUxChartPoint& point = serie->Points[std::size_t(p)];
                double sweep = 0;
                double r = radius;
                if (serie->SerieType == ustPie) {
                    sweep = total > 0 ? std::max(0.0, point.Y) / total * 360 : 0;
                } else {
                    sweep = 360.0 / n;
                    r = most > 0 ? radius * std::max(0.0, point.Y) / most : 0;
                }
                painter->setPen(QPen(Qt::white, 1));
                painter->setBrush(ToQColor(serie->PointColor(p)));
                painter->drawPie(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), int(start * 16),
                                 int(-sweep * 16));
                if (serie->LabelsVisible && sweep > 0) {
                    const double mid = qDegreesToRadians(start - sweep / 2);
                    const QPointF at(centre.x() + std::cos(mid) * r * 0.6, centre.y() - std::sin(mid) * r * 0.6);
                    painter->setPen(Qt::black);
                    painter->drawText(QRectF(at.x() - 30, at.y() - 8, 60, 16), Qt::AlignCenter,
                                      LabelText(*serie, point.Y));
                }
                start -= sweep;
            }
        } else {
            axisSeries.push_back(serie);
        }
    }
    if (!axisSeries.empty()) {
        double low = 0, high = 0;
        bool first = true;
        bool zeroBased = false;
        for (const TUxChartSerie* serie : axisSeries) {
            if (serie->AutoYRange == uarDisabled) {
                low = first ? serie->YMin : std::min(low, serie->YMin);
                high = first ? serie->YMax : std::max(high, serie->YMax);
                first = false;
                continue;
            }
            zeroBased |= serie->AutoYRange == uarEnabledZeroBased || serie->AutoYRange == uarCommonZeroBased;
            for (const TUxChartPoint& p : serie->Points) {
                low = first ? p.Y : std::min(low, p.Y);
                high = first ? p.Y : std::max(high, p.Y);
                first = false;
            }
        }
        if (zeroBased) {
            low = std::min(low, 0.0);
            high = std::max(high, 0.0);
        }
        if (high <= low) high = low + 1;
        const QRectF plot(area.left() + kAxisWidth, area.top() + 8, std::max(1.0, area.width() - kAxisWidth - 8),
                          std::max(1.0, area.height() - kXLabelHeight - 8));
        const auto yOf = [&](double v) { return plot.bottom() - (v - low) / (high - low) * plot.height(); };
        painter->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
        for (int tick = 0; tick <= 4; ++tick) {
            const double v = low + (high - low) * tick / 4;
            const double y = yOf(v);
            painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter->setPen(Qt::black);
            painter->drawText(QRectF(area.left(), y - 8, kAxisWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                              FormatFloat(QStringLiteral("0.##"), v));
            painter->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
        }
        int columns = 0;
        for (const TUxChartSerie* serie : axisSeries) columns = std::max(columns, serie->Count());
        const double slot = columns > 0 ? plot.width() / columns : plot.width();
        int bars = 0;
        for (const TUxChartSerie* serie : axisSeries) bars += serie->SerieType == ustBar ? 1 : 0;
        int barIndex = 0;
        for (const TUxChartSerie* serie : axisSeries) {
            const bool isBar = serie->SerieType == ustBar;
            QPolygonF line;
            for (int p = 0; p < serie->Count(); ++p) {
                const TUxChartPoint& point = serie->Points[std::size_t(p)];
                const double y = yOf(point.Y);
                const double base = yOf(std::clamp(0.0, low, high));
                double labelX = plot.left() + slot * (p + 0.5);
                if (isBar) {
                    const double width = slot * 0.7 / std::max(1, bars);
                    const double x = plot.left() + slot * p + slot * 0.15 + width * barIndex;
                    painter->fillRect(QRectF(x, std::min(y, base), width, std::abs(base - y)),
                                      ToQColor(serie->PointColor(p)));
                    labelX = x + width / 2;
                } else {
                    line << QPointF(labelX, y);
                }
                if (serie->LabelsVisible) {
                    painter->setPen(Qt::black);
                    painter->drawText(QRectF(labelX - 30, y - 18, 60, 16), Qt::AlignCenter,
                                      LabelText(*serie, point.Y));
                }
            }
            if (!isBar && !line.isEmpty()) {
                painter->setPen(QPen(ToQColor(serie->PointColor(0)), 2));
                painter->drawPolyline(line);
                for (int p = 0; p < line.size(); ++p) {
                    painter->setBrush(ToQColor(serie->PointColor(p)));
                    painter->drawEllipse(line[p], 3, 3);
                }
            }
            barIndex += isBar ? 1 : 0;
        }
        // X labels of the first series, turned by its angle.
        const TUxChartSerie* labels = axisSeries.front();
        painter->setPen(Qt::black);
        for (int p = 0; p < labels->Count(); ++p) {
            painter->save();
            painter->translate(plot.left() + slot * (p + 0.5), plot.bottom() + 4);
            painter->rotate(-labels->XValuesAngle);
            painter->drawText(QRectF(-slot / 2, 0, slot, 16), Qt::AlignHCenter | Qt::AlignTop,
                              labels->Points[std::size_t(p)].XLabel);
            painter->restore();
        }
        painter->setPen(QPen(Qt::black, 1));
        painter->drawLine(plot.bottomLeft(), plot.bottomRight());
        painter->drawLine(plot.bottomLeft(), plot.topLeft());
    }
    painter->restore();
}

KV_REFLECT_ENUM(TUxChartSerieType, "ustLine", "ustBar", "ustPie", "ustSizedPie")
KV_REFLECT_ENUM(TUxChartAutoRange, "uarDisabled", "uarEnabled", "uarEnabledZeroBased", "uarCommon",
                "uarCommonZeroBased")
KV_REFLECT_ENUM(TUxChartScaleMode, "usmNone", "usmHorizontal", "usmVertical")
KV_REFLECT_ENUM(TUxChartFormatType, "uftNone", "uftFloat")

KV_REFLECT(TUxChartSerie) {
    c.Field("Title", &TUxChartSerie::Title);
    c.Field("SerieType", &TUxChartSerie::SerieType);
    c.Field("LabelsVisible", &TUxChartSerie::LabelsVisible);
    c.Field("LegendVisible", &TUxChartSerie::LegendVisible);
    c.Field("XValuesAngle", &TUxChartSerie::XValuesAngle);
    c.Field("LabelFormat", &TUxChartSerie::LabelFormat);
    c.Field("AutoXRange", &TUxChartSerie::AutoXRange);
    c.Field("AutoYRange", &TUxChartSerie::AutoYRange);
    c.Property("Count", &TUxChartSerie::Count);
    c.Method("AddPoint", &TUxChartSerie::AddPoint, {"X", "Y"});
    c.Method("Clear", &TUxChartSerie::Clear);
}

KV_REFLECT(TUxChartSeries) {
    c.Property("Count", &TUxChartSeries::Count);
    c.IndexedProperty("Items", &TUxChartSeries::Items, nullptr, {"Index"}, true);
    c.Method("Add", &TUxChartSeries::Add);
    c.Method("Clear", &TUxChartSeries::Clear);
}

KV_REFLECT(TUxChartLoadOptions) {
    c.Constructor<>("Create");
    c.Field("ClearSeries", &TUxChartLoadOptions::ClearSeries);
    c.Field("YFormatType", &TUxChartLoadOptions::YFormatType);
    c.Field("YFormat", &TUxChartLoadOptions::YFormat);
    c.Field("YRange", &TUxChartLoadOptions::YRange);
}

KV_REFLECT(TUxBarChart) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Series", &TUxBarChart::Series);
    c.Property("TitleText", &TUxBarChart::TitleText, &TUxBarChart::SetTitleText);
    c.Property("LegendVisible", &TUxBarChart::LegendVisible, &TUxBarChart::SetLegendVisible);
    c.Field("InteractionPanning", &TUxBarChart::InteractionPanning);
    c.Field("ScaleMode", &TUxBarChart::ScaleMode);
}

} // namespace kv
