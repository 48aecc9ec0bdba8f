// The shared UDP port's lite ICE agent, checked from a raw socket with
// libnice's STUN code: what it answers, what it drops (floods, strangers,
// forged checks) and the role it insists on.
#include "connection_pair.h"

#include "platform/rtc/impl/udp_mux.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stun/stunagent.h>
#include <stun/usages/ice.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <thread>

namespace kvn::rtc::test {
namespace {

const std::string kGuestUfrag = "gues";
const std::string kGuestPwd = "guestpasswordguestpassw";

std::string guestOffer()
{
    return "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0\r\n"
           "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=mid:0\r\na=sendrecv\r\na=rtcp-mux\r\n"
           "a=ice-ufrag:" + kGuestUfrag + "\r\na=ice-pwd:" + kGuestPwd + "\r\n"
           "a=fingerprint:sha-256 52:3C:E7:41:60:21:3C:96:12:46:A9:3B:03:20:0A:FC:B0:47:90:12:C7:0D:06:E4:40:04:A3:0A:30:F1:22:6D\r\n"
           "a=setup:actpass\r\na=rtpmap:96 VP8/90000\r\n";
}

uint16_t known[] = {STUN_ATTRIBUTE_USERNAME, STUN_ATTRIBUTE_MESSAGE_INTEGRITY, STUN_ATTRIBUTE_ERROR_CODE,
                    STUN_ATTRIBUTE_XOR_MAPPED_ADDRESS, 0};

// A guest with a socket of its own that speaks STUN to the shared port.
class RawGuest {
public:
    explicit RawGuest(uint16_t port) : fd_(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        target_.sin_family = AF_INET;
        target_.sin_port = htons(port);
        target_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        stun_agent_init(&agent_, known, STUN_COMPATIBILITY_RFC5389,
                        static_cast<StunAgentUsageFlags>(STUN_AGENT_USAGE_SHORT_TERM_CREDENTIALS |
                                                         STUN_AGENT_USAGE_USE_FINGERPRINT));
    }
    ~RawGuest() { close(fd_); }

    void send(const std::vector<uint8_t>& data)
    {
        sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&target_), sizeof target_);
    }

    std::vector<uint8_t> check(const std::string& username, const std::string& key, bool controlling, bool nominate)
    {
        uint8_t buffer[1024];
        StunMessage message;
        const size_t length = stun_usage_ice_conncheck_create(
            &agent_, &message, buffer, sizeof buffer, reinterpret_cast<const uint8_t*>(username.data()), username.size(),
            reinterpret_cast<const uint8_t*>(key.data()), key.size(), nominate, controlling, 0x6e0001ff, 42, nullptr,
            STUN_USAGE_ICE_COMPATIBILITY_RFC5245);
        return {buffer, buffer + length};
    }

    // The next STUN datagram within `ms` (the host's DTLS hello may come
    // between), empty when none came.
    std::vector<uint8_t> receive(int ms = 500)
    {
        for (;;) {
            pollfd wait{fd_, POLLIN, 0};
            if (poll(&wait, 1, ms) <= 0)
                return {};
            uint8_t buffer[2048];
            const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
            if (got > 0 && buffer[0] < 4)
                return std::vector<uint8_t>(buffer, buffer + got);
        }
    }

    // What the shared port answered a check: success with our address, a
    // role conflict, or nothing.
    StunUsageIceReturn reply(const std::vector<uint8_t>& datagram, const std::string& hostPwd, uint16_t* mappedPort)
    {
        StunMessage message;
        const auto key = [](StunAgent*, StunMessage*, uint8_t*, uint16_t, uint8_t** password, size_t* length, void* data) {
            auto* text = static_cast<std::string*>(data);
            *password = reinterpret_cast<uint8_t*>(text->data());
            *length = text->size();
            return true;
        };
        std::string pwd = hostPwd;
        if (stun_agent_validate(&agent_, &message, datagram.data(), datagram.size(), key, &pwd) != STUN_VALIDATION_SUCCESS)
            return STUN_USAGE_ICE_RETURN_INVALID;
        sockaddr_storage mapped{};
        socklen_t length = sizeof mapped;
        const StunUsageIceReturn result =
            stun_usage_ice_conncheck_process(&message, &mapped, &length, STUN_USAGE_ICE_COMPATIBILITY_RFC5245);
        if (mappedPort)
            *mappedPort = ntohs(reinterpret_cast<sockaddr_in&>(mapped).sin_port);
        return result;
    }

