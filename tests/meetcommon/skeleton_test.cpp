// The meeting skeleton driven through a fake session and stepped timers:
// the setup record, the service's retries and reports, the inputs'
// bindings, cards and titles, the picture conversion, the state document.
#include "skeleton_fixture.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

extern "C" {
#include <libavutil/frame.h>
}

namespace kvn::meeting {
namespace {

// Each case reads into a freshly built record, so a value the JSON does not give shows as the
// default: 1500 kbps and "Kavren". Bitrates out of range are pulled to the nearest limit instead
// of being dropped: 50 becomes 200 and 9000 becomes 4000. A document that is not an object changes
// nothing.
TEST(MeetingSetupRecord, ReadsTolerantly)
{
    const struct {
        const char* json;
        int kbps;
        std::string name;
    } cases[] = {
        {R"({"kbps": 50})", 200, "Kavren"},
        {R"({"kbps": 9000, "name": "Desk"})", 4000, "Desk"},
        {R"({"kbps": "abc", "name": 5, "direct": "yes"})", 1500, "Kavren"},  // wrong types keep their defaults
        {R"([1, 2])", 1500, "Kavren"},
    };
    for (const auto& c : cases) {
        MeetingSetup setup;
        readSetup(Json::parse(c.json), setup);
        EXPECT_EQ(setup.kbps, c.kbps) << c.json;
        EXPECT_EQ(setup.name, c.name) << c.json;
        // The third case gives "direct" as the string "yes". It is not a boolean, so the default
        // true stays.
        EXPECT_TRUE(setup.direct);
    }
    // nlohmann's default object keeps its keys sorted, so the text does not depend on the order of
    // writing. A field added to the record, or a changed default, changes this string and what the
    // inputs store.
    EXPECT_EQ(writeSetup(MeetingSetup{}).dump(),
              R"({"audioSource":"Master","blackCards":false,"direct":true,"kbps":1500,"link":"","name":"Kavren","resolution":"720P","videoSource":"Output 1"})");
}

// The inputs' params are the one place the setup is kept. Saving writes it into the inputs there
// are, and loading for an input without a record falls back to the first input's.
TEST_F(Skeleton, SetupLivesInTheInputs)
{
    EXPECT_EQ(module->loadSetup("none"), MeetingSetup{}) << "no input: the defaults";
    module->saveSetup(MeetingSetup{}, false);
    // The revision counts changes of the show. With no input to write to, saving must not produce
    // an empty change.
    EXPECT_EQ(store.revision(), 0u) << "nothing to save into";
    const std::string a = addInput("Fake", Json{{"resolution", "360P"}});
    // Params that are an array cannot hold keys. Saving has to put an object in their place, which
    // is why this input can be read for "Desk" and "720P" below.
    const std::string b = addInput("Fake", Json::array());  // params not an object
    MeetingSetup setup;
    setup.name = "Desk";
    module->saveSetup(setup, false);
    EXPECT_EQ(module->loadSetup(b).name, "Desk");
    EXPECT_EQ(store.inputByKey(a)->source.params->get()["resolution"], "360P") << "an input's own resolution stays";
    EXPECT_EQ(store.inputByKey(b)->source.params->get()["resolution"], "720P");
    // Added after the save, so its params hold no record of their own and the name can only come
    // from another input.
    const std::string c = addInput();
    EXPECT_EQ(module->loadSetup(c).name, "Desk") << "a new input reads the first one's";
}

// How an error ends depends on what came before it. The first request of a join fails at once, so
// the operator sees a wrong link immediately. After a loss the same error is retried, until forty
// in a row end the attempts.
TEST_F(Skeleton, FirstFailureFailsLaterOnesRetry)
{
    // The missing input is reported before the missing link; once an input exists, the same call
    // reaches the link check.
    service->join();
    EXPECT_EQ(service->status().text, "Error: Add a Fake input first");
    addInput();
    service->join();
    EXPECT_EQ(service->status().text, "Error: The link is not set");
    fake->next.error = QStringLiteral("no way");
    joinLink();
    EXPECT_EQ(service->status().state, "failed") << "the first request's error fails at once";

    fake->next.error.clear();
    joinLink("https://x/other");
    EXPECT_EQ(service->status().state, "joining");
    // The request before this one was answered, so the closing counts as a loss and a first retry
    // is armed after 1500 ms.
    service->onState("closed", "lost");
    EXPECT_EQ(waitMs, 1500);
    fake->next.error = QStringLiteral("still down");
    std::vector<int> waits;
    // The limit of 45 ends the loop even if the service keeps retrying; the size check below then
    // reports 45 instead of 40.
    for (int i = 0; i < 45 && service->status().state != QLatin1String("failed"); ++i) {
        fire();
        // Taken after the timer has fired, so the 1500 ms of the loss itself is not in the list.
        // The first entry is the 4000 ms set by the first failed request, then 2000 more each time
        // up to 10000.
        waits.push_back(waitMs);
    }
    EXPECT_EQ(std::vector<int>(waits.begin(), waits.begin() + 5), (std::vector<int>{4000, 6000, 8000, 10000, 10000}));
    EXPECT_EQ(service->status().state, "failed") << "the fortieth consecutive error fails";
    EXPECT_EQ(waits.size(), 40u) << "the fortieth request fails";
}

// A session whose own request finds no way to the service ("unreachable":
// its host name without an address) is a failing request, not a lost call.
TEST_F(Skeleton, AServiceOutOfReachIsAFailingRequest)
{
    addInput();
    joinLink();
    // No request has failed here, since the fake answered it. The session itself reports the
    // trouble, and the service has to treat it like a refused first request.
    service->onState("unreachable", "DNS lookup of x failed");
    EXPECT_EQ(service->status().text, "Error: DNS lookup of x failed") << "the first attempt fails at once";
    EXPECT_EQ(waitMs, 0) << "and asks no more";

    joinLink("https://x/other");
    service->onState("connected", "");
    // The same report after "connected" is handled as a loss: 1500 ms, then the retries.
    service->onState("unreachable", "DNS lookup of x failed");
    EXPECT_EQ(service->status().state, "reconnecting") << "lost while connected: a loss";
    EXPECT_EQ(waitMs, 1500);
    std::vector<int> waits;
    for (int i = 0; i < 45 && service->status().state != QLatin1String("failed"); ++i) {
        fire();  // the way is answered: the session joins, and finds no way again
        // The request just answered must not restart the count of failures. If it did, the waits
        // would stay at 4000 and the loop would run into its limit of 45.
        service->onState("unreachable", "DNS lookup of x failed");
        waits.push_back(waitMs);
    }
    EXPECT_EQ(std::vector<int>(waits.begin(), waits.begin() + 4), (std::vector<int>{4000, 6000, 8000, 10000}));
    EXPECT_EQ(service->status().text, "Error: DNS lookup of x failed") << "the retries end";
    EXPECT_EQ(waits.size(), 40u) << "the fortieth failing attempt fails";
    EXPECT_EQ(fake->joinsDirect.size(), 42u) << "two joins, then one for each attempt after the loss";
}

// Losses of the media connection wait 1500 ms longer each time, with a ceiling of 10000: the
// seventh would be 10500. No "connected" arrives in between, so the losses add up. The reason
// given also decides whether the next join goes past the VPN, changing after every second failure.
TEST_F(Skeleton, ReconnectDelaysAndTheMediaAlternation)
{
    addInput();
    joinLink();
    std::vector<int> delays;
    for (int i = 0; i < 8; ++i) {
        service->onState("closed", "The media connection to the meeting failed");
        delays.push_back(waitMs);
        fire();  // asked again: joins
    }
    EXPECT_EQ(delays, (std::vector<int>{1500, 3000, 4500, 6000, 7500, 9000, 10000, 10000}));
    // joins: the first, then after 1, 2, … media failures: past the VPN at 0, 1, 4, 5 …
    EXPECT_EQ(fake->joinsDirect, (std::vector<bool>{true, true, false, false, true, true, false, false, true}));
    // The last timer has already fired and joined again, yet the text still shows the reason of
    // the loss.
    EXPECT_EQ(service->status().text, "Reconnecting… (The media connection to the meeting failed)");
}

// Three inputs cover the choices: the first participant, Bob by name with a typed title and
// "Auto", and Bob by name with the meeting's mix. The roster then changes under them, and titles,
// wanted streams, counts and cards have to follow.
TEST_F(Skeleton, InputsFollowTheParticipants)
{
    const std::string first = addInput();
    const std::string typed = addInput("My camera", Json{{"participant", "Bob"}, {"data", "Auto"}, {"resolution", "360P"}});
    const std::string mixed = addInput("Fake", Json{{"participant", "Bob"}, {"audio", "Mixed"}});
    joinLink();
    EXPECT_EQ(module->bindings().framesOf(first), 0u);
    // The roster is put in place before the service is told, because onChanged carries no data and
    // the service reads it from the session.
    fake->people = {{.id = "a", .name = "Ann", .video = true}, {.id = "b", .name = "Bob", .video = true}};
    service->onChanged();
    service->onState("connected", "");
    settle();
    EXPECT_EQ(store.inputByKey(first)->title, "Ann") << "the title follows the participant";
    EXPECT_EQ(store.inputByKey(typed)->title, "My camera") << "a typed title stays";
    EXPECT_EQ(store.inputByKey(mixed)->title, "Bob");
    // Two inputs share Bob's camera, so one view is asked for, in the larger of their sizes. The
    // input set to 360P receives the 720 lines too.
    EXPECT_EQ(fake->wanted, (WantedViews{{"a", {1280, 720}}, {"b", {1280, 720}}})) << "360P and 720P of Bob: 720";

    auto frame = VideoFrame::create();
    frame->width = 16;
    frame->height = 16;
    module->bindings().deliverToStream("b", frame);
    module->bindings().deliverToStream("b", frame);
    EXPECT_EQ(module->bindings().framesOf(typed), 2u);
    EXPECT_EQ(module->bindings().framesOf(mixed), 2u);
    EXPECT_EQ(module->bindings().framesOf(first), 0u);
    // Interleaved stereo: four floats are two frames. Both deliveries have two, so a count of 4
    // below would mean that an input took its participant's sound and the mix.
    const float sound[4] = {0.1f, 0.1f, 0.2f, 0.2f};
    module->bindings().onMeetingAudio("b", sound, 2);
    module->bindings().onMeetingMix(sound, 2);
    EXPECT_EQ(module->bindings().audioFramesOf(typed), 2u) << "isolated: Bob's own sound";
    EXPECT_EQ(module->bindings().audioFramesOf(mixed), 2u) << "mixed: the meeting's mix";

    fake->people[1].share = true;  // Bob shares: "Auto" switches
    service->onChanged();
    EXPECT_EQ(service->inputLinks().at(typed).streamKey, "b#share");
    // The share is asked for in 1920 by 1080 although the input is set to 360P; its resolution
    // applies to the camera.
    EXPECT_EQ(fake->wanted.at("b#share"), (ViewSize{1920, 1080}));
    EXPECT_EQ(module->bindings().framesOf(typed), 0u) << "a new stream restarts the count";

    fake->people = {{.id = "c", .name = "Cy", .video = false}};
    service->onChanged();
    settle();
    EXPECT_EQ(store.inputByKey(first)->title, "Cy");
    // The key holds the name and the message of the card. An input bound to someone absent has no
    // name to show, while the one following the first participant moves on to Cy.
    EXPECT_EQ(service->inputLinks().at(typed).cardKey, "1||Bob is not in the meeting");
    EXPECT_EQ(service->inputLinks().at(first).cardKey, "0|Cy|Camera off");
    service->leave();
    settle();
    EXPECT_EQ(store.inputByKey(first)->title, "Fake") << "back to the type name";
    EXPECT_EQ(service->inputLinks().at(first).cardKey, "1||Disconnected");
}

// With black cards the key carries neither name nor message, so it reads "black|0" without a
// stream and "black|1" once Ann's camera is bound.
TEST_F(Skeleton, BlackCardsChangeOnlyWithTheStream)
{
    const std::string key = addInput();
    MeetingSetup setup;
    setup.link = "https://x/room";
    setup.blackCards = true;
    module->saveSetup(setup, true);
    service->refreshInputs();
    EXPECT_EQ(service->inputLinks().at(key).cardKey, "black|0");
    fake->people = {{.id = "a", .name = "Ann", .video = true}};
    service->onState("connected", "");
    service->onChanged();
    EXPECT_EQ(service->inputLinks().at(key).cardKey, "black|1");
}

// The document is still asked for when the service no longer exists. The meeting's part falls back
// to empty values of the usual types, and the inputs are listed from the store.
TEST_F(Skeleton, StateDocumentAfterTheServiceIsGone)
{
    addInput();
    joinLink();
    module->dropService();
    const Json doc = module->stateDocument();
    EXPECT_EQ(doc["state"], "idle");
    EXPECT_EQ(doc["text"], "");
    EXPECT_EQ(doc["participants"], Json::array());
    EXPECT_EQ(doc["media"], Json::object());
    EXPECT_EQ(doc["inputs"].size(), 1u);
}

// An input leaves the show before its source object is destroyed. In that interval the stream must
// no longer reach it, and afterwards a delivery to the old stream or key must find nothing to
// call.
TEST_F(Skeleton, InputRemovedWhileBound)
{
    const std::string key = addInput();
    joinLink();
    fake->people = {{.id = "a", .name = "Ann", .video = true}};
    service->onState("connected", "");
    service->onChanged();
    auto source = std::make_unique<MeetingSource>(*store.inputByKey(key), module->bindings());
    source->start();
    auto frame = VideoFrame::create();
    frame->width = 16;
    frame->height = 16;
    module->bindings().deliverToStream("a", frame);
    EXPECT_EQ(module->bindings().framesOf(key), 1u);

    store.patch([&](ProductionState& show) { show.inputs.clear(); }, true);
    // The refresh compares the bindings with the show and drops the removed input's. The source
    // object is still alive at this point.
    service->refreshInputs();
    module->bindings().deliverToStream("a", frame);
    EXPECT_EQ(module->bindings().framesOf(key), 1u) << "a removed input is no longer shown the stream";
    EXPECT_TRUE(module->stateDocument()["inputs"].empty());
    source.reset();  // the engine drops the source later
    // These two calls have no check of their own: the test passes if neither touches the destroyed
    // source.
    module->bindings().deliverToStream("a", frame);
    module->bindings().deliverCard(key, QImage());
}

TEST_F(Skeleton, QuitWhileJoining)
{
    addInput();
    joinLink();
    ASSERT_EQ(service->status().state, "joining");
    // Queued, so that it runs inside exec; a quit called before the event loop has started would
    // have no effect.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();  // emits aboutToQuit: the service goes
    EXPECT_EQ(module->service(), nullptr);
    const Json doc = module->stateDocument();
    EXPECT_EQ(doc["state"], "idle") << "the route still answers";
    EXPECT_EQ(doc["inputs"].size(), 1u);
}

// A session that waits for its leave runs events while the service's
// members go: a show change then must not refresh the service's inputs.
TEST_F(Skeleton, NothingOfTheServiceRunsWhileItsSessionEnds)
{
    addInput();
    std::string later;
    // Runs while dropService is still on the stack. The new input changes the show, and settle
    // lets the queued reactions to it run in the middle of the teardown.
    fake->onGone = [&] {
        later = addInput("Later");
        settle();
        settle();
    };
    module->dropService();
    // Shows that the hook ran. Without it the key would be empty and the next check would pass for
    // nothing.
    ASSERT_FALSE(later.empty());
    EXPECT_TRUE(module->bindings().cardOf(later).isNull()) << "the going service refreshed its inputs";
}

TEST(MeetingPictures, RatesAndConversion)
{
    // The nearest usual rate wins if it is close enough: 29.5 lies 0.47 from 29.97 and 0.5 from
    // 30. The rate 27 has none near it and stays.
    EXPECT_EQ(snapRate(29.5), 29.97);
    EXPECT_EQ(snapRate(27), 27);
    EXPECT_EQ(snapRate(24.4), 24);
    AVFrame* planar = av_frame_alloc();
    planar->format = AV_PIX_FMT_YUV420P;
    planar->width = 64;
    planar->height = 32;
    ASSERT_EQ(av_frame_get_buffer(planar, 0), 0);
    const FramePtr wrapped = toFrame(planar);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->format, I420);
    // The same address means the pixels are shared, not copied. The RGB picture below has no such
    // direct form and is converted to NV12.
    EXPECT_EQ(wrapped->planes[0], planar->data[0]) << "4:2:0 planar without a copy";
    AVFrame* packed = av_frame_alloc();
    packed->format = AV_PIX_FMT_RGB24;
    packed->width = 64;
    packed->height = 32;
    ASSERT_EQ(av_frame_get_buffer(packed, 0), 0);
    const FramePtr converted = toFrame(packed);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->format, Nv12);
    // The frames stay the caller's to free. This gives up the test's own reference, while wrapped
    // and converted live on to the end of the scope.
    av_frame_free(&planar);
    av_frame_free(&packed);
}

}  // namespace
}  // namespace kvn::meeting
