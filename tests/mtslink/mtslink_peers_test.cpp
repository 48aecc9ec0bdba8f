// Participants and stream targets: the poll's merge, the media server's
// slot messages, pins (at most 8, sent only when they change), slot owners
// with their generations, screen players, and the camera / microphone PUT.
#include "meetings/mtslink/mtslink_client.h"
#include "meetings/mtslink/mtslink_media_parts.h"
#include "mtslink_stub.h"

#include "platform/rtc/peer_connection.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::mtslink {

// Reaches into the client where the media connection would.
struct MtsLinkProbe {
    static void connected(MtsLink& client, size_t slots)
    {
        client.state_ = "connected";
        client.mediaUp_ = true;
        client.mediaPeerId_ = "peer-1";
        client.eventSessionId_ = "789";
        client.ownUserId_ = "me";
        client.apiBase_ = test::stubLink("/api/");
        client.mediaBase_ = test::stubLink("");
        for (size_t i = 0; i < slots; ++i) {
            MtsLink::Slot slot;
            slot.mid = std::to_string(i + 3);
            client.slots_.push_back(slot);
        }
    }
    static void poll(MtsLink& client, const Json& conferences, const Json& screens) { client.onPoll(conferences, screens); }
    static void pollPeers(MtsLink& client) { client.pollPeers(); }
    // No media session: a leave then sends nothing.
    static void withoutMedia(MtsLink& client) { client.mediaPeerId_.clear(); }
    static void switchers(MtsLink& client, const Json& message) { client.onSwitchers(message); }
    static const std::vector<MtsLink::Slot>& slots(MtsLink& client) { return client.slots_; }
    static const std::vector<std::string>& pinned(MtsLink& client) { return client.pinned_; }
    static const std::map<std::string, MtsLink::Player>& players(MtsLink& client) { return client.players_; }
    static void conference(MtsLink& client, const char* id) { client.conferenceId_ = id; }
    static void route(MtsLink& client, const char* mid, std::uint64_t generation)
    {
        client.routePicture(mid, generation, nullptr);
    }
    static void buildTracks(MtsLink& client) { client.buildTracks(); }
    static void startMedia(MtsLink& client) { client.startMedia(); }
    static void applyAnswer(MtsLink& client, const std::string& body)
    {
        ParsedAnswer parsed = parseAnswer(body, proxyPort());
        client.applyAnswer(QByteArray::fromStdString(body), parsed);
    }
    static void stopMedia(MtsLink& client) { client.stopMedia(); }
    static void setState(MtsLink& client, const char* state) { client.state_ = state; }
    static std::string offer(MtsLink& client);
    static const std::string& peerId(MtsLink& client) { return client.mediaPeerId_; }
};

std::string MtsLinkProbe::offer(MtsLink& client)
{
    const auto local = client.pc_ ? client.pc_->localDescription() : std::nullopt;
    return local ? local->generateSdp() : std::string();
}

