/*
 * Turns the text of an ICE candidate into fields and back. The constructor cuts the text into
 * words, checks the eight fixed ones, sorts the rest into related address, related port and
 * extensions, and settles the transport last, since for TCP it depends on a tcptype among the
 * extensions. candidate() joins the fields again with the transport's spelling and the extensions
 * as read, and comparison goes by that text. The edit methods change stored fields, so the next
 * candidate() call shows them.
 */
#include "platform/rtc/candidate.h"

#include <arpa/inet.h>

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace kvn::rtc {
namespace {

struct TypeName {
    Candidate::Type type;
    const char* name;
};
constexpr TypeName kCandidateTypes[] = {
    {Candidate::Type::Host, "host"},
    {Candidate::Type::ServerReflexive, "srflx"},
    {Candidate::Type::PeerReflexive, "prflx"},
    {Candidate::Type::Relayed, "relay"},
};

// True only when the whole text is one number that fits: "12x" leaves `at` short of the end, and
// 5000000000 overflows a uint32_t and sets the error.
template <typename Number>
bool readNumber(const std::string& text, Number& out)
{
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end && !text.empty();
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

Candidate::Candidate(const std::string& candidate, std::string mid) : mid_(std::move(mid))
{
    std::string text = candidate;
    if (text.rfind("a=", 0) == 0)
        text.erase(0, 2);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.rfind("candidate:", 0) != 0)
        throw std::invalid_argument("Not an ICE candidate: no \"candidate:\"");
    // Past the 10 characters of "candidate:", the text "7 1 UDP 100 a.local 5000 typ host" gives
    // words[0] = "7" up to words[7] = "host". At most 64 words are kept.
    std::istringstream in(text.substr(10));
    std::vector<std::string> words;
    for (std::string word; in >> word && words.size() < 64;)
        words.push_back(word);
    if (words.size() < 8 || words[6] != "typ")
        throw std::invalid_argument("Malformed ICE candidate");
    foundation_ = words[0];
    uint32_t port = 0;
    if (foundation_.size() > 32 || !readNumber(words[1], component_) || component_ < 1 || component_ > 256 ||
        !readNumber(words[3], priority_) || !readNumber(words[5], port) || port > 65535 || words[4].empty() ||
        words[4].size() > 255)
        throw std::invalid_argument("Malformed ICE candidate");
    port_ = static_cast<uint16_t>(port);
    transportText_ = words[2];
    address_ = words[4];
    const std::string typeText = lower(words[7]);
    for (const TypeName& row : kCandidateTypes)
        if (typeText == row.name)
            type_ = row.type;
    if (type_ == Type::Unknown)
        throw std::invalid_argument("Unknown ICE candidate type " + words[7]);

    std::string tcpType;
    // Key and value pairs follow the type; a last key without a value is dropped. An rport that is
    // no number up to 65535 is ignored, and the candidate still stands.
    for (size_t i = 8; i + 1 < words.size(); i += 2) {
        const std::string& key = words[i];
        const std::string& value = words[i + 1];
        if (key == "raddr") {
            relatedAddress_ = value;
        } else if (key == "rport") {
            uint32_t related = 0;
            if (readNumber(value, related) && related <= 65535)
                relatedPort_ = static_cast<uint16_t>(related);
        } else {
            // Kept twice: here to choose the transport below, and among the extensions so that
            // candidate() writes it out again.
            if (key == "tcptype")
                tcpType = lower(value);
            extensions_.push_back(key + ' ' + value);
        }
    }
    const std::string transport = lower(transportText_);
    if (transport == "udp")
        transport_ = TransportType::Udp;
    else if (transport != "tcp")
        transport_ = TransportType::Unknown;
    else if (tcpType == "active")
        transport_ = TransportType::TcpActive;
    else if (tcpType == "passive")
        transport_ = TransportType::TcpPassive;
    else if (tcpType == "so")
        transport_ = TransportType::TcpSo;
    else
        transport_ = TransportType::TcpUnknown;
}

// Only parses the text, without a name lookup; 16 bytes hold either kind of address.
Candidate::Family Candidate::family() const
{
    unsigned char buffer[16];
    if (inet_pton(AF_INET, address_.c_str(), buffer) == 1)
        return Family::Ipv4;
    if (inet_pton(AF_INET6, address_.c_str(), buffer) == 1)
        return Family::Ipv6;
    return Family::Unresolved;
}

// A mid that is already set wins over the hint.
void Candidate::hintMid(std::string mid)
{
    if (mid_.empty())
        mid_ = std::move(mid);
}

void Candidate::changeAddress(std::string address, uint16_t port)
{
    address_ = std::move(address);
    port_ = port;
}

void Candidate::clearRelated()
{
    relatedAddress_.reset();
    relatedPort_.reset();
}

std::string Candidate::candidate() const
{
    std::string out = "candidate:" + foundation_ + ' ' + std::to_string(component_) + ' ' + transportText_ + ' ' +
                      std::to_string(priority_) + ' ' + address_ + ' ' + std::to_string(port_) + " typ " +
                      typeName(type_);
    if (relatedAddress_)
        out += " raddr " + *relatedAddress_;
    if (relatedPort_)
        out += " rport " + std::to_string(*relatedPort_);
    for (const std::string& extension : extensions_)
        out += ' ' + extension;
    return out;
}

// The type is written from the table, so "HOST" and "host" compare equal, while "UDP" and "udp"
// differ because the transport keeps its spelling.
bool Candidate::operator==(const Candidate& other) const
{
    return candidate() == other.candidate() && mid_ == other.mid_;
}

const char* Candidate::typeName(Type type)
{
    for (const TypeName& row : kCandidateTypes)
        if (row.type == type)
            return row.name;
    return "unknown";
}

}  // namespace kvn::rtc
