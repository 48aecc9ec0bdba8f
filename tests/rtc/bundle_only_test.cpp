// Offers whose sections wait at port 0 for the BUNDLE (RFC 8843 sections 6
// and 7.3): a bundle-only section inside the offered group is answered on
// the bundle's transport, any other port-0 section rejected; an offer whose
// live sections are not all bundled is refused, and an answer names no
// group the offer did not; and media of a bundle-only section reaches its
// track.
#include "connection_pair.h"

#include <regex>
#include <string>
#include <vector>

namespace kvn::rtc::test {
namespace {

// Needs only the form of a SHA-256 fingerprint, 32 hex pairs: the offers that carry it are parsed
// and answered, and no peer ever connects with them.
const std::string kFingerprint =
    "sha-256 6B:8B:5D:EA:59:04:20:23:29:C8:87:1C:CE:A3:36:6E:C4:1C:DB:E1:86:B1:1C:AC:5A:E6:7C:D8:6C:7D:D6:70";

// The transport a section may carry of its own.
std::string transportLines(const std::string& ufrag)
{
    // The ufrag also ends the password, so two transports with different ufrags differ in both.
    // The fixed part has 24 characters, above the 22 that ICE asks of a password at least.
    return "a=ice-ufrag:" + ufrag + "\r\na=ice-pwd:abcdefghijklmnopqrstuvwx" + ufrag +
           "\r\na=fingerprint:" + kFingerprint + "\r\na=setup:actpass\r\n";
}

// The defaults describe a section that waits for the bundle: bundle-only, port 0, no transport. A
// case spells out only what differs, so {"audio1", "audio"} is already complete.
struct Section {
    std::string mid;
    std::string kind;  // "video", "audio" or "application"
    bool bundleOnly = true;
    bool port = false;  // a port of its own (9), else 0
    bool ownTransport = false;
};

// An offer in the shape GStreamer's webrtcbin writes under max-bundle.
std::string offerOf(const std::string& group, const std::vector<Section>& sections)
{
    std::string sdp = "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n";
    // An empty group leaves the line out altogether, which is how a peer that knows no BUNDLE
    // writes its offer.
    if (!group.empty())
        sdp += "a=group:BUNDLE " + group + "\r\n";
    for (const Section& s : sections) {
        // Port 9 is the usual placeholder of an ICE offer whose real addresses come as candidates;
        // to the answerer it only means that the section is not at port 0.
        const std::string port = s.port ? "9" : "0";
        if (s.kind == "video")
            sdp += "m=video " + port + " UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\n";
        else if (s.kind == "audio")
            sdp += "m=audio " + port + " UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\n";
        else
            sdp += "m=application " + port + " UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\n";
        if (s.bundleOnly)
            sdp += "a=bundle-only\r\n";
        // A section with a port always brings its transport, so ownTransport matters only at port
        // 0. The + binds before the ?:, giving "tagged" for a section with a port and, for
        // instance, "strayaudio1" for one without.
        if (s.port || s.ownTransport)
            sdp += transportLines(s.port ? "tagged" : "stray" + s.mid);
        sdp += "a=mid:" + s.mid + "\r\na=rtcp-mux\r\n";
        if (s.kind == "video")
            sdp += "a=sendrecv\r\na=rtpmap:96 VP8/90000\r\n";
        else if (s.kind == "audio")
            sdp += "a=sendrecv\r\na=rtpmap:111 OPUS/48000/2\r\n";
        else
            sdp += "a=sctp-port:5000\r\n";
    }
    return sdp;
}

// Each section of the answer: its mid and port, in order.
std::vector<std::pair<std::string, std::string>> sectionsOf(const std::string& sdp)
{
    std::vector<std::pair<std::string, std::string>> out;
    // The lines skipped before a=mid may not begin with m, so a match cannot run on into the next
    // section; a section without a mid yields no pair. The port is captured first and the mid
    // second, hence the swapped order below: "m=audio 0 ..." with mid audio1 becomes {"audio1",
    // "0"}.
    const std::regex section(R"(m=\w+ (\d+) [^\r\n]*\r\n(?:[^m][^\r\n]*\r\n)*?a=mid:(\S+))");
    for (auto it = std::sregex_iterator(sdp.begin(), sdp.end(), section); it != std::sregex_iterator(); ++it)
        out.emplace_back((*it)[2], (*it)[1]);
    return out;
}

std::string groupOf(const std::string& sdp)
{
    // The capture starts right after BUNDLE and keeps the leading space, so "a=group:BUNDLE video0
    // audio1" gives " video0 audio1". No group line gives an empty string.
    std::smatch found;
    return std::regex_search(sdp, found, std::regex(R"(a=group:BUNDLE([^\r\n]*))")) ? found[1].str() : "";
}

using Answered = std::vector<std::pair<std::string, std::string>>;

TEST(BundleOnly, AnsweredAsTheGroupSays)
{
    const Section video{"video0", "video", false, true};
    const Section audio{"audio1", "audio"};
    const Section data{"application2", "application"};
    Section disabled = audio;  // port 0 without a=bundle-only: the offerer disables it
    disabled.bundleOnly = false;
    Section stray = audio;  // a transport a bundle-only section must not carry
    stray.ownTransport = true;
    // With the video at port 0 too, no section of the offer carries ICE credentials, and there is
    // no transport the bundle could use.
    Section allZero = video;
    allZero.port = false;
    allZero.bundleOnly = true;
    // Sections of a peer that bundles nothing: each with a port of its own.
    const Section ownAudio{"audio1", "audio", false, true};
    const Section ownData{"application2", "application", false, true};
    // An empty refusal means the offer must be answered. For a refused one, answered and
    // answerGroup stay empty and are not looked at.
    struct Case {
        const char* what;
        std::string group;
        std::vector<Section> sections;
        Answered answered;
        std::string answerGroup;
        std::string refusal;  // what a refused offer says
    };
    // A rejected section stays in the answer at port 0, because an answer must have one section
    // for each offered one, in the same order; only the group drops its mid. The expected groups
    // begin with a space, as groupOf returns them.
    const Case cases[] = {
        {"webrtcbin's max-bundle offer", "video0 audio1 application2", {video, audio, data},
         {{"video0", "9"}, {"audio1", "9"}, {"application2", "9"}}, " video0 audio1 application2"},
        {"a port-0 section without bundle-only", "video0 audio1 application2", {video, disabled, data},
         {{"video0", "9"}, {"audio1", "0"}, {"application2", "9"}}, " video0 application2"},
        {"a bundle-only section outside the group", "video0 application2", {video, audio, data},
         {{"video0", "9"}, {"audio1", "0"}, {"application2", "9"}}, " video0 application2"},
        {"a group naming an unknown mid", "video0 nothing audio1 application2", {video, audio, data},
         {{"video0", "9"}, {"audio1", "9"}, {"application2", "9"}}, " video0 audio1 application2"},
        {"a bundle-only section with a transport of its own", "video0 audio1 application2", {video, stray, data},
         {{"video0", "9"}, {"audio1", "9"}, {"application2", "9"}}, " video0 audio1 application2"},
        {"a group led by a bundle-only section", "audio1 video0 application2", {audio, video, data},
         {{"audio1", "9"}, {"video0", "9"}, {"application2", "9"}}, " audio1 video0 application2"},
        {"a group with no section of a transport of its own", "video0 audio1", {allZero, audio}, {}, "", "ICE"},
        {"no group (a peer that bundles nothing)", "", {video, ownAudio, ownData}, {}, "", "must bundle its media"},
        {"a group leaving a live section out", "video0 application2", {video, ownAudio, ownData}, {}, "",
         "must bundle its media"},
        {"one section and no group", "", {video}, {{"video0", "9"}}, ""},
    };
    for (const Case& c : cases) {
        // A new peer for each case, so that no earlier negotiation, above all a refused one,
        // shapes the next answer.
        Peer answerer(loopback(), 0x5000);
        std::vector<std::string> tracks;
        answerer.pc->onTrack([&tracks](std::shared_ptr<Track> track) { tracks.push_back(track->mid()); });
        const std::string offer = offerOf(c.group, c.sections);
        try {
            // Both calls are in the try: a refusal counts whether it comes from reading the offer
            // or from making the answer.
            answerer.pc->setRemoteDescription(Description(offer, Description::Type::Offer));
            answerer.pc->setLocalDescription(Description::Type::Answer);
        } catch (const std::exception& error) {
            // This check is needed beside the next one: find("") succeeds on any text, so an
            // unexpected refusal would otherwise pass.
            EXPECT_NE(c.refusal, "") << c.what << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << c.what << ": " << error.what();
            continue;
        }
        EXPECT_EQ(c.refusal, "") << c.what << ": answered";
        const std::string answer = answerer.pc->localDescription()->generateSdp();
        EXPECT_EQ(sectionsOf(answer), c.answered) << c.what << "\n" << answer;
        EXPECT_EQ(groupOf(answer), c.answerGroup) << c.what << "\n" << answer;
        EXPECT_EQ(answer.find("bundle-only"), std::string::npos) << c.what << ": an answer has no bundle-only";
        // Counts the sections that carry the answerer's own ICE ufrag. With the audio disabled,
        // video0 and application2 carry it, so 2 must equal the 2 sections expected at port 9; a
        // rejected section with a transport would make it 3.
        const std::string ours = "a=ice-ufrag:" + *answerer.pc->localDescription()->iceUfrag();
        std::size_t carried = 0;
        for (std::size_t at = answer.find(ours); at != std::string::npos; at = answer.find(ours, at + 1))
            ++carried;
        std::size_t live = 0;
        for (const auto& [mid, port] : c.answered)
            live += port == "9" ? 1 : 0;
        EXPECT_EQ(carried, live) << c.what << ": every accepted section carries the bundle's transport";
    }
}

// A bundle-only section's media travel on the bundle: our own offer with
// its second section turned bundle-only (port 0, no transport).
TEST(BundleOnly, ItsMediaReachItsTrack)
{
    Peer a(loopback(), 0x6000);
    Peer b(loopback(), 0x7000);
    // This section comes first so that it keeps the transport in the offer; the one under test
    // comes second and has to share it. No packet is sent on this one.
    Description::Video first("v0", Description::Direction::SendRecv);
    first.addVP8Codec(97);
    first.addExtMap({1, "urn:ietf:params:rtp-hdrext:sdes:mid", {}, Description::Direction::Unknown});
    const std::shared_ptr<Track> unused = a.pc->addTrack(first);
    a.listen(a.pc->addTrack(videoSection(a.ssrc)));
    // Set before b sees the offer, as both sections may announce a track. For "video", b's SSRC
    // goes into a copy of the description, which takes effect only once it is set back.
    b.pc->onTrack([&b](std::shared_ptr<Track> track) {
        if (track->mid() != "video")
            return;
        Description::Media media = track->description();
        media.addSSRC(b.ssrc, "test", "test", "test-video");
        track->setDescription(std::move(media));
        b.listen(track);
    });
    a.pc->setLocalDescription(Description::Type::Offer);
    // The descriptions are handed over as text and nothing passes on later candidates, so
    // gathering must be complete on each side before its text is taken.
    ASSERT_TRUE(waitUntil([&] { return a.pc->gatheringState() == PeerConnection::GatheringState::Complete; }));
    // Only this parsed copy is edited. Peer a keeps the local description it made, and b alone
    // sees the second section as bundle-only.
    Description offer(a.sdp(), Description::Type::Offer);
    auto second = std::get<Description::Media*>(offer.media(1));
    ASSERT_EQ(second->mid(), "video");
    second->clearTransport();
    second->clearCandidates();
    second->setBundleOnly(true);
    const std::string text = offer.generateSdp();
    // Makes sure the edit reached the text; with a port left in the section, the test could pass
    // without trying a bundle-only one.
    ASSERT_NE(text.find("m=video 0 "), std::string::npos) << text;
    b.pc->setRemoteDescription(Description(text, Description::Type::Offer));
    b.pc->setLocalDescription(Description::Type::Answer);
    ASSERT_TRUE(waitUntil([&] { return b.pc->gatheringState() == PeerConnection::GatheringState::Complete; }));
    a.pc->setRemoteDescription(Description(b.sdp(), Description::Type::Answer));
    ASSERT_TRUE(connected(a, b));
    // b.track is tested before use because it may still be null until b's track callback has run.
    ASSERT_TRUE(waitUntil([&] { return a.track->isOpen() && b.track && b.track->isOpen(); }));
    for (uint16_t sequence = 1; sequence <= 5; ++sequence) {
        a.sendRtp(sequence);
        b.sendRtp(sequence);
    }
    // Only the "video" tracks were given to listen, so packets that ended up on v0 would leave the
    // counts short of 5 and the wait would run out.
    EXPECT_TRUE(waitUntil([&] { return b.count() == 5 && a.count() == 5; })) << b.count() << " " << a.count();
}

}  // namespace
}  // namespace kvn::rtc::test