namespace {

using teams::test::HttpsStub;
using teams::test::spinUntil;
using test::requestLine;
using test::stub;

Json camera(const std::string& id, const std::string& key, bool video = true)
{
    return {{"user", {{"id", id}, {"nickname", "N" + id}}}, {"publicKey", key}, {"hasVideo", video}, {"hasAudio", true}};
}

TEST(MtsLinkRoster, PollMerge)
{
    const Json conferences = Json::parse(R"([
        {"userId": 1, "user": {"id": 999, "nickname": "Ann"}, "publicKey": "k1", "hasVideo": true, "hasAudio": true},
        {"user": {"id": "me"}, "publicKey": "own", "hasVideo": true},
        {"user": {"id": 2, "nickname": ""}, "publicKey": "k2", "hasStream": false, "hasVideo": true, "hasAudio": true},
        {"user": {"id": 3, "nickname": "Cy"}, "publicKey": "k3"},
        {"user": {"id": 4, "nickname": "Gone"}, "publicKey": "k4", "isDeleted": true, "hasVideo": true},
        {"user": {"id": {"nested": 5}}, "publicKey": "k5"},
        "not an object", 7, null
    ])");
    const Json screens = Json::parse(R"([
        {"user": {"id": 6, "nickname": "Sharer"}, "publicKey": "s6", "typeMedia": "screensharing"},
        {"user": {"id": 1}, "publicKey": "s1", "typeMedia": "screensharing", "hasStream": false}
    ])");
    const Roster roster = readRoster(conferences, screens, "me", "k3");
    struct Row {
        const char* id;
        const char* name;
        bool audio, video, sharing, speaking;
        const char* camera;
        const char* screen;
    };
    const Row rows[] = {
        {"1", "Ann", true, true, false, false, "k1", "s1"},     // "userId" before "user"; a screen without stream
        {"2", "2", false, false, false, false, "k2", ""},       // no stream: nothing on; no nickname: the id
        {"3", "Cy", false, false, false, true, "k3", ""},       // no "hasVideo": a camera without video; the main speaker
        {"6", "Sharer", false, false, true, false, "", "s6"},  // only sharing: "hasVideo" defaults on
    };
    ASSERT_EQ(roster.participants.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const MtsLink::Participant& p = roster.participants[i];
        const Row& r = rows[i];
        EXPECT_EQ(std::tie(p.id, p.name, p.cameraStream, p.screenStream),
                  std::make_tuple(std::string(r.id), std::string(r.name), std::string(r.camera), std::string(r.screen)));
        EXPECT_EQ(std::vector<bool>({p.audio, p.video, p.sharing, p.speaking}),
                  std::vector<bool>({r.audio, r.video, r.sharing, r.speaking}))
            << r.id;
    }
    EXPECT_EQ(roster.streamOwners.size(), 5u) << "k1 k2 k3 s1 s6: not the own, deleted or nameless streams";
    EXPECT_EQ(roster.streamOwners.at("s6"), (MtsLink::StreamOwner{"6", true}));
    EXPECT_TRUE(readRoster(Json::object(), Json("x"), "me", "").participants.empty()) << "no arrays: nobody";
}

class MtsLinkTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        stub().requests.clear();
        stub().mode = HttpsStub::Mode::Answer;
        stub().status = 200;
        stub().body = "{}";
        MtsLink::Callbacks callbacks;
        callbacks.onParticipants = [this] { ++changes; };
        client = std::make_unique<MtsLink>(std::move(callbacks), nullptr);
        MtsLinkProbe::connected(*client, 8);
    }
    void TearDown() override { client.reset(); }
    // Waits until the stub has `n` requests, lets stray ones arrive, and gives their lines.
    std::vector<std::string> lines(size_t n)
    {
        EXPECT_TRUE(spinUntil([&] { return stub().requests.size() >= n; }));
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::vector<std::string> out;
        for (const auto& r : stub().requests)
            out.push_back(requestLine(r.head));
        return out;
    }

    std::unique_ptr<MtsLink> client;
    int changes = 0;
};

// The poll over HTTP: the conferences, then the screens (the stub gives
// both the same list), merged beside the GUI thread.
TEST_F(MtsLinkTargets, ThePollAsksBothListsAndMergesThem)
{
    struct Case {
        const char* what;
        int status;
        Json body;
        std::vector<std::string> ids;
        size_t requests;
        const char* state;
    };
    const Case cases[] = {
        {"two cameras", 200, Json::array({camera("1", "k1"), camera("2", "k2", false)}), {"1", "2"}, 2, "connected"},
        {"no list: the next tick asks again", 200, Json::object(), {}, 1, "connected"},
        {"the meeting is gone", 404, Json::object(), {}, 1, "closed"},
    };
    for (const Case& c : cases) {
        stub().requests.clear();
        stub().status = c.status;
        stub().body = QByteArray::fromStdString(c.body.dump());
        changes = 0;
        MtsLink::Callbacks callbacks;
        callbacks.onParticipants = [this] { ++changes; };
        client = std::make_unique<MtsLink>(std::move(callbacks), nullptr);
        MtsLinkProbe::connected(*client, 8);
        MtsLinkProbe::withoutMedia(*client);  // no pins, no goodbye requests
        MtsLinkProbe::pollPeers(*client);
        const std::vector<std::string> asked = lines(c.requests);
        EXPECT_TRUE(spinUntil([&] { return client->participants.size() == c.ids.size() && client->state() == c.state; }))
            << c.what;
        ASSERT_EQ(asked.size(), c.requests) << c.what;
        EXPECT_EQ(asked[0], "GET /api/eventsessions/789/conferences HTTP/1.1") << c.what;
        if (c.requests > 1) {
            EXPECT_EQ(asked[1], "GET /api/eventsessions/789/screensharings HTTP/1.1") << c.what;
        }
        std::vector<std::string> ids;
        for (const MtsLink::Participant& p : client->participants)
            ids.push_back(p.id);
        EXPECT_EQ(ids, c.ids) << c.what;
        EXPECT_EQ(changes, c.ids.empty() ? 0 : 1) << c.what;
    }
}