    uint16_t localPort() const
    {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
        return ntohs(local.sin_port);
    }

private:
    int fd_;
    sockaddr_in target_{};
    StunAgent agent_;
};

TEST(SharedPort, LiteAgentAnswersOnlyItsOwnChecks)
{
    const uint16_t port = freeUdpPort();
    Configuration shared = loopback();
    shared.enableIceUdpMux = true;
    shared.portRangeBegin = shared.portRangeEnd = port;
    PeerConnection host(shared);
    host.setRemoteDescription(Description(guestOffer(), Description::Type::Offer));
    host.setLocalDescription(Description::Type::Answer);
    const Description answer = *host.localDescription();
    const std::string ufrag = *answer.iceUfrag();
    const std::string pwd = *answer.icePwd();
    auto mux = detail::UdpMux::acquire(shared.bindAddress, port);

    RawGuest guest(port);
    // A flood of junk and of checks for no one, from another socket:
    // dropped, never answered. Sent in batches the socket can hold.
    RawGuest flooder(port);
    std::mt19937 random(7);
    uint64_t sent = 0;
    for (int batch = 0; batch < 25; ++batch) {
        for (int i = 0; i < 100; ++i, ++sent) {
            if (i % 4 == 0) {
                flooder.send(flooder.check("nobody:" + kGuestUfrag, pwd, true, true));
                continue;
            }
            std::vector<uint8_t> junk(1 + random() % 300);
            for (auto& byte : junk)
                byte = uint8_t(random());
            flooder.send(junk);
        }
        ASSERT_TRUE(waitUntil([&] { return mux->dropped() == sent; })) << mux->dropped() << " of " << sent;
    }
    EXPECT_TRUE(flooder.receive(100).empty());
    // The host's user fragment, but signed with another password.
    guest.send(guest.check(ufrag + ":" + kGuestUfrag, "not-the-password-at-all", true, true));
    // The host's user fragment with another guest's.
    guest.send(guest.check(ufrag + ":" + "else", pwd, true, true));
    EXPECT_TRUE(guest.receive(300).empty());

    // A real check is answered with the address it came from.
    guest.send(guest.check(ufrag + ":" + kGuestUfrag, pwd, true, true));
    uint16_t mapped = 0;
    EXPECT_EQ(guest.reply(guest.receive(), pwd, &mapped), STUN_USAGE_ICE_RETURN_SUCCESS);
    EXPECT_EQ(mapped, guest.localPort());
    // A peer that wants to be controlled too is told to control (487).
    guest.send(guest.check(ufrag + ":" + kGuestUfrag, pwd, false, false));
    EXPECT_EQ(guest.reply(guest.receive(), pwd, nullptr), STUN_USAGE_ICE_RETURN_ROLE_CONFLICT);

    // The proven address now reaches the connection: a cut DTLS record is
    // counted there, not at the port.
    const uint64_t droppedBefore = mux->dropped();
    guest.send({0x16, 0xfe, 0xfd, 0, 0});
    EXPECT_TRUE(waitUntil([&] { return host.stats().dtlsRejected == 1; }));
    EXPECT_EQ(mux->dropped(), droppedBefore);
    // Another socket, unproven, is dropped at the port.
    RawGuest stranger(port);
    stranger.send({0x16, 0xfe, 0xfd, 0, 0});
    EXPECT_TRUE(waitUntil([&] { return mux->dropped() == droppedBefore + 1; }));
    EXPECT_EQ(host.stats().dtlsRejected, 1u);
}

TEST(SharedPort, APortTakenElsewhereIsRefusedAndTheNextOwnerGetsItOnceFree)
{
    const uint16_t port = freeUdpPort();
    const std::optional<std::string> address = loopback().bindAddress;
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int held = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        // The mux that could not open goes without holding up the next one.
        EXPECT_THROW(detail::UdpMux::acquire(address, port), std::runtime_error);
        close(held);
    }
    std::weak_ptr<detail::UdpMux> first = detail::UdpMux::acquire(address, port);
    EXPECT_TRUE(first.expired());  // no one holds it: closed at once
    // Dropped on another thread while this one takes the port again.
    auto held = detail::UdpMux::acquire(address, port);
    std::thread drop([moved = std::move(held)]() mutable { moved.reset(); });
    auto again = detail::UdpMux::acquire(address, port);
    drop.join();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->port(), port);
}

}  // namespace
}  // namespace kvn::rtc::test
