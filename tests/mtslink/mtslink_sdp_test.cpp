// The media server's dialect on the cases it has to handle: an offer's
// rewrite, an answer's reduction (its peer id, TCP candidates, the proxy)
// and the answers that do not read, the ICE credentials and the join's query.
#include "meetings/mtslink/mtslink_sdp.h"

#include <gtest/gtest.h>
#include <set>

namespace kvn::mtslink {
namespace {

// The lines of `text` that start with `prefix`.
std::vector<std::string> linesOf(const std::string& text, const std::string& prefix)
{
    // Lines are split at CRLF alone, so a line ended by a bare "\n" stays joined to the one after
    // it.
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        // A last line without an ending runs to the end of the text.
        end = end == std::string::npos ? text.size() : end;
        if (text.compare(at, prefix.size(), prefix) == 0)
            out.push_back(text.substr(at, end - at));
        // Steps over the CRLF; after an unterminated last line this lands past the size and ends
        // the loop.
        at = end + 2;
    }
    return out;
}

// One offer with an audio and a data section is parsed, rewritten and written out again, and the
// result is checked by kind of line. Every expectation compares the whole list of matching lines,
// so an extra line fails as surely as a missing one.
TEST(MtsLinkSdp, OfferRewrite)
{
    const std::string fingerprint =
        "sha-256 AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99";
    // The fingerprint stands once at session level, the ICE options in the audio section alone,
    // and an LS group beside BUNDLE, so the output shows what is copied, narrowed or dropped.
    const std::string offer =
        "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0 1\r\na=group:LS 0 1\r\n"
        "a=fingerprint:" + fingerprint + "\r\n"
        "m=audio 50000 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 192.0.2.1\r\na=mid:0\r\na=ice-options:ice2 trickle\r\n"
        "a=rtpmap:111 opus/48000/2\r\n"
        "a=candidate:1 1 UDP 2122260223 192.0.2.1 50000 typ host\r\na=end-of-candidates\r\n"
        "m=application 50001 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 192.0.2.1\r\na=mid:1\r\n";
    const std::string out = mungeOffer(rtc::Description(offer, rtc::Description::Type::Offer)).generateSdp();
    using Lines = std::vector<std::string>;
    EXPECT_EQ(linesOf(out, "m="), Lines({"m=audio 9 UDP/TLS/RTP/SAVPF 111", "m=application 9 UDP/DTLS/SCTP webrtc-datachannel"}));
    EXPECT_EQ(linesOf(out, "c="), Lines(2, "c=IN IP4 0.0.0.0"));
    // One fingerprint line goes in and three come out: one for the session and one for each of the
    // two sections.
    EXPECT_EQ(linesOf(out, "a=fingerprint:"), Lines(3, "a=fingerprint:" + fingerprint)) << "the session's and every section's";
    EXPECT_EQ(linesOf(out, "a=ice-options:"), Lines({"a=ice-options:trickle"}));
    EXPECT_EQ(linesOf(out, "a=group:"), Lines({"a=group:BUNDLE 0 1"}));
    EXPECT_TRUE(linesOf(out, "a=candidate").empty());
    EXPECT_TRUE(linesOf(out, "a=end-of-candidates").empty());
}

TEST(MtsLinkSdp, AnswerReduction)
{
    // The body has an empty line before its first section and one candidate ended by "\n" without
    // "\r"; neither may stop the parse. The TCP candidates are spelled once in lower and once in
    // upper case.
    const std::string body = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=alphaBravoCharlie\r\nt=0 0\r\n\r\n"
                             "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\na=rtpmap:111 opus/48000/2\r\n"
                             "a=candidate:1 1 udp 2130706431 203.0.113.5 40000 typ host\r\n"
                             "a=candidate:2 1 tcp 1 203.0.113.5 443 typ host tcptype passive\n"
                             "a=candidate:3 1 TCP 1 203.0.113.6 443 typ host\r\n";
    const ParsedAnswer plain = parseAnswer(body, 0);
    // The assertion stops the test here, as the lines below dereference the description.
    ASSERT_TRUE(plain.description) << plain.error;
    EXPECT_EQ(plain.peerId, "alphaBravoCharlie");
    // Three candidates go in and one stays: both spellings of TCP are dropped.
    ASSERT_EQ(plain.description->candidates().size(), 1u);
    EXPECT_EQ(plain.description->candidates()[0].candidate(), "candidate:1 1 udp 2130706431 203.0.113.5 40000 typ host");
    EXPECT_EQ(plain.target, "");
    const ParsedAnswer proxied = parseAnswer(body, 3478);
    ASSERT_TRUE(proxied.description);
    EXPECT_EQ(proxied.description->candidates().at(0).candidate(), "candidate:1 1 udp 2130706431 127.0.0.1 3478 typ host");
    EXPECT_EQ(proxied.target, "203.0.113.5 40000");
    EXPECT_EQ(parseAnswer("v=0\r\ns=-\r\n", 0).peerId, "") << "\"-\" is no name: no pins, no close";
    EXPECT_EQ(parseAnswer("v=0\r\ns=two words\r\nt=0 0\r\n", 0).peerId, "");
    const std::string longName(60000, 'n');
    // A name of 60000 characters must come back whole, without being cut.
    EXPECT_EQ(parseAnswer("v=0\r\ns=" + longName + "\r\nt=0 0\r\n", 0).peerId, longName);
}

TEST(MtsLinkSdp, AnswersThatDoNotRead)
{
    // The bodies are plain text, a "v=0" followed by 2 << 20 = 2097152 characters without a line
    // end, and a media line that stops after its kind. All three must come back as an error text
    // and not as an exception.
    for (const std::string& body : {std::string("OK"), std::string("v=0\r\n") + std::string(2 << 20, 'x'),
                                    std::string("v=0\r\nm=video\r\n")}) {
        const ParsedAnswer bad = parseAnswer(body, 0);
        EXPECT_FALSE(bad.description);
        // Just the first 20 characters are printed, which keeps the long body out of the test's
        // log.
        EXPECT_FALSE(bad.error.empty()) << body.substr(0, 20);
        EXPECT_EQ(bad.peerId, "");
    }
}

TEST(MtsLinkSdp, CredentialsAndQuery)
{
    // The set drops duplicates, so a size of 50 after 50 inserts means that no two passwords were
    // equal.
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string password = randomToken(24);
        ASSERT_EQ(password.size(), 24u);
        EXPECT_EQ(password.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
                  std::string::npos);
        seen.insert(password);
    }
    EXPECT_EQ(seen.size(), 50u);
    // Four characters is the shortest user fragment ICE allows; a password needs at least 22,
    // which the 24 above meet.
    EXPECT_EQ(randomToken(4).size(), 4u);
    // Each value holds characters that would break a query if left bare: "&" and "=" would start
    // another parameter or value, and "+" may be read as a space. "Ç" is escaped as its two UTF-8
    // bytes, C3 87.
    EXPECT_EQ(mediaJoinQuery("12345", "a/b+c", "Ann & Bo=Ç", "p?k"),
              "?userId=12345&joinToken=a%2Fb%2Bc&disableRecording=false&userName=Ann%20%26%20Bo%3D%C3%87"
              "&publishToken=p%3Fk&originMid=1&preferredPublishCodec=h264");
}

}  // namespace
}  // namespace kvn::mtslink