TEST_F(MtsLinkTargets, PinsAtMostEightAndOnlyWhenTheyChange)
{
    Json conferences = Json::array();
    std::map<std::string, int> wanted;
    for (int i = 9; i >= 0; --i) {
        conferences.push_back(camera("p" + std::to_string(i), "k" + std::to_string(i)));
        wanted["p" + std::to_string(i)] = 360;
    }
    MtsLinkProbe::poll(*client, conferences, Json::array());
    MtsLinkProbe::poll(*client, conferences, Json::array());
    EXPECT_EQ(changes, 1) << "an unchanged poll reports nothing";
    EXPECT_TRUE(MtsLinkProbe::pinned(*client).empty()) << "nothing wanted yet: the pins stay as they were";

    client->setTargets(wanted);
    EXPECT_EQ(MtsLinkProbe::pinned(*client), (std::vector<std::string>{"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7"}));
    client->setTargets(wanted);
    EXPECT_EQ(lines(1), (std::vector<std::string>{"POST /rtc/peer/peer-1/pin HTTP/1.1"})) << "the same 8 send nothing";

    // The server forwards k1 on slot 0 (an alias), k9 (not pinned) on slot 1, nothing with video on slot 2.
    MtsLinkProbe::switchers(*client, Json::parse(R"({"seq": 3, "switchers": [
        {"name": "k1-alias-2", "video": true}, {"name": "k9", "video": true}, {"name": "k2", "video": false}]})"));
    const auto& slots = MtsLinkProbe::slots(*client);
    EXPECT_EQ(std::make_tuple(slots[0].stream, slots[0].owner, slots[1].stream, slots[1].owner, slots[2].stream),
              std::make_tuple(std::string("k1"), std::string("p1"), std::string("k9"), std::string(), std::string()));
    const std::uint64_t first = slots[0].generation;
    EXPECT_GT(first, 0u);

    client->setTargets({});
    EXPECT_EQ(lines(2).back(), "POST /rtc/peer/peer-1/pin HTTP/1.1");
    EXPECT_TRUE(MtsLinkProbe::pinned(*client).empty());
    EXPECT_EQ(slots[0].owner, "") << "no targets free every slot";
    EXPECT_GT(slots[0].generation, first) << "a new owner, a new generation";

    MtsLinkProbe::conference(*client, "55");
    client->setSending(false, false);  // the flags it had: no PUT
    client->setSending(true, false);
    const std::vector<std::string> after = lines(3);
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(after.back(), "PUT /api/eventsessions/789/conferences/55 HTTP/1.1");
    EXPECT_EQ(stub().requests[1].body.toStdString(), R"({"hidePinned":false,"streams":[]})") << "the empty pin list";
}

