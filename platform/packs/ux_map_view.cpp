/*
 * Draws a pannable, zoomable map whose whole geometry follows from two values, the centre
 * coordinate and the integer zoom. Each paint turns them into the world pixel at the top left
 * corner and subtracts that from whatever it places: grid, then tiles, then markers. Painting also
 * drives loading: a tile that is neither held, awaited nor failed is requested, and its answer
 * stores the image and repaints. Mouse input only changes the centre or the zoom. The tile sets
 * hold one zoom level at a time, so a zoom change has to empty them before the next paint.
 */
#include "platform/packs/ux_map_view.h"

#include "platform/packs/map_image_loader.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

namespace kv {

namespace {

constexpr QRgb kMapLand = 0xFFF2EFE9;
constexpr QRgb kMapGridLine = 0xFFC3C3C3;
constexpr QRgb kMapPinFill = 0xFFD32F2F;
// Grid lines stand at least this far apart.
constexpr double kMapGridSpacing = 80;
// Tiles kept in memory beyond those in view.
constexpr int kMapTilesKept = 64;

// Icons by address, for every map of the process (user-interface thread).
QHash<QString, QImage>& MapIcons() {
    static QHash<QString, QImage> icons;
    return icons;
}

// Packs column and row into one key, so (1, 2) becomes 0x100000002. The casts through quint32 keep
// a negative row from spreading its sign bits over the column. The zoom is not part of the key,
// which is why tiles of two zooms must not share a container.
quint64 MapTileKey(int x, int y) {
    return (quint64(quint32(x)) << 32) | quint32(y);
}

// The finest grid step in degrees whose lines stand kMapGridSpacing apart.
double MapGridStep(double pixelsPerDegree) {
    static constexpr std::array kSteps{0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05,
                                       0.1,    0.2,    0.5,    1.0,   2.0,   5.0,   10.0, 15.0, 30.0};
    // The steps ascend, so the first that fits is the finest. At 100 pixels per degree, 0.5 gives
    // 50 pixels and fails, while 1.0 gives 100 and is returned.
    for (double step : kSteps)
        if (step * pixelsPerDegree >= kMapGridSpacing) return step;
    // Reached below about 2.67 pixels per degree, where even 30 degrees covers less than 80
    // pixels.
    return 45.0;
}

// The pin drawn where a marker has no icon: a drop whose tip is the place.
void DrawMapPin(QPainter& painter, const QPointF& tip) {
    const double r = 8;
    // The head's centre is 17.6 pixels above the tip and its upper edge 25.6, which PaintMarkers
    // relies on when it lifts the title by 30.
    const QPointF head(tip.x(), tip.y() - 2.2 * r);
    QPainterPath drop;
    drop.moveTo(tip);
    // Qt counts angles anticlockwise from three o'clock. The arc starts at the lower left (225)
    // and runs clockwise over the top to the lower right. arcTo first joins the tip to the arc's
    // start, and closing the path adds the other straight side.
    drop.arcTo(QRectF(head.x() - r, head.y() - r, 2 * r, 2 * r), 225, -270);
    drop.closeSubpath();
    painter.setPen(QPen(QColor(0x7F, 0x11, 0x11), 1));
    painter.setBrush(QColor::fromRgba(kMapPinFill));
    painter.drawPath(drop);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(head, r * 0.4, r * 0.4);
}

} // namespace

TUxMapView::TUxMapView(TComponent* AOwner)
    : TControl(AOwner), FAlive(std::make_shared<int>(0)), FTileToken(std::make_shared<int>(0)) {
    SetDefaultSize({300, 300});
    // A drag goes on outside the map until the button is let go.
    SetAutoCapture(true);
}

TUxMapView::~TUxMapView() = default;

void TUxMapView::SetLocation(const TMapCoordinate& value) {
    FLocation = value;
    Repaint();
}

// Zooms about the centre, as FLocation stays put. Clamping comes before the comparison, so asking
// for 25 at zoom 19 changes nothing and keeps the loaded tiles.
void TUxMapView::SetZoom(int value) {
    value = std::clamp(value, 0, kMaxZoom);
    if (value == FZoom) return;
    FZoom = value;
    ForgetPendingTiles();
    Repaint();
}

void TUxMapView::AddMarker(const TMapMarkerDescriptor& ADescriptor) {
    TMarker marker{ADescriptor, MapIcons().value(ADescriptor.IconUrl)};
    const bool fetch = !ADescriptor.IconUrl.isEmpty() && marker.Icon.isNull();
    // The marker is in the list before the load begins, so IconArrived can find it however soon
    // the answer comes.
    FMarkers.push_back(std::move(marker));
    if (fetch) {
        // The callback outlives this call, so it holds its own copy of the address and not a
        // reference into the descriptor.
        const QString url = ADescriptor.IconUrl;
        LoadMapImage(url, QString(), FAlive, [this, url](const QImage& icon) { IconArrived(url, icon); });
    }
    Repaint();
}

void TUxMapView::ClearMarkers() {
    FMarkers.clear();
    Repaint();
}

// A failed load leaves the pin and is not remembered, so a later marker with the same address asks
// again. A good icon goes to all markers sharing the address, and into the common table even if
// the markers were cleared meanwhile.
void TUxMapView::IconArrived(const QString& url, const QImage& icon) {
    if (icon.isNull()) return;
    MapIcons().insert(url, icon);
    for (TMarker& marker : FMarkers)
        if (marker.Descriptor.IconUrl == url) marker.Icon = icon;
    Repaint();
}

// The key leaves FPending whatever the outcome. A failure has to be recorded: the repaint below
// would otherwise request the tile again, and a dead address would be asked for without end.
void TUxMapView::TileArrived(quint64 key, const QImage& tile) {
    FPending.remove(key);
    if (tile.isNull())
        FFailed.insert(key);
    else
        FTiles.insert(key, tile);
    Repaint();
}

// Must run with every change of FZoom, because the keys do not tell zooms apart. Emptying FFailed
// also gives failed tiles a new chance.
void TUxMapView::ForgetPendingTiles() {
    // Answers still on their way belong to the old zoom.
    FTileToken = std::make_shared<int>(0);
    FTiles.clear();
    FPending.clear();
    FFailed.clear();
}

QPointF TUxMapView::WorldOrigin() const {
    const QPointF centre = MapCoordinateToWorld(FLocation, FZoom);
    // Rounded down to whole pixels so that tiles land on whole pixels and meet without seams. With
    // the centre at 1000.5 and a width of 300, the left edge is 850. The result may be negative
    // near the world's edge.
    return {std::floor(centre.x() - Width() / 2.0), std::floor(centre.y() - Height() / 2.0)};
}

void TUxMapView::PanBy(float dx, float dy) {
    const double world = MapWorldSize(FZoom);
    // Subtracted because the map follows the pointer: a drag to the right brings the centre
    // further west.
    QPointF centre = MapCoordinateToWorld(FLocation, FZoom) - QPointF(dx, dy);
    // East and west wrap around: in a world 1000 pixels wide, a centre at -30 becomes 970. North
    // and south have no neighbour, so y stops at the edge.
    centre.setX(centre.x() - std::floor(centre.x() / world) * world);
    centre.setY(std::clamp(centre.y(), 0.0, world));
    FLocation = MapWorldToCoordinate(centre, FZoom);
    Repaint();
}

void TUxMapView::ZoomAbout(const QPointF& anchor, int zoom) {
    zoom = std::clamp(zoom, 0, kMaxZoom);
    if (zoom == FZoom) return;
    // The place under the anchor stays under it.
    const QPointF under = MapCoordinateToWorld(FLocation, FZoom) - QPointF(Width() / 2.0, Height() / 2.0) + anchor;
    // Goes through a coordinate because world pixels mean different places at different zooms. On
    // a map 300 wide with the anchor at 200 and the centre at 1000, the place is at 1050; one
    // level closer it is at 2100, and the new centre is 2100 - 200 + 150 = 2050.
    const TMapCoordinate place = MapWorldToCoordinate(under, FZoom);
    const QPointF after = MapCoordinateToWorld(place, zoom);
    const QPointF centre = after - anchor + QPointF(Width() / 2.0, Height() / 2.0);
    FLocation = MapWorldToCoordinate(centre, zoom);
    FZoom = zoom;
    ForgetPendingTiles();
    Repaint();
}

void TUxMapView::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    FDragging = true;
    FDragFrom = {x, y};
}

