// The call legs: the service's offer read into slots (cameras and shares,
// codecs, extension ids, the data line, the media address), the main leg
// answered with our senders' SSRCs and its descriptions, the offers it
// refuses, and the main connection's failure against a service that shows
// another certificate than it announced.
#include "meetings/teams/sdp_dialect.h"
#include "meetings/teams/teams_leg.h"
#include "platform/rtc/peer_connection.h"
#include "platform/rtc/track.h"
#include "service_offer.h"
#include "support/warm_readers.h"
#include "teams_hosts_env.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::teams {
namespace {

using test::consumerStub;
using test::OfferShape;
using test::serviceOffer;
using test::HttpsStub;
using test::spinUntil;

// Parses the text as an offer and plans it, with no client or connection involved.
OfferPlan planOf(const std::string& offer) { return planOffer(rtc::Description(offer, rtc::Description::Type::Offer)); }

TEST(TeamsOfferPlan, SlotsCodecsAndIds)
{
    // Each video line becomes a slot, but no more than six cameras are accepted beside the shares:
    // eight cameras and a share give 9 slots and 7 accepted mids. The VP8 row shows that lines are
    // planned and accepted even when no codec in them is usable; the empty codec list is what
    // tells such an offer apart.
    const struct {
        const char* name;
        OfferShape shape;
        std::size_t slots, accepted;
        const char* videoMid;
        bool video;  // a usable video codec
    } cases[] = {
        {"seven cameras, one share", {.cameras = 7, .shares = 1}, 8, 7, "1", true},
        {"nine video lines", {.cameras = 8, .shares = 1}, 9, 7, "1", true},
        {"shares only", {.cameras = 0, .shares = 2}, 2, 2, "", true},
        {"VP8 only", {.cameras = 2, .vp8Only = true}, 2, 2, "1", false},
        {"no video", {.cameras = 0}, 0, 0, "", false},
    };
    for (const auto& c : cases) {
        const OfferPlan plan = planOf(serviceOffer(c.shape));
        EXPECT_EQ(plan.slots.size(), c.slots) << c.name;
        EXPECT_EQ(plan.acceptedVideoMids.size(), c.accepted) << c.name;
        EXPECT_EQ(plan.videoMid, c.videoMid) << c.name;
        EXPECT_EQ(!plan.videoPayloads.codecs.empty(), c.video) << c.name;
    }

    OfferShape two{.cameras = 7, .shares = 1, .audios = 2};
    const OfferPlan plan = planOf(serviceOffer(two));
    EXPECT_EQ(plan.acceptedVideoMids, (std::set<std::string>{"1", "2", "3", "4", "5", "6", "8"}))
        << "the first six cameras and the share";
    ASSERT_EQ(plan.slots.size(), 8u);
    EXPECT_EQ(plan.slots[7].mid, "8");
    EXPECT_TRUE(plan.slots[7].view.share);
    EXPECT_EQ(plan.slots[7].view.streamId, 17);
    // The slot's primary SSRC and its retransmission SSRC, which must stay paired for the
    // demultiplexer to bring both to one receiver.
    EXPECT_EQ(std::make_pair(plan.slots[1].ssrc, plan.slots[1].rtxSsrc), std::make_pair(2010u, 2011u));
    EXPECT_EQ(plan.audioSsrc, 501u) << "the last audio line wins";
    EXPECT_EQ(plan.opusPayload, 111);
    EXPECT_EQ(plan.h264Payload, 102);
    EXPECT_EQ(plan.videoPayloads.rtx.at(103), 102);
    EXPECT_EQ(plan.midId, 4) << "the last video line's ids win";
    EXPECT_EQ(plan.ridId, 6) << "not the repaired stream's id";
    EXPECT_EQ(plan.twccId, 5);
    EXPECT_EQ(plan.dataStreamId, 77);
    EXPECT_EQ(plan.remoteAddress, "10.99.0.6");
    EXPECT_EQ(plan.labelByMid.at("9"), "data");
    // Zero stands for an extension that was not offered, which the demultiplexer takes as no
    // feedback.
    EXPECT_EQ(planOf(serviceOffer({.twcc = false})).twccId, 0);
    // An id past RTP's 255 (or past an int) names no extension.
    for (const char* id : {"256", "99999999999999999999"}) {
        // The 11 characters replaced include the space after the id, so only the whole id 5
        // matches and not the start of a longer number. The second id, twenty nines, does not even
        // fit 64 bits, so reading it must not throw or wrap into a valid id.
        std::string offer = serviceOffer({});
        offer.replace(offer.find("a=extmap:5 "), 11, std::string("a=extmap:") + id + " ");
        EXPECT_EQ(planOf(offer).twccId, 0) << id;
    }
}

TEST(TeamsOfferPlan, TheCameraLineSentOnGivesTheH264Type)
{
    // In profile-level-id the first byte is the profile (42 Baseline, 64 High), the second the
    // constraint flags (e0 makes Baseline a Constrained Baseline) and the third the level (1f is
    // 3.1).
    const std::string cb1 = "packetization-mode=1;profile-level-id=42e01f";
    const struct {
        const char* what;
        OfferShape shape;
        int h264;
    } cases[] = {
        {"Constrained Baseline over a higher Baseline and a mode-0 type",
         {.h264 = {{100, "packetization-mode=0;profile-level-id=42e01f"}, {102, cb1},
                   {104, "packetization-mode=1;profile-level-id=42001f"}}},
         102},
        {"Baseline over a higher High",
         {.h264 = {{96, "packetization-mode=1;profile-level-id=42001f"},
                   {122, "packetization-mode=1;profile-level-id=64001f"}}},
         96},
        {"the camera line's, not a share line's before it",
         {.cameras = 2, .shares = 1, .h264 = {{102, cb1}}, .shareH264 = {{106, cb1}}, .sharesFirst = true}, 102},
        {"shares only: nothing sent", {.cameras = 0, .shares = 1}, -1},
    };
    // The profile and the packetization mode decide, not the payload number. In the first row 100
    // has the right profile but mode 0 and 104 has mode 1 but plain Baseline, so 102 is taken.
    // With no camera line the result is -1, as nothing will be sent.
    for (const auto& c : cases)
        EXPECT_EQ(planOf(serviceOffer(c.shape)).h264Payload, c.h264) << c.what;
}

TEST(TeamsOfferPlan, DescriptionsOfAnAnswer)
{
    const std::string answer = serviceOffer({.cameras = 3, .shares = 1});
    // The second argument picks the sections to describe, the third the one that sends. Mid 4 is
    // the share and mid 3 a camera that is not in the accepted set.
    const Json all = answerDescriptions(answer, {"1", "2", "4"}, "1");
    EXPECT_EQ(all, Json::parse(R"([{"direction":"sendrecv","label":"main-video","mid":"1"},)"
                               R"({"direction":"recvonly","mid":"2"},{"direction":"recvonly","mid":"4"}])"))
        << "accepted video sections in order; audio, data and mid 3 left out";
    // With no sending mid, no entry gets the label or sendrecv.
    EXPECT_EQ(answerDescriptions(answer, {"2"}, ""), Json::parse(R"([{"direction":"recvonly","mid":"2"}])"));
    EXPECT_EQ(answerDescriptions(answer, {}, "1"), Json::array());
}

// Each test drives a real client against the shared HTTPS stub and reads the reported states as
// "state|message". The stub belongs to the whole process, so SetUp clears its requests and
// TearDown puts its mode back for the other tests.
class TeamsLegs : public ::testing::Test {
protected:
    void SetUp() override
    {
        consumerStub().requests.clear();
        // While the answer's request hangs, no reply can change the state, so the tests see only
        // what the leg itself did.
        consumerStub().mode = HttpsStub::Mode::Hold;  // the media answer waits
        Teams::Callbacks callbacks;
        callbacks.onState = [this](const std::string& state, const std::string& message) {
            states.push_back(state + "|" + message);
        };
        client = std::make_unique<Teams>(std::move(callbacks), nullptr);
        // Reports the first state, so that last() reads "connecting|" until something in the leg
        // changes it.
        client->setStatus("connecting", "");
    }
    void TearDown() override
    {
        // The client goes first: its callback writes to the fixture's states, and its held
        // requests should end before the stub answers again.
        client.reset();
        consumerStub().mode = HttpsStub::Mode::Answer;
    }
    QString answerUrl() const { return QStringLiteral("https://localhost:%1/answer").arg(consumerStub().port()); }
    std::string last() const { return states.empty() ? std::string() : states.back(); }