TEST_F(MtsLinkTargets, SwitcherMessages)
{
    const auto streams = [&] {
        std::vector<std::string> out;
        for (const auto& slot : MtsLinkProbe::slots(*client))
            out.push_back(slot.stream);
        return out;
    };
    const std::vector<std::string> none(8);
    const struct {
        const char* message;
        std::vector<std::string> streams;
    } steps[] = {
        {R"({"switchers": [{"name": "a", "video": true}]})", {"a", "", "", "", "", "", "", ""}},  // no seq: 0
        {R"({"seq": 7, "switchers": [{"name": "b", "video": true}, 5, {"name": "abc-alias-2", "video": true}]})",
         {"b", "", "abc", "", "", "", "", ""}},
        {R"({"seq": 5, "switchers": []})", {"b", "", "abc", "", "", "", "", ""}},  // older: dropped whole
        {R"({"switchers": []})", {"b", "", "abc", "", "", "", "", ""}},            // no seq after seq 7
        {R"({"seq": 7, "switchers": "x"})", {"b", "", "abc", "", "", "", "", ""}},  // no array: ignored
        {R"({"seq": 8, "switchers": [{"name": "c"}, {}, {}, {}, {}, {}, {}, {}, {"name": "z", "video": true}]})", none},
    };
    for (const auto& step : steps) {
        MtsLinkProbe::switchers(*client, Json::parse(step.message));
        EXPECT_EQ(streams(), step.streams) << step.message;
    }
    const int before = changes;
    MtsLinkProbe::switchers(*client, Json::parse(R"({"seq": 9, "switchers": [], "mainSpeaker": "k3"})"));
    EXPECT_EQ(changes, before + 1) << "a new main speaker is a change";
}

TEST_F(MtsLinkTargets, ScreensGetPlayersAndShortTargetsAreCameras)
{
    Json conferences = Json::array({camera("#share", "kc"), camera("abc", "ka")});
    Json screens = Json::array({{{"user", {{"id", "abc"}}}, {"publicKey", "sa"}, {"typeMedia", "screensharing"}}});
    MtsLinkProbe::poll(*client, conferences, screens);
    client->setTargets({{"#share", 360}, {"abc#share", 1080}});
    EXPECT_EQ(MtsLinkProbe::pinned(*client), (std::vector<std::string>{"kc"})) << "\"#share\" alone is an id";
    ASSERT_EQ(MtsLinkProbe::players(*client).size(), 1u);
    EXPECT_EQ(MtsLinkProbe::players(*client).at("sa").owner, "abc");
    // The stub answers "{}", no SDP: the player is refused and freed, and
    // the next targets with the same screen open it again.
    EXPECT_TRUE(spinUntil([&] { return MtsLinkProbe::players(*client).empty(); })) << "a refused player is freed";
    client->setTargets({{"#share", 360}, {"abc#share", 1080}});
    EXPECT_EQ(MtsLinkProbe::players(*client).size(), 1u) << "reopened by the next targets";
    const auto asked = lines(3);
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](const std::string& line) {
                  return line.rfind("POST /rtc/room/789/stream/sa/player?userId=me&userName=&transport=any&twcc=false", 0) == 0;
              }),
              2) << ::testing::PrintToString(asked);
    client->setTargets({{"#share", 360}});
    EXPECT_TRUE(MtsLinkProbe::players(*client).empty()) << "a screen no longer wanted closes its player";
    const Json stats = client->stats();
    EXPECT_EQ(stats["peer"], "peer-1");
    EXPECT_EQ(stats["slots"].size(), 8u);
    EXPECT_EQ(stats["slots"][0]["mid"], "3");
}


// Pictures reach a slot's owner only under the slot's current generation.
TEST_F(MtsLinkTargets, PicturesOfAnOlderGenerationAreDropped)
{
    std::vector<std::pair<std::string, bool>> shown;
    MtsLink::Callbacks callbacks;
    callbacks.onVideo = [&](const std::string& id, bool screen, AVFrame*) { shown.emplace_back(id, screen); };
    client = std::make_unique<MtsLink>(std::move(callbacks), nullptr);
    MtsLinkProbe::connected(*client, 8);
    MtsLinkProbe::poll(*client, Json::array({camera("p1", "k1")}), Json::array());
    client->setTargets({{"p1", 720}});
    MtsLinkProbe::switchers(*client, Json::parse(R"({"seq": 1, "switchers": [{"name": "k1", "video": true}]})"));
    const std::uint64_t current = MtsLinkProbe::slots(*client)[0].generation;
    ASSERT_GT(current, 0u);
    MtsLinkProbe::route(*client, "3", current - 1);  // decoded for the former owner
    MtsLinkProbe::route(*client, "4", MtsLinkProbe::slots(*client)[1].generation);  // nobody's
    MtsLinkProbe::route(*client, "99", 0);  // no such slot
    EXPECT_TRUE(shown.empty());
    MtsLinkProbe::route(*client, "3", current);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"p1", false}}));
}