void TUxMapView::MouseMove(TShiftState shift, float x, float y) {
    TControl::MouseMove(shift, x, y);
    // Recorded without a drag too, since the wheel zooms about this point.
    FPointerInside = true;
    FPointer = {x, y};
    if (!FDragging) return;
    PanBy(float(x - FDragFrom.x()), float(y - FDragFrom.y()));
    // Moved along with each event, so PanBy gets the distance since the last one and not since the
    // button went down.
    FDragFrom = {x, y};
}

void TUxMapView::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    TControl::MouseUp(button, shift, x, y);
    if (button == mbLeft) FDragging = false;
}

void TUxMapView::DoMouseLeave() {
    TControl::DoMouseLeave();
    // FPointer keeps its last value, and this flag stops MouseWheel from using it; the zoom is
    // then about the middle.
    FPointerInside = false;
}

void TUxMapView::MouseWheel(TShiftState shift, int wheelDelta, bool& handled) {
    TControl::MouseWheel(shift, wheelDelta, handled);
    if (handled) return;
    // A notch (120) is one zoom level; finer wheels add up to one.
    FWheelRest += wheelDelta;
    // Division truncates towards zero, so both directions behave alike: three turns of 50 make one
    // step and leave 30, while -90 makes none and stays as it is.
    const int steps = FWheelRest / 120;
    FWheelRest -= steps * 120;
    if (steps != 0)
        ZoomAbout(FPointerInside ? FPointer : QPointF(Width() / 2.0, Height() / 2.0), FZoom + steps);
    handled = true;
}

