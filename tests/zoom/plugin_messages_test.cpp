// What the plug-in's messages do to the meeting service, over a fake pipe
// the test plays the plug-in on: the hello, the meeting states, the
// participant list and its notes, the permission, chat, languages, and
// what arrives broken or of the wrong type.
#include "meetings/zoom/zoom_service.h"

#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/zipc.h"
#include "platform/fake_local_pipe.h"
#include "zoom_test_support.h"

#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

using test::spinUntil;

// Each test gets a new Service on its own fake pipe, with `peer` as the plug-in's end. plugin()
// pushes one framed message and waits until the service's revision moves, sent() decodes what the
// service wrote back, and notes() picks the service's own lines out of the chat. The Store is a
// process-wide singleton, so its inputs are cleared before and after a test to keep one test's
// inputs out of the next.
class PluginMessages : public testing::Test {
protected:
    void SetUp() override
    {
        Store::instance().state.inputs.clear();
        ServiceTimes times;
        // Records its argument, so that a test can tell from an empty `retries` that no restart
        // was asked for.
        times.retryMs = [this](int n) {
            retries.push_back(n);
            return 60000;  // never fires here
        };
        service = std::make_unique<Service>(times);
        auto fake = std::make_unique<FakeLocalPipe>(2000);
        // The peer has to be fetched before the fake is moved into the pipe below; afterwards
        // `fake` is null.
        peer = fake->peer();
        auto pipe = zipc::Pipe::over(std::move(fake));
        // The number allowed here has to match the one the peer connects with below.
        pipe->allowPeer(7);
        service->attachPipe(pipe);
        peer->connect(7);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order of declaration, so `retries` would go before
        // `service`, whose times hold a callback writing into it. Ending the service here keeps
        // that callback from outliving its target.
        service.reset();
        Store::instance().state.inputs.clear();
    }
    // The plug-in sends `json`; the service has handled it afterwards.
    void plugin(const std::string& json)
    {
        // Read before the push: taken afterwards, it could already include this message, and the
        // wait below would run to its full 300 ms.
        const std::int64_t before = service->revision();
        const auto bytes = test::frame(zipc::kJsonFrame, json);
        peer->push(bytes.data(), bytes.size());
        // Every message the service acts on moves the revision; give the
        // others a short while.
        spinUntil([&] { return service->revision() != before; }, 300);
    }
    // The JSON messages the service sent since the last call.
    std::vector<std::string> sent()
    {
        // The condition is always false, so this is a fixed 30 ms wait that lets pending writes
        // reach the peer. It also makes an empty result meaningful.
        spinUntil([] { return false; }, 30);
        for (unsigned char c : peer->take())
            written.push_back(c);
        // Decodes everything received since the test began, not just the new bytes, so a frame
        // split over two calls still comes out whole. `seen` then skips what was already returned:
        // with 2 seen and 3 decoded, only the third is handed out.
        auto all = test::jsonFrames(written);
        std::vector<std::string> fresh(all.begin() + std::ptrdiff_t(seen), all.end());
        seen = all.size();
        return fresh;
    }
    // A chat line without a sender is a note by the service itself; lines of participants carry a
    // name.
    std::vector<std::string> notes()
    {
        std::vector<std::string> out;
        for (const ChatLine& line : service->chat())
            if (line.from.empty())
                out.push_back(line.text);
        return out;
    }

    std::unique_ptr<Service> service;
    std::shared_ptr<FakeLocalPipe::Peer> peer;
    std::vector<unsigned char> written;
    std::size_t seen = 0;
    std::vector<int> retries;
};

TEST_F(PluginMessages, AHelloIsAnsweredAndMakesThePlugInReady)
{
    plugin(R"({"t":"hello","protocol":1,"sim":true})");
    EXPECT_TRUE(service->ready());
    EXPECT_EQ(service->status().pluginState, "ready");
    EXPECT_TRUE(service->status().simulatedPlugin);
    // The answer is compared as text, which works because the writer sorts members: "protocol"
    // comes before "t".
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"protocol":1,"t":"hello"})"}) << "no auth: no meeting wanted";
}

