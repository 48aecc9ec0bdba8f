/*
 * Drives a whole signalling session against a media server stub in the same process and checks
 * what the session sends, reports and keeps. The fixture joins, sends the server's greeting and
 * waits for "connected"; the tests then feed it server messages and read participants, slots,
 * routes and statistics. Messages pass through the event loop, so their effects are awaited, while
 * the session's clock is moved by hand and checkAlive called directly, which tests long silences
 * without waiting. The session's callbacks record into the fixture's vectors, and the stub keeps
 * messages from earlier joins, so tests compare counts from before and after a step.
 */
#include "meetings/media/video_receiver.h"
#include "meetings/telemost/goloom.h"
#include "meetings/telemost/signalling_text.h"
#include "model/json.h"
#include "tests/meetmedia/manual_clock.h"
#include "tests/telemost/media_server_stub.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::telemost {

// Reaches into the session where a test needs a receiver without a
// WebRTC peer.
struct GoloomSignalling {
    // Puts an entry under `mid` as if a track had arrived, so slot assignments find a receiver to
    // route. Its callback drops the frames, because the tests call deliverPicture themselves.
    static void addVideoReceiver(Goloom& goloom, const std::string& mid)
    {
        goloom.videoReceivers_[mid] = std::make_shared<VideoReceiver>(mid, [](const std::string&, uint64_t, AVFrame*) {});
    }
};

namespace {

// The manual clock counts microseconds, so advance(1) is the smallest step past a limit.
constexpr int64_t kSecond = 1000000;

class GoloomTest : public ::testing::Test {
protected:
    // Makes joins use the system's route, whatever network the machine has; BindOverride checks
    // the values themselves.
    void SetUp() override { qputenv("KVN_TELEMOST_BIND", "system"); }
    void TearDown() override
    {
        goloom.leave();
        qunsetenv("KVN_TELEMOST_BIND");
    }

    // The second value is the session's own peer id, which the participant list has to leave out.
    JoinInfo info() const { return {"room-1", "me", "cred", server.url(), "telemost"}; }
    void join(bool publish = false)
    {
        // Earlier joins leave their hellos in the stub, so this one is awaited by count. A failed
        // ASSERT here returns from join() but does not end the calling test.
        const size_t before = server.messages("hello").size();
        goloom.join(info(), "", publish, true, true);
        ASSERT_TRUE(server.waitFor("hello", before + 1));
    }
    // `payload` with "UNRATED" standing for the service's no-rating word.
    void send(const char* name, const char* payload)
    {
        // send("serverHello", "{}") gives {"uid":"u-serverHello","serverHello":{}}; the uid is
        // what the session's acknowledgement has to repeat.
        QByteArray text = QByteArray("{\"uid\":\"u-") + name + "\",\"" + name + "\":" + payload + "}";
        server.send(text.replace("\"UNRATED\"", QByteArray("\"") + kUnratedScore + "\""));
    }
    void connect(const char* hello = "{}")
    {
        join();
        send("serverHello", hello);
        ASSERT_TRUE(test::spinUntil([&] { return goloom.state() == "connected"; }));
    }
    // The "setSlots" payloads so far.
    std::vector<Json> slotRequests() const
    {
        std::vector<Json> out;
        // Goes through text because the stub keeps Qt objects and the tests compare nlohmann
        // values. The list covers all joins of the test, oldest first.
        for (const QJsonObject& m : server.messages("setSlots"))
            out.push_back(parseJson(QJsonDocument(m).toJson(QJsonDocument::Compact).toStdString())["setSlots"]);
        return out;
    }
    // The next "closed" report after `before` of them is `text`.
    bool closedWith(size_t before, const std::string& text)
    {
        // Waits for the count to grow, since an earlier session may have closed with the same
        // text. back() is reached after the wait has succeeded, when the list cannot be empty.
        return test::spinUntil([&] { return closed.size() > before; }, 5000) && closed.back() == text;
    }

