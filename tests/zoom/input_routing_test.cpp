// The routing of participants to Zoom inputs: the rules as tables, then
// routing passes against a fake plug-in (what is subscribed and when, the
// cards, the titles, deleted inputs, the blocks a "need" asks for).
#include "meetings/zoom/input_routing.h"

#include "fake_plugin.h"
#include "meetings/zoom/plugin_probe.h"
#include "meetings/zoom/zoom_source.h"
#include "model/input_params.h"
#include "model/production_state.h"
#include "platform/shared_block.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

using test::FakePlugin;

// The list start() sends unless a test gives its own. Participant 100 is the program itself, so an
// input that names nobody gets Anna, 101.
constexpr char kPeople[] = R"([{"id":100,"name":"Kavren","me":true,"video":true},)"
                           R"({"id":101,"name":"Anna","video":true},{"id":102,"name":"Ben","video":true}])";

TEST(ZoomRoutingRules, ResolutionTextsAndTheirSizes)
{
    // The last three rows hold the fallback: the match minds case, so "1080p" gives 1280 by 720
    // just as an empty or unknown text does.
    const std::pair<const char*, PictureSize> cases[] = {
        {"90P", {160, 90}},    {"180P", {320, 180}}, {"360P", {640, 360}}, {"720P", {1280, 720}},
        {"1080P", {1920, 1080}}, {"1080p", {1280, 720}}, {"", {1280, 720}},   {"4K", {1280, 720}},
    };
    for (const auto& [text, size] : cases) {
        EXPECT_EQ(resolutionSize(text).width, size.width) << text;
        EXPECT_EQ(resolutionSize(text).height, size.height) << text;
    }
}

