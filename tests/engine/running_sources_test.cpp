// Running sources kept in step with the show: made, applied, made again,
// released; the source key; the sources' reports.
#include "audio/audio_engine.h"
#include "engine/engine_devices.h"
#include "engine_fixture.h"
#include "render/compositor.h"
#include "sources/source_registry.h"
#include "sources/video_frame.h"

#include <QImage>
#include <set>
#include <thread>

namespace kvn::test {
namespace {

// Shares its name with the class under test. Inside this namespace the bare name means the
// fixture, so the tests write kvn::RunningSources when they want the static sourceKey().
class RunningSources : public EngineFixture {
protected:
    // The engine already runs when a test adds its first input. The one test that needs an engine
    // not yet started therefore uses a plain TEST and builds its own.
    void SetUp() override { start(); }

    // Changes the input through a store patch, then settles, so a caller can check the sources on
    // its next line. A key that matches no input changes nothing, but the patch and the settling
    // still happen.
    template <class Edit> void edit(const std::string& key, Edit change, bool structural = true)
    {
        store.patch(
            [&](ProductionState& show) {
                for (InputState& each : show.inputs)
                    if (each.key == key)
                        change(each);
            },
            structural);
        settle();
    }

    // Puts the input on air and draws a frame, so that the compositor holds its picture.
    void drawOnAir(const std::string& key)
    {
        // The source is dereferenced without a check, so the input must have been settled and have
        // its source before this is called. The frame is delivered before the tick, because the
        // tick is what draws it.
        engine->sources().sourceFor(key)->deliver(makeSolidFrame(8, 8));
        store.state.active = key;
        engine->tick(clock->now += 20);
    }