TEST_F(PluginMessages, AHelloOfAnotherProtocolEndsIdleWithoutRestart)
{
    plugin(R"({"t":"hello","protocol":2,"sim":true})");
    const ServiceStatus s = service->status();
    EXPECT_EQ(s.state, "idle");
    EXPECT_EQ(s.error, "the Zoom plug-in speaks another protocol: update it");
    EXPECT_EQ(s.pluginState, "error: the Zoom plug-in speaks another protocol: update it");
    // An update is needed, so trying again would not help: the retry callback must not have been
    // asked for a delay.
    EXPECT_TRUE(retries.empty());
    for (const std::string& message : sent())
        EXPECT_EQ(message, R"({"t":"quit"})") << "no answer: the plug-in is let go";
}

TEST_F(PluginMessages, AHelloErrorStopsARealPlugInButNotASimulatedOne)
{
    // With "sim" true the error does not stop the session: the hello is answered like one without
    // an error.
    plugin(R"({"t":"hello","protocol":1,"sim":true,"error":"no camera"})");
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"protocol":1,"t":"hello"})"});
    // Taken after the first hello, so the difference of one below counts only the stop caused by
    // the second.
    const std::uint64_t generation = service->generation();
    // Without "sim" the hello counts as one from a real plug-in, and its error ends the session.
    plugin(R"({"t":"hello","protocol":1,"error":"SDK failed"})");
    EXPECT_EQ(service->status().state, "failed");
    EXPECT_EQ(service->status().error, "SDK failed");
    for (const std::string& message : sent())
        EXPECT_EQ(message, R"({"t":"quit"})") << "no answer: the plug-in is let go";
    EXPECT_EQ(service->generation(), generation + 1) << "stopped";
}

TEST_F(PluginMessages, MeetingStatesSetTheSessionAndItsNotes)
{
    // The cases run in order on one service and build on each other. Without a topic the note
    // names the meeting number, otherwise the topic. Code 63 replaces the plug-in's error text
    // with a fixed one, while code 62 keeps it. The "waiting" case adds no note, so the newest is
    // still that of the case before, and its code sets no error.
    const struct {
        const char* message;
        const char* state;
        const char* error;
        const char* note;  // the newest note afterwards
    } cases[] = {
        {R"({"t":"state","state":"connected","meeting":"123456789","topic":""})", "connected", "",
         "Connected to 123456789"},
        {R"({"t":"state","state":"connected","topic":"Weekly"})", "connected", "", "Connected to Weekly"},
        {R"({"t":"state","state":"ended"})", "ended", "", "Disconnected"},
        {R"({"t":"state","state":"ended","error":"The host ended it"})", "ended", "The host ended it",
         "The host ended it"},
        {R"({"t":"state","state":"failed","code":63,"error":"you need a Zoom login"})", "failed",
         "Zoom has not approved Kavren for meetings of other accounts yet",
         "Cannot join: Zoom has not approved Kavren for meetings of other accounts yet"},
        {R"({"t":"state","state":"failed","code":62,"error":"you need a Zoom login"})", "failed",
         "you need a Zoom login", "Cannot join: you need a Zoom login"},
        {R"({"t":"state","state":"waiting","code":63})", "waiting", "", "Cannot join: you need a Zoom login"},
    };
    for (const auto& c : cases) {
        plugin(c.message);
        EXPECT_EQ(service->status().state, c.state) << c.message;
        EXPECT_EQ(service->status().error, c.error) << c.message;
        // Has to be an ASSERT: back() on an empty vector is undefined.
        ASSERT_FALSE(notes().empty());
        EXPECT_EQ(notes().back(), c.note) << c.message;
    }
    // Only the first case named the meeting and only the second a non-empty topic. Messages that
    // leave these members out keep the earlier values.
    EXPECT_EQ(service->status().meeting, "123456789");
    EXPECT_EQ(service->status().topic, "Weekly");
}