    std::vector<std::string> states;
    std::unique_ptr<Teams> client;
};

TEST_F(TeamsLegs, MainLegAnswersWithOurSenders)
{
    client->startAnsweringLeg(serviceOffer({.cameras = 7, .shares = 1}), answerUrl(), "leg-7");
    ASSERT_EQ(last(), "connecting|") << "answered, not failed";
    const Teams::Leg& leg = client->callMedia().main;
    ASSERT_TRUE(leg.peer);
    EXPECT_EQ(leg.acceptedVideoMids, (std::set<std::string>{"1", "2", "3", "4", "5", "6", "8"}));
    EXPECT_EQ(leg.sendingVideoMid, "1");
    EXPECT_EQ(leg.dataStreamId, 77);
    // One SSRC per line we send on, keyed by mid: "a0" for the audio and "1" for the first camera
    // line.
    ASSERT_EQ(leg.sendSsrcByMid.size(), 2u) << "the audio and one camera line";
    EXPECT_EQ(client->statusJson()["slots"].size(), 8u) << "every video line a slot with a receiver";
    EXPECT_TRUE(client->statusJson()["slots"][7].contains("packets"));

    const std::vector<SdpSection> answer = parseSdp(leg.answer);
    // One audio line, seven cameras, the share and the data line. The answer keeps the offer's
    // order, so index 0 is the audio, 1 the sending camera and 9 the data.
    ASSERT_EQ(answer.size(), 10u);
    EXPECT_EQ(answer[0].ssrc, leg.sendSsrcByMid.at("a0")) << "the audio sender's SSRC";
    EXPECT_EQ(answer[1].ssrc, leg.sendSsrcByMid.at("1")) << "the video sender's SSRC";
    // The range is inclusive: the sender's SSRC and the 99 after it make 100.
    EXPECT_EQ(answer[1].ssrcRangeEnd, answer[1].ssrc + 99);
    EXPECT_EQ(answer[9].media, "x-data");
    // The descriptions say what the lines do: only the sending camera line
    // carries msid and sendrecv; the other accepted lines receive.
    const Json descriptions = answerDescriptions(leg.answer, leg.acceptedVideoMids, leg.sendingVideoMid);
    // Six cameras and the share; the seventh camera is answered but not described.
    EXPECT_EQ(descriptions.size(), 7u);
    for (const Json& description : descriptions) {
        const std::string mid = description["mid"];
        // The lines are matched by mid, as the descriptions skip sections and the indexes of the
        // two lists differ.
        const auto line = std::find_if(answer.begin(), answer.end(), [&](const SdpSection& s) { return s.mid == mid; });
        ASSERT_NE(line, answer.end()) << mid;
        EXPECT_EQ(line->direction, description["direction"].get<std::string>()) << mid;
        const bool msid = leg.answer.find("a=msid:- " + mid + "\r\n") != std::string::npos;
        EXPECT_EQ(msid, mid == "1") << mid;
    }
    // Each H.264 type answered with what it was offered (and the service's receive limits).
    for (const SdpSection& line : answer)
        if (line.media == "video")
            EXPECT_EQ(line.fmtp.at(102), "packetization-mode=1;profile-level-id=42e01f;max-fs=8160;max-mbps=244800;max-fps=3000")
                << line.mid;
    // The answer is posted asynchronously, so the request has to be awaited before the first entry
    // is read. The 13 characters compared below end with the space after the path, which rules out
    // a longer path.
    EXPECT_TRUE(spinUntil([] { return consumerStub().requests.size() == 1; }));
    EXPECT_EQ(consumerStub().requests[0].head.left(13), "POST /answer ");

    // The roster moves the slots: a wanted camera that starts sending gets one.
    client->setWanted({{"8:a", 720}});
    EXPECT_EQ(client->statusJson()["slots"][0]["owner"], "") << "not sending yet";
    client->applyRoster(Json::parse(R"({"participants": {"8:a": {"state": "active", "endpoints": {"e": {"call":
        {"mediaStreams": [{"type": "video", "direction": "sendrecv", "sourceId": 11}]}}}}}})"));
    EXPECT_EQ(client->statusJson()["slots"][0]["owner"], "8:a");
    EXPECT_EQ(client->statusJson()["slots"][0]["source"], 11);
}