// Each row changes one or two facts of an input that would show its picture. Where two change, the
// row settles which rule comes first: a plug-in that is not installed while the state is "joining"
// gives the install text, not "Connecting…".
TEST(ZoomRoutingRules, TheFirstCardRuleThatAppliesWins)
{
    Participant anna;
    anna.id = 101;
    anna.name = "Anna";
    anna.video = true;
    Participant hidden = anna;
    hidden.video = false;
    // Filled by position, so the values must stay in the order in which CardFacts declares its
    // fields.
    const CardFacts connected{true, "connected", true, "", true, "", "Recording", "", &anna, "video"};
    // Changes a copy, so no row sees what another row altered.
    const auto with = [&](auto change) {
        CardFacts f = connected;
        change(f);
        return f;
    };
    const struct {
        const char* what;
        CardFacts facts;
        CardChoice card;
    } cases[] = {
        {"not installed", with([](CardFacts& f) { f.installed = false; f.state = "joining"; }),
         {"", "Install the Zoom Plugin: Add Input ▸ Zoom ▸ Download", true}},
        {"joining", with([](CardFacts& f) { f.state = "joining"; }), {"", "Connecting…", true}},
        {"reconnecting", with([](CardFacts& f) { f.state = "reconnecting"; }), {"", "Reconnecting…", true}},
        {"reconnecting, not wanted", with([](CardFacts& f) { f.state = "reconnecting"; f.wanted = false; }),
         {"", "Not connected", true}},
        {"failed", with([](CardFacts& f) { f.state = "failed"; f.error = "Add a Zoom input first"; }),
         {"", "Add a Zoom input first", true}},
        {"waiting for the host", with([](CardFacts& f) { f.permitted = false; f.permissionReason = "asked"; }),
         {"", "Waiting for the host to allow recording in Zoom", true}},
        {"nobody", with([](CardFacts& f) { f.participant = nullptr; }), {"", "Waiting for participants", true}},
        {"a name not there", with([](CardFacts& f) { f.participant = nullptr; f.wantedName = "Cara"; }),
         {"", "Cara is not in the meeting", true}},
        {"not sharing", with([](CardFacts& f) { f.kind = "share"; }), {"Anna", "Not sharing", false}},
        {"camera off", with([&](CardFacts& f) { f.participant = &hidden; }), {"Anna", "Camera off", false}},
        {"the picture", connected, {"Anna", "", false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardFor(c.facts), c.card) << c.what;
    // An ordinary key joins the flag, the text and the name and leaves out the stream, here 4. A
    // black card's key holds the stream instead of the texts, so a new stream gives a new key.
    EXPECT_EQ(cardKey({"Anna", "Camera off", false}, false, 4), "0|Camera off|Anna");
    EXPECT_EQ(cardKey({"", "Connecting…", true}, true, 4), "black|4");
}

// An empty wish takes the first participant who is not the program. "Auto" follows that
// participant's share, while "Share" asks for it even when nothing is shared; with no participant,
// or with a text of another case such as "share", the kind is "video".
TEST(ZoomRoutingRules, TheParticipantAndTheKindAnInputAsksFor)
{
    std::vector<Participant> list(3);
    list[0].me = true;
    list[0].name = "Anna";  // the program itself, even under that name
    list[1].name = "Anna";
    list[1].share = true;
    list[2].name = "anna";
    EXPECT_EQ(chooseParticipant(list, ""), &list[1]);
    EXPECT_EQ(chooseParticipant(list, "anna"), &list[2]) << "byte for byte";
    EXPECT_EQ(chooseParticipant(list, "Ann"), nullptr);
    EXPECT_EQ(streamKind("Auto", &list[1]), "share");
    EXPECT_EQ(streamKind("Auto", &list[2]), "video");
    EXPECT_EQ(streamKind("Share", &list[2]), "share");
    EXPECT_EQ(streamKind("Share", nullptr), "video");
    EXPECT_EQ(streamKind("share", &list[1]), "video");
}

// SetUp puts one input, z1, in the store but makes no service. A test can therefore add inputs and
// set params first and then call start(), whose first messages already reflect them.
class ZoomRouting : public testing::Test {
protected:
    void SetUp() override
    {
        test::clearZoomInputs();
        // Both variables are set before start() makes the service, and stay until TearDown.
        qputenv("KVN_ZOOM_SIMULATE", "1");
        qputenv("KVN_ZOOM_PLUGIN", KVN_ZOOM_STANDIN);  // installed
        const MeetingSetup setup = test::simulatedSetup();
        test::addZoomInput("z1", &setup);
    }
    void TearDown() override
    {
        // The service goes first, so none is left to react when the inputs are cleared.
        plugin.reset();
        Store::instance().state.inputs.clear();
        forgetPluginCaps();
        qunsetenv("KVN_ZOOM_SIMULATE");
        qunsetenv("KVN_ZOOM_PLUGIN");
    }
    void start(const std::string& people = kPeople)
    {
        plugin = std::make_unique<FakePlugin>();
        // The installed state may come only after the service is made, and without it the card
        // asks for the plug-in, so the meeting is not connected before it is there.
        ASSERT_TRUE(test::spinUntil([&] { return service().status().installed; }, 10000));
        plugin->connect(people);
    }
    // Valid only after start(); until then there is no plug-in to take the service from.
    Service& service() { return plugin->service(); }
    // Sets a param of the input directly and runs a pass (once started).
    void param(const std::string& key, const std::string& name, const Json& value)
    {
        // The params are replaced as a whole: a copy is edited and put back, so the other params
        // of the input keep their values.
        Json params = inputParams(key);
        params[name] = value;
        Store::instance().inputByKey(key)->source.params = JsonValue(params);
        if (plugin)
            service().refreshInputs();
    }
    void users(const std::string& list) { plugin->say(R"({"t":"users","list":)" + list + "}"); }
    // The "t" of every message sent since the last look, in order.
    std::vector<std::string> types()
    {
        // Looking also serves the passes that are due, so an empty result means that they sent
        // nothing either.
        std::vector<std::string> out;
        for (const Json& m : plugin->sent())
            out.push_back(m.value("t", ""));
        return out;
    }
    // The key must have a route, since routeOf gives null for an input that is gone. A later pass
    // can change the route, so tests copy a stream number they want to compare afterwards.
    const InputRoute& route(const std::string& key) { return *service().routeOf(key); }

    std::unique_ptr<FakePlugin> plugin;
};

// Sharing a participant does not mean sharing a stream: each input gets a picture and a sound
// subscription of its own, for the same user 101.
TEST_F(ZoomRouting, TwoInputsWithoutANameBothShowTheFirstParticipant)
{
    test::addZoomInput("z2");
    start();
    std::vector<Json> subs, sounds;
    for (const Json& m : plugin->sent()) {
        if (m["t"] == "sub")
            subs.push_back(m);
        if (m["t"] == "audio")
            sounds.push_back(m);
    }
    ASSERT_EQ(subs.size(), 2u);
    ASSERT_EQ(sounds.size(), 2u);
    for (const Json& sub : subs) {
        EXPECT_EQ(sub["user"], 101);
        EXPECT_EQ(sub["kind"], "video");
        EXPECT_EQ(sub["res"], "720P") << "the set-up's resolution";
    }
    EXPECT_NE(subs[0]["stream"], subs[1]["stream"]);
    EXPECT_EQ(sounds[0]["mode"], "isolated");
    EXPECT_EQ(sounds[0]["user"], 101);
    EXPECT_EQ(service().routedParticipant("z1"), "Anna");
    EXPECT_EQ(service().routedParticipant("z2"), "Anna");
    // No flag, no text, only the name: the key of a card that lies over a running picture.
    EXPECT_EQ(route("z1").cardKey, "0||Anna");
    service().refreshInputs();
    EXPECT_TRUE(types().empty()) << "a repeated pass changes nothing";
    // The title may follow the pass a little later. The result of the wait is not checked, because
    // the expectations below show the actual titles if it runs out.
    test::spinUntil([] { return Store::instance().inputByKey("z2")->title == "Anna"; }, 1000);
    EXPECT_EQ(Store::instance().inputByKey("z1")->title, "Anna");
    EXPECT_EQ(Store::instance().inputByKey("z2")->title, "Anna");
}

// The steps build on each other: 1080P and "Auto" stay set from the first two on, which is why the
// picture can turn to the share and back without another param change.
TEST_F(ZoomRouting, SubscriptionsChangeOnlyWithWhatTheyDependOn)
{
    start();
    plugin->sent();
    // Copied as a number, because the route itself changes with the steps.
    const std::uint32_t sound = route("z1").audioStream;
    const std::string annaShares = R"([{"id":100,"name":"Kavren","me":true},)"
                                   R"({"id":101,"name":"Anna","video":true,"share":true}])";
    // A participant without "video" in the list counts as camera off.
    const std::string annaHidden = R"([{"id":100,"name":"Kavren","me":true},{"id":101,"name":"Anna"}])";
    // A changed picture ends the old stream, then announces a block, then subscribes. With the
    // camera off only "unsub" is left, as there is nothing to subscribe to.
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> sent;
        std::string kind;  // of the picture stream afterwards; empty: none
    } steps[] = {
        {"720P to 1080P", [&] { param("z1", "resolution", "1080P"); }, {"unsub", "shm", "sub"}, "video"},
        {"Auto, not sharing", [&] { param("z1", "data", "Auto"); }, {}, "video"},
        {"Auto follows a share", [&] { users(annaShares); }, {"unsub", "shm", "sub"}, "share"},
        {"the share ends", [&] { users(kPeople); }, {"unsub", "shm", "sub"}, "video"},
        {"the camera goes off", [&] { users(annaHidden); }, {"unsub"}, ""},
        {"mixed sound", [&] { param("z1", "audio", "Mixed"); }, {"unaudio", "audio"}, ""},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(types(), step.sent) << step.what;
        // Stream number 0 stands for no subscription.
        EXPECT_EQ(route("z1").videoStream != 0, !step.kind.empty()) << step.what;
        if (!step.kind.empty())
            EXPECT_EQ(route("z1").videoKind, step.kind) << step.what;
    }
    // Stream numbers rise and the old one is not taken again, so the mixed sound has a higher
    // number than the isolated one had.
    EXPECT_GT(route("z1").audioStream, sound) << "a new stream for the new mode";
    EXPECT_EQ(route("z1").cardKey, "0|Camera off|Anna") << "its sound stays";
}

TEST_F(ZoomRouting, ASubscriptionAsksForABlockOfItsSize)
{
    // Set before start(), so that the very first subscription is already the small one and no 720P
    // block comes before it.
    param("z1", "resolution", "360P");
    start();
    const std::vector<Json> sent = plugin->sent();
    ASSERT_GE(sent.size(), 2u);
    // Stream 0 is passed over because the return picture's block is announced under it. The type
    // is tested first, as other messages may have no "stream" to read.
    const auto shm =
        std::find_if(sent.begin(), sent.end(), [](const Json& m) { return m["t"] == "shm" && m["stream"] != 0; });
    const auto sub = std::find_if(sent.begin(), sent.end(), [](const Json& m) { return m["t"] == "sub"; });
    ASSERT_TRUE(shm != sent.end() && sub != sent.end());
    EXPECT_LT(shm, sub) << "the block before the subscription";
    // The size follows from the input's resolution: "360P" is 640 by 360.
    EXPECT_EQ((*shm)["bytes"], zipc::shmSizeFor(640, 360));
    EXPECT_EQ((*shm)["stream"], (*sub)["stream"]);
    EXPECT_EQ((*sub)["res"], "360P");
    const std::string name = (*shm)["name"];
    EXPECT_EQ(name.rfind("/kz", 0), 0u) << name;
    EXPECT_EQ(service().pictureBlocks().pending(), 2u) << "this one and the return picture's";
    // The plug-in's word that it has mapped the block ends the wait for it: pending falls from 2
    // to 1, and the block's file is removed.
    plugin->say(R"({"t":"mapped","name":")" + name + R"("})");
    test::spinUntil([&] { return service().pictureBlocks().pending() == 1; }, 1000);
    EXPECT_EQ(service().pictureBlocks().pending(), 1u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(zipc::shmPath(name)))) << "its name goes once mapped";
}