    const std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::vector<std::string> states;
    std::vector<std::string> closed;
    int changes = 0;
    // Keeps counts that last for a moment only, which a look at the list after the fact would
    // miss.
    std::vector<size_t> participantCounts;  // at each change
    std::vector<std::pair<std::string, bool>> pictures;
    test::MediaServerStub server;
    // Declared last, so it is built after and destroyed before the server, the clock and the
    // vectors its callbacks write to.
    Goloom goloom{{[this](const std::string& state, const std::string& detail) {
                       states.push_back(state);
                       if (state == "closed")
                           closed.push_back(detail);
                   },
                   [this] {
                       ++changes;
                       participantCounts.push_back(goloom.participants().size());
                   },
                   [this](const std::string& id, bool share, AVFrame*) { pictures.emplace_back(id, share); },
                   nullptr},
                  nullptr,
                  clock};
};

TEST_F(GoloomTest, GreetingAcknowledgedFirstAndPingClamped)
{
    connect(R"({"pingPongConfiguration":{"pingInterval":200}})");
    ASSERT_TRUE(server.waitFor("setSlots"));
    const auto& texts = server.texts;
    // join() has waited for the hello, so the search finds it. The acknowledgement has to be the
    // very next text, ahead of the slot request and all else.
    const auto hello = std::find_if(texts.begin(), texts.end(), [](const QByteArray& t) { return t.contains("\"hello\""); });
    ASSERT_NE(hello + 1, texts.end());
    EXPECT_EQ(*(hello + 1), R"({"ack":{"status":{"code":"OK"}},"uid":"u-serverHello"})");
    // The server's 200 ms is raised to the lower limit. The rows below show the upper limit of
    // 30000, the default of 5000 for a missing value or one that is not a number, and a fraction
    // being cut off.
    EXPECT_EQ(goloom.pingIntervalMs(), 1000);
    EXPECT_EQ(states, (std::vector<std::string>{"connecting", "connected"}));
    const struct {
        const char* hello;
        int ms;
    } cases[] = {{R"({"pingPongConfiguration":{"pingInterval":120000}})", 30000},
                 {"{}", 5000},
                 {R"({"pingPongConfiguration":{"pingInterval":2500}})", 2500},
                 {R"({"pingPongConfiguration":{"pingInterval":"x"}})", 5000},
                 // Numbers past any integer's range are held too, never cast.
                 {R"({"pingPongConfiguration":{"pingInterval":1e300}})", 30000},
                 {R"({"pingPongConfiguration":{"pingInterval":-1e300}})", 1000},
                 {R"({"pingPongConfiguration":{"pingInterval":18446744073709551615}})", 30000},
                 {R"({"pingPongConfiguration":{"pingInterval":2500.7}})", 2500}};
    for (const auto& c : cases) {
        // Each greeting is followed by a new slot request, so its arrival tells that the greeting
        // was handled and the interval can be read.
        const size_t before = slotRequests().size();
        send("serverHello", c.hello);
        ASSERT_TRUE(server.waitFor("setSlots", before + 1));
        EXPECT_EQ(goloom.pingIntervalMs(), c.ms) << c.hello;
    }
    EXPECT_EQ(states.size(), 2u) << "a second greeting reports nothing";
    const std::vector<Json> slots = slotRequests();
    // Keys start at 1 and grow by one with each request, so the last key equals the number of
    // requests. With nobody else in the meeting four slots are asked for.
    EXPECT_EQ(slots.front()["key"], 1);
    EXPECT_EQ(slots.front()["slots"].size(), 4u);
    EXPECT_EQ(slots.back()["key"], int(slots.size())) << "every greeting asks again";
}

TEST_F(GoloomTest, SilenceLimits)
{
    join();
    // Exactly 20 s of silence is still allowed; the microsecond after it closes the session.
    clock->advance(20 * kSecond);
    goloom.checkAlive();
    EXPECT_EQ(goloom.state(), "connecting");
    clock->advance(1);
    goloom.checkAlive();
    EXPECT_EQ(goloom.state(), "closed");
    EXPECT_EQ(closed, (std::vector<std::string>{"The Telemost media server does not answer"}));

    connect();
    clock->advance(15 * kSecond);
    const size_t texts = server.texts.size();
    server.send("not json");
    server.send("[1,2]");
    // The one text of the three that is a proper message. It must not be acknowledged in turn, or
    // the two sides would answer each other without end.
    server.send("{\"uid\":\"x\",\"ack\":{\"status\":{\"code\":\"BAD\",\"description\":\"d\"}}}");
    // Runs the event loop for 200 ms so that the three texts are read; the result has no meaning
    // here.
    ASSERT_TRUE(test::spinUntil([] { return false; }, 200) || true);
    goloom.checkAlive();
    EXPECT_EQ(server.texts.size(), texts) << "nothing acknowledged";
    // 20 s and a microsecond since the greeting, but just over 5 s since the texts above, so the
    // session lives on.
    clock->advance(5 * kSecond + 1);
    goloom.checkAlive();
    EXPECT_EQ(goloom.state(), "connected") << "the server's acknowledgement counts as an answer";
    clock->advance(20 * kSecond + 1);
    goloom.checkAlive();
    // A different text from the first session's, which closed before it had been greeted.
    EXPECT_EQ(closed.back(), "The Telemost media server stopped answering");
    goloom.checkAlive();
    EXPECT_EQ(closed.size(), 2u) << "one report per session";
}

// The text is taken from the description, then from the code, and failing both from the payload as
// it stands; a description that is a number is shown as well.
TEST_F(GoloomTest, ServerErrorsAndLoss)
{
    const struct {
        const char* payload;
        const char* text;
    } cases[] = {
        {R"({"description":"x","code":"C"})", "Telemost: x"},
        {R"({"code":"C"})", "Telemost: C"},
        {R"({})", "Telemost: {}"},
        {R"({"description":5})", "Telemost: 5"},
    };
    for (const auto& c : cases) {
        // A server error ends the session, so each row needs a new one.
        connect();
        const size_t before = closed.size();
        send("serverError", c.payload);
        EXPECT_TRUE(closedWith(before, c.text)) << c.payload << " gave " << (closed.empty() ? "" : closed.back());
    }
    connect();
    server.drop();
    ASSERT_TRUE(test::spinUntil([&] { return closed.size() == std::size(cases) + 1; }));
    // The brackets hold a reason that may vary; rfind(text, 0) == 0 tests for the beginning alone.
    EXPECT_EQ(closed.back().rfind("The connection to Telemost was lost (", 0), 0u) << closed.back();
    goloom.leave();
    EXPECT_EQ(goloom.state(), "idle");
    // Counted after the first leave, so this checks that leaving an idle session adds no report.
    const size_t reports = states.size();
    goloom.leave();
    EXPECT_EQ(states.size(), reports) << "leaving reports nothing";
}

// A bad offer for the receiving side closes the session, unlike the bad answer for the sending
// side in PublisherAnswerThatCannotBeApplied.
TEST_F(GoloomTest, OfferThatCannotBeApplied)
{
    connect();
    send("subscriberSdpOffer", R"({"sdp":"v=0 garbage","pcSeq":3})");
    EXPECT_TRUE(test::spinUntil([&] { return !closed.empty(); }));
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(closed.back().rfind("Telemost's media offer was not accepted: ", 0), 0u) << closed.back();
}

// The rows agree with people plus shares plus two spare, rounded up to a multiple of four and held
// between 4 and 48: 3 + 1 + 2 = 6 gives 8, and 7 + 2 = 9 gives 12.
TEST(GoloomSlots, Count)
{
    const struct {
        int participants, sharers, slots;
    } cases[] = {{0, 0, 4}, {2, 0, 4}, {3, 1, 8}, {6, 0, 8}, {7, 0, 12}, {60, 0, 48}, {10000, 10000, 48}};
    for (const auto& c : cases)
        EXPECT_EQ(slotCount(c.participants, c.sharers), c.slots) << c.participants << " " << c.sharers;
}

TEST_F(GoloomTest, ParticipantsAndSlots)
{
    connect();
    // Entries without a usable string id and the session's own are skipped, which leaves A, B and
    // C. A sends video by the outer flag although its meta says no, and the no-rating word becomes
    // an empty score. B's meta is not an object, so its name stays empty.
    send("updateDescription", R"({"description":[
        {"id":"A","meta":{"name":"Anna","sendAudio":true,"sendVideo":false},"sendVideo":true,"networkScore":"UNRATED"},
        {"id":"me","meta":{"name":"Kavren"}},{"id":"","meta":{"name":"nobody"}},{"id":5},"junk",
        {"id":"B","meta":"none","sendSharing":true},{"id":"C"}]})");
    ASSERT_TRUE(test::spinUntil([&] { return goloom.participants().size() == 3; }));
    std::vector<Goloom::Participant> list = goloom.participants();
    EXPECT_EQ(list[0], (Goloom::Participant{"A", "Anna", true, true, false, ""}));
    EXPECT_EQ(list[1], (Goloom::Participant{"B", "", false, false, true, ""}));
    // The first request followed the greeting; the second comes because the share raises the
    // number of slots needed from 4 to 8.
    ASSERT_TRUE(server.waitFor("setSlots", 2));
    EXPECT_EQ(slotRequests().back()["slots"].size(), 8u) << "3 participants and a screen share";

    // The id is accepted under either name. Unlike a description, a report passes the no-rating
    // word on unchanged.
    send("upsertParticipantsQualityReport",
         R"({"participantsQualityReport":[{"participantId":"A","networkScore":"UNRATED"},{"id":"C","networkScore":"GOOD"}]})");
    send("upsertDescription", R"({"description":[{"id":"C","meta":{"name":"Cleo"}},{"id":"D"}]})");
    // An update replaces the whole list and its order, so D goes and C comes first. The count runs
    // 3, 4, 2, so waiting for 2 means that all three messages were handled.
    send("updateDescription", R"({"description":[{"id":"C","meta":{"name":"Cleo"}},{"id":"A"}]})");
    ASSERT_TRUE(test::spinUntil([&] { return goloom.participants().size() == 2; }));
    list = goloom.participants();
    EXPECT_EQ(list[0].id, "C");
    EXPECT_EQ(list[0].networkScore, "GOOD") << "a description without a score keeps the old one";
    EXPECT_EQ(list[1].networkScore, kUnratedScore) << "reports are taken as they come";
    send("upsertDescription", R"({"description":[{"id":"A","meta":{"name":"Ann"}},{"id":"E"}]})");
    ASSERT_TRUE(test::spinUntil([&] { return goloom.participants().size() == 3; }));
    list = goloom.participants();
    EXPECT_EQ(list[1].name, "Ann") << "an upsert keeps the place";
    EXPECT_EQ(list[2].id, "E") << "and appends new ids";
    // The number among the ids is ignored; E and C go and A is left.
    send("removeDescription", R"({"descriptionId":["E",7,"C"]})");
    ASSERT_TRUE(test::spinUntil([&] { return goloom.participants().size() == 1; }));
}