TEST_F(PluginMessages, TheParticipantListAndItsJoinAndLeaveNotes)
{
    // The first list is only the baseline that later lists are compared with, by which joins and
    // leaves are found.
    plugin(R"({"t":"users","list":[{"id":1,"name":"Kavren","me":true,"muted":false},{"id":2,"name":"Anna"}]})");
    EXPECT_TRUE(notes().empty()) << "the first list after joining adds no notes";
    ASSERT_EQ(service->participantList().size(), 2u);
    EXPECT_TRUE(service->participantList()[1].muted) << "no \"muted\": muted";
    EXPECT_FALSE(service->status().selfMuted) << "the program's own entry";
    // The program's own entry now comes without "muted", so it reads as muted and selfMuted turns
    // true below.
    plugin(R"({"t":"users","list":[{"id":1,"name":"Kavren","me":true},{"id":2,"name":"Anna"},)"
           R"({"id":3,"name":"Ben"},{"id":4,"name":"Cara"}]})");
    EXPECT_EQ(notes(), (std::vector<std::string>{"Ben joined", "Cara joined"}));
    EXPECT_TRUE(service->status().selfMuted);
    // A missing list reads as an empty one, so everybody has left. The list had four entries but
    // only three notes follow: the program's own entry gets none.
    plugin(R"({"t":"users"})");
    EXPECT_EQ(notes(), (std::vector<std::string>{"Ben joined", "Cara joined", "Anna left", "Ben left", "Cara left"}));
    EXPECT_TRUE(service->participantList().empty());
}

TEST_F(PluginMessages, ThePermissionNotesEachChangeOnce)
{
    // The steps run in order on one service. A repeated message adds no note, but a changed reason
    // does even when "granted" stays false, as from "asked" to "denied".
    const struct {
        const char* message;
        bool permitted;
        std::vector<std::string> notes;
    } steps[] = {
        {R"({"t":"perm","granted":false,"reason":"asked"})", false,
         {"Kavren asked the host for recording permission"}},
        {R"({"t":"perm","granted":false,"reason":"asked"})", false, {}},
        {R"({"t":"perm","granted":false,"reason":"denied"})", false, {"The host denied the recording permission"}},
        {R"({"t":"perm","granted":true})", true, {"The host gave Kavren recording permission"}},
        {R"({"t":"perm","granted":true})", true, {}},
        {R"({"t":"perm","granted":false,"reason":"disabled"})", false,
         {"Local recording is not allowed in this meeting: see Zoom Manager for where to switch it on"}},
    };
    // Counts the notes seen so far, so that a step is compared with its own new notes only.
    std::size_t before = 0;
    for (const auto& step : steps) {
        plugin(step.message);
        const auto all = notes();
        EXPECT_EQ(std::vector<std::string>(all.begin() + std::ptrdiff_t(before), all.end()), step.notes)
            << step.message;
        before = all.size();
        EXPECT_EQ(service->status().permitted, step.permitted) << step.message;
    }
    EXPECT_EQ(service->status().permissionReason, "disabled");
}

TEST_F(PluginMessages, ChatLinesAreKeptToFiveHundred)
{
    plugin(R"({"t":"chat","from":"Anna","text":"hi","private":true,"ms":1000})");
    ASSERT_EQ(service->chat().size(), 1u);
    EXPECT_EQ(service->chat()[0].time, 1000);
    EXPECT_TRUE(service->chat()[0].isPrivate);
    // Anna's line is already there, so 499 more make exactly 500, which is still within the limit.
    for (int i = 1; i < 500; ++i)
        service->addChatLine({i, "Ben", std::to_string(i), false, false});
    EXPECT_EQ(service->chat().size(), 500u);
    // The 501st line triggers the cut, which takes 100 lines at once: 501 - 100 = 401. The line
    // just added survives it.
    service->addChatLine({501, "Ben", "newest", false, false});
    EXPECT_EQ(service->chat().size(), 401u);
    EXPECT_EQ(service->chat().back().text, "newest");
}

