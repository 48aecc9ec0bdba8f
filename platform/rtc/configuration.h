#pragma once
// How a peer connection reaches its peer: ICE servers, local address and
// ports, candidate policy, negotiation.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvn::rtc {

struct IceServer {
    enum class Type { Stun, Turn };
    enum class RelayType { TurnUdp, TurnTcp };

    // "stun:host[:port]" or "turn:[user[:password]@]host[:port][?transport=udp|tcp]",
    // an IPv6 host in brackets, port 3478 unless told. Throws
    // std::invalid_argument with the reason when the URL is refused (TLS
    // relays, "stuns:" and "turns:", among them).
    explicit IceServer(const std::string& url);
    IceServer(std::string hostname, uint16_t port);
    IceServer(std::string hostname, uint16_t port, std::string username, std::string password,
              RelayType relayType = RelayType::TurnUdp);

    std::string hostname;
    uint16_t port = 3478;
    Type type = Type::Stun;
    std::string username;
    std::string password;
    RelayType relayType = RelayType::TurnUdp;
};

enum class CertificateType { Default, Ecdsa };
enum class TransportPolicy { All, Relay };

struct Configuration {
    std::vector<IceServer> iceServers;
    // The local address ICE binds to; unset: every address of the machine.
    std::optional<std::string> bindAddress;
    CertificateType certificateType = CertificateType::Default;  // one ECDSA P-256 certificate per process
    TransportPolicy iceTransportPolicy = TransportPolicy::All;
    bool enableIceTcp = false;
    // With a single port (begin == end): share that UDP port with every other
    // connection that asks for it (connections told apart by their ICE user
    // fragments and addresses).
    bool enableIceUdpMux = false;
    // Off: applying a remote offer makes the local answer at once.
    bool disableAutoNegotiation = false;
    uint16_t portRangeBegin = 1024;
    uint16_t portRangeEnd = 65535;
    std::optional<size_t> mtu;             // DTLS and packetizer payload size; 1200 unless told
    std::optional<size_t> maxMessageSize;  // data channels
};

}  // namespace kvn::rtc