// The main connection as a table: twelve tracks, eight slots, the two
// senders switched by setSending; the answer's peer id and its refusal;
// everything gone again after stopMedia.
TEST(MtsLinkMedia, TracksSendersAnswerAndTeardown)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QDir::setCurrent(work.path());
    qputenv("KVN_MTSLINK_PROXY", "4000");
    qunsetenv("KVN_MTSLINK_DUMP");
    std::vector<std::string> states;
    MtsLink::Callbacks callbacks;
    callbacks.onState = [&](const std::string& state, const std::string& message) { states.push_back(state + ": " + message); };
    MtsLink client(std::move(callbacks), nullptr);
    float silence[960] = {};
    client.pushAudio(silence, 480);  // before the media: dropped
    client.setVideoParams(900, 25);
    MtsLinkProbe::setState(client, "connecting");
    MtsLinkProbe::buildTracks(client);

    const std::string offer = MtsLinkProbe::offer(client);
    std::vector<std::string> mids;
    for (size_t at = offer.find("a=mid:"); at != std::string::npos; at = offer.find("a=mid:", at + 1))
        mids.push_back(offer.substr(at + 6, offer.find("\r\n", at) - at - 6));
    EXPECT_EQ(mids, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "data"}));
    EXPECT_EQ(MtsLinkProbe::slots(client).size(), 8u);
    Json stats = client.stats();
    EXPECT_TRUE(stats.contains("send") && stats.contains("sendAudioPackets") && stats.contains("audioPackets"));
    client.setSending(false, true);
    client.pushAudio(silence, 480);

    // An answer that is SDP but not a usable one: the peer id is read, the join fails with the reason.
    MtsLinkProbe::applyAnswer(client, "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=alphaBravoCharlie\r\nt=0 0\r\n"
                                      "a=candidate:1 1 udp 1 10.1.2.3 5000 typ host\r\n");
    EXPECT_EQ(states.size(), 1u);
    EXPECT_EQ(states.at(0).rfind("closed: MTS Link's media answer was not accepted: ", 0), 0u) << states.at(0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("target"))) << "no dump folder, no target file";
    EXPECT_TRUE(MtsLinkProbe::slots(client).empty()) << "the failure tore the media down";
    stats = client.stats();
    EXPECT_FALSE(stats.contains("send") || stats.contains("audioPackets"));
    client.pushAudio(silence, 480);  // after the leave: dropped

    // With a dump folder the proxy's target is written there.
    qputenv("KVN_MTSLINK_DUMP", work.path().toUtf8());
    MtsLinkProbe::setState(client, "connecting");
    MtsLinkProbe::buildTracks(client);
    MtsLinkProbe::applyAnswer(client, "v=0\r\ns=alphaBravoCharlie\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\n"
                                      "a=candidate:1 1 udp 1 10.1.2.3 5000 typ host\r\n");
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(work.filePath(QStringLiteral("target"))); }));
    QFile target(work.filePath(QStringLiteral("target")));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "10.1.2.3 5000");
    // Each dump file is written on a pool thread of its own, in no order.
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(work.filePath(QStringLiteral("answer.sdp"))); }));
    qunsetenv("KVN_MTSLINK_DUMP");
    qunsetenv("KVN_MTSLINK_PROXY");
}


// KVN_MTSLINK_BIND: "system" binds to nothing whatever the VPN bypass says,
// an address is used as it is; neither asks the route probe.
TEST(MtsLinkMedia, TheLocalAddressFromTheEnvironment)
{
    MtsLink client({}, nullptr);
    client.bypassVpn = true;
    for (const auto& [value, expected] : {std::pair<const char*, const char*>{"system", ""}, {"127.0.0.1", "127.0.0.1"}}) {
        qputenv("KVN_MTSLINK_BIND", value);
        MtsLinkProbe::setState(client, "connecting");
        MtsLinkProbe::startMedia(client);  // at once: no probe to wait for
        EXPECT_EQ(client.bindAddress, expected) << value;
        EXPECT_EQ(MtsLinkProbe::slots(client).size(), 8u) << value;
        client.leave();
    }
    qunsetenv("KVN_MTSLINK_BIND");
}

}  // namespace
}  // namespace kvn::mtslink