TEST_F(GoloomTest, SlotAssignmentsAndRoutes)
{
    connect();  // joining starts from no receivers
    GoloomSignalling::addVideoReceiver(goloom, "v1");
    GoloomSignalling::addVideoReceiver(goloom, "v2");
    // The key of the latest slot request: an answer that carries it belongs to that request.
    const int key = goloom.slotKey();
    const auto config = [&](int k, const char* slots) {
        server.send(QByteArray("{\"uid\":\"s\",\"slotsConfig\":{\"key\":") + QByteArray::number(k) + ",\"slots\":" + slots + "}}");
    };
    config(key + 5, R"([{"participantVideoByMid":{"participantId":"Z","mid":"v1"}}])");  // no such request
    // Key 0 is accepted although requests start at 1. The two entries that assign nothing still
    // take up a place as empty slots, since a slot is known by its position.
    config(0, R"([{"participantVideoByMid":{"participantId":"A","mid":"v1"},
                   "participantScreenSharingByMid":{"participantId":"B","mid":"v2"}}, 7, {}])");
    ASSERT_TRUE(test::spinUntil([&] { return goloom.slots().size() == 3; }));
    EXPECT_EQ(goloom.slots()[0], (Goloom::Slot{"B", "v2", true})) << "the screen share wins";
    EXPECT_EQ(goloom.slots()[1], Goloom::Slot{});
    config(key, R"([{"participantVideoByMid":{"participantId":"A","mid":"v1"}},
                    {"participantScreenSharingByMid":{"participantId":"B","mid":"v2"}}])");
    ASSERT_TRUE(test::spinUntil([&] { return goloom.slots().size() == 2; }));
    EXPECT_EQ(goloom.routes().at("v1").participantId, "A");
    // An assignment alone does not make a route wanted; that takes a size from setWanted.
    EXPECT_FALSE(goloom.routes().at("v1").wanted);

    const size_t asked = slotRequests().size();
    goloom.setWanted({{"A", {640, 360}}});
    goloom.setWanted({{"A", {640, 360}}});
    ASSERT_TRUE(server.waitFor("setSlots", asked + 1));
    // Gives a second request time to arrive, if one had been sent.
    test::spinUntil([] { return false; }, 100);
    EXPECT_EQ(slotRequests().size(), asked + 1) << "the same wish twice asks once";
    const Json sizes = slotRequests().back()["slots"];
    // Sizes go by slot position: slot 0 holds A and gets the wish, slot 1 holds B's share, which
    // nobody asked for, and gets 0 x 0.
    EXPECT_EQ(sizes[0], (Json{{"height", 360}, {"width", 640}}));
    EXPECT_EQ(sizes[1], (Json{{"height", 0}, {"width", 0}}));
    // Key 0 would be accepted, as above, so when the current key is 1 the number 99, which was
    // never asked for, is used instead.
    config(key - 1 > 0 ? key - 1 : 99, R"([])");  // an older answer
    test::spinUntil([] { return false; }, 100);
    EXPECT_EQ(goloom.slots().size(), 2u);

    const Goloom::Route route = goloom.routes().at("v1");
    EXPECT_TRUE(route.wanted);
    // The address just stands for a picture. It is no real frame, so nothing on the way to the
    // callback may read it, and the callback ignores it.
    int dummy = 0;
    AVFrame* frame = reinterpret_cast<AVFrame*>(&dummy);
    // A picture passes if its route exists, is wanted and still has the generation it was decoded
    // for. These calls break the rules one at a time, and the fourth keeps them all.
    goloom.deliverPicture("v1", route.generation - 1, frame);
    goloom.deliverPicture("v2", goloom.routes().at("v2").generation, frame);  // not wanted
    goloom.deliverPicture("v9", 1, frame);
    goloom.deliverPicture("v1", route.generation, frame);
    EXPECT_EQ(pictures, (std::vector<std::pair<std::string, bool>>{{"A", false}}));

    const Json stats = goloom.statistics();
    ASSERT_EQ(stats["video"].size(), 2u);
    EXPECT_EQ(stats["video"][0]["mid"], "v1");
    EXPECT_EQ(stats["video"][0]["peer"], "A");
    EXPECT_EQ(stats["video"][0]["active"], true);
    EXPECT_EQ(stats["video"][1]["sharing"], true);
    EXPECT_EQ(stats["video"][1]["active"], false);
    // Fixes the number of fields, so adding one to the statistics means changing this line too.
    EXPECT_EQ(stats["video"][0].size(), 15u);
    EXPECT_EQ(stats["slots"][1], (Json{{"peer", "B"}, {"mid", "v2"}, {"sharing", true}}));

    goloom.setWanted({});
    EXPECT_FALSE(goloom.routes().at("v1").wanted);
    // The generation is read again, so the picture is dropped because it is no longer wanted and
    // not because it is out of date.
    goloom.deliverPicture("v1", goloom.routes().at("v1").generation, frame);
    EXPECT_EQ(pictures.size(), 1u);
}

