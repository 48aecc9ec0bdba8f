// ICE server URLs: what is read from them and what is refused, with why.
#include "platform/rtc/configuration.h"

#include <gtest/gtest.h>

namespace kvn::rtc {
namespace {

// The IceServer constructor does the parsing, and the rows compare the fields it fills. The scheme
// is read in any case, "//" after it is allowed, and the brackets around an IPv6 address are not
// part of the host.
TEST(IceServer, ReadsUrls)
{
    struct Case {
        const char* url;
        IceServer::Type type;
        const char* host;
        // A URL without a port gives 3478, for STUN and TURN alike.
        uint16_t port;
        const char* user;
        // Percent escapes are decoded after the URL is split: "s%40cret" gives "s@cret", and its
        // escaped "@" does not end the credentials early.
        const char* password;
        // TurnUdp unless the URL says transport=tcp; the STUN rows just show that default.
        IceServer::RelayType relay;
    };
    using T = IceServer::Type;
    using R = IceServer::RelayType;
    const Case cases[] = {
        {"stun:stun.example.org", T::Stun, "stun.example.org", 3478, "", "", R::TurnUdp},
        {"STUN:192.0.2.1:19302", T::Stun, "192.0.2.1", 19302, "", "", R::TurnUdp},
        {"stun:[2001:db8::1]:3479", T::Stun, "2001:db8::1", 3479, "", "", R::TurnUdp},
        {"turn:relay.example.org?transport=tcp", T::Turn, "relay.example.org", 3478, "", "", R::TurnTcp},
        {"turn:alice:s%40cret@192.0.2.9:3480?transport=udp", T::Turn, "192.0.2.9", 3480, "alice", "s@cret", R::TurnUdp},
        {"turn://bob@relay:1234", T::Turn, "relay", 1234, "bob", "", R::TurnUdp},
    };
    for (const Case& c : cases) {
        const IceServer server(c.url);
        EXPECT_EQ(server.type, c.type) << c.url;
        EXPECT_EQ(server.hostname, c.host) << c.url;
        EXPECT_EQ(server.port, c.port) << c.url;
        EXPECT_EQ(server.username, c.user) << c.url;
        EXPECT_EQ(server.password, c.password) << c.url;
        EXPECT_EQ(server.relayType, c.relay) << c.url;
    }
}

// A refusal is a std::invalid_argument from the constructor, so no half-read server comes out of a
// bad URL. For ports, 0 and 65536 lie just outside the range, "12ab" has a number with text after
// it, and "host:" has a colon with nothing behind it.
TEST(IceServer, RefusesWithItsReason)
{
    struct Case {
        const char* url;
        // A part of the message, not all of it, so the wording around it may change.
        const char* reason;
    };
    const Case cases[] = {
        {"relay.example.org", "without a protocol"},
        {"http://relay.example.org", "Unknown ICE server protocol \"http\""},
        {"stuns:relay.example.org", "STUN over TLS"},
        {"turns:relay.example.org", "TURN over TLS"},
        {"turn:", "without a host"},
        {"stun:host:0", "Invalid ICE server port \"0\""},
        {"stun:host:65536", "Invalid ICE server port"},
        {"stun:host:12ab", "Invalid ICE server port"},
        {"stun:host:", "Invalid ICE server port"},
        {"turn:host?transport=sctp", "Unknown ICE server URL parameter"},
        {"stun:[2001:db8::1", "unclosed"},
        {"stun:bad host", "invalid host"},
    };
    for (const Case& c : cases) {
        try {
            IceServer server(c.url);
            // Reached when the constructor did not throw. It records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << c.url << " was read as " << server.hostname;
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.url << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace kvn::rtc
