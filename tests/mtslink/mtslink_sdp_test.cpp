// The media server's dialect on the cases it has to handle: an offer's
// rewrite, an answer's reduction (its peer id, TCP candidates, the proxy),
// the ICE credentials and the join's query.
#include "meetings/mtslink/mtslink_sdp.h"

#include <gtest/gtest.h>
#include <set>

namespace kvn::mtslink {
namespace {

TEST(MtsLinkSdp, OfferRewrite)
{
    const std::string offer =
        "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0 1\r\na=group:LS 0 1\r\n"
        "a=fingerprint:sha-256 AA:BB\r\n"
        "m=audio 50000 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 192.0.2.1\r\na=mid:0\r\na=ice-options:ice2,trickle\r\n"
        "a=candidate:1 1 UDP 2122260223 192.0.2.1 50000 typ host\r\na=end-of-candidates\r\n"
        "m=application 50001 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 192.0.2.1\r\na=mid:1\r\n";
    const std::string expected =
        "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0 1\r\n"
        "a=fingerprint:sha-256 AA:BB\r\n"
        "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=mid:0\r\na=fingerprint:sha-256 AA:BB\r\n"
        "a=ice-options:trickle\r\n"
        "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\na=mid:1\r\na=fingerprint:sha-256 AA:BB\r\n";
    EXPECT_EQ(mungeOffer(offer), expected);
    EXPECT_EQ(mungeOffer("v=0\r\nm=video 7\r\na=mid:0"), "v=0\r\nm=video 9\r\na=mid:0") << "no fingerprint: nothing copied";
}

TEST(MtsLinkSdp, AnswerReduction)
{
    const std::string body = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=alphaBravoCharlie\r\nt=0 0\r\n\r\n"
                             "a=candidate:1 1 udp 2130706431 203.0.113.5 40000 typ host\r\n"
                             "a=candidate:2 1 tcp 1 203.0.113.5 443 typ host tcptype passive\n"
                             "a=candidate:3 1 TCP 1 203.0.113.6 443 typ host\r\n";
    const MediaAnswer plain = readAnswer(body, 0);
    EXPECT_EQ(plain.peerId, "alphaBravoCharlie");
    EXPECT_EQ(plain.sdp, "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=alphaBravoCharlie\r\nt=0 0\r\n"
                         "a=candidate:1 1 udp 2130706431 203.0.113.5 40000 typ host\r\n");
    EXPECT_EQ(plain.target, "");
    const MediaAnswer proxied = readAnswer(body, 3478);
    EXPECT_NE(proxied.sdp.find("a=candidate:1 1 udp 2130706431 127.0.0.1 3478 typ host\r\n"), std::string::npos);
    EXPECT_EQ(proxied.target, "203.0.113.5 40000");
    EXPECT_EQ(readAnswer("v=0\r\ns=-\r\n", 0).peerId, "") << "\"-\" is no name: no pins, no close";
    EXPECT_EQ(readAnswer("OK", 0).peerId, "");
    // A name of a megabyte is read whole (it once overflowed the stack).
    const std::string longName(1 << 20, 'n');
    EXPECT_EQ(readAnswer("v=0\r\ns=" + longName + "\r\nt=0 0\r\n", 0).peerId, longName);
    EXPECT_EQ(readAnswer("v=0\r\ns=two words\r\ns=second\r\n", 0).peerId, "second");
}

TEST(MtsLinkSdp, AnswersParsedAsTheyAreApplied)
{
    const ParsedAnswer good = parseAnswer("v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=alpha\r\nt=0 0\r\n"
                                          "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=mid:0\r\n"
                                          "a=rtpmap:96 H264/90000\r\n",
                                          0);
    ASSERT_TRUE(good.description) << good.error;
    EXPECT_EQ(good.description->mediaCount(), 1);
    EXPECT_EQ(good.answer.peerId, "alpha");
    const ParsedAnswer bad = parseAnswer(std::string("v=0\r\n") + std::string(2 << 20, 'x'), 0);
    EXPECT_FALSE(bad.description);
    EXPECT_FALSE(bad.error.empty());
}

TEST(MtsLinkSdp, CredentialsAndQuery)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string password = randomToken(24);
        ASSERT_EQ(password.size(), 24u);
        EXPECT_EQ(password.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
                  std::string::npos);
        seen.insert(password);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(randomToken(4).size(), 4u);
    EXPECT_EQ(mediaJoinQuery("12345", "a/b+c", "Ann & Bo=Ç", "p?k"),
              "?userId=12345&joinToken=a%2Fb%2Bc&disableRecording=false&userName=Ann%20%26%20Bo%3D%C3%87"
              "&publishToken=p%3Fk&originMid=1&preferredPublishCodec=h264");
}

}  // namespace
}  // namespace kvn::mtslink
