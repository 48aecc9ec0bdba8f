// DTLS between two transports wired back to back in memory, the keys it
// gives, and SRTP on those keys: what is refused and counted.
#include "platform/rtc/impl/certificate.h"
#include "platform/rtc/impl/dtls_transport.h"
#include "platform/rtc/impl/srtp_session.h"

#include <gtest/gtest.h>

#include <deque>

namespace kvn::rtc::detail {
namespace {

using Bytes = std::vector<uint8_t>;

// One end of the handshake. The peer's send callback fills inbox, Pair::run drains it into dtls,
// and the transport's own callbacks set connected, keys and failure for the tests to read. An end
// can be connected with keys still empty, so the tests check the two separately.
struct Side {
    std::deque<Bytes> inbox;
    std::optional<DtlsTransport::Keys> keys;
    bool connected = false;
    std::string failure;
    std::unique_ptr<DtlsTransport> dtls;
};

// Two transports whose datagrams go straight to each other.
struct Pair {
    Side client;
    Side server;

    // The callbacks made here hold references to both sides, so a Pair has to stay where it was
    // built: moving it would leave them pointing at the old object.
    Pair(std::vector<CertificateFingerprint> clientExpects, std::vector<CertificateFingerprint> serverExpects)
    {
        client.dtls = make(DtlsTransport::Role::Client, std::move(clientExpects), client, server);
        server.dtls = make(DtlsTransport::Role::Server, std::move(serverExpects), server, client);
    }

    static std::unique_ptr<DtlsTransport> make(DtlsTransport::Role role, std::vector<CertificateFingerprint> expected,
                                               Side& self, Side& peer)
    {
        DtlsTransport::Events events;
        // Queues a copy instead of calling the peer's receive directly, so one transport is not
        // entered from inside a call of the other, and the sender's buffer need not outlive this
        // call.
        events.send = [&peer](const uint8_t* data, size_t size) { peer.inbox.emplace_back(data, data + size); };
        events.connected = [&self](std::optional<DtlsTransport::Keys> keys) {
            self.connected = true;
            self.keys = std::move(keys);
        };
        events.failed = [&self](const std::string& reason) { self.failure = reason; };
        return std::make_unique<DtlsTransport>(role, std::move(expected), 1200, std::move(events));
    }