TEST_F(TeamsLegs, OffersItCannotTakeOrNeedNotSendTo)
{
    client->startAnsweringLeg(serviceOffer({.cameras = 0, .shares = 2}), answerUrl(), "leg");
    EXPECT_EQ(last(), "connecting|") << "shares only: answered";
    EXPECT_EQ(client->callMedia().main.sendingVideoMid, "") << "no camera line: no video sent";
    // Only the audio is sent.
    EXPECT_EQ(client->callMedia().main.sendSsrcByMid.size(), 1u);

    // Two ways to the same refusal: video lines without a usable codec, and no video line at all.
    // The call ends before a peer is kept.
    for (const OfferShape& shape : {OfferShape{.cameras = 2, .vp8Only = true}, OfferShape{.cameras = 0}}) {
        // The round before ended in "closed", so the state is set back to connecting; otherwise
        // the check could pass on the old message.
        states.clear();
        client->setStatus("connecting", "");
        client->startAnsweringLeg(serviceOffer(shape), answerUrl(), "leg");
        EXPECT_EQ(last(), "closed|Teams offered no video Teams' client could take");
        EXPECT_FALSE(client->callMedia().main.peer);
    }
    states.clear();
    client->setStatus("connecting", "");
    // An empty ICE user name makes the description unacceptable. Only the start of the message is
    // compared, since the reason after it is not fixed here.
    client->startAnsweringLeg(serviceOffer({.ufrag = ""}), answerUrl(), "leg");
    EXPECT_EQ(last().rfind("closed|Teams' media offer was not accepted: ", 0), 0u) << last();
}

