// The focus's Jingle offer to SDP and our session-accept back, against
// offers written as the focus writes them; the SDP is read back by our
// WebRTC layer's parser, which the connection uses.
#include "meetings/jitsi/jingle_accept.h"

#include "platform/rtc/description.h"

#include <gtest/gtest.h>

namespace kvn::jitsi {
namespace {

// Turns the contents of a Jingle offer into SDP and into a session-accept stanza, and compares
// both with exact text. Three XML constants supply the audio, video and data contents;
// parseContent filters each into a Content, from which buildSdp writes the offer and acceptStanza,
// with our own values added, the reply. The contents are passed as audio, video, data, which fixes
// the order of the bundle and of the media sections. The SDP is also read back through
// rtc::Description, so it must parse as well as match.
Xml parsed(const char* text)
{
    Xml out;
    EXPECT_TRUE(parseXml(QByteArray(text), out)) << text;
    return out;
}

// Keeps the order of the content, so comparing the result checks the order of the payloads too.
std::vector<int> ids(const Content& content)
{
    std::vector<int> out;
    for (const PayloadType& payload : content.payloads)
        out.push_back(payload.id);
    return out;
}

// The order of the payload types matters. AV1 is dropped under either spelling, 41 and 45, and so
// is rtx 42, which follows the AV1 it repairs. Rtx 97 stands before its AV1 and is kept, so moving
// 45 above it would change the expected list. RED, Ulpfec and the dependency descriptor are
// dropped as well, and the source is there to show that the offer's SSRCs stay out of the SDP.
const char* const kVideo = R"(<content name="video" creator="initiator">
  <description xmlns="urn:xmpp:jingle:apps:rtp:1" media="video">
    <payload-type id="97" name="rtx" clockrate="90000"><parameter name="apt" value="45"/></payload-type>
    <payload-type id="100" name="VP8" clockrate="90000">
      <rtcp-fb type="nack" subtype="pli"/><rtcp-fb type="transport-cc"/></payload-type>
    <payload-type id="96" name="rtx" clockrate="90000"><parameter name="apt" value="100"/></payload-type>
    <payload-type id="41" name="AV1" clockrate="90000"/>
    <payload-type id="42" name="rtx" clockrate="90000"><parameter name="apt" value="41"/></payload-type>
    <payload-type id="45" name="av1" clockrate="90000"/>
    <payload-type id="112" name="RED" clockrate="90000"/>
    <payload-type id="113" name="Ulpfec" clockrate="90000"/>
    <rtp-hdrext id="3" uri="http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time"/>
    <rtp-hdrext id="11" uri="http://www.webrtc.org/experiments/rtp-hdrext/dependency-descriptor"/>
    <rtp-hdrext id="5" uri="http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01"/>
    <source ssrc="1111" xmlns="urn:xmpp:jingle:apps:rtp:ssma:0"/>
  </description>
  <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="uf1" pwd="pw1">
    <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" setup="actpass">
      AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89
    </fingerprint>
    <candidate foundation="1" component="1" protocol="udp" priority="2130706431" ip="10.99.0.1" port="10000" type="host" rel-addr="1.2.3.4" rel-port="9"/>
    <candidate foundation="2" component="1" protocol="udp" priority="100" ip="127.0.0.1" port="10000" type="host"/>
    <candidate foundation="3" component="1" protocol="tcp" priority="100" ip="10.99.0.1" port="4443" type="host"/>
    <candidate foundation="4" component="1" priority="100" ip="10.99.0.1" port="10001" type="host"/>
    <candidate foundation="5" component="1" protocol="UDP" priority="100" ip="::1" port="10002" type="host"/>
    <candidate foundation="6" component="1" protocol="udp" priority="50" ip="5.6.7.8" port="10003" type="srflx" rel-addr="10.99.0.1" rel-port="10000"/>
    <candidate foundation="7" component="1" protocol="udp" priority="40" ip="5.6.7.9" port="10004" type="srflx" rel-addr=""/>
  </transport>
</content>)";

// The value "1;;" has semicolons that would leave empty pieces in the fmtp line, so they must be
// stripped. telephone-event is filtered out. PCMU states one channel, which the rtpmap line leaves
// unwritten, while opus gets its "/2".
const char* const kAudio = R"(<content name="audio" creator="initiator">
  <description xmlns="urn:xmpp:jingle:apps:rtp:1" media="audio">
    <payload-type id="111" name="opus" clockrate="48000" channels="2">
      <parameter name="minptime" value="10"/><parameter name="useinbandfec" value="1;;"/>
      <rtcp-fb type="transport-cc"/></payload-type>
    <payload-type id="0" name="PCMU" clockrate="8000" channels="1"/>
    <payload-type id="126" name="telephone-event" clockrate="8000"/>
  </description>
  <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="uf1" pwd="pw1">
    <fingerprint hash="sha-256">AB:CD</fingerprint>
  </transport>
</content>)";

