// Where an input's PTZ commands go: the kind from the device type, host and
// port from the address.
#include "remote/ptz/ptz.h"

#include "engine/function_values.h"
#include "model/input_kinds.h"
#include "model/input_state.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace kvn {
namespace {

// Finds the protocol, host and port for an input's commands. ptzTarget looks the device type up by
// exact text; a match supplies the kind and the default port, and parseAddress fills in the rest
// from the address. Without a match the input gets digital PTZ, or no target when it is an NDI
// source left to its own control. ptzSpeed separately settles the speed of a call.
struct DeviceKind {
    std::string_view deviceType;
    PtzTarget::Kind kind;
    int defaultPort;
};
constexpr DeviceKind kDeviceKinds[] = {
    {"PTZ Optics VISCA UDP", PtzTarget::Kind::viscaUdp, 1259},
    {"iSmart VISCA UDP", PtzTarget::Kind::viscaUdp, 1259},
    {"Sony VISCA over IP", PtzTarget::Kind::viscaIp, 52381},
    {"Sony CGI PTZ", PtzTarget::Kind::viscaIp, 52381},
    {"Panasonic CGI PTZ", PtzTarget::Kind::panasonic, 80},
};

}  // namespace

void parseAddress(std::string_view address, int defaultPort, PtzTarget& target)
{
    static const QRegularExpression scheme(QStringLiteral("^[a-z]+://"));
    QString text = QString::fromUtf8(address.data(), qsizetype(address.size())).trimmed();
    text.remove(scheme);
    // The path goes before the port is looked for, so a colon in it cannot be taken for the
    // port's: "cam1:8080/a:b" gives host cam1 and port 8080.
    if (const qsizetype slash = text.indexOf(u'/'); slash >= 0)
        text.truncate(slash);
    target.port = defaultPort;
    if (const qsizetype colon = text.lastIndexOf(u':'); colon > 0) {
        const QString digits = text.mid(colon + 1);
        bool ok = false;
        const qlonglong port = digits.toLongLong(&ok);
        // "cam1:70000" gives -1, which panasonicCommand refuses; "cam1:0" and "cam1:x" keep the
        // default port. The host is cam1 in all three.
        if (ok && port > 65535)
            target.port = -1;  // a wrapped port would reach some other service
        else if (ok && port > 0)
            target.port = int(port);
        text.truncate(colon);
    }
    target.host = text.toStdString();
}

PtzTarget ptzTarget(const InputState& input)
{
    const PtzState settings = input.ptz.value_or(PtzState{});
    PtzTarget target;
    const auto* row = std::find_if(std::begin(kDeviceKinds), std::end(kDeviceKinds),
                                   [&](const DeviceKind& k) { return k.deviceType == settings.deviceType; });
    if (row != std::end(kDeviceKinds)) {
        target.kind = row->kind;
        parseAddress(settings.address, row->defaultPort, target);
        return target;
    }
    const bool ndiControl = settings.deviceType == "None" || settings.deviceType == "NDI PTZ";
    // An NDI source steers its own camera: the kind that picks NDI sources.
    const bool ndiInput = inputKind(input.type).sourcePicker == SourcePicker::Ndi;
    // With none, handlePtzFunction declines the call, which leaves it to the other module
    // handlers.
    target.kind = ndiControl && ndiInput ? PtzTarget::Kind::none : PtzTarget::Kind::digital;
    return target;
}

double ptzSpeed(std::string_view value, double fallback)
{
    double speed = fallback;
    if (!value.empty()) {
        // Only an empty value keeps the fallback; text without a finite number ends as 0 and so
        // becomes 0.5.
        speed = 0;
        double read = 0;
        if (readNumberText(value, read) == NumberText::Finite)
            speed = read;
    }
    return speed > 0 ? speed : 0.5;
}

}  // namespace kvn