    static FramePtr makeSolidFrame(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::red);
        return imageToFrame(image);
    }
};

TEST_F(RunningSources, PathChangeMakesANewSourceAndOtherChangesApply)
{
    const std::string video = addInput("Video");
    settle();
    // Kept for its address: comparing it with fake(video) after the edits shows that the very same
    // object is still running.
    FakeSource* before = fake(video);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(fakeSourceLogs()[video].started, 1);

    edit(video, [](InputState& in) { in.loop = true; });
    edit(video, [](InputState& in) { in.rate = 2; });
    edit(video, [](InputState& in) { in.source.colour = "#FF0000"; });
    EXPECT_EQ(fake(video), before);
    EXPECT_EQ(fakeSourceLogs()[video].created, 1);
    // A lower bound, as the three edits must each reach the source but a settle may apply settings
    // more than once. The exact count that matters is created, which stays 1.
    EXPECT_GE(fakeSourceLogs()[video].applied, 3);

    drawOnAir(video);
    ASSERT_TRUE(engine->devices().compositor()->holdsPicture(video));
    // For a Video the path is part of the source key, so this edit replaces the source where the
    // three before it did not: 2 created less 1 destroyed leaves one alive.
    edit(video, [](InputState& in) { in.source.path = "/media/clip.mp4"; });
    EXPECT_EQ(fakeSourceLogs()[video].created, 2);
    EXPECT_EQ(fakeSourceLogs()[video].destroyed, 1);
    EXPECT_TRUE(fakeSourceLogs()[video].loop);  // the new one starts with the input's settings
    EXPECT_EQ(fakeSourceLogs()[video].rate, 2);
    // A source made again keeps the input's GPU resources.
    EXPECT_TRUE(engine->devices().compositor()->holdsPicture(video));
}

TEST_F(RunningSources, RemovingAnInputDestroysItsSourceAndReleasesItsResources)
{
    const std::string video = addInput("Video");
    settle();
    drawOnAir(video);
    // Taken before the removal, so that the last check can show the same key no longer leads to
    // the same meters.
    const auto meters = engine->devices().audioEngine()->meters(video);
    ASSERT_TRUE(engine->devices().compositor()->holdsPicture(video));
    // Relies on the input just added being the last one in the show.
    store.patch([&](ProductionState& show) { show.inputs.pop_back(); }, true);
    // drawOnAir() had put the removed key on air, so the programme is moved to a remaining input
    // before the engine settles.
    store.state.active = store.state.inputs[0].key;
    settle();
    EXPECT_EQ(fakeSourceLogs()[video].destroyed, 1);
    EXPECT_EQ(engine->sources().sourceFor(video), nullptr);
    EXPECT_FALSE(engine->devices().compositor()->holdsPicture(video));
    EXPECT_NE(engine->devices().audioEngine()->meters(video), meters);
}

TEST_F(RunningSources, VirtualInputsShareOneLevelOnly)
{
    const std::string video = addInput("Video");
    const std::string copy = addInput("Video", "Copy");
    // Marked as virtual before settle(), so the first sync already sees the link and never makes a
    // source for the copy.
    store.state.inputs.back().virtualOf = video;
    const std::string copyOfCopy = addInput("Video", "Copy of copy");
    store.state.inputs.back().virtualOf = copy;
    settle();
    EXPECT_EQ(fakeSourceLogs()[copy].created, 0);
    EXPECT_EQ(engine->sources().sourceFor(copy), engine->sources().sourceFor(video));
    // The lookup follows a single link: copyOfCopy leads to copy, which has no source of its own,
    // and the search ends there instead of going on to video.
    EXPECT_EQ(engine->sources().sourceFor(copyOfCopy), nullptr);
    EXPECT_EQ(engine->sources().sourceInputId(copy), video);
    EXPECT_EQ(engine->sources().sourceInputId(video), video);
    // A key that names no input comes back unchanged.
    EXPECT_EQ(engine->sources().sourceInputId("nobody"), "nobody");
}

TEST_F(RunningSources, IdenticalInputsGetIdenticalKeysButTheirOwnSources)
{
    const std::string a = addInput("Video", "Same");
    const std::string b = addInput("Video", "Same");
    settle();
    // The source key tells whether an input needs a new source, not which source belongs to it.
    // Equal keys must not make two inputs share one.
    EXPECT_EQ(kvn::RunningSources::sourceKey(input(a)), kvn::RunningSources::sourceKey(input(b)));
    EXPECT_NE(engine->sources().sourceFor(a), engine->sources().sourceFor(b));
}

// A source that holds its device while it lives, as a capture card does:
// a second one of the device cannot open it.
class ExclusiveSource : public Source {
public:
    explicit ExclusiveSource(const InputState& input) : Source(input), device_(input.source.deviceId.value_or("")) {}
    // The device is given up only here, so it stays taken until the object is really destroyed,
    // not merely until its input has left the show.
    ~ExclusiveSource() override { held().erase(device_); }
    void start() override
    {
        // insert() gives false in second when the device is already in the set. The refusal is
        // noted under the source's id instead of thrown, so the test can look for it after
        // settling.
        if (!held().insert(device_).second)
            refused().push_back(id);
    }
    // A function-local static: one set for all instances, made on first use and living until the
    // process ends, so it also outlasts each test.
    static std::set<std::string>& held()
    {
        static std::set<std::string> devices;
        return devices;
    }
    static std::vector<std::string>& refused()
    {
        static std::vector<std::string> keys;
        return keys;
    }

private:
    const std::string device_;
};

TEST_F(RunningSources, AnInputReplacedOnItsDeviceInOneTurnFindsTheDeviceFree)
{
    sourceRegistry().add("Exclusive", [](const InputState& input) { return std::make_unique<ExclusiveSource>(input); });
    const std::string first = addInput("Exclusive");
    edit(first, [](InputState& in) { in.source.deviceId = "card 1"; });
    ASSERT_EQ(ExclusiveSource::held().count("card 1"), 1u);

    InputState second;
    second.key = "second";
    second.type = "Exclusive";
    second.source.deviceId = "card 1";
    // Removal and addition share one patch and one settle, so a single sync meets both. It has to
    // destroy the old source before it starts the new one, or "second" would end up in refused().
    store.patch(
        [&](ProductionState& show) {
            std::erase_if(show.inputs, [&](const InputState& in) { return in.key == first; });
            show.inputs.push_back(second);
        },
        true);
    store.renumberInputs();
    settle();
    EXPECT_NE(engine->sources().sourceFor("second"), nullptr);
    EXPECT_EQ(engine->sources().sourceFor(first), nullptr);
    EXPECT_TRUE(ExclusiveSource::refused().empty()) << "the removed input still held the device";
    // Also depends on the order: old erased, then new inserted, leaves 1. Starting the new one
    // first would have its insert refused and then the old destructor empty the set, leaving 0.
    EXPECT_EQ(ExclusiveSource::held().count("card 1"), 1u);
}

TEST(SourceKey, HoldsWhatNeedsANewSource)
{
    InputState plain;
    // The key is compared as exact text, so a field added, dropped or moved shows up here. Parts
    // that are not set, such as files, browser or replay, add no element: the channel offset 0
    // directly follows the three flags.
    EXPECT_EQ(kvn::RunningSources::sourceKey(plain), R"(["Blank","","","","","","","","","","",false,false,false,0])");

    InputState full;
    full.type = "Video";
    full.source.path = "/clips/a.mp4";
    full.source.lowLatency = true;
    full.source.files = std::vector<std::string>{"1.png", "2.png"};
    BrowserSettings browser;
    browser.width = 800;
    browser.height = 600;
    browser.css = "body{}";
    full.source.browser = browser;
    ReplaySource replay;
    // The camera without a key is written as null, so it keeps its place in the list: ["k1",null].
    replay.cameras = {std::string("k1"), std::nullopt};
    replay.folder = "/replay";
    full.source.replay = replay;
    ListItem item;
    item.path = "x.mp4";
    item.enabled = false;
    full.list = ListState{};
    full.list->items = {item};
    full.gt = TitleState{};
    full.gt->templateId = "Lower third";
    full.source.audioChannelOffset = 2;
    full.source.colour = "#123456";  // not in the key
    // Nor the list's items: the list's source follows their edits itself.
    EXPECT_EQ(kvn::RunningSources::sourceKey(full),
              R"(["Video","/clips/a.mp4","","","","","","","","","",true,false,false,["1.png","2.png"],)"
              R"(800,600,"body{}",["k1",null],"/replay","Lower third",2])");

    InputState broken;
    broken.source.path = std::string("\xff\xfe.mp4");  // not UTF-8: still a key
    EXPECT_FALSE(kvn::RunningSources::sourceKey(broken).empty());
}

TEST(SourceKey, AWebPageFollowsItsAddressSizeAndStyleWithoutANewSource)
{
    InputState page;
    page.type = "Browser";
    page.source.path = "http://127.0.0.1/a.html";
    const std::string before = kvn::RunningSources::sourceKey(page);
    page.source.path = "http://127.0.0.1/b.html";
    BrowserSettings browser;
    browser.width = 1280;
    browser.css = "body{background:blue}";
    page.source.browser = browser;
    // For a Video the path, the browser size and the css are all in the key, as the test above
    // shows. For a Browser they are left out, even when the browser settings go from absent to
    // present.
    EXPECT_EQ(kvn::RunningSources::sourceKey(page), before);
    // The channel offset still counts for a web page, which also proves that its key is not simply
    // constant.
    page.source.audioChannelOffset = 2;
    EXPECT_NE(kvn::RunningSources::sourceKey(page), before);
}

TEST_F(RunningSources, FailingFactoryIsLoggedAndNotRetriedUntilTheKeyChanges)
{
    const std::string broken = addInput("Throwing");
    settle();
    EXPECT_EQ(engine->sources().sourceFor(broken), nullptr);
    // The edit settles, so the sync meets the failed input once more, and it must still have no
    // source.
    edit(broken, [](InputState& in) { in.title = "Renamed"; });
    EXPECT_EQ(engine->sources().sourceFor(broken), nullptr);
    // Now it can be made.
    edit(broken, [](InputState& in) { in.type = "Video"; });
    // The type is the first element of the key, so going from "Throwing" to "Video" gives a new
    // key and with it a new attempt.
    EXPECT_NE(engine->sources().sourceFor(broken), nullptr);
}

TEST_F(RunningSources, ReloadMakesTheSourceAgain)
{
    const std::string video = addInput("Video");
    settle();
    // Nothing about the input has changed, so its key is the same and a sync alone would keep the
    // source. The counts are read without settle(): the reload must be finished when the call
    // returns.
    engine->sources().reloadSource(video);
    EXPECT_EQ(fakeSourceLogs()[video].created, 2);
    EXPECT_EQ(fakeSourceLogs()[video].destroyed, 1);
}

TEST_F(RunningSources, StartsAsTheInputWasSaved)
{
    // Built by hand because the saved state must be in place at the first sync, which decides
    // whether the new source is played.
    InputState camera;
    camera.key = "paused-camera";
    camera.type = "Camera";
    camera.state = "Paused";
    InputState media;
    media.key = "running-media";
    media.type = "Video";
    media.state = "Running";
    store.patch([&](ProductionState& show) { show.inputs.insert(show.inputs.end(), {camera, media}); }, true);
    settle();
    EXPECT_TRUE(engine->sources().sourceFor("paused-camera")->paused.load());  // a frozen picture
    EXPECT_EQ(fakeSourceLogs()["paused-camera"].played, 0);
    EXPECT_FALSE(engine->sources().sourceFor("running-media")->paused.load());
    EXPECT_EQ(fakeSourceLogs()["running-media"].played, 1);
}

TEST_F(RunningSources, SignalReportsReachTheInput)
{
    const std::string video = addInput("Video");
    settle();
    // Values set beforehand make a field that was left alone distinguishable from one overwritten
    // with a default.
    input(video).height = 720;
    input(video).error = "Old error";
    Source& source = *engine->sources().sourceFor(video);
    // The baseline for the whole test: reports about the signal leave it as it is, while a new
    // selected index raises it by one.
    const std::uint64_t revision = store.revision();

    SourceInfo info;
    info.width = 1920;  // height 0: the input keeps 720
    info.fps = 25;
    info.interlaced = true;
    info.hasAudio = true;
    info.duration = 5000;
    // Called as the source itself would call it. The input is read only after settle(), when the
    // report has been handled.
    source.onInfo(info);
    settle();
    EXPECT_EQ(input(video).width, 1920);
    EXPECT_EQ(input(video).height, 720);
    EXPECT_EQ(input(video).fps, 25);
    EXPECT_TRUE(input(video).interlaced);
    EXPECT_TRUE(input(video).deinterlace);  // the switch follows a change of the signal
    EXPECT_TRUE(input(video).hasAudio);
    EXPECT_EQ(input(video).duration, 5000);
    EXPECT_EQ(input(video).error, "Old error");  // neither an error nor the clear flag
    EXPECT_EQ(store.revision(), revision);     // not a change of the show

    // Emptied first, so that this report carries the clear flag and none of the earlier signal
    // values.
    info = {};
    info.clearError = true;
    source.onInfo(info);
    settle();
    EXPECT_FALSE(input(video).error);

    source.onIndex(0);  // the index it has
    settle();
    EXPECT_EQ(store.revision(), revision);
    source.onIndex(3);
    settle();
    EXPECT_EQ(input(video).selectedIndex, 3);
    EXPECT_EQ(store.revision(), revision + 1);

    source.onCompleted();
    settle();
    EXPECT_EQ(input(video).state, "Completed");
}

TEST_F(RunningSources, ReportsFromAnotherThreadAfterTheInputWent)
{
    const std::string video = addInput("Video");
    settle();
    // A copy of the callback, not a reference: the source that owns the original is destroyed when
    // the input is removed.
    const std::function<void(const SourceInfo&)> report = engine->sources().sourceFor(video)->onInfo;
    store.patch([&](ProductionState& show) { show.inputs.pop_back(); }, true);
    settle();
    std::thread producer([&] {
        SourceInfo info;
        info.width = 640;
        report(info);
    });
    // Joining first makes sure the report has been sent before settle() handles what it left
    // behind.
    producer.join();
    settle();  // addressed by key: nothing to change, nothing broken
    EXPECT_EQ(store.inputByKey(video), nullptr);
}

TEST(RunningSourcesNotStarted, SyncDoesNothingBeforeStart)
{
    registerFakeSources();
    Store store;
    // Declared after the store it is given, so it is destroyed before it.
    Engine engine(store, std::make_unique<SimulatedFrameClock>());
    engine.sources().syncSources();
    EXPECT_EQ(engine.sources().sourceFor(store.state.inputs[0].key), nullptr);
}

}  // namespace
}  // namespace kvn::test
