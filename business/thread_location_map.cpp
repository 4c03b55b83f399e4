/*
 * Turns a "latitude|longitude" text into a single pin on a map control that is made on demand.
 * ShowRecordLocationOnMap chooses the text, falling back to the application object's location
 * value, lets ReadPlaceText parse and range-check it, then replaces the marker and moves the map.
 * The caller keeps the map pointer between calls, so later calls reuse the control.
 */
#include "business/thread_location_map.h"

#include "cloud/cloud_settings.h"
#include "environment/application_object.h"
#include "platform/base/number_helpers.h"
#include "platform/base/text_helpers.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"

#include <cmath>

namespace kv {

namespace {

// The place in the text, read with the application's format settings.
TMapCoordinate ReadPlaceText(const QString& APlace) {
    // Both marks become the separator StrToFloat expects: with "." as separator, "41,5|29.25"
    // reads as 41.5 and 29.25.
    const QString separator(DecimalSeparatorChar());
    QString text = APlace;
    text.replace(QLatin1Char('.'), separator);
    text.replace(QLatin1Char(','), separator);
    const TMapCoordinate place{StrToFloat(TextBefore(text, QStringLiteral("|"))),
                               StrToFloat(TextAfter(text, QStringLiteral("|")))};
    // Written this way round so that NaN fails as well.
    if (!(std::abs(place.Latitude) <= 90) || !(std::abs(place.Longitude) <= 180))
        throw EConvertError(QStringLiteral("'%1' is no place: the latitude lies within -90 .. 90 and the longitude "
                                           "within -180 .. 180")
                                .arg(APlace));
    return place;
}

} // namespace

QString MapPinIconAddress() {
    QString base = CloudSettings().MapPinIconHost.trimmed();
    if (base.isEmpty()) return QString();
    // A host without a scheme gets https; one that has a scheme keeps it.
    if (!base.contains(QLatin1String("://"))) base = QStringLiteral("https://") + base;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QStringLiteral("/api/v1/pin?text=P&size=24&hoffset=1");
}

void ShowRecordLocationOnMap(TComponent* AOwnerForm, TUxMapView*& AMapView, TControl* AHostLayout,
                             const QString& APlaceText) {
    if (!AMapView) {
        AMapView = new TUxMapView(AOwnerForm);
        AMapView->SetParent(AHostLayout);
        AMapView->SetAlign(TAlignLayout::Client);
    }
    QString place = APlaceText.trimmed();
    // Only these two spellings count as no place; "0.0|0" would be shown as a real one.
    if (place == QLatin1String("00|00") || place == QLatin1String("0|0")) place.clear();
    if (place.isEmpty() && AppObject()) place = AppObject()->FLocationValue;
    // The map already exists by now, so without a place it stays visible with whatever it showed.
    if (place.trimmed().isEmpty()) return;
    // Read before the old marker goes: a text that is no place leaves the map as it was.
    const TMapCoordinate at = ReadPlaceText(place);
    AMapView->ClearMarkers();
    TMapMarkerDescriptor marker = TMapMarkerDescriptor::Create(at, QString::fromLatin1(kRecordLocationTitle));
    marker.IconUrl = MapPinIconAddress();
    AMapView->AddMarker(marker);
    AMapView->SetLocation(at);
}

} // namespace kv
