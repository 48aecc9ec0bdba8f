// Which payload types a received track keeps, what its answer still offers,
// and the RTP header reader on well-formed and lying packets.
#include "meetings/media/payload_map.h"
#include "rtp_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvn::telemost {
namespace {

// Each codec here tests a different choice: VP8 with its RTX type, H264 once in packetization mode
// 0 and once in mode 1 with an RTX type each, and AV1. The msid, rid, simulcast and ssrc lines,
// header extensions 3 and 4 and the transport-cc feedback are there to be removed, so a line
// dropped from this text can leave a check below passing without proving anything.
constexpr const char* kVideoOffer =
    "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96 97 102 103 106 107 108\r\nc=IN IP4 0.0.0.0\r\na=mid:0\r\na=sendrecv\r\n"
    "a=extmap:1 urn:ietf:params:rtp-hdrext:sdes:mid\r\n"
    "a=extmap:2 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
    "a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\r\n"
    "a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id\r\n"
    "a=msid:stream track\r\na=rid:hi send\r\na=simulcast:send hi\r\na=ssrc-group:FID 1111 2222\r\n"
    "a=ssrc:1111 cname:peer\r\na=ssrc:2222 cname:peer\r\n"
    "a=rtpmap:96 VP8/90000\r\na=rtcp-fb:96 nack\r\na=rtcp-fb:96 nack pli\r\na=rtcp-fb:96 transport-cc\r\n"
    "a=rtpmap:97 rtx/90000\r\na=fmtp:97 apt=96\r\n"
    "a=rtpmap:102 H264/90000\r\na=fmtp:102 level-asymmetry-allowed=1;packetization-mode=0;profile-level-id=42001f\r\n"
    "a=rtpmap:103 rtx/90000\r\na=fmtp:103 apt=102\r\n"
    "a=rtpmap:106 H264/90000\r\na=fmtp:106 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f\r\n"
    "a=rtcp-fb:106 transport-cc\r\n"
    "a=rtpmap:107 rtx/90000\r\na=fmtp:107 apt=106\r\n"
    "a=rtpmap:108 AV1/90000\r\n";

// Type 0 stands in the m= line without an rtpmap of its own, which is legal for a static payload
// type, so a filter that walks the rtpmap lines alone would never meet it.
constexpr const char* kAudioOffer =
    "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111 126 0\r\nc=IN IP4 0.0.0.0\r\na=mid:a\r\na=sendrecv\r\n"
    "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1\r\n"
    "a=rtpmap:126 telephone-event/8000\r\n";

// Parses the offer and returns its first media section by value. The copy is needed because
// media(0) points into the local description, which is gone once the function returns. An
// application section in first place would make std::get throw.
rtc::Description::Media firstMedia(const char* sdp)
{
    rtc::Description description(sdp, rtc::Description::Type::Offer);
    return *std::get<rtc::Description::Media*>(description.media(0));
}

TEST(PayloadMap, VideoKeepsWhatTheReceiversDecode)
{
    rtc::Description::Media media = firstMedia(kVideoOffer);
    // choosePayloads works in two directions: it returns the map the receiver uses and edits the
    // media section in place. The checks on `media` below therefore read what is left for the
    // answer, not the offer as parsed.
    const PayloadMap map = choosePayloads(media, true);
    EXPECT_EQ(map.codecs, (std::map<int, std::string>{{96, "vp8"}, {106, "h264"}}));  // mode 0 and AV1 refused
    EXPECT_EQ(map.rtx, (std::map<int, int>{{97, 96}, {107, 106}}));                  // 103 repeats a refused type
    EXPECT_EQ(media.payloadTypes(), (std::vector<int>{96, 97, 106, 107}));
    for (int type : {96, 106})
        for (const std::string& feedback : media.rtpMap(type)->rtcpFbs)
            EXPECT_EQ(feedback.find("transport-cc"), std::string::npos) << type;
    // Type 96 was offered with three feedback lines, nack, nack pli and transport-cc; taking out
    // the last leaves two.
    EXPECT_EQ(media.rtpMap(96)->rtcpFbs.size(), 2u);  // nack and pli stay
    EXPECT_EQ(media.extIds(), (std::vector<int>{1, 2}));  // mid and abs-send-time
    EXPECT_TRUE(media.getSSRCs().empty());
    // The streamed front() is evaluated just when the expectation fails, so it never touches an
    // empty list.
    EXPECT_TRUE(media.attributes().empty()) << media.attributes().front();
    // The offer said sendrecv; the edited section is for a side that receives and sends nothing
    // back.
    EXPECT_EQ(media.direction(), rtc::Description::Direction::RecvOnly);
}

TEST(PayloadMap, H264InPacketizationModeOneAlone)
{
    // Parameter names match in either case and with spaces around the separators. A missing
    // packetization-mode counts as a refusal, like an explicit 0. The value 10 guards against
    // comparing just the first digit, and 4g001f is not hexadecimal, so a bad profile refuses the
    // type even in mode 1.
    const struct {
        const char* fmtp;
        bool kept;
    } cases[] = {
        {"packetization-mode=1", true},
        {"PACKETIZATION-MODE=1;Profile-Level-Id=42E01F", true},
        {"profile-level-id=42e01f; packetization-mode = 1", true},
        {"profile-level-id=42e01f;packetization-mode=0", false},
        {"profile-level-id=42e01f", false},
        {"profile-level-id=42e01f;packetization-mode=10", false},
        {"profile-level-id=4g001f;packetization-mode=1", false},
    };
    for (const auto& c : cases) {
        const std::string sdp = std::string("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                                            "m=video 9 UDP/TLS/RTP/SAVPF 100\r\na=mid:0\r\na=rtpmap:100 H264/90000\r\n"
                                            "a=fmtp:100 ") + c.fmtp + "\r\n";
        rtc::Description::Media media = firstMedia(sdp.c_str());
        // count() yields 0 or 1 for a map, so comparing it with 1 gives the bool to hold against
        // `kept`.
        EXPECT_EQ(choosePayloads(media, true).codecs.count(100) == 1, c.kept) << c.fmtp;
    }
}

TEST(PayloadMap, AudioKeepsOpusAlone)
{
    rtc::Description::Media media = firstMedia(kAudioOffer);
    const PayloadMap map = choosePayloads(media, false);
    EXPECT_EQ(map.codecs, (std::map<int, std::string>{{111, "opus"}}));
    EXPECT_EQ(media.payloadTypes(), (std::vector<int>{111}));  // telephone-event and PCMU (no rtpmap) gone
    // The same section read as audio loses its RTX types along with the codecs they repeat, so no
    // payload type remains.
    rtc::Description::Media video = firstMedia(kVideoOffer);
    EXPECT_TRUE(choosePayloads(video, false).codecs.empty());  // no video codec for an audio receiver
    EXPECT_TRUE(video.payloadTypes().empty());
}

TEST(RtpHeader, ReadsTheFieldsAndLocatesThePayload)
{
    // The header has every optional part at once, so the payload is found only if each length is
    // added up: two CSRCs, an extension of three bytes that the builder fills up to one word, and
    // three bytes of padding.
    test::RtpFields fields{.payloadType = 102, .marker = true, .sequence = 0xABCD, .timestamp = 0x01020304,
                           .ssrc = 0xDEADBEEF, .csrcs = {7, 8}, .extension = {0x12, 0xAA, 0xBB}, .padding = 3};
    const std::vector<uint8_t> packet = test::rtpPacket(fields, {1, 2, 3, 4, 5});
    RtpInfo info;
    ASSERT_TRUE(parseRtp(packet.data(), packet.size(), info));
    EXPECT_EQ(info.payloadType, 102);
    EXPECT_TRUE(info.marker);
    EXPECT_EQ(info.sequence, 0xABCD);
    EXPECT_EQ(info.timestamp, 0x01020304u);
    EXPECT_EQ(info.ssrc, 0xDEADBEEFu);
    // 12 fixed bytes, 8 for two CSRCs, 4 for the extension's own header and 4 for its one word.
    EXPECT_EQ(info.headerLength, 12u + 8 + 4 + 4);
    // The packet is 36 bytes long: 28 of header, 5 of payload and 3 of padding that must not be
    // counted. This is an ASSERT because payload[4] is read next.
    ASSERT_EQ(info.payloadLength, 5u);
    EXPECT_EQ(info.payload[0], 1);
    EXPECT_EQ(info.payload[4], 5);
}

TEST(RtpHeader, RefusesWhatDoesNotFit)
{
    const std::vector<uint8_t> bare = test::rtpPacket({}, {});
    RtpInfo info;
    ASSERT_TRUE(parseRtp(bare.data(), bare.size(), info));  // 12 bytes: an empty payload
    EXPECT_EQ(info.payloadLength, 0u);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> padded = test::rtpPacket({.padding = 2}, {1, 2});
    // The last byte gives the padding count: 200 in a packet of 16 bytes.
    padded.back() = 200;  // more padding than packet
    std::vector<uint8_t> csrcs = test::rtpPacket({}, {1, 2, 3, 4});
    // Two CSRCs would need 8 bytes after the fixed header, and 4 are there.
    csrcs[0] |= 0x02;  // two CSRCs in four bytes
    std::vector<uint8_t> extension = test::rtpPacket({.extension = {0x10, 1}}, {});
    // Byte 15 is the low byte of the extension's word count, after 12 header bytes, the two
    // profile bytes and the high byte. Nine words claim 36 bytes where 4 follow.
    extension[15] = 9;  // nine words of extension in one
    std::vector<uint8_t> shortExtension = test::rtpPacket({}, {0xBE, 0xDE});
    shortExtension[0] |= 0x10;  // the extension header itself is cut
    std::vector<uint8_t> version1 = test::rtpPacket({}, {1});
    // The version sits in the top two bits, so 0x40 is version 1 where RTP has 2 (0x80).
    version1[0] = 0x40;
    const std::vector<Case> cases = {
        {"11 bytes", std::vector<uint8_t>(bare.begin(), bare.end() - 1)},
        {"padding past the packet", padded},
        {"CSRCs past the packet", csrcs},
        {"extension past the packet", extension},
        {"extension header cut", shortExtension},
        {"version 1", version1},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(parseRtp(c.bytes.data(), c.bytes.size(), info)) << c.what;

    // A sender report reads as payload type 72 with the marker set, which
    // no payload map holds.
    std::vector<uint8_t> report(28, 0);
    report[0] = 0x80;
    // 200 is 0x80 + 72: the top bit lands on the marker and the other seven on the payload type.
    report[1] = 200;
    ASSERT_TRUE(parseRtp(report.data(), report.size(), info));
    EXPECT_EQ(info.payloadType, 72);
    EXPECT_TRUE(info.marker);
}

}  // namespace
}  // namespace kvn::telemost