// z1 keeps isolated sound and z2 has mixed sound, so the two show which streams depend on the
// participant being there.
TEST_F(ZoomRouting, AnAbsentParticipantIsSubscribedWhenItJoins)
{
    param("z1", "participant", "Cara");
    test::addZoomInput("z2");
    param("z2", "participant", "Cara");
    param("z2", "audio", "Mixed");
    start();
    std::vector<std::string> sent = types();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "sub"), 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "audio"), 1) << "mixed sound needs nobody; isolated does";
    EXPECT_EQ(route("z1").cardKey, "1|Cara is not in the meeting|");
    users(R"([{"id":100,"name":"Kavren","me":true},{"id":101,"name":"Anna","video":true},)"
          R"({"id":103,"name":"Cara","video":true}])");
    std::vector<Json> subs;
    for (const Json& m : plugin->sent())
        if (m["t"] == "sub" || m["t"] == "audio")
            subs.push_back(m);
    // z1 adds a picture and isolated sound, z2 only a picture: its mixed sound has run since the
    // start and is not asked for again.
    ASSERT_EQ(subs.size(), 3u) << "two pictures and Cara's own sound";
    // A "sub" is settled by its type, so "mode" is read only from the "audio" messages.
    for (const Json& m : subs)
        if (m["t"] == "sub" || m["mode"] == "isolated")
            EXPECT_EQ(m["user"], 103);
}