// There is no description here, hence no payloads. The number 6000 differs on purpose from the
// 5000 expected in both the SDP and the accept, which shows that the offer's number is not carried
// over.
const char* const kData = R"(<content name="data" creator="initiator">
  <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="uf1" pwd="pw1">
    <sctpmap number="6000"/><fingerprint hash="sha-256">AB:CD</fingerprint>
  </transport>
</content>)";

TEST(JingleOffer, FiltersPayloadsExtensionsAndCandidates)
{
    const Content video = parseContent(parsed(kVideo));
    EXPECT_EQ(video.name, "video");
    EXPECT_EQ(ids(video), (std::vector<int>{97, 100, 96})) << "an rtx before the AV1 it repairs stays";
    EXPECT_EQ(video.payloads[1].name, "VP8") << "names keep their case";
    // Type and subtype are joined by a space; a type without a subtype stands alone.
    EXPECT_EQ(video.payloads[1].feedback, (QStringList{"nack pli", "transport-cc"}));
    EXPECT_EQ(video.payloads[2].params, "apt=100");
    ASSERT_EQ(video.extensions.size(), 2u);
    EXPECT_EQ(video.extensions[0].id, 3);
    EXPECT_EQ(video.extensions[1].id, 5);
    EXPECT_EQ(video.fingerprintHash, "sha-256");
    EXPECT_TRUE(video.fingerprint.startsWith("AB:CD") && video.fingerprint.endsWith("89")) << "trimmed";
    EXPECT_EQ(video.candidates,
              (QStringList{"candidate:1 1 udp 2130706431 10.99.0.1 10000 typ host",
                           "candidate:5 1 udp 100 ::1 10002 typ host",
                           "candidate:6 1 udp 50 5.6.7.8 10003 typ srflx raddr 10.99.0.1 rport 10000",
                           "candidate:7 1 udp 40 5.6.7.9 10004 typ srflx"}))
        << "127.x, TCP and protocol-less candidates are left out; raddr only off host";

    const Content audio = parseContent(parsed(kAudio));
    EXPECT_EQ(ids(audio), (std::vector<int>{111, 0}));
    EXPECT_EQ(audio.payloads[0].params, "minptime=10;useinbandfec=1");
    EXPECT_TRUE(audio.payloads[1].params.isEmpty());

    const Content data = parseContent(parsed(kData));
    EXPECT_TRUE(data.payloads.empty());
    EXPECT_EQ(data.ufrag, "uf1");
    // A content without description and transport gives empty fields and no failure.
    const Content bare = parseContent(parsed(R"(<content name="video"/>)"));
    EXPECT_TRUE(bare.ufrag.isEmpty() && bare.fingerprint.isEmpty() && bare.candidates.isEmpty());
}