TEST_F(PluginMessages, LanguagesSpeakerAndSelfMute)
{
    // Entries that are not strings are skipped, and the rest of the list still counts.
    plugin(R"({"t":"langs","list":["English",3,"German",null]})");
    EXPECT_EQ(service->languageList(), (std::vector<std::string>{"English", "German"}));
    plugin(R"({"t":"users","list":[{"id":5,"name":"Anna"},{"id":6,"name":"Ben"}]})");
    // The first id is the speaker: 6 is Ben at index 1, while Anna with id 5 is listed second and
    // does not count as talking.
    plugin(R"({"t":"speaker","ids":[6,5]})");
    EXPECT_TRUE(service->participantList()[1].talking);
    EXPECT_FALSE(service->participantList()[0].talking);
    plugin(R"({"t":"speaker","ids":[]})");
    EXPECT_FALSE(service->participantList()[1].talking) << "nobody: speaker 0";
    // Empties the record, so that the mute message stands alone below.
    sent();
    // The status changes at once, without waiting for the plug-in to confirm. No hello came in
    // this test, yet the message is sent.
    service->setSelfMute(true);
    EXPECT_TRUE(service->status().selfMuted);
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"on":true,"t":"mute"})"});
}

TEST_F(PluginMessages, BrokenAndUnknownMessagesChangeNothing)
{
    const std::int64_t revision = service->revision();
    // Handled in order: only the last one, a good one, moves the revision.
    for (const char* junk : {"not json", "[1,2]", "42", R"({"t":"fly"})", R"({"no":"t"})", R"({"t":7})",
                             R"({"t":"need","stream":0,"bytes":100})",
                             R"({"t":"need","stream":5,"bytes":536870913})", "{\"t\":\"state\""}) {
        // Pushed directly and not through plugin(), which would wait its full 300 ms for a
        // revision that does not move.
        const auto bytes = test::frame(zipc::kJsonFrame, junk);
        peer->push(bytes.data(), bytes.size());
    }
    // Picture and audio frames too short for their headers, and a frame of an unknown type. The
    // pipe must stay usable after them, as the good message below shows.
    for (const auto& other : {test::frame(zipc::kPictureFrame, "short"), test::frame(zipc::kAudioFrame, "x"),
                              test::frame(9, "?")})
        peer->push(other.data(), other.size());
    plugin(R"({"t":"langs","list":["Deutsch"]})");
    EXPECT_EQ(service->languageList(), std::vector<std::string>{"Deutsch"});
    // Exactly one step: had any of the junk been acted on, the difference would be larger.
    EXPECT_EQ(service->revision(), revision + 1);
    // Wrong-typed members read as absent: their defaults.
    plugin(R"({"t":"users","list":[{"id":"9","name":7,"me":"yes","muted":0}]})");
    ASSERT_EQ(service->participantList().size(), 1u);
    const Participant& p = service->participantList()[0];
    // The id "9" is a string and not a number, so it becomes 0. In the same way the number 0 is no
    // boolean, and "muted" falls back to true.
    EXPECT_EQ(p.id, 0);
    EXPECT_EQ(p.name, "");
    EXPECT_FALSE(p.me);
    EXPECT_TRUE(p.muted);
    // A wrong-typed state is not ignored as a whole: the message is still acted on, with an empty
    // state.
    plugin(R"({"t":"state","state":5,"error":["x"]})");
    EXPECT_EQ(service->status().state, "");
}

TEST_F(PluginMessages, AMessageOfAnEarlierPlugInIsDropped)
{
    plugin(R"({"t":"langs","list":["English"]})");
    // A new plug-in replaces this one: what the old pipe still carries is
    // of an older generation.
    auto fake = std::make_unique<FakeLocalPipe>(2000);
    auto other = fake->peer();
    auto pipe = zipc::Pipe::over(std::move(fake));
    pipe->allowPeer(8);
    const auto stale = test::frame(zipc::kJsonFrame, R"({"t":"langs","list":["Old"]})");
    // Pushed on the old pipe just before the swap, with no spin in between. Were it accepted, the
    // list would read "Old".
    peer->push(stale.data(), stale.size());
    service->attachPipe(pipe);
    other->connect(8);
    // Something that must not happen gives no signal to wait for, so this gives the message a
    // fixed time to do harm.
    test::spinFor(100);
    EXPECT_EQ(service->languageList(), std::vector<std::string>{"English"});
}

