#pragma once
// The PTZ tab's decisions: how a device type is steered, the address it
// suggests, the speed a button sends and the part of the full frame a
// digitally zoomed input shows.
#include <QRectF>
#include <QString>

#include <optional>
#include <string_view>

namespace kvn {

struct Position;

// How the tab treats a device type, from its text alone.
enum class PtzGroup {
    Digital,  // pan, tilt and zoom of the picture
    Network,  // a camera reached at an address ("VISCA" or "CGI" in the text)
    Ndi,      // the NDI source's own PTZ
};

// The device types in the list's order ("None" first).
inline constexpr std::string_view kPtzDeviceTypes[] = {
    "None",       "Virtual PTZ",        "Panasonic CGI PTZ", "PTZ Optics VISCA UDP", "Sony CGI PTZ", "Sony VISCA over IP",
    "Test PTZ",   "UVC PTZ",            "iSmart VISCA UDP",  "PTZ Optics ZCAM",      "NDI PTZ",
};

PtzGroup ptzGroup(const QString& deviceType);
// The toast after Connect checked the settings of a device type.
QString ptzConnectedToast(const QString& deviceType, const QString& address);
// The address field's placeholder for a device type; empty for none.
QString ptzAddressPlaceholder(const QString& deviceType);
// The Value the move and zoom buttons send for a slider position (1 to 100).
QString ptzSpeedText(int sliderValue);
// The shown part of picture rectangle `frame` for the input's position,
// clipped to `frame`; none for a zoom of 0 or less (or not a number).
std::optional<QRectF> ptzShownRect(const QRectF& frame, const Position& position);

}  // namespace kvn
