#pragma once
// One ICE candidate (RFC 8839 "candidate" attribute), as carried in SDP or
// trickled: "candidate:<foundation> <component> <transport> <priority>
// <address> <port> typ <type> [raddr <a> rport <p>] [tcptype <t>] ...".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvn::rtc {

class Candidate {
public:
    enum class Type { Unknown, Host, ServerReflexive, PeerReflexive, Relayed };
    enum class TransportType { Unknown, Udp, TcpActive, TcpPassive, TcpSo, TcpUnknown };
    enum class Family { Unresolved, Ipv4, Ipv6 };

    Candidate() = default;
    // Reads the attribute text, with or without "a=" and "candidate:";
    // throws std::invalid_argument with the reason when it is malformed.
    explicit Candidate(const std::string& candidate, std::string mid = {});

    const std::string& foundation() const { return foundation_; }
    uint32_t component() const { return component_; }
    uint32_t priority() const { return priority_; }
    Type type() const { return type_; }
    TransportType transportType() const { return transport_; }
    const std::string& address() const { return address_; }
    uint16_t port() const { return port_; }
    // An IP literal (not a host name such as an mDNS ".local" one).
    Family family() const;
    bool isResolved() const { return family() != Family::Unresolved; }
    const std::optional<std::string>& relatedAddress() const { return relatedAddress_; }
    std::optional<uint16_t> relatedPort() const { return relatedPort_; }

    const std::string& mid() const { return mid_; }
    void hintMid(std::string mid);

    // Edits a dialect makes: the candidate reached at another address and
    // port (a relay in front of it) and of another type, without its raddr
    // and rport, without its further extensions ("generation 0", ...).
    void changeAddress(std::string address, uint16_t port);
    void setType(Type type) { type_ = type; }
    void clearRelated();
    void clearExtensions() { extensions_.clear(); }

    // "candidate:..." (no "a=").
    std::string candidate() const;
    // "a=candidate:...".
    operator std::string() const { return "a=" + candidate(); }
    bool operator==(const Candidate& other) const;

    static const char* typeName(Type type);

private:
    std::string foundation_;
    uint32_t component_ = 1;
    std::string transportText_ = "UDP";
    TransportType transport_ = TransportType::Udp;
    uint32_t priority_ = 0;
    std::string address_;
    uint16_t port_ = 0;
    Type type_ = Type::Unknown;
    std::optional<std::string> relatedAddress_;
    std::optional<uint16_t> relatedPort_;
    std::vector<std::string> extensions_;  // "tcptype active", "generation 0", ... as read
    std::string mid_;
};

}  // namespace kvn::rtc
