// The dialect translator: the service's descriptions into the standard
// form and our local offers into the dialect, compared line by line with
// the expected texts, plus the codec choice, the candidate filter, the
// mid rename and what the reader takes. aiortc judges the standard results.
#include "meetings/teams/sdp_dialect.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvn::teams {
namespace {

// A file that can't be opened marks the test failed and gives an empty text; the test itself goes
// on.
std::string fixture(const char* name)
{
    QFile file(QStringLiteral(KVN_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

// Splits at CRLF and leaves the line ends out. A last line without CRLF fails the test and is
// dropped, so each use of this helper also checks the line ends of the text it reads.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends in CRLF";
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The lines of the section whose mid is `mid` that start with `prefix`.
std::vector<std::string> sectionLines(const std::string& text, const std::string& mid, const std::string& prefix)
{
    // A section starts at its "m=" line. The session lines before the first one belong to no
    // section and are skipped.
    std::vector<std::vector<std::string>> sections;
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("m=", 0) == 0)
            sections.emplace_back();
        if (!sections.empty())
            sections.back().push_back(line);
    }
    // The whole mid line must match, so mid "1" does not find a section called "10".
    for (const auto& section : sections)
        if (std::find(section.begin(), section.end(), "a=mid:" + mid) != section.end()) {
            std::vector<std::string> out;
            for (const std::string& line : section)
                if (line.rfind(prefix, 0) == 0)
                    out.push_back(line);
            return out;
        }
    // A line no expected list contains, so a missing section can't pass for a section without such
    // lines, which gives an empty list.
    return {{"no section " + mid}};
}

using Lines = std::vector<std::string>;

TEST(TeamsDialect, ServiceOfferInStandardForm)
{
    const std::string out = fromTeamsSdp(fixture("service_offer.sdp"));
    const Lines all = linesOf(out);
    ASSERT_GE(all.size(), 6u);
    // The session part is compared in full and in order; the size check above keeps the iterators
    // within the list.
    const Lines head(all.begin(), all.begin() + 6);
    EXPECT_EQ(head, Lines({"v=0", "o=- 1 2 IN IP4 127.0.0.1", "s=-", "t=0 0", "a=group:BUNDLE 0 1 2 data",
                           "a=msid-semantic: WMS *"}));
    const std::string fp =
        "a=fingerprint:sha-256 AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99";
    // Each row lists every line of the section with that prefix, in order, so a surplus line fails
    // as much as a missing one. A prefix can catch several attributes: "a=rtcp-" finds rtcp-mux,
    // rtcp-fb and rtcp-rsize. An empty list means the section must have no such line.
    const struct {
        const char* mid;
        const char* prefix;
        Lines expected;
    } cases[] = {
        {"0", "m=", {"m=audio 9 UDP/TLS/RTP/SAVPF 111 9 0 8 13 101"}},
        {"0", "a=candidate", {"a=candidate:1 1 UDP 2130706431 10.99.0.6 3480 typ srflx raddr 192.168.1.5 rport 50000"}},
        {"0", "a=extmap",
         {"a=extmap:1 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time",
          "a=extmap:2 urn:ietf:params:rtp-hdrext:ssrc-audio-level"}},
        {"0", "a=rtcp-fb", {"a=rtcp-fb:111 transport-cc"}},
        {"0", "a=rtpmap:111", {"a=rtpmap:111 OPUS/48000/2"}},
        {"0", "a=ssrc", {"a=ssrc:1000 cname:teams"}},
        {"0", "a=rtcp-", {"a=rtcp-mux", "a=rtcp-fb:111 transport-cc"}},
        {"0", "a=fingerprint", {fp}},
        {"0", "a=sendrecv", {"a=sendrecv"}},
        {"1", "m=", {"m=video 9 UDP/TLS/RTP/SAVPF 102 103"}},
        {"1", "b=", {"b=AS:2500"}},
        {"1", "a=rtcp-fb", {"a=rtcp-fb:102 nack", "a=rtcp-fb:102 nack pli"}},
        {"1", "a=rtpmap", {"a=rtpmap:102 H264/90000", "a=rtpmap:103 rtx/90000"}},
        {"1", "a=fmtp", {"a=fmtp:102 packetization-mode=1;profile-level-id=42e01f", "a=fmtp:103 apt=102"}},
        {"1", "a=ssrc", {"a=ssrc-group:FID 2000 2001", "a=ssrc:2000 cname:teams", "a=ssrc:2001 cname:teams"}},
        {"1", "a=rtcp-", {"a=rtcp-mux", "a=rtcp-fb:102 nack", "a=rtcp-fb:102 nack pli", "a=rtcp-rsize"}},
        {"1", "a=sendonly", {"a=sendonly"}},
        {"1", "a=ice-ufrag", {"a=ice-ufrag:svcUfrag"}},
        {"1", "a=fingerprint", {fp}},
        {"1", "a=candidate", {}},
        {"2", "m=", {"m=video 9 UDP/TLS/RTP/SAVPF 102"}},
        {"2", "a=ssrc", {"a=ssrc:3000 cname:teams"}},
        {"data", "m=", {"m=application 9 UDP/DTLS/SCTP webrtc-datachannel"}},
        {"data", "a=", {"a=mid:data", "a=ice-ufrag:svcUfrag", "a=ice-pwd:svcPasswordSvcPassword12", fp, "a=setup:actpass",
                        "a=sctp-port:5000", "a=max-message-size:262144"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sectionLines(out, c.mid, c.prefix), c.expected) << "mid " << c.mid << " " << c.prefix;
    // Searched in the whole text, since the table looks at chosen prefixes alone: nothing that
    // belongs to the dialect may be left, neither its message attributes, nor its dummy address,
    // nor its labels.
    EXPECT_EQ(out.find("x-message app"), std::string::npos) << out;
    EXPECT_EQ(out.find("10.10.10.10"), std::string::npos);
    EXPECT_EQ(out.find("label"), std::string::npos);
}

TEST(TeamsDialect, LocalOfferInTheDialect)
{
    const std::map<std::string, std::string> labels{
        {"0", "main-audio"}, {"1", "main-video"}, {"2", "applicationsharing-video"}, {"data", "data"}};
    rtc::Description local(fixture("local_offer.sdp"));
    // The data section gets a number for its mid, as the group line below expects. `labels` still
    // has it under "data", and section 3 must be labelled "data" nonetheless.
    renameMid(local, "data", "3");
    // Sections 1 and 2 are the ones that send. No SSRCs are given for them, so the translator
    // picks them and the test can't know their values.
    const std::string out = toTeams(local, labels, {"1", "2"}, {});
    const Lines lines = linesOf(out);
    ASSERT_GE(lines.size(), 8u);
    // The session id in the middle of the line is not compared, just what stands around it.
    EXPECT_TRUE(lines[1].rfind("o=- ", 0) == 0 && lines[1].find(" 2 IN IP4 127.0.0.1") != std::string::npos) << lines[1];
    EXPECT_EQ(Lines(lines.begin() + 2, lines.begin() + 8),
              Lines({"s=-", "b=CT:4000", "t=0 0", "a=extmap-allow-mixed", "a=msid-semantic: WMS *", "a=group:BUNDLE 0 1 2 3"}));

    // Gives the two ends of a section's SSRC range, or -1 twice unless there is exactly one such
    // line. 15 is the length of "a=x-ssrc-range:". stoll stops at the '-', so "7-106" gives 7, and
    // the text after the '-' gives 106.
    const auto range = [&out](const std::string& mid) {
        const Lines l = sectionLines(out, mid, "a=x-ssrc-range:");
        if (l.size() != 1)
            return std::pair<long long, long long>(-1, -1);
        const std::string r = l[0].substr(15);
        return std::pair(std::stoll(r), std::stoll(r.substr(r.find('-') + 1)));
    };
    // Both ends belong to the range, so a difference of 99 is 100 SSRCs.
    EXPECT_EQ(range("1").second - range("1").first, 99) << "the main camera: 100 SSRCs";
    EXPECT_GE(range("1").first, 65536);
    EXPECT_EQ(range("2").second, range("2").first) << "the share: one";
    EXPECT_EQ(range("3").second, range("3").first);

    const std::string dummy = "a=candidate:1755259772 1 UDP 2122197247 10.10.10.10 1234 typ host";
    // The dummy candidate stands in the first section alone, and its port is the port of each "m="
    // line. H.264 format lines get size and rate limits appended, while the rtx line stays as it
    // is. One header extension is written with backslashes for slashes, and each of those is
    // doubled here for C++. The data section turns into x-data with two payload types of its own.
    const struct {
        const char* mid;
        const char* prefix;
        Lines expected;
    } cases[] = {
        {"0", "m=", {"m=audio 1234 RTP/SAVP 111"}},
        {"0", "c=", {"c=IN IP4 10.10.10.10"}},
        {"0", "a=fmtp", {"a=fmtp:111 minptime=10;useinbandfec=1"}},
        {"0", "a=rtcp-fb", {"a=rtcp-fb:111 transport-cc"}},
        {"0", "a=x-signaling-fb", {"a=x-signaling-fb:* x-message app recv:dsh"}},
        {"0", "a=recvonly", {"a=recvonly"}},
        {"0", "a=msid", {}},
        {"0", "a=candidate", {dummy}},
        {"0", "a=extmap", {"a=extmap:1 urn:ietf:params:rtp-hdrext:sdes:mid"}},
        {"0", "a=ice-", {"a=ice-ufrag:locU", "a=ice-pwd:localPasswordLocalPass", "a=ice-options:trickle"}},
        {"0", "a=label", {"a=label:main-audio"}},
        {"1", "m=", {"m=video 1234 RTP/SAVP 102 103"}},
        {"1", "a=fmtp",
         {"a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=64001f;max-fs=8160;max-mbps=244800;"
          "max-fps=3000",
          "a=fmtp:103 apt=102"}},
        {"1", "a=rtcp-fb",
         {"a=rtcp-fb:* goog-remb", "a=rtcp-fb:* transport-cc", "a=rtcp-fb:* ccm fir", "a=rtcp-fb:* nack",
          "a=rtcp-fb:* nack pli"}},
        {"1", "a=extmap",
         {"a=extmap:2 http:\\\\www.webrtc.org\\experiments\\rtp-hdrext\\abs-send-time", "a=extmap:3 urn:ietf:params:rtp-hdrext:sdes:mid"}},
        {"1", "a=msid", {"a=msid:- 1"}},
        {"1", "a=sendrecv", {"a=sendrecv"}},
        {"1", "a=candidate", {}},
        {"1", "a=rtcp-rsize", {"a=rtcp-rsize"}},
        {"1", "a=fingerprint",
         {"a=fingerprint:sha-256 11:22:33:44:55:66:77:88:99:00:AA:BB:CC:DD:EE:FF:11:22:33:44:55:66:77:88:99:00:AA:BB:CC:DD:EE:FF"}},
        {"2", "a=label", {"a=label:applicationsharing-video"}},
        {"2", "a=x-signaling-fb", {"a=x-signaling-fb:* x-message app send:src recv:src,vc"}},
        {"3", "m=", {"m=x-data 1234 RTP/SAVP 127 126"}},
        {"3", "a=rtpmap", {"a=rtpmap:127 x-data/90000", "a=rtpmap:126 rtx/90000"}},
        {"3", "a=label", {"a=label:data"}},
        {"3", "a=setup", {"a=setup:actpass"}},
        {"3", "a=x-data-protocol", {"a=x-data-protocol:sctp"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sectionLines(out, c.mid, c.prefix), c.expected) << "mid " << c.mid << " " << c.prefix;
    EXPECT_EQ(out.find("192.168.7.7"), std::string::npos) << "our own candidates stay home";
    // The name after "cname:" differs from run to run, so the length is checked instead: 7
    // characters for " cname:" and 32 for the name.
    const Lines ssrc = sectionLines(out, "1", "a=ssrc:");
    ASSERT_EQ(ssrc.size(), 1u);
    EXPECT_EQ(ssrc[0].size(), std::string("a=ssrc:").size() + std::to_string(range("1").first).size() + 7 + 32);

    // Not sending: the camera is SSRC 1 and receive-only; a send SSRC makes the audio send.
    const std::string quiet = toTeamsSdp(fixture("local_offer.sdp"), labels, {}, {{"0", 777}});
    // This call takes the offer as text, with its data section still called "data". Section 1 is
    // missing from the sending set and falls back to SSRC 1.
    EXPECT_EQ(sectionLines(quiet, "1", "a=x-ssrc-range"), Lines({"a=x-ssrc-range:1-1"}));
    EXPECT_EQ(sectionLines(quiet, "1", "a=recvonly"), Lines({"a=recvonly"}));
    // Section 0 is not in the sending set either, but its SSRC in the last argument is enough: it
    // gets a range of one and an msid line.
    EXPECT_EQ(sectionLines(quiet, "0", "a=x-ssrc-range"), Lines({"a=x-ssrc-range:777-777"}));
    EXPECT_EQ(sectionLines(quiet, "0", "a=msid"), Lines({"a=msid:- 0"}));
}

TEST(TeamsDialect, AnswerInTheDialect)
{
    // An answer led by a rejected section, then the audio, a camera line we
    // send on with two H.264 types as offered, one we only receive on, the data.
    const std::string local =
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE a0 1 2 data\r\n"
        "m=video 0 UDP/TLS/RTP/SAVPF 0\r\nc=IN IP4 0.0.0.0\r\na=mid:x\r\n"
        "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=mid:a0\r\na=ice-ufrag:locU\r\n"
        "a=ice-pwd:localPasswordLocalPass\r\na=fingerprint:sha-256 AB:CD\r\na=setup:active\r\na=sendrecv\r\n"
        "a=rtpmap:111 opus/48000/2\r\n"
        "m=video 9 UDP/TLS/RTP/SAVPF 100 102\r\nc=IN IP4 0.0.0.0\r\na=mid:1\r\na=sendrecv\r\n"
        "a=rtpmap:100 H264/90000\r\na=fmtp:100 packetization-mode=1;profile-level-id=42e01f\r\n"
        "a=rtpmap:102 H264/90000\r\na=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42001f\r\n"
        "m=video 9 UDP/TLS/RTP/SAVPF 100\r\nc=IN IP4 0.0.0.0\r\na=mid:2\r\na=recvonly\r\n"
        "a=rtpmap:100 H264/90000\r\na=fmtp:100 packetization-mode=1;profile-level-id=42e01f\r\n"
        "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\na=mid:data\r\n";
    // Only section 1 sends, from SSRC 7, while the audio has SSRC 5. Both camera lines carry the
    // same label, so the difference between them comes from the sending set.
    const std::string out = toTeamsSdp(local, {{"1", "main-video"}, {"2", "main-video"}}, {"1"}, {{"a0", 5}, {"1", 7}});
    const std::string dummy = "a=candidate:1755259772 1 UDP 2122197247 10.10.10.10 1234 typ host";
    const std::string limits = ";max-fs=8160;max-mbps=244800;max-fps=3000";
    // The rejected section keeps port 0 and carries nothing but its mid and label. The dummy
    // candidate therefore goes to the audio, the first section that is in use. Both H.264 types
    // keep their own parameters and get the same limits. The sending camera's range starts at the
    // given SSRC: 7 + 99 = 106. The other camera line gets 1-1.
    const struct {
        const char* mid;
        const char* prefix;
        Lines expected;
    } cases[] = {
        {"x", "m=", {"m=video 0 RTP/SAVP 0"}},
        {"x", "a=", {"a=mid:x", "a=label:main-video"}},
        {"a0", "a=candidate", {dummy}},
        {"1", "a=candidate", {}},
        {"1", "a=fmtp",
         {"a=fmtp:100 packetization-mode=1;profile-level-id=42e01f" + limits,
          "a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42001f" + limits}},
        {"1", "a=msid", {"a=msid:- 1"}},
        {"1", "a=sendrecv", {"a=sendrecv"}},
        {"1", "a=x-ssrc-range", {"a=x-ssrc-range:7-106"}},
        {"2", "a=msid", {}},
        {"2", "a=recvonly", {"a=recvonly"}},
        {"2", "a=x-ssrc-range", {"a=x-ssrc-range:1-1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sectionLines(out, c.mid, c.prefix), c.expected) << "mid " << c.mid << " " << c.prefix;
    EXPECT_EQ(linesOf(out)[7], "a=group:BUNDLE a0 1 2 data") << "the rejected section left out of the group";
    // The reader takes port 0 as the sign of a rejected section, so the translation has to keep
    // it.
    EXPECT_EQ(parseSdp(out).at(0).rejected, true);

    // A description led by its data section carries the candidate there.
    const std::string dataFirst = toTeamsSdp("v=0\r\nm=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=mid:d\r\n"
                                             "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\n",
                                             {}, {}, {});
    // The candidate belongs to the first section in use, whatever its kind; the audio after it
    // gets none.
    EXPECT_EQ(sectionLines(dataFirst, "d", "a=candidate"), Lines({dummy}));
    EXPECT_EQ(sectionLines(dataFirst, "0", "a=candidate"), Lines());
}

TEST(TeamsDialect, CodecChoice)
{
    // The reader refuses a text that does not begin with a version line, so the helper puts one in
    // front of the section.
    const auto section = [](const std::string& text) { return parseSdp("v=0\r\n" + text).at(0); };
    const SdpSection audio = section(
        "m=audio 1 RTP/SAVP 104 111 9 0 8 13 101 x\r\na=rtpmap:104 SILK/16000\r\na=rtpmap:111 opus/48000/2\r\n"
        "a=rtpmap:9 G722/8000\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:13 CN/8000\r\n"
        "a=rtpmap:101 telephone-event/8000\r\n");
    // SILK is dropped and the "x" in the list is skipped; the rest keep the order in which they
    // were offered.
    EXPECT_EQ(choosePayloadTypes(audio), std::vector<int>({111, 9, 0, 8, 13, 101}));
    const SdpSection video = section(
        "m=video 1 RTP/SAVP 96 97 100 101 102 103 105\r\na=rtpmap:96 VP8/90000\r\na=rtpmap:97 rtx/90000\r\na=fmtp:97 apt=96\r\n"
        "a=rtpmap:100 H264/90000\r\na=fmtp:100 packetization-mode=0\r\na=rtpmap:101 rtx/90000\r\na=fmtp:101 apt=100\r\n"
        "a=rtpmap:102 H264/90000\r\na=fmtp:102 packetization-mode=1\r\na=rtpmap:103 rtx/90000\r\na=fmtp:103 apt=102\r\n"
        "a=rtpmap:105 rtx/90000\r\n");
    // VP8 (96) goes, and so does H.264 with packetization-mode 0 (100), each together with the rtx
    // that points at it through apt. Type 102 has mode 1 and stays with its rtx 103. Type 105 is
    // an rtx without an apt, so it belongs to nothing and goes too.
    EXPECT_EQ(choosePayloadTypes(video), std::vector<int>({102, 103}));
    EXPECT_EQ(choosePayloadTypes(section("m=video 1 RTP/SAVP 96\r\na=rtpmap:96 h264/90000\r\n")), std::vector<int>({96}))
        << "H.264 without format parameters";
    // The map holds just the chosen types: codec names in lower case, and each rtx type with the
    // type it repeats, 103 for 102.
    const telemost::PayloadMap map = payloadMapOf(video);
    EXPECT_EQ(map.codecs, (std::map<int, std::string>{{102, "h264"}}));
    EXPECT_EQ(map.rtx, (std::map<int, int>{{103, 102}}));
    // An rtx without apt reads as -1, and a type the section does not have gives an empty name
    // below.
    EXPECT_EQ(video.aptOf(105), -1);
    EXPECT_EQ(codecName(video, 999), "");
    const SdpSection vp8only = section("m=video 1 RTP/SAVP 96\r\na=rtpmap:96 VP8/90000\r\n");
    // With no codec we can use the choice is empty; it does not fall back to what was offered.
    EXPECT_TRUE(choosePayloadTypes(vp8only).empty());
}

TEST(TeamsDialect, CandidateFilter)
{
    // Known attributes such as raddr and rport stay and others are cut. A key at the end without
    // its value is dropped, and double spaces become one. TCP, a component other than 1, an IPv6
    // address or a missing type make the whole candidate unusable, which gives an empty text. UDP
    // is accepted in either case and left as written.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"candidate:1 1 udp 1 10.0.0.1 5000 typ srflx raddr 192.168.1.2 rport 6000 generation 0 network-id 1",
         "candidate:1 1 udp 1 10.0.0.1 5000 typ srflx raddr 192.168.1.2 rport 6000"},
        {"candidate:1 1 UDP 1 10.0.0.1 5000 typ host", "candidate:1 1 UDP 1 10.0.0.1 5000 typ host"},
        {"candidate:1 1 udp 1 10.0.0.1 5000 typ host generation", "candidate:1 1 udp 1 10.0.0.1 5000 typ host"},
        {"candidate:1 1 udp 1 10.0.0.1 5000 typ host raddr", "candidate:1 1 udp 1 10.0.0.1 5000 typ host"},
        {"candidate:1  1 udp 1 10.0.0.1  5000 typ host", "candidate:1 1 udp 1 10.0.0.1 5000 typ host"},
        {"candidate:1 1 tcp 1 10.0.0.1 5000 typ host", ""},
        {"candidate:1 2 udp 1 10.0.0.1 5000 typ host", ""},
        {"candidate:1 1 udp 1 ::1 5000 typ host", ""},
        {"candidate:1 1 udp 1 10.0.0.1 5000 typ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterCandidate(c.in), c.out) << c.in;
}

TEST(TeamsDialect, RenameMid)
{
    // Two traps for a plain text replacement: the mid "datax" begins with the old name, and the
    // label has the old name as its value. Neither may change.
    rtc::Description description("v=0\r\na=group:BUNDLE 0 data datax\r\nm=application 9 UDP/DTLS/SCTP x\r\na=mid:data\r\n"
                                 "a=label:data\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:datax\r\n");
    renameMid(description, "data", "3");
    EXPECT_EQ(description.bundleMids(), (std::vector<std::string>{"0", "3", "datax"}));
    EXPECT_TRUE(description.hasMid("3"));
    EXPECT_TRUE(description.hasMid("datax")) << "a mid that merely begins with it stays";
    EXPECT_EQ(description.entryByMid("3")->attributes(), std::vector<std::string>{"label:data"});
    // No section is called "x", so this must change nothing and must not fail.
    renameMid(description, "x", "y");
    EXPECT_EQ(description.bundleMids(), (std::vector<std::string>{"0", "3", "datax"}));
}

// The layer's one reader reads the dialect: odd values read as the
// dialect says, what is no description is refused with its reason.
TEST(TeamsDialect, WhatTheReaderTakes)
{
    // Lines that end in a bare LF are read as well, and the "x" among the payload types is
    // skipped.
    const SdpSection odd = parseSdp("v=0\nm=video 1 RTP/SAVP 96 x 97\na=ssrc-group:FID 55\na=x-ssrc-range:77\n"
                                    "a=x-source-streamid:abc\na=rtpmap:zz\n")
                               .at(0);
    EXPECT_EQ(odd.payloadTypes, std::vector<int>({96, 97}));
    // With the one-number FID group ignored, the SSRC comes from the range line: 77, and 0 for its
    // end.
    EXPECT_EQ(std::tuple(odd.ssrc, odd.rtxSsrc, odd.ssrcRangeEnd, odd.sourceStreamId), std::tuple(77u, 0u, 0u, 0))
        << "one-SSRC FID groups ignored, a range without '-' has no end, bad numbers read 0";
    // The range comes first in the text, so this shows that the FID group wins by its kind and not
    // by its place.
    EXPECT_EQ(parseSdp("v=0\r\nm=video 1 RTP/SAVP 96\r\na=x-ssrc-range:77-80\r\na=ssrc-group:FID 5 6\r\n").at(0).ssrc, 5u)
        << "a FID group wins over a range";
    // An empty text, one without a version line, an empty "m=" line, and a text of more than 2
    // MiB. The reader and the translator must both throw the same exception type.
    for (const std::string& bad : {std::string(), std::string("m=audio 9 RTP/SAVP 111\r\n"),
                                   std::string("v=0\r\nm=\r\n"), "v=0\r\n" + std::string(2 << 20, 'a')}) {
        // The message shows the first 40 characters, so that a failure does not print the 2 MiB
        // text.
        EXPECT_THROW(parseSdp(bad), std::invalid_argument) << bad.substr(0, 40);
        EXPECT_THROW(fromTeamsSdp(bad), std::invalid_argument) << bad.substr(0, 40);
    }
    // A thousand usable candidates that differ in their port, far more than the 64 a section may
    // keep.
    std::string many = "v=0\r\nm=audio 9 RTP/SAVP 111\r\na=rtpmap:111 opus/48000/2\r\n";
    for (int n = 0; n < 1000; ++n)
        many += "a=candidate:1 1 udp 1 10.0.0.1 " + std::to_string(5000 + n) + " typ host\r\n";
    const std::string translated = fromTeamsSdp(many);
    EXPECT_NE(translated.find("m=audio 9 UDP/TLS/RTP/SAVPF 111"), std::string::npos);
    EXPECT_LE(sectionLines(translated, "0", "a=candidate").size(), 64u) << "a section keeps a bounded list";
}

// aiortc takes the standard form of the service's offer as a remote
// description and answers it with the codecs we kept.
TEST(TeamsDialect, AiortcAnswersTheServiceOffer)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("offer.sdp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(fromTeamsSdp(fixture("service_offer.sdp"))));
    // Closed before the judge starts, so that the text is written out in full when the other
    // process reads it.
    file.close();
    QProcess judge;
    judge.start("/usr/bin/python3", {QStringLiteral(KVN_TEST_DATA "/../aiortc_answer.py"), path});
    ASSERT_TRUE(judge.waitForFinished(60000));
    const QString out = QString::fromUtf8(judge.readAllStandardOutput());
    EXPECT_EQ(judge.exitCode(), 0) << judge.readAllStandardError().toStdString();
    // One line for each section in the offer's order: its kind, the codec settled on, and its mid.
    // The data section has no codec and shows "-".
    EXPECT_EQ(out.trimmed().toStdString(), "audio opus 0\nvideo H264 1\nvideo H264 2\napplication - data");
}

// With KVN_TEAMS_PROXY (read once per process, so in a child run of this
// program) every section with a usable candidate points at the local relay,
// and the service's address goes to the dump folder's "target" file only.
TEST(TeamsDialectProxied, CandidatesPointAtTheRelay)
{
    // In an ordinary run the variable is not set and the test skips. Setting it here would be no
    // use once an earlier test had made the program read it.
    if (qgetenv("KVN_TEAMS_PROXY") != "4242")
        GTEST_SKIP() << "run by TeamsDialect.ProxySwitch";
    // Adds a section whose first candidate is TCP and so unusable, followed by two UDP ones. The
    // first of those must be picked and the second must not appear.
    const std::string blob = fixture("service_offer.sdp") +
                             "m=video 1234 RTP/SAVP 102\r\na=mid:9\r\na=rtpmap:102 H264/90000\r\n"
                             "a=candidate:7 1 tcp 1 10.0.0.7 7 typ host\r\n"
                             "a=candidate:8 1 udp 1 10.0.0.8 8888 typ host\r\na=candidate:9 1 udp 1 10.0.0.9 9 typ host\r\n";
    // Without a dump folder, a path put together from an empty name and "/target" would land in
    // the root folder. A file that was there before the test must not count as a failure.
    const bool hadRootTarget = QFile::exists("/target");
    qunsetenv("KVN_TEAMS_DUMP");
    fromTeamsSdp(blob);
    EXPECT_TRUE(hadRootTarget || !QFile::exists("/target")) << "no dump folder, no target file";

    QTemporaryDir folder;
    // The dump folder has to be looked up at each translation, unlike the proxy: the call above
    // ran without it, and the next one must already use it.
    qputenv("KVN_TEAMS_DUMP", folder.path().toLocal8Bit());
    const std::string out = fromTeamsSdp(blob);
    // The candidate keeps its number and priority, but gets the relay's address and port. Its type
    // becomes host, so the raddr and rport of the original are gone.
    EXPECT_EQ(sectionLines(out, "0", "a=candidate"), Lines({"a=candidate:1 1 UDP 2130706431 127.0.0.1 4242 typ host"}));
    // Section 1 had no candidate of its own, and the proxy does not give it one.
    EXPECT_EQ(sectionLines(out, "1", "a=candidate"), Lines({}));
    EXPECT_EQ(sectionLines(out, "9", "a=candidate"), Lines({"a=candidate:8 1 udp 1 127.0.0.1 4242 typ host"}));
    QFile target(folder.filePath("target"));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    // Address and port with a space between them and no line end. Section 0 has a usable candidate
    // as well; the file holds the one of section 9, which comes later.
    EXPECT_EQ(target.readAll(), "10.0.0.8 8888");
}

TEST(TeamsDialect, ProxySwitch)
{
    QProcess child;
    // Starts from this process's environment, so the child differs from it in the one variable.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KVN_TEAMS_PROXY", "4242");
    child.setProcessEnvironment(environment);
    // Runs this same program again. The filter matches the proxied suite and not this test, so the
    // child does not start a child of its own.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TeamsDialectProxied.*"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code is 0 as well when the test skips or the filter matches nothing. Only the count
    // of passed tests shows that it really ran.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

}  // namespace
}  // namespace kvn::teams