// The service is a connection of our own layer that announces one
// certificate and shows another: the main leg's connection fails.
TEST_F(TeamsLegs, AFailedConnectionEndsTheCall)
{
    // Loopback on both sides: the machine may have no other address.
    rtc::Configuration config;
    // The other end of the call: a peer connection whose real ICE credentials and candidate go
    // into the service's offer, while the certificate fingerprint there is not taken from it. ICE
    // can then connect, and the mismatch shows in the DTLS handshake.
    config.bindAddress = "127.0.0.1";
    rtc::PeerConnection service(config);
    client->direct = false;
    client->bindAddress = "127.0.0.1";
    // The tracks and the data channel are added in the order and with the mids that the service's
    // offer uses (a0, 1, data), so the answer to that offer also fits this connection.
    rtc::Description::Audio audio("a0", rtc::Description::Direction::SendRecv);
    audio.addOpusCodec(111);
    service.addTrack(audio);
    rtc::Description::Video video("1", rtc::Description::Direction::SendOnly);
    video.addH264Codec(102);
    service.addTrack(video);
    const auto channel = service.createDataChannel("dummy");
    service.setLocalDescription(rtc::Description::Type::Offer);
    // The description carries candidates only as they are gathered, and one of them is needed
    // below.
    ASSERT_TRUE(spinUntil([&] { return service.gatheringState() == rtc::PeerConnection::GatheringState::Complete; }));
    const rtc::Description local = *service.localDescription();
    OfferShape shape{.cameras = 1, .dataMid = "data"};
    shape.candidates.clear();
    for (const SdpSection& s : parseSdp(local.generateSdp())) {
        // "svcUfrag" is the shape's default and serves as the mark that nothing was copied yet:
        // the first section with credentials replaces it, and later sections are passed over.
        if (!s.iceUfrag.empty() && shape.ufrag == "svcUfrag") {
            shape.ufrag = s.iceUfrag;
            shape.pwd = s.icePwd;
        }
        // Takes the first candidate that the client's own filter lets through; any other would be
        // dropped and the two sides could not meet.
        for (const std::string& c : s.candidates)
            if (!filterCandidate(c).empty() && shape.candidates.empty())
                shape.candidates.push_back(c);
    }
    ASSERT_FALSE(shape.candidates.empty()) << local.generateSdp();
    client->startAnsweringLeg(serviceOffer(shape), answerUrl(), "leg");
    ASSERT_EQ(last(), "connecting|");
    // The client's answer is in the service's dialect, so it is translated back before our own
    // layer reads it. Without this step the service side would never start connecting.
    service.setRemoteDescription(
        rtc::Description(fromTeamsSdp(client->callMedia().main.answer), rtc::Description::Type::Answer));
    // A longer limit than elsewhere, as ICE and then the handshake have to run before the failure
    // is known.
    EXPECT_TRUE(spinUntil([&] { return last() != "connecting|"; }, 20000));
    EXPECT_EQ(last(), "closed|The media connection to the meeting failed");
}