TEST(JingleOffer, WritesTheSdpOurLayerReads)
{
    const std::vector<Content> contents = {parseContent(parsed(kAudio)), parseContent(parsed(kVideo)),
                                           parseContent(parsed(kData))};
    const std::string sdp = buildSdp(contents);
    // The texts span several lines wherever neighbours matter: PCMU's rtpmap running straight into
    // "m=video" proves that it gets no fmtp line and that nothing else follows it. The audio and
    // data offers name no setup, yet actpass is expected for both, so the line does not depend on
    // the offer stating it.
    const struct {
        const char* text;
        bool present;
    } lines[] = {
        {"v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=msid-semantic: WMS *\r\na=group:BUNDLE audio video data\r\n",
         true},
        {"m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\nc=IN IP4 0.0.0.0\r\na=mid:audio\r\na=ice-ufrag:uf1\r\na=ice-pwd:pw1\r\n"
         "a=fingerprint:sha-256 AB:CD\r\na=setup:actpass\r\na=rtcp-mux\r\na=sendrecv\r\n",
         true},
        {"a=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1\r\na=rtcp-fb:111 transport-cc\r\n"
         "a=rtpmap:0 PCMU/8000\r\nm=video",
         true},
        {"m=video 9 UDP/TLS/RTP/SAVPF 97 100 96\r\n", true},
        {"a=candidate:6 1 udp 50 5.6.7.8 10003 typ srflx raddr 10.99.0.1 rport 10000\r\n", true},
        {"a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n", true},
        {"a=rtpmap:100 VP8/90000\r\na=rtcp-fb:100 nack pli\r\na=rtcp-fb:100 transport-cc\r\n", true},
        {"m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\na=mid:data\r\n", true},
        {"a=setup:actpass\r\na=sctp-port:5000\r\na=max-message-size:262144\r\n", true},
        {"dependency-descriptor", false},
        {"a=ssrc", false},
        {"a=msid:", false},
        {"a=ice-options", false},
        {"1111", false},
    };
    for (const auto& line : lines)
        EXPECT_EQ(sdp.find(line.text) != std::string::npos, line.present) << line.text << "\n" << sdp;
    // The search starts at the data section, which is the last one, so the rtcp-mux lines of audio
    // and video before it do not count.
    EXPECT_EQ(sdp.find("a=rtcp-mux", sdp.find("m=application")), std::string::npos) << "no RTP lines for data";

    const rtc::Description read(sdp, rtc::Description::Type::Offer);
    EXPECT_EQ(read.mediaCount(), 3);
    EXPECT_EQ(read.bundleMids(), (std::vector<std::string>{"audio", "video", "data"}));
    EXPECT_EQ(read.iceUfrag().value_or(""), "uf1");
}

TEST(JingleOffer, NoTextOfTheOfferAddsALine)
{
    // A line break in an element's text or, by reference, in an attribute.
    const Content content = parseContent(parsed(R"(<content name="audio">
  <transport ufrag="u&#13;&#10;a=ice-lite" pwd="p"><fingerprint hash="sha-256">AB:CD
a=setup:passive</fingerprint></transport>
</content>)"));
    const std::string sdp = buildSdp({content});
    // CR and LF are each replaced by a space, which gives two in the ufrag. The break inside the
    // fingerprint is a single LF and gives one.
    EXPECT_NE(sdp.find("a=ice-ufrag:u  a=ice-lite\r\n"), std::string::npos) << sdp;
    EXPECT_NE(sdp.find("a=fingerprint:sha-256 AB:CD a=setup:passive\r\n"), std::string::npos) << sdp;
    // The words themselves are still in the SDP; the "\n" in front restricts the search to the
    // start of a line.
    EXPECT_EQ(sdp.find("\na=ice-lite"), std::string::npos);
    EXPECT_EQ(sdp.find("\na=setup:passive"), std::string::npos);
}

TEST(JingleAccept, EchoesTheOfferWithOurSources)
{
    const std::vector<Content> contents = {parseContent(parsed(kAudio)), parseContent(parsed(kVideo)),
                                           parseContent(parsed(kData))};
    AcceptValues values;
    values.initiator = "room@conference.meet.jitsi/focus";
    values.responder = "guest@meet.jitsi/res";
    values.sid = "s1";
    // The source names and msid values are built from this: 1a2b3c4d-a0 for the audio and
    // 1a2b3c4d-v0 for the camera.
    values.nick = "1a2b3c4d";
    values.videoSsrc = 3000000000u;  // above 2^31: unsigned decimal
    values.audioSsrc = 7;
    // The order is ufrag, password, fingerprint. They replace the offer's own uf1, pw1 and AB:CD
    // in the transports of the reply.
    values.transport = {"myufrag", "mypwd", "11:22"};
    const QString text = acceptStanza(contents, values).toString();
    // The texts fix nesting and attribute order as well as values. Some things differ from the
    // offer: rtcp-fb elements gain their namespace, VP8 gets channels="1" though the offer names
    // none, and setup is active, the answering choice for an offered actpass. No candidates are
    // written, and the data content has no senders attribute.
    const struct {
        const char* text;
        bool present;
    } parts[] = {
        {R"(<iq to="room@conference.meet.jitsi/focus" type="set"><jingle xmlns="urn:xmpp:jingle:1" action="session-accept" initiator="room@conference.meet.jitsi/focus" responder="guest@meet.jitsi/res" sid="s1">)",
         true},
        {R"(<group xmlns="urn:xmpp:jingle:apps:grouping:0" semantics="BUNDLE"><content name="audio"/><content name="video"/><content name="data"/></group>)",
         true},
        {R"(<content creator="responder" name="audio" senders="both"><description xmlns="urn:xmpp:jingle:apps:rtp:1" media="audio">)",
         true},
        {R"(<payload-type id="111" name="opus" clockrate="48000" channels="2"><parameter name="minptime" value="10"/><parameter name="useinbandfec" value="1"/><rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="transport-cc"/></payload-type>)",
         true},
        {R"(<source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" name="1a2b3c4d-a0" ssrc="7"><parameter name="msid" value="1a2b3c4d-audio-0-1 1a2b3c4d-a0"/></source><rtcp-mux/>)",
         true},
        {R"(<payload-type id="100" name="VP8" clockrate="90000" channels="1"><rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="nack" subtype="pli"/>)",
         true},
        {R"(<source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" name="1a2b3c4d-v0" ssrc="3000000000" videoType="camera"><parameter name="msid" value="1a2b3c4d-video-0-1 1a2b3c4d-v0"/></source>)",
         true},
        {R"(<rtp-hdrext xmlns="urn:xmpp:jingle:apps:rtp:rtp-hdrext:0" id="5" uri="http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01"/>)",
         true},
        {R"(<content creator="responder" name="data"><transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="myufrag" pwd="mypwd"><sctpmap xmlns="urn:xmpp:jingle:transports:dtls-sctp:1" number="5000" protocol="webrtc-datachannel" streams="1024"/><fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" setup="active">11:22</fingerprint></transport></content>)",
         true},
        {"candidate", false},
        {R"(name="data" senders)", false},
    };
    for (const auto& part : parts)
        EXPECT_EQ(text.contains(QLatin1String(part.text)), part.present) << part.text << "\n" << text.toStdString();
}

