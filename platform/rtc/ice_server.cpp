// ICE server URLs (RFC 7064 stun:, RFC 7065 turn: and turns:).
#include "platform/rtc/configuration.h"

#include <charconv>
#include <stdexcept>

namespace kvn::rtc {
namespace {

// Only ASCII letters change, whatever the process locale.
std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Takes both cases of hex digit; -1 marks anything else, which percentDecoded uses to tell an
// escape from a plain "%".
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the "%"; a cut or malformed one such as "%4" or
        // "%zz" is copied as it stands. "a%40b" becomes "a@b".
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One row per accepted scheme, with the values a URL starts from before its query and port are
// read.
struct Scheme {
    const char* name;
    IceServer::Type type;
    IceServer::RelayType relay;
    uint16_t defaultPort;
};
constexpr Scheme kSchemes[] = {
    {"stun", IceServer::Type::Stun, IceServer::RelayType::TurnUdp, 3478},
    {"turn", IceServer::Type::Turn, IceServer::RelayType::TurnUdp, 3478},
};

}  // namespace

// Takes the URL apart from the outside in: scheme, query, credentials, then host and port. Each
// step cuts its piece off `rest`, so the order matters: the host is only what remains at the end.
// A URL that cannot be read throws std::invalid_argument.
IceServer::IceServer(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos)
        throw std::invalid_argument("ICE server URL without a protocol: \"" + url + "\"");
    const std::string scheme = lower(url.substr(0, colon));
    const Scheme* found = nullptr;
    for (const Scheme& row : kSchemes)
        if (scheme == row.name)
            found = &row;
    // libnice speaks TURN over UDP and TCP only: a TLS relay it cannot
    // check is refused here rather than used in the clear.
    if (scheme == "stuns")
        throw std::invalid_argument("STUN over TLS (stuns:) is not supported");
    // The secure schemes are named before the general check so that their error says what is
    // unsupported.
    if (scheme == "turns")
        throw std::invalid_argument("TURN over TLS (turns:) is not supported");
    if (!found)
        throw std::invalid_argument("Unknown ICE server protocol \"" + scheme + "\"");
    type = found->type;
    relayType = found->relay;
    port = found->defaultPort;

    std::string rest = url.substr(colon + 1);
    if (rest.rfind("//", 0) == 0)
        rest.erase(0, 2);
    // The query goes first, so an "@" or ":" in it cannot be mistaken for credentials or a port. A
    // "?" inside a password has to be written "%3F".
    const size_t question = rest.find('?');
    if (question != std::string::npos) {
        const std::string query = lower(rest.substr(question + 1));
        rest.erase(question);
        if (query == "transport=tcp") {
            // A STUN URL accepts the parameter but keeps its relay type, which has no bearing
            // there.
            if (type == Type::Turn && relayType == RelayType::TurnUdp)
                relayType = RelayType::TurnTcp;
        } else if (query == "transport=udp") {
        } else if (type == Type::Turn) {
            // Unknown parameters are an error for TURN, while for STUN they are passed over.
            throw std::invalid_argument("Unknown ICE server URL parameter \"" + query + "\"");
        }
    }
    // The last "@" ends the credentials, so one within the password does no harm: "user:p@ss@host"
    // gives password "p@ss" and host "host".
    const size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        const std::string user = rest.substr(0, at);
        rest.erase(0, at + 1);
        const size_t separator = user.find(':');
        // Splitting comes before decoding, so an encoded ":" stays part of the name. Without a ":"
        // the whole text is the user name and the password is left alone.
        username = percentDecoded(user.substr(0, separator));
        if (separator != std::string::npos)
            password = percentDecoded(user.substr(separator + 1));
    }
    std::string portText;
    // Brackets keep an IPv6 address's own colons apart from the port's: "[::1]:3479" gives host
    // "::1" and port text "3479".
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos)
            throw std::invalid_argument("ICE server URL with an unclosed \"[\"");
        hostname = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                throw std::invalid_argument("ICE server URL with text after its address");
            portText = after.substr(1);
        }
    } else {
        const size_t portColon = rest.rfind(':');
        hostname = rest.substr(0, portColon);
        if (portColon != std::string::npos)
            portText = rest.substr(portColon + 1);
    }
    if (hostname.empty())
        throw std::invalid_argument("ICE server URL without a host");
    if (hostname.find_first_of(" /\\@") != std::string::npos)
        throw std::invalid_argument("ICE server URL with an invalid host \"" + hostname + "\"");
    if (!portText.empty() || (question == std::string::npos && !rest.empty() && rest.back() == ':')) {
        unsigned value = 0;
        const char* end = portText.data() + portText.size();
        // Parsing into a wider type lets 65536 be seen and refused before the cast to 16 bits;
        // `stop != end` refuses trailing text such as "3478x".
        auto [stop, error] = std::from_chars(portText.data(), end, value);
        if (error != std::errc() || stop != end || value == 0 || value > 65535)
            throw std::invalid_argument("Invalid ICE server port \"" + portText + "\"");
        port = static_cast<uint16_t>(value);
    }
}

IceServer::IceServer(std::string hostname, uint16_t port) : hostname(std::move(hostname)), port(port)
{
}

// The fields are taken as given, with no URL syntax: credentials are not percent-decoded here.
IceServer::IceServer(std::string hostname, uint16_t port, std::string username, std::string password,
                     RelayType relayType)
    : hostname(std::move(hostname)), port(port), type(Type::Turn), username(std::move(username)),
      password(std::move(password)), relayType(relayType)
{
}

}  // namespace kvn::rtc
