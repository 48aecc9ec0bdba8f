#pragma once
// The return feed's test rig: a fake engine as the feed sees it, and the
// checks every meeting module's table must pass on the shared feed
// (captured name and size, rate, mix-minus taps, muting).
#include "meetings/common/return_feed.h"

#include "audio/audio_tap.h"
#include "audio/return_tap.h"
#include "skeleton_fixture.h"

#include <QObject>
#include <map>

namespace kvn::meeting {

// The engine as the feed sees it: hooks run by the test as "frames", a
// capture that always has a new picture, taps made and removed.
struct FakeEngine {
    std::vector<ReturnPorts::Hook> hooks;
    QObject frames;  // its objectNameChanged stands for Engine::frameRendered
    std::pair<int, int> output{1920, 1080};
    std::atomic<int> polls{0};
    std::string lastCapture;
    std::vector<std::string> added, removed;
    std::map<std::string, std::shared_ptr<AudioTap>> taps;
    int viewUsers = 0;
    std::function<void()> insidePoll;  // runs inside the hook's capture
    int rendered = 0;

    ReturnPorts ports()
    {
        ReturnPorts p;
        p.addFrameHook = [this](ReturnPorts::Hook hook) { hooks.push_back(std::move(hook)); };
        p.pollCapture = [this](const std::string& name, const ViewKind&, int w, int h, std::vector<std::uint8_t>& nv12) {
            ++polls;
            lastCapture = name;
            nv12.assign(std::size_t(w) * std::size_t(h) * 3 / 2, 0x80);
            if (insidePoll)
                insidePoll();
            return true;
        };
        p.outputSize = [this] { return output; };
        p.onFrameRendered = [this](QObject* context, std::function<void()> slot) {
            return QObject::connect(&frames, &QObject::objectNameChanged, context, std::move(slot));
        };
        p.resolveView = [](const std::string& source) {
            return source == "MultiView" ? ViewKind{ViewKind::Multiview, {}, 0} : ViewKind{};
        };
        p.countView = [this](const ViewKind&, bool use) { viewUsers += use ? 1 : -1; };
        p.addTap = [this](const std::string& name, int channels) {
            added.push_back(name);
            return taps[name] = std::make_shared<AudioTap>(name, channels);
        };
        p.removeTap = [this](const std::shared_ptr<AudioTap>& tap) { removed.push_back(tap->source); };
        return p;
    }
    // One rendered frame at `fps`: the hooks (render thread), then the frame signal.
    void frame(double fps = 50)
    {
        for (const auto& hook : hooks)
            hook(0, fps);
        frames.setObjectName(QString::number(++rendered));
    }
};

// One module's table on the shared feed, over the fake session and engine.
struct ModuleReturnRig {
    explicit ModuleReturnRig(ModuleTable table)
    {
        table.makeSession = [this](MeetingSession::Callbacks, QObject*) {
            auto made = std::make_unique<FakeSession>();
            fake = made.get();
            return made;
        };
        typeName = table.typeName;
        module = std::make_unique<MeetingModule>(std::move(table), &store);
        service = module->ensureService({}, engine.ports());
    }
    ~ModuleReturnRig() { module->dropService(); }

    void addInput()
    {
        InputState input;
        input.key = "r" + std::to_string(store.state.inputs.size() + 1);
        input.type = typeName;
        store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
        keys.push_back(input.key);
        service->refreshInputs();
    }
    // Connected (again) with these sources.
    void connect(const std::string& video, const std::string& audio)
    {
        module->leave();
        MeetingSetup setup = module->loadSetup(keys.front());
        setup.link = "https://x/room";
        setup.videoSource = video;
        setup.audioSource = audio;
        module->saveSetup(setup, false);
        service->applySetup(setup);  // whatever the module's links look like
        service->onState("connected", "");
    }
    std::string tap(char bus) const { return returnTapName(keys, std::string("Bus ") + bus); }

    Store store;
    FakeEngine engine;
    std::string typeName;
    std::unique_ptr<MeetingModule> module;
    Service* service = nullptr;
    FakeSession* fake = nullptr;
    std::vector<std::string> keys;
};

// The values every module's return must show: the capture `captureName`
// fitted into 1280x720, at most 30 a second, the mix-minus of the module's
// inputs for "Master" and "Bus C" (recreated by a new input), muting that
// switches only the sound.
inline void expectModuleReturn(ModuleTable table, const std::string& captureName)
{
    ModuleReturnRig rig(std::move(table));
    rig.addInput();
    rig.addInput();
    const struct {
        int w, h, returnW, returnH;
    } sizes[] = {{1920, 1080, 1280, 720}, {1440, 1080, 960, 720}, {2560, 1080, 1280, 540},
                 {1080, 1920, 404, 720},  {1, 1, 720, 720},       {7680, 4320, 1280, 720}};
    rig.connect("Output 1", "Master");
    for (const auto& c : sizes) {
        rig.engine.output = {c.w, c.h};
        rig.engine.frame(1);  // one whole credit a frame
        EXPECT_EQ(rig.engine.lastCapture, captureName);
        EXPECT_EQ((std::pair<int, int>{rig.fake->lastWidth, rig.fake->lastHeight}), (std::pair{c.returnW, c.returnH}))
            << captureName << " of " << c.w << "x" << c.h;
    }
    const struct {
        double fps;
        int frames, sent;
    } rates[] = {{25, 50, 50}, {50, 100, 61}, {60, 120, 61}, {0, 10, 10}};  // two seconds, the first at once
    for (const auto& c : rates) {
        rig.connect("Output 1", "Master");  // a fresh credit
        const int before = rig.fake->pictures;
        for (int i = 0; i < c.frames; ++i)
            rig.engine.frame(c.fps);
        EXPECT_EQ(rig.fake->pictures - before, c.sent) << captureName << " at " << c.fps << " fps";
    }
    EXPECT_EQ(rig.service->returnFeed().tapName(), rig.tap('M')) << "two inputs, Master";
    rig.connect("Output 1", "Bus C");
    EXPECT_EQ(rig.service->returnFeed().tapName(), rig.tap('C')) << "two inputs, Bus C";
    rig.addInput();
    EXPECT_EQ(rig.service->returnFeed().tapName(), rig.tap('C')) << "a third input recreates the tap";
    EXPECT_EQ(rig.engine.removed.back(), returnTapName({rig.keys[0], rig.keys[1]}, "Bus C"));
    rig.module->setMuted(true);
    EXPECT_EQ(rig.fake->sending.back(), (std::pair{true, false})) << "muted: only the sound switch";
    EXPECT_TRUE(rig.service->returnFeed().soundThreadRunning());
    rig.module->leave();
    EXPECT_FALSE(rig.service->returnFeed().soundThreadRunning());
    EXPECT_TRUE(rig.service->returnFeed().tapName().empty());
}

}  // namespace kvn::meeting
