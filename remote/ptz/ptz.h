#pragma once
// PTZ cameras: where an input's commands go, the VISCA sender the NDI
// module also calls, and the Panasonic AW commands. GUI thread.
#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct InputState;

struct PtzTarget {
    enum class Kind : std::uint8_t { none, viscaUdp, viscaIp, panasonic, digital };
    Kind kind = Kind::none;
    std::string host;
    int port = 0;  // -1: the address named a port outside 1 to 65535
};

// The camera behind `input`, from its PTZ settings, computed for every command.
PtzTarget ptzTarget(const InputState& input);
// Host and port of an address text; the port stays `defaultPort` unless one is named.
void parseAddress(std::string_view address, int defaultPort, PtzTarget& target);

// The VISCA bytes of `name` (speed clamped to 0 to 1; the memory names need
// a preset of 0 or more); none when the name has no VISCA form.
std::optional<std::vector<std::uint8_t>> viscaPayload(std::string_view name, double speed, int preset);
// Builds the VISCA bytes of `name` and sends them in one datagram to
// host:port, behind the 8-byte VISCA over IP header when `ipHeader`. False
// when the name has no VISCA form (nothing looked up or sent); throws
// kvn::ApiError "PTZ: unknown camera address …" when the host does not resolve
// (a name the system looks up is sent to once it answers; one that does not
// resolve is logged).
bool ptzCommand(const std::string& host, int port, bool ipHeader, const std::string& name, double speed, int preset);

// Name lookups of camera hosts, answered at once (tests); without one the
// system looks names up in the background and the addresses are kept.
// A null address: the name does not resolve.
using PtzResolver = std::function<QHostAddress(const QString& host)>;
void setPtzResolver(PtzResolver resolver);  // empty: the system resolver again

// The Panasonic AW command text of `name` ("#PTS2550"); none when it has none.
std::optional<std::string> panasonicCommandText(std::string_view name, double speed, int preset);
// Builds the command of `name` and queues it for the camera (one request in
// flight per camera, waiting moves collapse to the latest); false when the
// name has none. Throws "PTZ: unknown camera address …" for a host a URL cannot hold.
bool panasonicCommand(const PtzTarget& target, const std::string& name, double speed, int preset);

// The speed a call's Value gives: its leading finite number, else the
// `fallback`; 0 or less becomes 0.5.
double ptzSpeed(std::string_view value, double fallback);

inline constexpr const char* kPtzNoAddress = "PTZ: set the camera address in Input Settings ▸ PTZ";

}  // namespace kvn
