#pragma once
// The thread form's map: the place a thread was recorded at, as one pin in
// a map that fills the layout of the place's input.

#include "platform/packs/ux_map_view.h"

#include <QString>

namespace kv {

class TComponent;
class TControl;

// The marker's title.
inline constexpr const char* kRecordLocationTitle = "Record Location";

// The pin icon's address on the pin host (the setting MapPinIconHost, a
// host that is spoken https, or an address with its own scheme); empty
// without a host.
QString MapPinIconAddress();

// Shows APlaceText ("latitude|longitude", decimals with "." or ",") as the
// one marker of the map in AMapView, centred, the zoom left as it is. The map
// is made on first use, owned by AOwnerForm and filling AHostLayout, and
// stored in AMapView. "0|0" and "00|00" mean no place: the device's
// (LocationValue) is shown instead; with neither the map stays as it is.
// A text without "|" is both latitude and longitude. A text that is no
// place raises EConvertError before anything changes, also a latitude
// beyond +-90 or a longitude beyond +-180.
void ShowRecordLocationOnMap(TComponent* AOwnerForm, TUxMapView*& AMapView, TControl* AHostLayout,
                             const QString& APlaceText);

} // namespace kv