TEST(JingleAccept, ParametersAndTheAnswersTransport)
{
    Content content;
    content.name = "video";
    // The text splits at semicolons into "=5" without a name, "novalue" without a sign, "a = b "
    // and an empty last piece. Only the third is a parameter, with the spaces around name and
    // value trimmed.
    content.payloads = {{.id = 100, .name = "VP8", .clockrate = 90000, .params = "=5;novalue;a = b ;", .feedback = {}}};
    const Xml iq = acceptStanza({content}, AcceptValues{});
    // The path runs from iq to jingle, then to its second child because the bundle group comes
    // first, then through content and description to the payload type.
    const Xml& payload = iq.children[0].children[1].children[0].children[0];
    ASSERT_EQ(payload.name, "payload-type");
    ASSERT_EQ(payload.children.size(), 1u) << "\"=5\" and a piece without \"=\" give no parameter";
    EXPECT_EQ(payload.children[0].attr("name"), "a");
    EXPECT_EQ(payload.children[0].attr("value"), "b");

    // An answer of the kind our own side produces, from which the ufrag, password and fingerprint
    // for the accept are taken. The fingerprint comes back without the "sha-256" in front of it.
    const std::string answer =
        "v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF 100\r\nc=IN IP4 0.0.0.0\r\n"
        "a=mid:video\r\na=ice-ufrag:U\r\na=ice-pwd:P\r\na=fingerprint:sha-256 AA:BB\r\na=setup:active\r\n"
        "a=rtpmap:100 VP8/90000\r\n";
    const AnswerTransport read = readAnswerTransport(answer);
    EXPECT_EQ(read.ufrag, "U");
    EXPECT_EQ(read.pwd, "P");
    EXPECT_EQ(read.fingerprint, "AA:BB");
    // Text that does not parse gives empty values, and no exception leaves the call.
    EXPECT_TRUE(readAnswerTransport("not sdp").ufrag.isEmpty());
}

}  // namespace
}  // namespace kvn::jitsi