// Only a title that still follows the participant changes: z1 goes from "Anna" back to "Zoom" when
// the meeting ends, while z2 keeps its own through both.
TEST_F(ZoomRouting, TitlesFollowTheParticipantUnlessTheUserNamedTheInput)
{
    test::addZoomInput("z2");
    Store::instance().inputByKey("z2")->title = "Studio guest";
    start();
    test::spinUntil([] { return Store::instance().inputByKey("z1")->title == "Anna"; }, 1000);
    EXPECT_EQ(Store::instance().inputByKey("z1")->title, "Anna");
    EXPECT_EQ(Store::instance().inputByKey("z2")->title, "Studio guest");
    plugin->say(R"({"t":"state","state":"ended"})");
    test::spinUntil([] { return Store::instance().inputByKey("z1")->title == "Zoom"; }, 1000);
    EXPECT_EQ(Store::instance().inputByKey("z1")->title, "Zoom");
    EXPECT_EQ(Store::instance().inputByKey("z2")->title, "Studio guest");
    EXPECT_EQ(route("z1").videoStream, 0u) << "the meeting ended: nothing subscribed";
    EXPECT_EQ(route("z1").cardKey, "1|Not connected|");
}

TEST_F(ZoomRouting, ADeletedInputEndsItsStreams)
{
    test::addZoomInput("z2");
    start();
    // Both numbers are taken now, since the route is gone after the pass that finds the input
    // deleted.
    const Json stream = route("z2").videoStream;
    const Json sound = route("z2").audioStream;
    // Empties the record of the start, so that the next look holds just the two messages that end
    // the streams.
    plugin->sent();
    auto& inputs = Store::instance().state.inputs;
    // z2 is the second input, as SetUp added z1 before it.
    inputs.erase(inputs.begin() + 1);
    service().refreshInputs();
    const std::vector<Json> sent = plugin->sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Json{{"t", "unsub"}, {"stream", stream}}));
    EXPECT_EQ(sent[1], (Json{{"t", "unaudio"}, {"stream", sound}}));
    EXPECT_EQ(service().routeOf("z2"), nullptr);
    // The slots are shared data, read under their mutex. The lock ends with the test body, before
    // TearDown runs.
    std::lock_guard lock(slotMutex());
    EXPECT_FALSE(sourceSlots().contains("z2")) << "its slot goes (no source runs on it)";
}

