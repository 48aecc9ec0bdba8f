/*
 * Decides from plain values how the PTZ tab treats a device type, and which part of a frame a
 * zoomed picture shows. The functions keep no state and can be called in any order; the toast
 * reuses the grouping, so its wording follows the same text tests as the tab.
 */
#include "ui/inputsettings/ptz_rules.h"

#include "model/layer_settings.h"

#include <cmath>

namespace kvn {

PtzGroup ptzGroup(const QString& deviceType)
{
    // Any text with neither word that is not exactly "NDI PTZ", an empty one included, falls
    // through to Digital.
    if (deviceType.contains(QStringLiteral("VISCA")) || deviceType.contains(QStringLiteral("CGI")))
        return PtzGroup::Network;
    return deviceType == QStringLiteral("NDI PTZ") ? PtzGroup::Ndi : PtzGroup::Digital;
}

QString ptzConnectedToast(const QString& deviceType, const QString& address)
{
    struct Toast {
        PtzGroup group;
        const char* text;
    };
    constexpr Toast kToasts[] = {{PtzGroup::Network, "PTZ: %1 commands go to %2"},
                                 {PtzGroup::Ndi, "PTZ: the NDI source is controlled over NDI"},
                                 {PtzGroup::Digital, "PTZ: digital pan / tilt / zoom of the picture"}};
    const PtzGroup group = ptzGroup(deviceType);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the device type is
    // left as text.
    for (const Toast& toast : kToasts)
        if (toast.group == group)
            return group == PtzGroup::Network ? QString::fromUtf8(toast.text).arg(deviceType, address)
                                              : QString::fromUtf8(toast.text);
    return {};
}

QString ptzAddressPlaceholder(const QString& deviceType)
{
    struct Suggestion {
        const char* contains;
        const char* address;
    };
    constexpr Suggestion kSuggestions[] = {
        {"Panasonic", "192.168.1.100"}, {"Sony", "192.168.1.100:52381"}, {"VISCA", "192.168.1.100:1259"}};
    // The first match wins, so order matters: "Sony VISCA over IP" also contains "VISCA" but gets
    // port 52381 from the Sony row.
    for (const Suggestion& suggestion : kSuggestions)
        if (deviceType.contains(QString::fromUtf8(suggestion.contains)))
            return QString::fromUtf8(suggestion.address);
    return {};
}

QString ptzSpeedText(int sliderValue)
{
    // Six significant digits without trailing zeros: 50 gives "0.5", 100 gives "1".
    return QString::number(sliderValue / 100.0, 'g', 6);
}

std::optional<QRectF> ptzShownRect(const QRectF& frame, const Position& position)
{
    const double zx = position.zoom * position.zoomX;
    const double zy = position.zoom * position.zoomY;
    // Written as !(z > 0) so that NaN, which fails every comparison, is turned away before the
    // divisions below.
    if (!(zx > 0) || !(zy > 0) || !std::isfinite(position.panX) || !std::isfinite(position.panY))
        return std::nullopt;
    const double w = frame.width();
    const double h = frame.height();
    // In a 320 wide frame at x 0 with zoom 2 and panX 0.5, x is 320 * (0.5 - 0.125 - 0.25) = 40
    // and the width 160. A positive panX shifts the part left, a positive panY shifts it down.
    const QRectF shown(frame.x() + w * (0.5 - position.panX / (2 * zx) - 0.5 / zx),
                       frame.y() + h * (0.5 + position.panY / (2 * zy) - 0.5 / zy), w / zx, h / zy);
    // A zoom below 1 gives a part larger than the frame, which is cut to the frame. A part panned
    // wholly outside gives an empty rectangle, not nullopt.
    return shown.intersected(frame);
}

}  // namespace kvn
