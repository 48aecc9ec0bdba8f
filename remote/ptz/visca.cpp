// The VISCA sender: the bytes of each PTZ name, the VISCA over IP header
// with its process-wide sequence number, one shared UDP socket.
#include "remote/ptz/ptz.h"

#include "model/api_error.h"

#include <QHostInfo>
#include <QUdpSocket>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace kvn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pan/tilt drive 81 01 06 01 VV WW PP TT FF: the direction bytes.
struct ViscaMove {
    std::string_view name;
    std::uint8_t pan;
    std::uint8_t tilt;
};
constexpr ViscaMove kViscaMoves[] = {
    {"PTZMoveLeft", 0x01, 0x03},     {"PTZMoveRight", 0x02, 0x03},    {"PTZMoveUp", 0x03, 0x01},
    {"PTZMoveDown", 0x03, 0x02},     {"PTZMoveUpLeft", 0x01, 0x01},   {"PTZMoveUpRight", 0x02, 0x01},
    {"PTZMoveDownLeft", 0x01, 0x02}, {"PTZMoveDownRight", 0x02, 0x02}, {"PTZMoveStop", 0x03, 0x03},
};

// Commands whose last byte before FF is the zoom / focus speed p (0x20 + p
// or 0x30 + p), or fixed bytes.
enum class Tail : std::uint8_t { fixed, far, near };
struct ViscaFixed {
    std::string_view name;
    Bytes bytes;  // without the final FF
    Tail tail;
};
const ViscaFixed kViscaFixed[] = {
    {"PTZHome", {0x81, 0x01, 0x06, 0x04}, Tail::fixed},
    {"PTZZoomIn", {0x81, 0x01, 0x04, 0x07}, Tail::far},
    {"PTZZoomOut", {0x81, 0x01, 0x04, 0x07}, Tail::near},
    {"PTZZoomStop", {0x81, 0x01, 0x04, 0x07, 0x00}, Tail::fixed},
    {"PTZFocusFar", {0x81, 0x01, 0x04, 0x08}, Tail::far},
    {"PTZFocusNear", {0x81, 0x01, 0x04, 0x08}, Tail::near},
    {"PTZFocusStop", {0x81, 0x01, 0x04, 0x08, 0x00}, Tail::fixed},
    {"PTZFocusAuto", {0x81, 0x01, 0x04, 0x38, 0x02}, Tail::fixed},
    {"PTZFocusManual", {0x81, 0x01, 0x04, 0x38, 0x03}, Tail::fixed},
    {"PTZTallyOn", {0x81, 0x01, 0x7E, 0x01, 0x0A, 0x00, 0x02}, Tail::fixed},
    {"PTZTallyOff", {0x81, 0x01, 0x7E, 0x01, 0x0A, 0x00, 0x03}, Tail::fixed},
};

std::uint8_t scaled(double v, double range) { return std::uint8_t(std::lround(range * v)); }

struct Datagram {
    QByteArray bytes;
    quint16 port = 0;
};

struct Sender {
    std::unique_ptr<QUdpSocket> socket;
    std::uint32_t sequence = 0;
    PtzResolver resolver;
    // System lookups run in the background: the addresses found, and the
    // datagrams waiting for a name's answer.
    std::map<QString, QHostAddress> found;
    std::map<QString, std::vector<Datagram>> waiting;
};

Sender& sender()
{
    static Sender instance;
    return instance;
}

QHostAddress firstAddress(const QHostInfo& info)
{
    const QList<QHostAddress> found = info.addresses();
    for (const QHostAddress& address : found)
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    return found.isEmpty() ? QHostAddress() : found.first();
}

// Sends to a name once the system's lookup answers, so that a slow or
// absent name server never holds the GUI thread; a name that does not
// resolve is logged and looked up again by the next command.
void sendWhenFound(const QString& host, Datagram datagram)
{
    Sender& s = sender();
    std::vector<Datagram>& queue = s.waiting[host];
    queue.push_back(std::move(datagram));
    if (queue.size() > 1)
        return;  // a lookup is under way
    QHostInfo::lookupHost(host, s.socket.get(), [host](const QHostInfo& info) {
        Sender& s = sender();
        const std::vector<Datagram> queued = std::move(s.waiting[host]);
        s.waiting.erase(host);
        const QHostAddress address = firstAddress(info);
        if (address.isNull()) {
            qWarning("PTZ: unknown camera address %s", qPrintable(host));
            return;
        }
        s.found[host] = address;
        for (const Datagram& d : queued)
            s.socket->writeDatagram(d.bytes, address, d.port);
    });
}

}  // namespace

void setPtzResolver(PtzResolver resolver) { sender().resolver = std::move(resolver); }

std::optional<Bytes> viscaPayload(std::string_view name, double speed, int preset)
{
    const double v = std::isfinite(speed) ? std::clamp(speed, 0.0, 1.0) : 0.5;
    for (const ViscaMove& move : kViscaMoves)
        if (move.name == name)
            return Bytes{0x81, 0x01, 0x06, 0x01, std::uint8_t(scaled(v, 23) + 1), std::uint8_t(scaled(v, 19) + 1),
                         move.pan, move.tilt, 0xFF};
    for (const ViscaFixed& command : kViscaFixed) {
        if (command.name != name)
            continue;
        Bytes bytes = command.bytes;
        if (command.tail != Tail::fixed)
            bytes.push_back(std::uint8_t((command.tail == Tail::far ? 0x20 : 0x30) + scaled(v, 7)));
        bytes.push_back(0xFF);
        return bytes;
    }
    const bool recall = name == "PTZMemoryRecall";
    if ((recall || name == "PTZMemorySet") && preset >= 0)
        return Bytes{0x81, 0x01, 0x04, 0x3F, std::uint8_t(recall ? 0x02 : 0x01), std::uint8_t(preset & 0x7F), 0xFF};
    return std::nullopt;
}

bool ptzCommand(const std::string& host, int port, bool ipHeader, const std::string& name, double speed, int preset)
{
    const std::optional<Bytes> payload = viscaPayload(name, speed, preset);
    if (!payload)
        return false;
    Sender& s = sender();
    if (!s.socket)
        s.socket = std::make_unique<QUdpSocket>();
    const QString hostName = QString::fromStdString(host);
    QHostAddress address;
    const bool literal = address.setAddress(hostName);
    if (!literal && s.resolver)
        address = s.resolver(hostName);
    else if (!literal)
        if (const auto it = s.found.find(hostName); it != s.found.end())
            address = it->second;
    const bool lookUp = !literal && !s.resolver && address.isNull();
    if ((address.isNull() && !lookUp) || port < 1 || port > 65535)
        throw ApiError("PTZ: unknown camera address " + host);
    QByteArray datagram;
    if (ipHeader) {
        const std::uint32_t sequence = ++s.sequence;
        const auto length = std::uint16_t(payload->size());
        datagram.append(char(0x01)).append(char(0x00));
        datagram.append(char(length >> 8)).append(char(length & 0xFF));
        for (const int shift : {24, 16, 8, 0})
            datagram.append(char((sequence >> shift) & 0xFF));
    }
    datagram.append(reinterpret_cast<const char*>(payload->data()), qsizetype(payload->size()));
    if (lookUp)
        sendWhenFound(hostName, {datagram, quint16(port)});
    else
        s.socket->writeDatagram(datagram, address, quint16(port));
    return true;
}

}  // namespace kvn