TEST_F(ZoomRouting, BlackCardsAreMadeAgainForEveryStream)
{
    MeetingSetup setup = test::simulatedSetup();
    setup.blackCards = true;
    // The z1 from SetUp has no black cards, so it is replaced before the service starts.
    Store::instance().state.inputs.clear();
    test::addZoomInput("z1", &setup);
    // Anna's camera is off, so there is no stream and the key ends in 0. Once the camera is on,
    // the key carries the new stream's number and the card is made again.
    start(R"([{"id":100,"name":"Kavren","me":true},{"id":101,"name":"Anna"}])");
    EXPECT_EQ(route("z1").cardKey, "black|0");
    users(kPeople);
    EXPECT_EQ(route("z1").cardKey, "black|" + std::to_string(route("z1").videoStream));
    std::lock_guard lock(slotMutex());
    EXPECT_EQ(sourceSlots()["z1"].picture.pixel(640, 360), qRgb(0, 0, 0));
}

// Each "need" is answered with a block of its own, even when the same one comes twice. A notice is
// then read from the newest block only.
TEST_F(ZoomRouting, TwoNeedsMakeTwoBlocksAndOnlyTheNewerIsRead)
{
    start();
    const std::uint32_t stream = route("z1").videoStream;
    plugin->sent();
    const std::string need = R"({"t":"need","stream":)" + std::to_string(stream) + R"(,"bytes":)" +
                             std::to_string(zipc::shmSizeFor(320, 180)) + "}";
    // The serial counts the blocks made, so two valid needs must raise it by exactly 2; the one
    // for stream 999 adds nothing.
    const int serial = service().pictureBlocks().blockSerial();
    plugin->say(need);
    plugin->say(need);
    plugin->say(R"({"t":"need","stream":999,"bytes":4096})");  // no route has it
    test::spinUntil([&] { return service().pictureBlocks().blockSerial() == serial + 2; }, 1000);
    const std::vector<Json> shm = plugin->sent("shm");
    ASSERT_EQ(shm.size(), 2u);
    const std::string base = "/" + service().pictureBlocks().ipcBase() + "-" + std::to_string(stream) + "-";
    EXPECT_EQ(shm[0]["name"], base + std::to_string(serial + 1));
    EXPECT_EQ(shm[1]["name"], base + std::to_string(serial + 2));
    // A picture in each: only the newer block's is taken.
    std::vector<std::uint8_t> pixels(zipc::i420Size(320, 180), 90);
    // The first round writes to the older block and the count stays 0; the second writes to the
    // newer one and it becomes 1.
    for (int n = 0; n < 2; ++n) {
        const std::string name = shm[std::size_t(n)]["name"];
        // The test opens the block by name as a plug-in would. That works because no "mapped" was
        // sent, so the name still exists.
        auto block = zipc::Shm::over(openSharedBlock(zipc::shmPath(name)), name);
        // The planes lie one after another: 57600 bytes of Y, then 14400 each of U and V, 86400 in
        // all, with rows of 320, 160 and 160 bytes.
        zipc::Picture p{320, 180, {pixels.data(), pixels.data() + 320 * 180, pixels.data() + 320 * 180 + 160 * 90},
                        {320, 160, 160}, 0};
        std::uint32_t slot = 0;
        ASSERT_TRUE(block->writeVideo(p, 4, slot));
        // The notice repeats the slot that writeVideo filled and the same number 4. push does not
        // wait for the service; the say after it does, and frames are handled in order.
        plugin->push(zipc::kPictureFrame, pictureNotice({stream, slot, 4}));
        plugin->say(R"({"t":"langs","list":[]})");  // handled after the notice
        EXPECT_EQ(videoFramesOf("z1"), std::uint64_t(n)) << name;
    }
}

TEST_F(ZoomRouting, ABlockThatCannotBeMadeIsTriedAgainOnTheNextPass)
{
    // The process number keeps test runs at the same time out of each other's folder.
    const QString folder = QDir::tempPath() + "/zoom-no-run-" + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    // A plain file takes the name that the folder needs, so creating the folder fails.
    QFile blocker(folder + "/kavren");  // the run-time folder cannot be made
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
    qputenv("XDG_CACHE_HOME", (folder + "/kavren").toUtf8());  // nor a fresh one kept
    test::LogLines log;
    start();
    std::vector<std::string> sent = types();  // later passes fail alike
    EXPECT_GE(log.count("Zoom: shared memory: CreateFileMapping failed"), 1);
    // Without a block there is no subscription, and the route keeps stream 0, which lets a later
    // pass start again.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "sub"), 0);
    EXPECT_EQ(route("z1").videoStream, 0u);
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("XDG_CACHE_HOME", cache);
    // Nothing about the input has changed here; a plain pass is enough to make the block and
    // subscribe.
    service().refreshInputs();
    sent = types();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "sub"), 1);
    EXPECT_NE(route("z1").videoStream, 0u);
    QDir(folder).removeRecursively();
}

}  // namespace
}  // namespace kvn::zoom