// The lobby leg's offer answered by a service of our own layer; the
// acceptance in its forms, and renegotiations that change nothing.
TEST_F(TeamsLegs, LobbyAcceptanceAndIgnoredRenegotiations)
{
    QTemporaryDir dump;
    // Makes the client write its offer to the folder as offer.ngc, the only way the test gets at
    // its text. It is unset right after the offer, so that later tests do not write there.
    qputenv("KVN_TEAMS_DUMP", dump.path().toLocal8Bit());
    client->direct = false;  // no route probe
    Link link;
    ASSERT_TRUE(parseLink("https://localhost/meet/12345?p=abc", link));
    client->join(link, "Kavren", true, true);  // its token request is held
    // Drops what the join reported, so the list compared below holds only what the acceptances
    // cause.
    states.clear();
    client->startOfferingLeg();
    qunsetenv("KVN_TEAMS_DUMP");
    ASSERT_TRUE(client->callMedia().lobby.peer);
    client->watchdog();
    // An empty receiver report (0xC9 is 201) with sender SSRC 1. It stays in the pump because no
    // connection exists yet.
    EXPECT_EQ(client->callMedia().lobby.demux->pump->waiting(),
              (std::vector<std::vector<std::uint8_t>>{{0x80, 0xC9, 0x00, 0x01, 0, 0, 0, 1}}))
        << "the keep-alive waits for the track to open";
    QFile file(dump.filePath(QStringLiteral("offer.ngc")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string offer = file.readAll().toStdString();
    EXPECT_NE(offer.find("m=x-data 1234 RTP/SAVP 127 126\r\nc=IN IP4 10.10.10.10\r\na=x-data-protocol:sctp"), std::string::npos);

    rtc::Configuration config;
    config.bindAddress = "127.0.0.1";
    // Otherwise setting the remote offer would produce an answer by itself; here the test asks for
    // it explicitly on the next line but one.
    config.disableAutoNegotiation = true;
    rtc::PeerConnection service(config);
    service.setRemoteDescription(rtc::Description(fromTeamsSdp(offer), rtc::Description::Type::Offer));
    service.setLocalDescription(rtc::Description::Type::Answer);
    const std::string blob = toTeamsSdp(service.localDescription()->generateSdp(), {}, {}, {});
    const QString ack = QStringLiteral("https://localhost:%1/ack").arg(consumerStub().port());
    const Json acceptance{{"callAcceptance",
                           {{"links", {{"acknowledgement", ack.toStdString()}}},
                            {"mediaContent", {{"blob", blob}, {"callLabel", "lobby"}}}}}};
    client->onAcceptance(acceptance);
    // The same acceptance again: it must be acknowledged like the first, or the service would not
    // know it arrived, but must not report the lobby twice.
    client->onAcceptance(acceptance);
    EXPECT_EQ(states, (std::vector<std::string>{"waiting|"})) << "the lobby reported once";
    EXPECT_TRUE(client->statusJson()["lobby"].get<bool>());
    EXPECT_TRUE(spinUntil([] {
        // Counted by path, because the list may hold other requests, such as the held token
        // request.
        return std::count_if(consumerStub().requests.begin(), consumerStub().requests.end(),
                             [](const auto& r) { return r.head.startsWith("POST /ack "); }) == 2;
    })) << "each acceptance acknowledged";

    const std::string url = "https://localhost:1/answer";
    // In order: a link to answer to but no offer text, an offer text but no link to answer to, a
    // text where an object belongs, and null. None may start a main leg or take down the lobby's
    // peer.
    for (const Json& ignored : {Json{{"mediaNegotiation", {{"links", {{"mediaAnswer", url}}}, {"mediaContent", Json::object()}}}},
                                Json{{"mediaNegotiation", {{"mediaContent", {{"blob", "v=0"}, {"newOffer", true}}}}}},
                                Json{{"mediaNegotiation", "text"}}, Json()}) {
        client->onMediaRenegotiation(ignored);
        EXPECT_TRUE(client->callMedia().lobby.peer) << ignored.dump();
        EXPECT_FALSE(client->callMedia().main.peer) << ignored.dump();
    }
    EXPECT_EQ(last(), "waiting|");

    // An acceptance that names the lobby but has no blob leaves nothing to connect to, so it ends
    // the call even though the lobby was reached before.
    client->onAcceptance(Json{{"callAcceptance", {{"mediaContent", {{"callLabel", "lobby"}}}}}});
    EXPECT_EQ(last(), "closed|Teams accepted the call without media");
}

// Counts the entries of a /proc folder, so one per thread or open file. Listing the descriptors
// opens one itself, which is in every count alike and cancels out.
std::size_t entries(const char* folder)
{
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// Every leg's receivers, senders, sockets and threads go with its call.
TEST_F(TeamsLegs, FiftyCallsLeaveThreadsAndFilesAsTheyWere)
{
    // Answered at once, on one kept connection (held ones would count).
    consumerStub().mode = HttpsStub::Mode::Answer;
    consumerStub().status = 200;
    const std::string offer = serviceOffer({.cameras = 2, .shares = 1});
    // One whole call, from the offer to the leaving. An ASSERT inside a lambda leaves only the
    // lambda, so after a failure the loop below goes on, and the test is still marked as failed.
    const auto once = [&] {
        client->setStatus("connecting", "");
        // The requests pile up over the calls, so each round waits for the number to grow past its
        // own start.
        const std::size_t answers = consumerStub().requests.size();
        client->startAnsweringLeg(offer, answerUrl(), "leg");
        ASSERT_TRUE(client->callMedia().main.peer);
        ASSERT_TRUE(spinUntil([&] { return consumerStub().requests.size() > answers; }));
        client->leave();
        // The condition never holds, so this waits out its whole limit.
        spinUntil([] { return false; }, 20);  // the deferred deletions run
    };
    // Two calls and the warmed readers come before the baseline, so that threads and descriptors
    // created once and then kept are not taken for leaks.
    once();
    once();
    kvn::test::warmReaders();
    const std::size_t threads = entries("/proc/self/task"), files = entries("/proc/self/fd");
    for (int i = 0; i < 50; ++i)
        once();
    // Polled, as threads and sockets may end a little after the call. Fewer than before is fine
    // too; fifty leaked threads or files would stay above the baseline until the limit.
    EXPECT_TRUE(spinUntil([&] { return entries("/proc/self/task") <= threads && entries("/proc/self/fd") <= files; }, 5000))
        << "threads " << entries("/proc/self/task") << " (" << threads << " before), files "
        << entries("/proc/self/fd") << " (" << files << ")";
}

}  // namespace
}  // namespace kvn::teams
