#pragma once
// A service offer in the service's SDP dialect, of a chosen shape, for the
// tests of the call legs and the sanitizer program of the Teams call.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvn::teams::test {

constexpr char kFingerprint[] =
    "sha-256 AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99";

struct OfferShape {
    int cameras = 1;
    int shares = 0;
    int audios = 1;
    bool vp8Only = false;
    bool twcc = true;
    std::string ufrag = "svcUfrag";
    std::string pwd = "svcPasswordSvcPassword12";
    std::string fingerprint = kFingerprint;
    std::vector<std::string> candidates = {"candidate:1 1 UDP 2130706431 10.99.0.6 3480 typ host"};
    std::string dataMid = "9";
    // The H.264 payload types of the camera lines (each with its RTX type,
    // one above), of the share lines (none: the cameras'), and whether the
    // shares come before the cameras.
    std::vector<std::pair<int, std::string>> h264 = {{102, "packetization-mode=1;profile-level-id=42e01f"}};
    std::vector<std::pair<int, std::string>> shareH264;
    bool sharesFirst = false;
};

// The video codecs of a line: the m= line's payload types and their attributes.
inline std::pair<std::string, std::string> h264Lines(const std::vector<std::pair<int, std::string>>& h264)
{
    std::string types, lines;
    for (const auto& [type, fmtp] : h264) {
        const std::string pt = std::to_string(type), rtx = std::to_string(type + 1);
        types += (types.empty() ? "" : " ") + pt + " " + rtx;
        lines += "a=rtpmap:" + pt + " H264/90000\r\na=fmtp:" + pt + " " + fmtp + "\r\na=rtpmap:" + rtx +
                 " rtx/90000\r\na=fmtp:" + rtx + " apt=" + pt + "\r\n";
    }
    return {types, lines};
}

// A service offer in its dialect: audio lines "a0"..., video lines "1"...
// (cameras first, then shares), the data line last.
inline std::string serviceOffer(const OfferShape& shape)
{
    std::vector<std::string> mids;
    std::string body;
    const auto transport = [&shape] {
        std::string t = "a=ice-ufrag:" + shape.ufrag + "\r\na=ice-pwd:" + shape.pwd + "\r\na=fingerprint:" +
                        shape.fingerprint + "\r\na=setup:actpass\r\n";
        for (const std::string& c : shape.candidates)
            t += "a=" + c + "\r\n";
        return t;
    };
    for (int a = 0; a < shape.audios; ++a) {
        const std::string mid = "a" + std::to_string(a);
        mids.push_back(mid);
        body += "m=audio 1234 RTP/SAVP 111 0\r\nc=IN IP4 10.10.10.10\r\na=x-ssrc-range:" + std::to_string(500 + a) + "-" +
                std::to_string(500 + a) + "\r\na=label:main-audio\r\na=mid:" + mid + "\r\na=sendrecv\r\n" + transport() +
                "a=rtcp-mux\r\na=rtpmap:111 opus/48000/2\r\na=rtpmap:0 PCMU/8000\r\na=x-source-streamid:1\r\n";
    }
    for (int v = 0; v < shape.cameras + shape.shares; ++v) {
        const std::string mid = std::to_string(v + 1);
        const bool share = shape.sharesFirst ? v < shape.shares : v >= shape.cameras;
        const std::uint32_t ssrc = 2000 + 10 * v;
        const auto [types, codecLines] = h264Lines(share && !shape.shareH264.empty() ? shape.shareH264 : shape.h264);
        mids.push_back(mid);
        body += "m=video 1234 RTP/SAVP " + std::string(shape.vp8Only ? "96" : types) +
                "\r\nc=IN IP4 10.10.10.10\r\na=x-source-streamid:" + std::to_string(10 + v) + "\r\na=ssrc-group:FID " +
                std::to_string(ssrc) + " " + std::to_string(ssrc + 1) + "\r\na=label:" +
                (share ? "applicationsharing-video" : "main-video") + "\r\na=mid:" + mid + "\r\na=sendonly\r\n" +
                transport() + "a=rtcp-mux\r\na=rtcp-fb:* nack pli\r\na=extmap:" + std::to_string(3 + v % 2) +
                " urn:ietf:params:rtp-hdrext:sdes:mid\r\na=extmap:6 urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id\r\n"
                "a=extmap:7 urn:ietf:params:rtp-hdrext:sdes:repaired-rtp-stream-id\r\n" +
                (shape.twcc ? "a=extmap:5 http:\\\\www.ietf.org\\id\\draft-holmer-rmcat-transport-wide-cc-extensions-01\r\n"
                            : "") +
                (shape.vp8Only ? std::string("a=rtpmap:96 VP8/90000\r\n") : codecLines);
    }
    mids.push_back(shape.dataMid);
    body += "m=x-data 1234 RTP/SAVP 127 126\r\nc=IN IP4 10.10.10.10\r\na=x-data-protocol:sctp\r\na=mid:" + shape.dataMid +
            "\r\na=sendrecv\r\n" + transport() + "a=x-source-streamid:77\r\na=label:data\r\n";
    std::string head = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nb=CT:4000\r\nt=0 0\r\na=group:BUNDLE";
    for (const std::string& mid : mids)
        head += " " + mid;
    return head + "\r\n" + body;
}

}  // namespace kvn::teams::test
