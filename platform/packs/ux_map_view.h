#pragma once
// TUxMapView: the maps pack's map, our own tile map on the scene. It shows
// the Web-Mercator world around Location at a whole Zoom (15, street level,
// unless set): the tiles of the installed sources (map_image_loader.h) over
// a plain grid of latitudes and longitudes, which is all it shows without
// tiles or where a tile has not come (yet). Dragging moves the map and the
// wheel zooms about the pointer.
//
// A marker is a pin with a title at a place. Its icon is fetched from the
// marker's address in the background; until it comes (and when it never
// does) a pin is drawn in its place. The icon stands on the place with the
// middle of its lower edge.

#include "platform/packs/map_projection.h"
#include "platform/ui/control.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <memory>
#include <vector>

namespace kv {

struct TMapMarkerDescriptor {
    TMapCoordinate Position;
    QString Title;
    // The icon's address; empty: the drawn pin.
    QString IconUrl;

    static TMapMarkerDescriptor Create(const TMapCoordinate& APosition, const QString& ATitle) {
        return {APosition, ATitle, QString()};
    }
};

class TUxMapView : public TControl {
    KV_OBJECT(TUxMapView, TControl)
public:
    static constexpr int kDefaultZoom = 15;
    static constexpr int kMaxZoom = 19;

    explicit TUxMapView(TComponent* AOwner);
    ~TUxMapView() override;

    // The place in the middle of the map.
    TMapCoordinate Location() const { return FLocation; }
    void SetLocation(const TMapCoordinate& value);
    int Zoom() const { return FZoom; }
    // Kept within 0 .. kMaxZoom.
    void SetZoom(int value);

    void AddMarker(const TMapMarkerDescriptor& ADescriptor);
    void ClearMarkers();
    int MarkerCount() const { return int(FMarkers.size()); }
    const TMapMarkerDescriptor& Markers(int index) const { return FMarkers.at(std::size_t(index)).Descriptor; }

    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseMove(TShiftState shift, float x, float y) override;
    void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseWheel(TShiftState shift, int wheelDelta, bool& handled) override;
    void DoMouseLeave() override;

protected:
    void Paint() override;

private:
    struct TMarker {
        TMapMarkerDescriptor Descriptor;
        QImage Icon;
    };
    // The world pixel at the map's top left corner.
    QPointF WorldOrigin() const;
    void PanBy(float dx, float dy);
    void ZoomAbout(const QPointF& anchor, int zoom);
    void ForgetPendingTiles();
    void PaintGraticule(QPainter& painter, const QPointF& origin) const;
    // Draws the tiles it has and asks for the others; whether it drew any.
    bool PaintTiles(QPainter& painter, const QPointF& origin);
    void PaintMarkers(QPainter& painter, const QPointF& origin) const;
    void IconArrived(const QString& url, const QImage& icon);
    void TileArrived(quint64 key, const QImage& tile);

    TMapCoordinate FLocation;
    int FZoom = kDefaultZoom;
    std::vector<TMarker> FMarkers;
    // Tiles of the current zoom by key, those asked for, those that failed.
    QHash<quint64, QImage> FTiles;
    QSet<quint64> FPending;
    QSet<quint64> FFailed;
    // Answers for a freed map are dropped (icons); tile answers also when
    // the zoom has changed since (a new token each time).
    std::shared_ptr<int> FAlive;
    std::shared_ptr<int> FTileToken;
    bool FDragging = false;
    QPointF FDragFrom;
    bool FPointerInside = false;
    QPointF FPointer;
    int FWheelRest = 0;
};

} // namespace kv