TEST_F(GoloomTest, IdleStatistics)
{
    const Json stats = goloom.statistics();
    // The whole object is compared, so an extra part such as "send" would fail the test.
    EXPECT_EQ(stats, (Json{{"state", "idle"}, {"network", ""}, {"slotsKey", 0}, {"video", Json::array()},
                           {"audio", Json::array()}, {"slots", Json::array()}}));
    goloom.pushAudio(nullptr, 0);  // no sender: dropped
    goloom.setSending(true, true);
    EXPECT_TRUE(server.texts.empty());
}

TEST(SignallingText, WireAndTrace)
{
    const Json message = parseJson(R"({"z":1,"a":{"credential":"x","b":[{"credentials":"y"}]},"credentials":"s"})");
    EXPECT_EQ(wireText(message), R"({"a":{"b":[{"credentials":"y"}],"credential":"x"},"credentials":"s","z":1})");
    // Values under both spellings of the key are blanked at every depth, while the wire text above
    // keeps them. The second argument is the greatest length: 5 leaves {"a": and nothing more.
    EXPECT_EQ(tracedText(message, 1000), R"({"a":{"b":[{"credentials":""}],"credential":""},"credentials":"","z":1})");
    EXPECT_EQ(tracedText(message, 5), R"({"a":)");
    // A byte that is not valid UTF-8 turns into the replacement character; by default the JSON
    // library would throw on it.
    EXPECT_EQ(wireText(Json(std::string("\xC3\xA9\xFF"))), "\"\xC3\xA9\xEF\xBF\xBD\"");
    const Json offer = capabilitiesOffer();
    EXPECT_EQ(offer.size(), 35u);
    EXPECT_EQ(offer["dataChannelVideoCodec"], (Json{"VP8", "UNIQUE_CODEC_FROM_TRACK_DESCRIPTION"}));
}

}  // namespace
}  // namespace kvn::telemost