TEST_F(PluginMessages, AChangedSetupOfTheMeetingIsAppliedLive)
{
    MeetingSetup setup;
    setup.id = "123456789";
    service->applySetup(setup);
    EXPECT_TRUE(sent().empty()) << "nothing to tell a plug-in that is not ready";
    plugin(R"({"t":"hello","protocol":1,"sim":true})");
    // Sets a reason, so that the check further down can show that the new capture mode clears it.
    plugin(R"({"t":"perm","granted":false,"reason":"denied"})");
    sent();
    MeetingSetup changed = setup;
    changed.name = "Studio B";
    changed.echoCancel = true;
    changed.capture = "Streaming";
    test::LogLines log;
    service->applySetup(changed);
    // The order is part of the check: name, sound, capture. The sound message carries all its
    // settings and not just the changed echo, so the other three come from the setup's defaults.
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          R"({"name":"Studio B","t":"rename"})",
                          R"({"echo":true,"hifi":false,"original":true,"stereo":true,"t":"sound"})",
                          R"({"mode":"Streaming","t":"capture"})"}));
    EXPECT_EQ(log.count("Zoom: renamed in the meeting to Studio B"), 1);
    EXPECT_EQ(service->status().permissionReason, "") << "a new capture mode asks anew";
    // The comparison is with the setup applied last, so applying the same one twice sends nothing.
    service->applySetup(changed);
    EXPECT_TRUE(sent().empty()) << "nothing changed";
}

TEST(ZoomProtocol, TheWriterSortsMembersAndKeepsUtf8)
{
    EXPECT_EQ(compactJson(Json{{"t", "shm"}, {"stream", 3}, {"name", "/kz1-3-1"}, {"bytes", 4147456}}),
              R"({"bytes":4147456,"name":"/kz1-3-1","stream":3,"t":"shm"})");
    EXPECT_EQ(compactJson(Json{{"t", "rename"}, {"name", "Zoë Studio"}}), "{\"name\":\"Zoë Studio\",\"t\":\"rename\"}");
    // A lone 0xFF byte is not valid UTF-8 and is written as the replacement character U+FFFD, EF
    // BF BD. The literals are split because a hex escape would otherwise take the following "b" as
    // another digit.
    EXPECT_EQ(compactJson(Json{{"name", std::string("a\xff" "b")}}), "{\"name\":\"a\xEF\xBF\xBD" "b\"}");
}

TEST(ZoomProtocol, AudioBlocksAreCheckedAsTheReceiverAcceptsThem)
{
    const auto block = [](std::uint32_t rate, std::uint16_t channels, std::uint16_t format, std::size_t sampleBytes) {
        std::vector<std::uint8_t> bytes = audioHeader(4, rate, channels, 99);
        // audioHeader() takes no format, so the two bytes at offset 10 are overwritten to build
        // blocks with a wrong one.
        std::memcpy(bytes.data() + 10, &format, 2);
        bytes.resize(bytes.size() + sampleBytes, 0);
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> payload;
        // Samples take two bytes, so a mono frame has 2 bytes and a stereo frame 4. Four bytes of
        // mono give 2 frames; 21 bytes of stereo give 5, and the odd last byte is ignored. The
        // rates 8000 and 96000 are themselves accepted.
        std::size_t frames;  // 0: dropped
    } cases[] = {
        {"no samples", block(48000, 2, 1, 0), 0},     {"format 2", block(48000, 2, 2, 8), 0},
        {"3 channels", block(48000, 3, 1, 12), 0},    {"7999 Hz", block(7999, 1, 1, 4), 0},
        {"96001 Hz", block(96001, 1, 1, 4), 0},        {"8000 Hz", block(8000, 1, 1, 4), 2},
        {"96000 Hz", block(96000, 1, 1, 4), 2},        {"21 bytes of stereo", block(48000, 2, 1, 21), 5},
        {"short of a header", std::vector<std::uint8_t>(19, 0), 0},
    };
    for (const auto& c : cases) {
        const auto read = readAudioBlock(c.payload);
        EXPECT_EQ(read ? read->frames : 0, c.frames) << c.what;
    }
    // A picture notice is 16 bytes long, so 15 are refused. The next check reads back what the
    // writer produced.
    EXPECT_FALSE(readPictureNotice(std::vector<std::uint8_t>(15, 0)));
    const auto notice = readPictureNotice(pictureNotice({5, 2, 77}));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->sequence, 77u);
}

}  // namespace
}  // namespace kvn::zoom
