// Peer connections of this process talking over loopback: offer and
// answer, ICE, DTLS with checked fingerprints, SRTP both ways; what a
// description must hold; replays dropped and counted; clean-up.
#include "connection_pair.h"

#include "platform/rtc/impl/certificate.h"
#include "platform/rtc/media_handler.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvn::rtc::test {

// Drives pairs of real connections inside one process, over 127.0.0.1. A typical test builds two
// Peers, lets negotiate carry the first one's offer and the second one's answer across, waits for
// the connection and the tracks, then sends numbered RTP packets and counts arrivals. Results come
// asynchronously, so they are polled with waitUntil. Other tests edit the SDP text on its way to
// see what is refused. freeUdpPort binds port 0, reads back the number the kernel chose and closes
// the socket, so the port was free a moment ago but is not reserved; the relay tests use it too.
uint16_t freeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

namespace {

// The second Peer answers, and its answer takes the active DTLS role, so it is the side that
// starts the handshake. Both ends live in this process and present the same process certificate,
// which is why one fingerprint is expected in the answer and as the remote fingerprint of `a`.
TEST(PeerConnection, LoopbackPairCarriesRtpBothWays)
{
    Peer a(loopback(), 0x0a0a0a0a);
    Peer b(loopback(), 0x0b0b0b0b);
    ASSERT_TRUE(negotiate(a, b));
    const std::string answer = b.sdp();
    EXPECT_NE(answer.find("a=setup:active"), std::string::npos);
    EXPECT_NE(answer.find("a=fingerprint:sha-256 " + detail::processCertificate()->fingerprint.value), std::string::npos);
    EXPECT_NE(answer.find("a=end-of-candidates"), std::string::npos);
    EXPECT_NE(answer.find("a=group:BUNDLE video"), std::string::npos);
    ASSERT_TRUE(connected(a, b));
    // Connected is not enough to send: the tracks are waited for separately, since each send in
    // the loop must return true.
    ASSERT_TRUE(waitUntil([&] { return a.track->isOpen() && b.track->isOpen(); }));

    for (uint16_t sequence = 1; sequence <= 50; ++sequence) {
        EXPECT_TRUE(a.sendRtp(sequence));
        EXPECT_TRUE(b.sendRtp(sequence));
    }
    // Waits for exactly 50 on each side, then the first sender seen is compared with the other
    // side's SSRC, so a packet looped back to its own sender would show.
    EXPECT_TRUE(waitUntil([&] { return a.count() == 50 && b.count() == 50; })) << a.count() << " " << b.count();
    EXPECT_EQ(b.senders.front(), a.ssrc);
    EXPECT_EQ(a.senders.front(), b.ssrc);
    EXPECT_EQ(a.pc->remoteFingerprint(), detail::processCertificate()->fingerprint.value);
    Candidate local, remote;
    EXPECT_TRUE(a.pc->getSelectedCandidatePair(&local, &remote));
    EXPECT_EQ(local.address(), "127.0.0.1");
    EXPECT_GE(b.pc->stats().packetsIn, 50u);

    // Only `a` is closed here; `b` has to learn of it over the wire.
    a.pc->close();
    EXPECT_TRUE(waitUntil([&] { return b.pc->state() == PeerConnection::State::Closed; }));  // its close_notify
    EXPECT_THROW(a.sendRtp(51), std::runtime_error);  // a closed track says so
}

TEST(PeerConnection, FalseFingerprintNeverConnects)
{
    Peer a(loopback(), 1);
    Peer b(loopback(), 2);
    // `wrong` starts as the real fingerprint, because it is what the edit below searches for; only
    // the copy inside the answer becomes false.
    CertificateFingerprint wrong = detail::processCertificate()->fingerprint;
    ASSERT_TRUE(negotiate(a, b, [&](std::string& answer) {
        const size_t at = answer.find(wrong.value);
        ASSERT_NE(at, std::string::npos);
        // Changes the first hex digit to one that surely differs: 'A' becomes 'B', any other digit
        // becomes 'A'. The text stays well-formed, so it is the comparison in the handshake that
        // fails and not the parser.
        answer[at] = answer[at] == 'A' ? 'B' : 'A';
    }));
    // Only `a` was given a false value, yet both ends must end up Failed.
    EXPECT_TRUE(waitUntil([&] {
        return a.pc->state() == PeerConnection::State::Failed && b.pc->state() == PeerConnection::State::Failed;
    }));
    // The final state would not reveal a short spell of being connected, so the states seen along
    // the way are checked too. Sending on such a connection returns false, whereas on a closed one
    // it throws.
    EXPECT_FALSE(a.saw(PeerConnection::State::Connected));
    EXPECT_FALSE(b.saw(PeerConnection::State::Connected));
    EXPECT_FALSE(a.sendRtp(1));
    EXPECT_FALSE(b.sendRtp(1));
}

TEST(PeerConnection, RefusesDescriptionsItCannotUse)
{
    Peer a(loopback(), 1);
    a.pc->addTrack(videoSection(1));
    a.pc->setLocalDescription(Description::Type::Offer);
    // The offer is read after gathering has completed, so each case starts from a full description
    // and lacks just the one thing it names.
    ASSERT_TRUE(waitUntil([&] { return a.pc->gatheringState() == PeerConnection::GatheringState::Complete; }));
    const std::string offer = a.sdp();
    // Copies the offer line by line and leaves out each line that starts with `prefix`; rfind with
    // position 0 tests for just that. The offer must end in a newline, as the end of a line is
    // taken to be one past the next '\n'.
    const auto without = [&](const std::string& prefix) {
        std::string text;
        size_t at = 0;
        while (at < offer.size()) {
            const size_t end = offer.find('\n', at) + 1;
            const std::string line = offer.substr(at, end - at);
            if (line.rfind(prefix, 0) != 0)
                text += line;
            at = end;
        }
        return text;
    };
    struct Case {
        const char* what;
        std::string sdp;
        const char* reason;
    };
    std::string unknownHash = offer;
    // Swaps only the name of the hash; the digest after it stays as it was.
    unknownHash.replace(unknownHash.find("sha-256"), 7, "md5");
    const Case cases[] = {
        {"no ice-ufrag", without("a=ice-ufrag"), "ICE user fragment"},
        {"no ice-pwd", without("a=ice-pwd"), "ICE password"},
        {"no fingerprint", without("a=fingerprint"), "fingerprint"},
        {"an unknown fingerprint hash", unknownHash, "fingerprint"},
        {"no section", "v=0\r\ns=-\r\nt=0 0\r\n", "no media section"},
    };
    for (const Case& c : cases) {
        // A new connection per case, so no case depends on what an earlier refusal left behind.
        Peer b(loopback(), 2);
        try {
            // Parsing and applying are both inside the try, so the refusal may come from either.
            // The message must name the missing part, and the signaling state must still be Stable
            // afterwards: a refused description leaves no half-applied offer.
            b.pc->setRemoteDescription(Description(c.sdp, Description::Type::Offer));
            ADD_FAILURE() << c.what << " was taken";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.what << ": " << error.what();
        }
        EXPECT_EQ(b.pc->signalingState(), PeerConnection::SignalingState::Stable) << c.what;
    }
    // One exchange per connection; an answer needs an offer.
    Peer b(loopback(), 2);
    b.pc->setRemoteDescription(Description(offer, Description::Type::Offer));
    // The first offer is still unanswered at this point; once it is answered, a further offer can
    // be taken, as LaterOfferAddsASection shows. std::invalid_argument derives from
    // std::logic_error, so this check would accept either, while the checks for invalid_argument
    // are the stricter ones.
    EXPECT_THROW(b.pc->setRemoteDescription(Description(offer, Description::Type::Offer)), std::logic_error);
    Peer c(loopback(), 3);
    EXPECT_THROW(c.pc->setRemoteDescription(Description(offer, Description::Type::Answer)), std::logic_error);
    EXPECT_THROW(c.pc->setLocalDescription(Description::Type::Offer), std::logic_error);  // nothing to offer
    EXPECT_THROW(c.pc->addRemoteCandidate(Candidate("candidate:1 1 UDP 1 127.0.0.1 9 typ host")), std::invalid_argument);
}

// An outgoing handler that sends every packet twice: the second copy is
// the same SRTP packet, which the peer drops as a replay and counts.
class Twice : public MediaHandler {
public:
    // Builds a second vector because adding to `messages` while walking it would invalidate the
    // iteration. Packets 1, 2 become 1, 1, 2, 2, and each copy is a Message of its own with its
    // own bytes.
    void outgoing(message_vector& messages, const message_callback&) override
    {
        message_vector doubled;
        for (const auto& message : messages) {
            doubled.push_back(message);
            doubled.push_back(std::make_shared<Message>(*message));
        }
        messages = std::move(doubled);
    }
};

TEST(PeerConnection, ReplayedAndLyingPacketsAreDropped)
{
    Peer a(loopback(), 7);
    Peer b(loopback(), 8);
    ASSERT_TRUE(negotiate(a, b));
    ASSERT_TRUE(connected(a, b));
    ASSERT_TRUE(waitUntil([&] { return a.track->isOpen(); }));
    // Installed after the connection is up, so that the doubling applies to the numbered packets
    // below.
    a.track->setMediaHandler(std::make_shared<Twice>());
    for (uint16_t sequence = 1; sequence <= 20; ++sequence)
        a.sendRtp(sequence);
    // 20 packets go in and 40 leave: the first copy of each is delivered, the second is counted as
    // a replay. So both numbers must be 20, and a count of 40 would mean that replays get through.
    EXPECT_TRUE(waitUntil([&] { return b.pc->stats().srtpReplays == 20; })) << b.pc->stats().srtpReplays;
    EXPECT_EQ(b.count(), 20);
    // An RTP header claiming fifteen CSRCs it does not have never leaves.
    binary lying(20, std::byte{0});
    // 0x8f is RTP version 2 with a CSRC count of 15. Such a header needs 12 + 15 * 4 = 72 bytes,
    // and the packet has 20.
    lying[0] = std::byte{0x8f};
    lying[1] = std::byte{96};
    EXPECT_FALSE(a.track->send(std::move(lying)));
}

TEST(PeerConnection, TwoConnectionsShareOneFixedPort)
{
    const uint16_t port = freeUdpPort();
    Configuration shared = loopback();
    shared.enableIceUdpMux = true;
    // A range of one port leaves the hosts no choice: without the mux flag above, the second would
    // have to bind a port the first already holds.
    shared.portRangeBegin = shared.portRangeEnd = port;
    Peer guest1(loopback(), 0x1111), guest2(loopback(), 0x2222);
    Peer host1(shared, 0xaaaa), host2(shared, 0xbbbb);
    ASSERT_TRUE(negotiate(guest1, host1));
    ASSERT_TRUE(negotiate(guest2, host2));
    for (const Peer* host : {&host1, &host2}) {
        const Description answer = *host->pc->localDescription();
        // On the shared port the hosts answer as ICE lite, and each candidate they announce
        // carries that one port.
        EXPECT_TRUE(answer.iceLite());
        ASSERT_FALSE(answer.candidates().empty());
        for (const Candidate& candidate : answer.candidates())
            EXPECT_EQ(candidate.port(), port);
    }
    ASSERT_TRUE(connected(guest1, host1));
    ASSERT_TRUE(connected(guest2, host2));
    ASSERT_TRUE(waitUntil([&] { return host1.track->isOpen() && host2.track->isOpen(); }));
    // The four senders take turns, so packets for both hosts arrive at the shared port mixed
    // together.
    for (uint16_t sequence = 1; sequence <= 30; ++sequence) {
        guest1.sendRtp(sequence);
        guest2.sendRtp(sequence);
        host1.sendRtp(sequence);
        host2.sendRtp(sequence);
    }
    EXPECT_TRUE(waitUntil([&] {
        return host1.count() == 30 && host2.count() == 30 && guest1.count() == 30 && guest2.count() == 30;
    }));
    // Each host heard its own guest only.
    for (uint32_t ssrc : host1.senders)
        EXPECT_EQ(ssrc, guest1.ssrc);
    for (uint32_t ssrc : host2.senders)
        EXPECT_EQ(ssrc, guest2.ssrc);
    for (uint32_t ssrc : guest1.senders)
        EXPECT_EQ(ssrc, host1.ssrc);
}

TEST(PeerConnection, ChosenCredentialsAndTheAutomaticAnswer)
{
    Peer a(loopback(), 1);
    Configuration automatic = loopback();
    // With automatic negotiation on, `b` creates its answer within setRemoteDescription, without a
    // setLocalDescription call.
    automatic.disableAutoNegotiation = false;
    Peer b(automatic, 2);
    a.listen(a.pc->addTrack(videoSection(1)));
    // ICE wants at least 4 characters in the user fragment and 22 in the password. Here the
    // fragment has 2 and the password exactly 22; in the next call the fragment has 4 and the
    // password 5. Each call thus breaks one limit only. The third meets both at their minimum, and
    // shows that the refused calls left the connection usable.
    EXPECT_THROW(a.pc->setLocalDescription(Description::Type::Offer, {"ab", "0123456789012345678901"}),
                 std::invalid_argument);
    EXPECT_THROW(a.pc->setLocalDescription(Description::Type::Offer, {"abcd", "short"}), std::invalid_argument);
    a.pc->setLocalDescription(Description::Type::Offer, {"abcd", "0123456789+/0123456789"});
    ASSERT_TRUE(waitUntil([&] { return a.pc->gatheringState() == PeerConnection::GatheringState::Complete; }));
    EXPECT_EQ(a.pc->localDescription()->iceUfrag(), "abcd");
    EXPECT_EQ(a.pc->localDescription()->icePwd(), "0123456789+/0123456789");
    // Set before the offer is applied, because the track is announced while setRemoteDescription
    // runs.
    b.pc->onTrack([&b](std::shared_ptr<Track> track) { b.listen(track); });
    b.pc->setRemoteDescription(Description(a.sdp(), Description::Type::Offer));
    ASSERT_TRUE(b.pc->localDescription());  // answered without being asked
    EXPECT_EQ(b.pc->signalingState(), PeerConnection::SignalingState::Stable);
    // The answer exists at once, but its text is handed over only after gathering, when the
    // candidates are in it.
    ASSERT_TRUE(waitUntil([&] { return b.pc->gatheringState() == PeerConnection::GatheringState::Complete; }));
    a.pc->setRemoteDescription(Description(b.sdp(), Description::Type::Answer));
    EXPECT_TRUE(connected(a, b));
}

// A later offer (a meeting's subscriber connection gets one per change)
// adds a section on the running transport; one that moves the transport
// is refused, and the connection goes on.
TEST(PeerConnection, LaterOfferAddsASection)
{
    Peer a(loopback(), 0x1000);
    Peer b(loopback(), 0x2000);
    ASSERT_TRUE(negotiate(a, b));
    ASSERT_TRUE(connected(a, b));
    std::string offer = a.sdp();
    // The new offer is made by editing text: the video section is copied, given its own mid and
    // source, and appended. `a` never learns of it; only `b` sees a second section.
    const size_t section = offer.find("m=video");
    std::string second = offer.substr(section);
    second.replace(second.find("a=mid:video"), 11, "a=mid:v2");
    // 4096 is the 0x1000 given to `a`. The space at the end keeps longer numbers from matching,
    // and the replacement cannot match again, so the loop ends.
    for (size_t at = second.find("a=ssrc:4096 "); at != std::string::npos; at = second.find("a=ssrc:4096 "))
        second.replace(at, 12, "a=ssrc:777 ");
    // Cuts the copy at its first candidate line, leaving the candidates to the first section,
    // whose transport both share.
    second = second.substr(0, second.find("a=candidate"));
    offer.replace(offer.find("a=group:BUNDLE video"), 20, "a=group:BUNDLE video v2");
    offer += second;

    std::shared_ptr<Track> added;
    std::atomic<int> heard{0};
    b.pc->onTrack([&](std::shared_ptr<Track> track) {
        added = track;
        track->onMessage([&](binary) { ++heard; }, nullptr);
    });
    std::string moved = offer;
    // Overwrites four characters of the first user fragment, which makes the offer look like one
    // for a different transport. The refusal must leave the running session intact, as the next
    // call applies the unedited offer to the same connection.
    moved.replace(moved.find("a=ice-ufrag:") + 12, 4, "zzzz");
    EXPECT_THROW(b.pc->setRemoteDescription(Description(moved, Description::Type::Offer)), std::logic_error);
    b.pc->setRemoteDescription(Description(offer, Description::Type::Offer));
    // `added` is checked right after the call, so onTrack must have run before
    // setRemoteDescription returned.
    ASSERT_TRUE(added);
    EXPECT_EQ(added->mid(), "v2");
    b.pc->setLocalDescription(Description::Type::Answer);
    const Description answer = *b.pc->localDescription();
    ASSERT_EQ(answer.mediaCount(), 2);
    EXPECT_EQ(answer.bundleMids(), (std::vector<std::string>{"video", "v2"}));
    EXPECT_TRUE(waitUntil([&] { return added->isOpen(); }));

    // Packets of the new section's source reach it; the first section's still flow.
    a.sendRtp(1);
    const uint32_t first = a.ssrc;
    // `a` has one track, so the packet for the new section is sent on it under the other source
    // number. Sequence 1 may be used again because SRTP keeps a separate replay window for each
    // SSRC. The expected totals are 1 packet for source 777 and 2 for the first source.
    a.ssrc = 777;
    a.sendRtp(1);
    a.ssrc = first;
    a.sendRtp(2);
    EXPECT_TRUE(waitUntil([&] { return heard == 1 && b.count() == 2; })) << heard << " " << b.count();
    EXPECT_EQ(b.pc->state(), PeerConnection::State::Connected);
}

TEST(PeerConnection, AnAnswersCandidatesGoInItsFirstSectionNotRejected)
{
    Peer a(loopback(), 0x3000);
    Peer b(loopback(), 0x4000);
    // Offered first, and answered with no payload type left: port 0.
    Description::Video refused("v0", Description::Direction::SendRecv);
    refused.addVP8Codec(96);
    refused.addSSRC(0x3001, "test", "test", "test-v0");
    const std::shared_ptr<Track> unused = a.pc->addTrack(refused);
    a.listen(a.pc->addTrack(videoSection(a.ssrc)));
    b.pc->onTrack([&b](std::shared_ptr<Track> track) {
        Description::Media media = track->description();
        // Runs while the offer is applied, before the answer is made. Removing 96 takes the only
        // payload type from "v0", so that section is rejected; the other gets a source of its own.
        // description() is edited as a local object, so setDescription is needed for the change to
        // count.
        if (track->mid() == "v0") {
            media.removeRtpMap(96);
        } else {
            media.addSSRC(b.ssrc, "test", "test", "test-video");
            b.listen(track);
        }
        track->setDescription(std::move(media));
    });
    a.pc->setLocalDescription(Description::Type::Offer);
    ASSERT_TRUE(waitUntil([&] { return a.pc->gatheringState() == PeerConnection::GatheringState::Complete; }));
    b.pc->setRemoteDescription(Description(a.sdp(), Description::Type::Offer));
    b.pc->setLocalDescription(Description::Type::Answer);
    ASSERT_TRUE(waitUntil([&] { return b.pc->gatheringState() == PeerConnection::GatheringState::Complete; }));
    const std::string answer = b.sdp();
    // Finds the second media line by searching from one past the first. The candidate checks then
    // split the answer there: none before it, at least one after it.
    const size_t second = answer.find("m=video", answer.find("m=video") + 1);
    ASSERT_NE(second, std::string::npos) << answer;
    EXPECT_NE(answer.find("m=video 0 "), std::string::npos) << answer;
    EXPECT_EQ(answer.substr(0, second).find("a=candidate"), std::string::npos) << answer;
    EXPECT_NE(answer.find("a=candidate", second), std::string::npos) << answer;
    a.pc->setRemoteDescription(Description(answer, Description::Type::Answer));
    ASSERT_TRUE(connected(a, b));
    // `b` gets its track from the callback alone, so the pointer is tested before it is used.
    ASSERT_TRUE(waitUntil([&] { return a.track->isOpen() && b.track && b.track->isOpen(); }));
    a.sendRtp(1);
    EXPECT_TRUE(waitUntil([&] { return b.count() == 1; }));
}

TEST(PeerConnection, CleanupClosesWhatIsOpenAndStartsAgain)
{
    {
        Peer a(loopback(), 1);
        Peer b(loopback(), 2);
        ASSERT_TRUE(negotiate(a, b));
        ASSERT_TRUE(connected(a, b));
        // Both Peers are still alive here, so it is cleanup that closes the connections and not
        // their destructors. The wait is bounded, so a clean-up that hangs fails the test.
        auto done = cleanup();
        ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(a.pc->state(), PeerConnection::State::Closed);
        EXPECT_EQ(b.pc->state(), PeerConnection::State::Closed);
    }
    // The first pair is gone with its scope. A new pair in the same process must be able to
    // negotiate and connect after the clean-up.
    Peer a(loopback(), 1);
    Peer b(loopback(), 2);
    ASSERT_TRUE(negotiate(a, b));
    EXPECT_TRUE(connected(a, b));
}

}  // namespace
}  // namespace kvn::rtc::test
