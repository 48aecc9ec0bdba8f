// Session descriptions as the peers write them (aiortc and Chromium
// offers in data/), read, edited and written back.
#include "platform/rtc/description.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kvn::rtc {
namespace {

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(KVN_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const Description::Media& mediaAt(const Description& d, int i)
{
    return *std::get<const Description::Media*>(d.media(i));
}

// Everything a peer connection reads from a description, as one text, so
// two descriptions compare in one assertion that shows the difference.
std::string summary(const Description& d)
{
    std::ostringstream out;
    out << "lite=" << d.iceLite() << " bundle=";
    for (const auto& mid : d.bundleMids())
        out << mid << ',';
    out << " ufrag=" << d.iceUfrag().value_or("-") << " pwd=" << d.icePwd().value_or("-");
    if (auto print = d.fingerprint())
        out << " fp=" << CertificateFingerprint::algorithmName(print->algorithm) << ' ' << print->value;
    out << " role=" << int(d.role()) << '\n';
    for (const auto& attribute : d.attributes())
        out << "  session " << attribute << '\n';
    for (int i = 0; i < d.mediaCount(); ++i) {
        const auto section = d.media(i);
        const Description::Entry& entry =
            std::visit([](const auto* e) -> const Description::Entry& { return *e; }, section);
        out << "m " << entry.type() << " mid=" << entry.mid() << " dir=" << Description::directionName(entry.direction())
            << " removed=" << entry.isRemoved() << " mux=" << entry.rtcpMux() << " eoc=" << entry.endOfCandidates() << '\n';
        for (int id : entry.extIds())
            out << "  ext " << id << ' ' << entry.extMap(id)->uri << '\n';
        for (const auto& attribute : entry.attributes())
            out << "  attr " << attribute << '\n';
        for (const auto& candidate : entry.candidates())
            out << "  cand " << candidate.candidate() << " @" << candidate.mid() << '\n';
        if (const auto* media = std::get_if<const Description::Media*>(&section)) {
            for (int pt : (*media)->payloadTypes()) {
                out << "  pt " << pt;
                if (const auto* map = (*media)->rtpMap(pt)) {
                    out << ' ' << map->format << '/' << map->clockRate << '/' << map->encParams;
                    for (const auto& fb : map->rtcpFbs)
                        out << " fb[" << fb << ']';
                    for (const auto& fmtp : map->fmtps)
                        out << " fmtp[" << fmtp << ']';
                }
                out << '\n';
            }
            for (const auto& ssrc : (*media)->ssrcEntries())
                out << "  ssrc " << ssrc.ssrc << " cname=" << ssrc.cname.value_or("-") << " msid=" << ssrc.msid.value_or("-")
                    << ' ' << ssrc.trackId.value_or("-") << '\n';
        } else {
            const auto* application = std::get<const Description::Application*>(section);
            out << "  sctp " << application->sctpPort().value_or(0) << " max " << application->maxMessageSize().value_or(0)
                << '\n';
        }
    }
    return out.str();
}

// Written and read again, a description says the same, and writing that
// gives the same text (a fixed point).
void expectRoundTrip(const Description& d)
{
    const std::string text = d.generateSdp();
    const Description again(text, d.type());
    EXPECT_EQ(summary(again), summary(d));
    EXPECT_EQ(again.generateSdp(), text);
}

TEST(Description, AiortcOfferReadsAsWritten)
{
    const Description d(fixture("aiortc_offer.sdp"), Description::Type::Offer);
    ASSERT_EQ(d.mediaCount(), 2);
    EXPECT_EQ(d.bundleMids(), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(d.iceUfrag(), "4lnl");  // the BUNDLE's first section
    EXPECT_EQ(d.role(), Description::Role::ActPass);
    ASSERT_TRUE(d.fingerprint());
    EXPECT_TRUE(d.fingerprint()->isValid());
    EXPECT_EQ(d.candidates().size(), 4u);
    EXPECT_TRUE(d.ended());

    const auto& audio = mediaAt(d, 0);
    EXPECT_EQ(audio.type(), "audio");
    EXPECT_EQ(audio.payloadTypes(), (std::vector<int>{96, 0, 8}));
    ASSERT_TRUE(audio.rtpMap(0));  // static type: named though the text has an rtpmap too
    EXPECT_EQ(audio.rtpMap(96)->format, "opus");
    EXPECT_EQ(audio.rtpMap(96)->encParams, "2");
    EXPECT_EQ(audio.extIdOf("urn:ietf:params:rtp-hdrext:sdes:mid"), 1);

    const auto& video = mediaAt(d, 1);
    EXPECT_EQ(video.direction(), Description::Direction::SendRecv);
    EXPECT_EQ(video.rtpMap(101)->fmtps, (std::vector<std::string>{
                                            "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f"}));
    EXPECT_EQ(video.rtpMap(98)->fmtps, (std::vector<std::string>{"apt=97"}));
    EXPECT_EQ(video.getSSRCs(), (std::vector<uint32_t>{3782905465u, 2764878675u}));
    EXPECT_EQ(video.getCNameForSsrc(2764878675u), "9bb737ea-3699-40b6-8a9b-42b60e5197e9");
    EXPECT_NE(std::find(video.attributes().begin(), video.attributes().end(), "ssrc-group:FID 3782905465 2764878675"),
              video.attributes().end());
    expectRoundTrip(d);
}

TEST(Description, ChromiumOfferReadsAsWritten)
{
    const Description d(fixture("chromium_offer.sdp"), Description::Type::Offer);
    ASSERT_EQ(d.mediaCount(), 3);
    EXPECT_EQ(d.bundleMids(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(d.iceOptions(), (std::vector<std::string>{"trickle"}));
    EXPECT_FALSE(d.ended());
    EXPECT_NE(std::find(d.attributes().begin(), d.attributes().end(), "extmap-allow-mixed"), d.attributes().end());

    const auto& video = mediaAt(d, 1);
    EXPECT_EQ(video.extIdOf("http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01"), 3);
    EXPECT_EQ(video.rtpMap(96)->rtcpFbs,
              (std::vector<std::string>{"goog-remb", "transport-cc", "ccm fir", "nack", "nack pli"}));
    const std::vector<Candidate> candidates = d.candidates();
    EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) {
        return c.transportType() == Candidate::TransportType::TcpActive && c.mid() == "0";
    }));

    const auto* application = std::get<const Description::Application*>(d.media(2));
    EXPECT_EQ(application->protocol(), "UDP/DTLS/SCTP");
    EXPECT_EQ(application->sctpPort(), 5000);
    EXPECT_EQ(application->maxMessageSize(), 262144u);
    expectRoundTrip(d);
}

// What the call and meeting code does to a track's section before it
// answers: fewer codecs, no transport-wide feedback, a rejected section.
TEST(Description, EditsSurviveTheRoundTrip)
{
    Description d(fixture("chromium_offer.sdp"), Description::Type::Offer);
    auto* video = std::get<Description::Media*>(d.media(1));
    for (int pt : video->payloadTypes())
        if (pt != 96)
            video->removeRtpMap(pt);
    video->rtpMap(96)->removeFeedback("transport-cc");
    video->removeExtMap(3);
    for (const std::string& attribute : std::vector<std::string>(video->attributes()))
        if (attribute.rfind("msid:", 0) == 0)
            video->removeAttribute(attribute);
    video->clearSSRCs();
    video->addSSRC(42, "kavren", "kavren", "kavren-video");
    video->setDirection(Description::Direction::RecvOnly);
    std::get<Description::Application*>(d.media(2))->markRemoved();
    auto* audio = std::get<Description::Media*>(d.media(0));
    audio->markRemoved();

    const Description again(d.generateSdp(), Description::Type::Answer);
    const auto& read = mediaAt(again, 1);
    EXPECT_EQ(read.payloadTypes(), (std::vector<int>{96}));
    EXPECT_EQ(read.rtpMap(96)->rtcpFbs, (std::vector<std::string>{"goog-remb", "ccm fir", "nack", "nack pli"}));
    EXPECT_EQ(read.extIdOf("http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01"), 0);
    EXPECT_EQ(read.getSSRCs(), (std::vector<uint32_t>{42}));
    EXPECT_EQ(read.direction(), Description::Direction::RecvOnly);
    EXPECT_TRUE(mediaAt(again, 0).isRemoved());
    EXPECT_TRUE(std::get<const Description::Application*>(again.media(2))->isRemoved());
    EXPECT_EQ(again.bundleMids(), (std::vector<std::string>{"1"}));  // removed sections leave the bundle
    EXPECT_NE(d.generateSdp().find("m=audio 0 UDP/TLS/RTP/SAVPF"), std::string::npos);
    expectRoundTrip(again);
}

TEST(Description, SectionsBuiltByHand)
{
    Description d("v=0", Description::Type::Offer);
    Description::Video video("video", Description::Direction::SendRecv);
    video.addH264Codec(96, "profile-level-id=42e01f;packetization-mode=1;level-asymmetry-allowed=1");
    Description::Audio audio("audio", Description::Direction::SendRecv);
    audio.addOpusCodec(111, "minptime=10;useinbandfec=1;stereo=1;sprop-stereo=1");
    d.addMedia(video);
    d.addMedia(audio);
    const std::string text = d.generateSdp();
    EXPECT_NE(text.find("m=video 9 UDP/TLS/RTP/SAVPF 96\r\n"), std::string::npos);
    EXPECT_NE(text.find("a=rtpmap:96 H264/90000\r\n"), std::string::npos);
    EXPECT_NE(text.find("a=rtpmap:111 opus/48000/2\r\n"), std::string::npos);
    EXPECT_NE(text.find("a=fmtp:111 minptime=10;useinbandfec=1;stereo=1;sprop-stereo=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("a=sendrecv\r\n"), std::string::npos);
    expectRoundTrip(d);
}

std::string withSections(int count)
{
    std::string sdp = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n";
    for (int i = 0; i < count; ++i)
        sdp += "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:" + std::to_string(i) + "\r\na=rtpmap:111 opus/48000/2\r\n";
    return sdp;
}

TEST(Description, RefusesWhatCannotBeRead)
{
    struct Case {
        const char* what;
        std::string sdp;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no version", "o=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\n"},
        {"version 1", "v=1\r\ns=-\r\n"},
        {"plain text", "hello world"},
        {"an m-line without protocol", "v=0\r\nm=audio 9\r\n"},
        {"an m-line with a word for its port", "v=0\r\nm=audio nine UDP/TLS/RTP/SAVPF 111\r\n"},
        {"a port past 65535", "v=0\r\nm=audio 70000 UDP/TLS/RTP/SAVPF 111\r\n"},
        {"10,000 sections", withSections(10000)},
        {"more than a mebibyte", "v=0\r\n" + std::string(Description::kMaxSdpSize, 'a')},
    };
    for (const Case& c : cases)
        EXPECT_THROW(Description(c.sdp), std::invalid_argument) << c.what;
    EXPECT_NO_THROW(Description(withSections(Description::kMaxMediaSections)));
}

TEST(Description, SkipsGarbageLinesAndBrokenAttributes)
{
    const std::string sdp = "v=0\r\nhello there\r\n=x\r\nX=upper\r\ns=-\r\nt=0 0\r\n"
                            "m=video 9 UDP/TLS/RTP/SAVPF 96\r\n"
                            "a=rtpmap:96 VP8/90000\r\n"
                            "a=rtpmap:200 H264/90000\r\n"  // a type past 127
                            "a=rtpmap:97 H264/90000\r\n"   // a type the m-line does not list
                            "a=fmtp:96\r\n"
                            "a=extmap:0 urn:x\r\n"
                            "a=fingerprint:md5 00:11\r\n"
                            "a=candidate:1 1 UDP notanumber 1.2.3.4 5 typ host\r\n"
                            "a=candidate:2 1 UDP 100 1.2.3.4 5 typ host\r\n"
                            "a=ssrc:nope cname:x\r\n";
    const Description d(sdp);
    EXPECT_EQ(d.skippedLines(), 4);  // three garbage lines and the broken candidate
    const auto& media = mediaAt(d, 0);
    EXPECT_EQ(media.payloadTypes(), (std::vector<int>{96}));
    EXPECT_FALSE(media.rtpMap(97));
    EXPECT_TRUE(media.extIds().empty());
    EXPECT_FALSE(d.fingerprint());
    EXPECT_EQ(media.candidates().size(), 1u);
    EXPECT_TRUE(media.getSSRCs().empty());
}

// What the fuzz target found: texts that did not read back as written.
TEST(Description, WhatIsWrittenReadsBackTheSame)
{
    const std::string head = "v=0\r\ns=-\r\nt=0 0\r\n";
    const std::string video = "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:0\r\n";
    struct Case {
        const char* what;
        std::string sdp;
    };
    const Case cases[] = {
        // The first BUNDLE group names no section; a second one must not
        // become the bundle on the next reading.
        {"two BUNDLE groups", head + "a=group:BUNDLE x\r\na=group:BUNDLE 0\r\n" + video + "a=rtpmap:96 VP8/90000\r\n"},
        {"an rtpmap without a clock rate", head + video + "a=rtpmap:96 VP8//abc\r\n"},
        {"an rtpmap with words for channels", head + video + "a=rtpmap:96 opus/48000/two\r\n"},
        // A tab between the m-line's words: the section's protocol is the
        // third word for the section as for the reader.
        {"a tab in a data section's m-line", head + "m=application 9\t7 RTP/AVP webrtc-datachannel\r\n"},
    };
    for (const Case& c : cases) {
        const Description d(c.sdp);
        const std::string written = d.generateSdp();
        EXPECT_EQ(Description(written).generateSdp(), written) << c.what;
        EXPECT_TRUE(d.bundleMids().empty() || d.bundleMids() == std::vector<std::string>{"x"}) << c.what;
    }
    EXPECT_FALSE(mediaAt(Description(cases[1].sdp), 0).rtpMap(96));
}

TEST(Description, FingerprintValues)
{
    const std::string sha256 = "52:3C:E7:41:60:21:3C:96:12:46:A9:3B:03:20:0A:FC:B0:47:90:12:C7:0D:06:E4:40:04:A3:0A:30:F1:22:6D";
    struct Case {
        CertificateFingerprint::Algorithm algorithm;
        std::string value;
        bool valid;
    };
    const Case cases[] = {
        {CertificateFingerprint::Algorithm::Sha256, sha256, true},
        {CertificateFingerprint::Algorithm::Sha1, sha256, false},  // too long for SHA-1
        {CertificateFingerprint::Algorithm::Sha256, sha256.substr(3), false},
        {CertificateFingerprint::Algorithm::Sha256, "ZZ" + sha256.substr(2), false},
        {CertificateFingerprint::Algorithm::Sha256, std::string(sha256).replace(2, 1, "-"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ((CertificateFingerprint{c.algorithm, c.value}.isValid()), c.valid) << c.value;
}

}  // namespace
}  // namespace kvn::rtc