namespace kvn::telemost {
namespace {

TEST_F(GoloomTest, BindOverride)
{
    // The variable is read at each join, so one session object can change its route from join to
    // join. "system" stands for no address at all.
    for (const char* value : {"system", "10.1.2.3"}) {
        qputenv("KVN_TELEMOST_BIND", value);
        join();
        EXPECT_EQ(goloom.bindAddress(), std::string(value) == "system" ? "" : value);
    }
    goloom.bypassVpn = false;
    qunsetenv("KVN_TELEMOST_BIND");
    join();  // no override and no probe: the system's route
    EXPECT_EQ(goloom.bindAddress(), "");
}

}  // namespace
}  // namespace kvn::telemost

namespace kvn::telemost {
namespace {

TEST_F(GoloomTest, PublisherAnswerThatCannotBeApplied)
{
    // join() of the fixture passes an empty name and sends sound, so this test joins by itself and
    // then waits for its own hello.
    const size_t before = server.messages("hello").size();
    goloom.join(info(), "Studio", true, true, false);
    ASSERT_TRUE(server.waitFor("hello", before + 1));
    send("serverHello", "{}");
    ASSERT_TRUE(server.waitFor("publisherSdpOffer"));
    EXPECT_EQ(server.messages("publisherSdpOffer")[0]["publisherSdpOffer"].toObject()["pcSeq"].toInt(), 1);
    // Publishing adds the "send" part, which the idle statistics lack and which is gone again
    // after leaving.
    ASSERT_TRUE(goloom.statistics().contains("send"));
    EXPECT_EQ(goloom.statistics()["send"]["audio"], false);
    send("publisherSdpAnswer", R"({"sdp":"not a description"})");
    test::spinUntil([] { return false; }, 200);
    EXPECT_EQ(goloom.state(), "connected") << "receiving goes on";
    // The answer could not be applied, so the tracks must not be described to the server.
    EXPECT_TRUE(server.messages("updatePublisherTrackDescription").empty());
    goloom.setDisplayName("Studio");  // the same name: nothing
    goloom.setDisplayName("Studio B");
    ASSERT_TRUE(server.waitFor("updateMe"));
    // The first updateMe already has the new name, which shows that setting the unchanged one sent
    // nothing.
    EXPECT_EQ(server.messages("updateMe")[0]["updateMe"].toObject()["participantMeta"].toObject()["name"].toString(),
              QStringLiteral("Studio B"));
    goloom.leave();
    // 480 frames of two channels. The samples are real, so it is the missing sender that gets them
    // dropped.
    std::vector<float> samples(960);
    goloom.pushAudio(samples.data(), 480);  // after leaving: dropped
    EXPECT_FALSE(goloom.statistics().contains("send"));
}

TEST_F(GoloomTest, ALargeMessageKeepsItsPlace)
{
    connect();
    // Over the size read at once: parsed beside the GUI thread, and the
    // small description after it waits its turn.
    QByteArray many = "[";
    for (int i = 0; i < 2000; ++i)
        many += QByteArray(i ? "," : "") + "{\"id\":\"P" + QByteArray::number(i) + "\",\"meta\":{\"name\":\"" +
                QByteArray(40, 'n') + "\"}}";
    // The 2000 entries come to about 147000 bytes; were the limit raised above that, the test
    // would no longer take the slow path.
    ASSERT_GT(many.size(), MessageReader::kReadAtOnceBytes);
    send("updateDescription", ("{\"description\":" + many + "]}").constData());
    send("updateDescription", R"({"description":[{"id":"Z"}]})");
    // Looks for 2000 and then for a 1 after it. The final list alone would not show that the large
    // description was ever applied.
    EXPECT_TRUE(test::spinUntil([&] {
        const auto large = std::find(participantCounts.begin(), participantCounts.end(), 2000u);
        return large != participantCounts.end() && std::find(large, participantCounts.end(), 1u) != participantCounts.end();
    })) << "the small one comes after";
    EXPECT_EQ(goloom.participants().size(), 1u);
}

TEST_F(GoloomTest, ThousandSlots)
{
    connect();
    QByteArray slots = "[";
    for (int i = 0; i < 1000; ++i)
        slots += QByteArray(i ? "," : "") + "{\"participantVideoByMid\":{\"participantId\":\"P" + QByteArray::number(i) +
                 "\",\"mid\":\"m" + QByteArray::number(i) + "\"}}";
    // Far more slots than were asked for, under key 0, which is taken without a matching request.
    server.send("{\"uid\":\"s\",\"slotsConfig\":{\"key\":0,\"slots\":" + slots + "]}}");
    ASSERT_TRUE(test::spinUntil([&] { return goloom.slots().size() == 1000; }));
    goloom.setWanted({{"P3", {320, 180}}});
    ASSERT_TRUE(test::spinUntil([&] { return slotRequests().back()["slots"][3]["width"] == 320; }));
    // P3 is in the last of the four slots asked for, so its size still fits. The request keeps to
    // the number that the participants need and does not grow to the 1000 assigned.
    EXPECT_EQ(slotRequests().back()["slots"].size(), 4u);
}

}  // namespace
}  // namespace kvn::telemost