    // Hands datagrams over until nothing moves.
    void run()
    {
        client.dtls->start();
        server.dtls->start();
        // A round drains the client's inbox, then the server's, and replies wait in the other
        // side's queue. The handshake is over when both queues are empty; the limit of 100 rounds
        // ends the test even if the two keep answering each other.
        for (int i = 0; i < 100 && (!client.inbox.empty() || !server.inbox.empty()); ++i) {
            for (Side* side : {&client, &server})
                while (!side->inbox.empty()) {
                    Bytes datagram = std::move(side->inbox.front());
                    // Receiving adds to the other side's inbox, not to this one, so the inner loop
                    // comes to an end.
                    side->inbox.pop_front();
                    side->dtls->receive(datagram.data(), datagram.size());
                }
        }
    }
};

// Both transports live in one process and present the same certificate, so one fingerprint serves
// as the expected value on either side.
std::vector<CertificateFingerprint> ours() { return {processCertificate()->fingerprint}; }

TEST(Dtls, HandshakeGivesMatchingSrtpKeys)
{
    Pair pair(ours(), ours());
    // A truncated record and a record claiming more than it holds come
    // first: dropped and counted, the handshake goes on.
    const Bytes truncated{0x16, 0xfe, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0};
    // The two bytes after the sequence number are the record's length: 0x4000 is 16384, but three
    // bytes follow.
    const Bytes lying{0x16, 0xfe, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x00, 1, 2, 3};
    pair.server.dtls->receive(truncated.data(), truncated.size());
    pair.server.dtls->receive(lying.data(), lying.size());
    EXPECT_EQ(pair.server.dtls->rejected(), 2u);
    pair.run();
    ASSERT_TRUE(pair.client.connected) << pair.client.failure;
    ASSERT_TRUE(pair.server.connected) << pair.server.failure;
    // Stops the test here if either is empty, since the lines below dereference both.
    ASSERT_TRUE(pair.client.keys && pair.server.keys);
    EXPECT_EQ(pair.client.keys->profile, pair.server.keys->profile);
    EXPECT_EQ(pair.client.keys->local, pair.server.keys->remote);
    EXPECT_EQ(pair.client.keys->remote, pair.server.keys->local);
    // The crossed comparisons above would also hold if one key served both directions; this rules
    // that out.
    EXPECT_NE(pair.client.keys->local, pair.client.keys->remote);
    EXPECT_EQ(pair.client.dtls->peerFingerprint(), processCertificate()->fingerprint.value);
}

TEST(Dtls, CertificateMustMatchTheAnnouncedFingerprint)
{
    CertificateFingerprint wrong = processCertificate()->fingerprint;
    // Changes the first two characters to a value they do not already have: "3F" becomes "00",
    // while "00" becomes "11". Length and layout stay the same, so the comparison has to fail on
    // the value.
    wrong.value.replace(0, 2, wrong.value.substr(0, 2) == "00" ? "11" : "00");
    struct Case {
        const char* what;
        // An empty list must refuse the peer, not turn the check off.
        std::vector<CertificateFingerprint> clientExpects;
    };
    const Case cases[] = {
        {"another certificate's fingerprint", {wrong}},
        {"no fingerprint", {}},
    };
    for (const Case& c : cases) {
        // The server is given the right fingerprint, so the client's check is the one that fails.
        Pair pair(c.clientExpects, ours());
        pair.run();
        EXPECT_FALSE(pair.client.connected) << c.what;
        EXPECT_FALSE(pair.client.keys) << c.what;
        // Looks at the reason too, so a handshake that broke for some other cause does not pass as
        // a refusal.
        EXPECT_NE(pair.client.failure.find("fingerprint"), std::string::npos) << c.what << ": " << pair.client.failure;
        EXPECT_EQ(pair.client.dtls->state(), DtlsTransport::State::Failed) << c.what;
        EXPECT_FALSE(pair.server.keys) << c.what;  // the server hears the alert, never keys
    }
}

// One direction of a stream: what out protects, in can open.
struct SrtpPair {
    std::unique_ptr<SrtpSession> out;
    std::unique_ptr<SrtpSession> in;
};

SrtpPair keyed()
{
    Pair pair(ours(), ours());
    pair.run();
    const auto& client = *pair.client.keys;
    // Both sessions take the client's local key. The receiving one stands for the server, whose
    // remote key is the same bytes, as the handshake test checks.
    return {std::make_unique<SrtpSession>(client.profile, SrtpSession::Direction::Outbound, client.local.data(),
                                          client.local.size()),
            std::make_unique<SrtpSession>(client.profile, SrtpSession::Direction::Inbound, client.local.data(),
                                          client.local.size())};
}

// Builds a 12-byte RTP header (payload type 96, the sequence in big-endian order, timestamp 1,
// SSRC 7) and 100 bytes of payload. Nothing but the sequence varies, so equal sequences give equal
// plaintext.
Bytes protectedRtp(SrtpSession& out, uint16_t sequence)
{
    Bytes packet{0x80, 96, uint8_t(sequence >> 8), uint8_t(sequence), 0, 0, 0, 1, 0, 0, 0, 7};
    packet.resize(112, 0x33);
    size_t size = packet.size();
    // Protection happens in place and makes the packet longer. The buffer needs room for the
    // trailer first; size goes in as the plain length, comes back as the protected one, and the
    // resize below cuts off what was not used.
    packet.resize(size + SrtpSession::kMaxTrailer);
    EXPECT_EQ(out.protectRtp(packet.data(), size), SrtpSession::Result::Ok);
    packet.resize(size);
    return packet;
}

// Takes the packet by value because the session works on the buffer it is given; the caller's
// protected bytes stay as they were and can be sent in again.
SrtpSession::Result unprotect(SrtpSession& in, Bytes packet)
{
    size_t size = packet.size();
    return in.unprotectRtp(packet.data(), size);
}

TEST(Srtp, RefusesBadTagsAndReplaysAllowsResends)
{
    SrtpPair srtp = keyed();
    const Bytes first = protectedRtp(*srtp.out, 1);
    EXPECT_EQ(unprotect(*srtp.in, first), SrtpSession::Result::Ok);
    EXPECT_EQ(unprotect(*srtp.in, first), SrtpSession::Result::Replayed);

    Bytes second = protectedRtp(*srtp.out, 2);
    Bytes badTag = second;
    badTag.back() ^= 0x01;
    EXPECT_EQ(unprotect(*srtp.in, badTag), SrtpSession::Result::AuthFailed);
    Bytes badPayload = second;
    // Byte 20 lies past the 12-byte header, in the encrypted payload, so the tag has to cover the
    // payload too.
    badPayload[20] ^= 0x80;
    EXPECT_EQ(unprotect(*srtp.in, badPayload), SrtpSession::Result::AuthFailed);
    // A forgery must not mark its sequence number as seen, or the two above would have blocked
    // this packet as a replay.
    EXPECT_EQ(unprotect(*srtp.in, second), SrtpSession::Result::Ok);  // the real one still passes

    // A NACK's answer: the same packet protected again (same sequence number).
    const Bytes resent = protectedRtp(*srtp.out, 3);
    // The sender accepts a repeated sequence number, and the result is the same bytes. The
    // receiver takes one copy and reports the other as a replay.
    const Bytes again = protectedRtp(*srtp.out, 3);
    EXPECT_EQ(resent, again);
    EXPECT_EQ(unprotect(*srtp.in, resent), SrtpSession::Result::Ok);
    EXPECT_EQ(unprotect(*srtp.in, again), SrtpSession::Result::Replayed);

    Bytes rtcp{0x81, 201, 0, 1, 0, 0, 0, 7};
    size_t size = rtcp.size();
    rtcp.resize(size + SrtpSession::kMaxTrailer);
    ASSERT_EQ(srtp.out->protectRtcp(rtcp.data(), size), SrtpSession::Result::Ok);
    rtcp.resize(size);
    Bytes forged = rtcp;
    // Byte 5 is in the sender's SSRC, which SRTCP leaves readable but still authenticates.
    forged[5] ^= 0x10;
    // The call may change its size argument, so the forged packet gets its own and the real one's
    // length is kept for the next call.
    size_t forgedSize = forged.size();
    EXPECT_EQ(srtp.in->unprotectRtcp(forged.data(), forgedSize), SrtpSession::Result::AuthFailed);
    EXPECT_EQ(srtp.in->unprotectRtcp(rtcp.data(), size), SrtpSession::Result::Ok);
    EXPECT_EQ(size, 8u);
}

}  // namespace
}  // namespace kvn::rtc::detail