void TUxMapView::Paint() {
    QPainter* painter = TempCanvas() ? TempCanvas()->Painter() : nullptr;
    if (!painter) return;
    painter->save();
    painter->setClipRect(QRectF(0, 0, Width(), Height()), Qt::IntersectClip);
    painter->setOpacity(painter->opacity() * AbsoluteOpacity());
    painter->fillRect(QRectF(0, 0, Width(), Height()), QColor::fromRgba(kMapLand));
    const QPointF origin = WorldOrigin();
    // The grid goes below the tiles, so it shows through only where a tile is absent.
    PaintGraticule(*painter, origin);
    // The tile server's credit stands over its tiles, not over the grid alone.
    const bool tiles = PaintTiles(*painter, origin);
    painter->setRenderHint(QPainter::Antialiasing, true);
    PaintMarkers(*painter, origin);
    const QString attribution = tiles ? MapSources().Attribution : QString();
    if (!attribution.isEmpty()) {
        QFont font = painter->font();
        font.setPixelSize(10);
        painter->setFont(font);
        // Only the size of this rectangle is used, with 3 pixels added at the sides and 1 above
        // and below; the box itself is set into the lower right corner.
        const QRectF text = painter->fontMetrics().boundingRect(attribution).adjusted(-3, -1, 3, 1);
        const QRectF box(Width() - text.width(), Height() - text.height(), text.width(), text.height());
        painter->fillRect(box, QColor(255, 255, 255, 200));
        painter->setPen(QColor(0x33, 0x33, 0x33));
        painter->drawText(box, Qt::AlignCenter, attribution);
    }
    painter->restore();
}

void TUxMapView::PaintGraticule(QPainter& painter, const QPointF& origin) const {
    const double world = MapWorldSize(FZoom);
    const double step = MapGridStep(world / 360);
    painter.setPen(QPen(QColor::fromRgba(kMapGridLine), 1));
    // Meridians: straight and evenly spaced in the projection.
    const double west = MapWorldToCoordinate(origin, FZoom).Longitude;
    const double east = MapWorldToCoordinate(origin + QPointF(Width(), 0), FZoom).Longitude;
    // Starts at the first multiple of the step inside the view, so lines keep their places while
    // the map moves. With west at 13.3 and a step of 5 that is 15.
    for (double lon = std::ceil(west / step) * step; lon <= east; lon += step) {
        // The half pixel puts a line one pixel wide on the middle of a pixel column, where it
        // stays sharp.
        const double x = std::round(MapCoordinateToWorld({0, lon}, FZoom).x() - origin.x()) + 0.5;
        painter.drawLine(QPointF(x, 0), QPointF(x, Height()));
    }
    // Parallels: further apart towards the poles.
    const double top = std::clamp(origin.y(), 0.0, world);
    const double bottom = std::clamp(origin.y() + Height(), 0.0, world);
    const double north = MapWorldToCoordinate({0, top}, FZoom).Latitude;
    const double south = MapWorldToCoordinate({0, bottom}, FZoom).Latitude;
    // Latitude grows upwards while y grows downwards, so the loop climbs from the bottom edge to
    // the top.
    for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
        const double y = std::round(MapCoordinateToWorld({lat, 0}, FZoom).y() - origin.y()) + 0.5;
        painter.drawLine(QPointF(0, y), QPointF(Width(), y));
    }
}

bool TUxMapView::PaintTiles(QPainter& painter, const QPointF& origin) {
    const TMapSources sources = MapSources();
    if (sources.TileUrlTemplate.isEmpty()) return false;
    const int count = 1 << FZoom;
    // Columns are left unbounded and may be negative or beyond the last, as the world repeats
    // sideways. Rows are cut to those that exist.
    const int firstX = int(std::floor(origin.x() / kMapTileSize));
    const int lastX = int(std::floor((origin.x() + Width()) / kMapTileSize));
    const int firstY = std::max(0, int(std::floor(origin.y() / kMapTileSize)));
    const int lastY = std::min(count - 1, int(std::floor((origin.y() + Height()) / kMapTileSize)));
    QSet<quint64> shown;
    bool drawn = false;
    for (int ty = firstY; ty <= lastY; ++ty)
        for (int tx = firstX; tx <= lastX; ++tx) {
            // The world repeats east and west.
            const int x = ((tx % count) + count) % count;
            const quint64 key = MapTileKey(x, ty);
            shown.insert(key);
            // Placed by the unwrapped column, so each copy of the world gets its own position.
            // With 4 tiles across, column -1 draws tile 3 to the left of tile 0.
            const QPointF at(tx * double(kMapTileSize) - origin.x(), ty * double(kMapTileSize) - origin.y());
            if (const auto tile = FTiles.constFind(key); tile != FTiles.cend()) {
                painter.drawImage(QRectF(at, QSizeF(kMapTileSize, kMapTileSize)), *tile);
                drawn = true;
                continue;
            }
            if (FPending.contains(key) || FFailed.contains(key)) continue;
            // Marked before the request, so neither another copy of the same tile in this pass nor
            // the next paint asks for it twice.
            FPending.insert(key);
            LoadMapImage(MapTileUrl(sources, FZoom, x, ty), MapTileCacheFile(sources, FZoom, x, ty), FTileToken,
                         [this, key](const QImage& tile) { TileArrived(key, tile); });
        }
    // Trims in bulk and not at every paint. With 12 tiles in view nothing happens up to 76 held;
    // at 77 all those out of view go.
    if (FTiles.size() > kMapTilesKept + shown.size())
        for (auto it = FTiles.begin(); it != FTiles.end();)
            it = shown.contains(it.key()) ? std::next(it) : FTiles.erase(it);
    return drawn;
}

void TUxMapView::PaintMarkers(QPainter& painter, const QPointF& origin) const {
    const double world = MapWorldSize(FZoom);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (const TMarker& marker : FMarkers) {
        // The wrap below draws each marker once: on a map 300 wide in a world of 1000, an x of
        // 1100 is moved to 100.
        QPointF at = MapCoordinateToWorld(marker.Descriptor.Position, FZoom) - origin;
        // Of the world's copies, the one nearest the middle.
        at.rx() -= std::round((at.x() - Width() / 2.0) / world) * world;
        double top = at.y();
        if (marker.Icon.isNull()) {
            DrawMapPin(painter, at);
            top -= 30;
        } else {
            // The size in logical pixels, so an icon made for a dense screen is not drawn too
            // large.
            const QSizeF size = marker.Icon.deviceIndependentSize();
            painter.drawImage(QRectF(QPointF(at.x() - size.width() / 2, at.y() - size.height()), size),
                              marker.Icon);
            top -= size.height();
        }
        if (marker.Descriptor.Title.isEmpty()) continue;
        const QRectF text = painter.fontMetrics().boundingRect(marker.Descriptor.Title).adjusted(-4, -2, 4, 2);
        const QRectF box(at.x() - text.width() / 2, top - 2 - text.height(), text.width(), text.height());
        // Set anew for each title, since DrawMapPin and the previous title leave other pens and
        // brushes behind.
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, marker.Descriptor.Title);
    }
}

KV_REFLECT(TUxMapView) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Zoom", &TUxMapView::Zoom, &TUxMapView::SetZoom);
    c.Method("ClearMarkers", &TUxMapView::ClearMarkers);
    c.Property("MarkerCount", &TUxMapView::MarkerCount);
}

} // namespace kv
