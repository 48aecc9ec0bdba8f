// The Auto Director on a store of its own with a driven clock, injected
// microphone levels and a recording switcher: speech detection, the choice
// of target, the shot clock, the switch modes and what it reads of
// hand-edited documents.
#include "automation_fakes.h"

#include "model/input_state.h"
#include "model/preset_ext.h"
#include "model/store.h"
#include "production/automation/autodirector.h"
#include "production/automation/automation.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace kvn::automation {

namespace {

// Puts the director between fakes. Levels come from FakeAudio through the probe, time comes from
// the clock field, and switches are noted in switched and put on air in the store. No event loop
// is needed, since run() calls tick() itself.
struct AutoDirecting : ::testing::Test, test::FakeAudio {
    Store store;
    double clock = 1000.0;
    std::vector<std::string> switched;     // "Cut key" or "<effect> <ms> key"
    std::string failWith;
    std::unique_ptr<AutoDirector> director;

    void SetUp() override
    {
        // The time source is shared by the whole process and this one captures the fixture, so
        // TearDown has to take it away before the fixture is destroyed.
        setNowMsSource([this] { return clock; });
        test::useInputs(store, {"micA", "micB", "camA", "camB", "wide", "gfx"});
        AdProbe probe;
        probe.inputLevel = [this](const std::string& key) { return level(key); };
        probe.cut = [this](const std::string& key) {
            if (!failWith.empty())
                throw std::runtime_error(failWith);
            switched.push_back("Cut " + key);
            // The fake puts the input on air itself, so the director finds its own switch on the
            // Output at the next tick, as it would with a real switcher.
            store.state.active = key;
        };
        probe.transition = [this](const std::string& effect, double ms, const std::string& key) {
            switched.push_back(effect + " " + std::to_string(int(ms)) + " " + key);
            store.state.active = key;
        };
        // Constantly false, so a wait for a transition can come from the T-bar alone.
        probe.transitionRunning = [] { return false; };
        director = std::make_unique<AutoDirector>(store, probe);
        director->config.rows = {{.mic = "micA", .camera = "camA"}, {.mic = "micB", .camera = "camB"}};
        director->config.wide = "wide";
        director->config.active = true;
        // Comes after the rows and the active flag are set, so that the run starts from this
        // configuration and from the present time.
        director->resetRun();
    }
    void TearDown() override { setNowMsSource({}); }

    // Moves time in steps of 20 ms, with the clock ahead of each tick. run(400) is 20 ticks, and a
    // length that is no multiple of 20 is rounded up.
    void run(double ms)
    {
        for (double t = 0; t < ms; t += 20) {
            clock += 20;
            director->tick();
        }
    }
    bool speaking(int row) const { return director->rowStates[std::size_t(row)].speaking; }
};

TEST_F(AutoDirecting, SpeechStartsAfterSpeechMsAndEndsAfterReleaseBelowHysteresis)
{
    levels["micA"] = 0.1;  // -20 dBFS, threshold -40: the smoothed level is above it from the 2nd tick
    // Of these 20 ticks the first is still below the threshold, so 19 * 20 = 380 ms are gathered.
    // The next tick makes it 400 and speech begins.
    run(400);
    EXPECT_FALSE(speaking(0));
    run(20);
    EXPECT_TRUE(speaking(0)) << "400 ms gathered";
    levels["micA"] = 0.008;  // -41.9 dB: below the threshold, above threshold - hysteresis
    // 3000 ms is far longer than the 800 ms release, so speech could not last here if the level
    // counted as silence.
    run(3000);
    EXPECT_TRUE(speaking(0)) << "between threshold - hysteresis and threshold speech goes on";
    levels["micA"] = 0.0;  // below threshold - hysteresis from the first tick on
    run(780);
    EXPECT_TRUE(speaking(0));
    run(60);
    EXPECT_FALSE(speaking(0)) << "800 ms of release";

    // Dips drain the gathered time at twice the elapsed time.
    levels["micB"] = 0.1;
    // The first burst gathers 280 ms, and the 200 ms of silence can drain up to 400, so nothing is
    // left. The second burst alone again stays short of 400. Had the time been kept through the
    // dip, the two bursts together would have passed it.
    run(300);
    levels["micB"] = 0.0;
    run(200);
    levels["micB"] = 0.1;
    run(300);
    EXPECT_FALSE(speaking(1));
}

TEST_F(AutoDirecting, ChoosesTheTarget)
{
    // The levels, the second row's priority and the wide rule are what the choice is made from;
    // onAir matters because a speaker already on the Output is kept.
    struct Case {
        const char* what;
        double a, b;        // mic levels
        int priorityB;
        bool wideOnMultiple;
        const char* onAir;  // the Output before
        const char* target;
        const char* reason;
    };
    // With the wide rule off, priority comes first, then the level, then the order of the rows. In
    // the third case micB is quieter, 0.05 against 0.1, yet its priority of 1 wins. In the last
    // even a priority of 5 does not pull the Output away from camA while micA speaks.
    const Case cases[] = {
        {"one speaker", 0.1, 0, 0, true, "camB", "camA", "Speaker: 1 micA"},
        {"two speakers take the wide shot", 0.1, 0.1, 0, true, "camA", "wide", "2 people talking"},
        {"priority without the wide rule", 0.1, 0.05, 1, false, "wide", "camB", "Speaker: 2 micB"},
        {"louder wins on equal priority", 0.05, 0.1, 0, false, "wide", "camB", "Speaker: 2 micB"},
        {"a full tie keeps the earlier row", 0.1, 0.1, 0, false, "wide", "camA", "Speaker: 1 micA"},
        {"stays on a speaker on air", 0.1, 0.1, 5, false, "camA", "camA", "Speaker: 1 micA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called by hand so that each case gets a new director with fresh speech states. The
        // framework's own calls around the test do no harm, since TearDown just clears the time
        // source.
        SetUp();
        director->config.rows[1].priority = c.priorityB;
        director->config.wideOnMultiple = c.wideOnMultiple;
        // An inactive director still listens and chooses but does not switch, so the Output stays
        // at c.onAir for the whole run.
        director->config.active = false;  // choose only
        store.state.active = c.onAir;
        levels["micA"] = c.a;
        levels["micB"] = c.b;
        run(600);
        EXPECT_EQ(director->target, c.target);
        EXPECT_EQ(director->reason.toStdString(), c.reason);
        TearDown();
    }
}

TEST_F(AutoDirecting, DeletedInputsStaySilentAndAreNoCandidates)
{
    const auto remove = [this](const char* key) {
        std::erase_if(store.state.inputs, [key](const InputState& input) { return input.key == key; });
    };
    levels["micA"] = 0.1;
    levels["micB"] = 0.1;
    // The level of micA stays at 0.1 after its input is removed, so silence in that row can come
    // only from the missing input.
    remove("micA");
    remove("wide");
    run(600);
    EXPECT_FALSE(speaking(0)) << "a deleted mic stays silent whatever its strip reads";
    EXPECT_EQ(director->target, "camB") << "one speaker left, no wide shot to take";
    remove("camB");
    // One tick is enough, since the target is chosen anew at each tick. micB still counts as
    // speaking; only its camera is gone, and with no candidate left the target is empty.
    run(20);
    EXPECT_TRUE(speaking(1));
    EXPECT_EQ(director->target, "") << "a speaker whose camera is gone is no candidate";
    const Json status = Json::parse(autoDirectorStatusJson(*director));
    EXPECT_EQ(status["rows"][0]["micTitle"], "(missing)");
    EXPECT_EQ(status["rows"][1]["cameraTitle"], "(missing)");
}

TEST_F(AutoDirecting, SwitchesAtOnceThenHoldsMinShotAndTakesWideAfterSilence)
{
    director->config.wideAfterSilence = 2.0;
    store.state.active = "camB";
    // Run again after camB is on air, so the director starts out knowing that Output and does not
    // take it for a change made by hand.
    director->resetRun();
    levels["micA"] = 0.1;
    // 420 ms is exactly when micA counts as speaking, so the cut happens on that same tick.
    run(420);
    EXPECT_EQ(switched, std::vector<std::string>{"Cut camA"}) << "the first switch is not held";
    levels["micA"] = 0.0;
    levels["micB"] = 0.1;
    // By now micB counts as speaking and micA has been released, but camA has been on air for only
    // 1.2 s of its 3 s.
    run(1200);
    EXPECT_EQ(switched.size(), 1u);
    EXPECT_TRUE(director->status.startsWith(QStringLiteral("Holding shot ("))) << director->status.toStdString();
    run(2000);
    EXPECT_EQ(switched.back(), "Cut camB") << "after 3 s on air";
    levels["micB"] = 0.0;
    // Enough for all three waits: the release of micB, 2 s of silence, and the 3 s that camB has
    // to stay on air.
    run(4000);
    EXPECT_EQ(switched.back(), "Cut wide");
    EXPECT_EQ(director->reason, QStringLiteral("Nobody talking"));
    EXPECT_EQ(director->switches, 3);
}

TEST_F(AutoDirecting, ManualOverrideTransitionsAndFailures)
{
    // gfx is neither a row's camera nor the wide shot, and the director did not put it there. It
    // counts as a choice made by hand, and speech does not switch away from it.
    store.state.active = "gfx";
    levels["micA"] = 0.1;
    run(500);
    EXPECT_TRUE(switched.empty());
    EXPECT_TRUE(director->status.startsWith(QStringLiteral("Manual override")));
    QImage image(320, 180, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    paintAutoBadge(*director, painter, image.rect(), true);
    painter.end();
    EXPECT_GT(qRed(image.pixel(10, 10)), 150) << "the amber badge of the override";

    director->config.manualOverride = false;
    // The lever stands halfway, so a manual transition is under way and a switch would cut into
    // it.
    store.state.tbar = 0.5;
    run(20);
    EXPECT_EQ(director->status, QStringLiteral("Waiting for the transition to finish"));
    store.state.tbar = 0.0;

    struct Mode {
        const char* mode;
        const char* expected;
    };
    // Slots are counted from 1. Transition2 takes the second entry with its own 700 ms, a number
    // past the end gives Fade 500, and a suffix that is no number gives the first entry. A named
    // effect such as Merge uses config.duration, 250 here.
    store.state.transitions = {{"Wipe", 300}, {"Zoom", 700}};
    const Mode modes[] = {
        {"Transition2", "Zoom 700 camA"},  {"Transition3", "Fade 500 camA"},
        {"TransitionX", "Wipe 300 camA"},  {"Transition9", "Fade 500 camA"},
        {"Merge", "Merge 250 camA"},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        director->config.mode = m.mode;
        director->config.duration = 250;
        store.state.active = "gfx";
        // Makes gfx the Output the director already knows, and the next line puts the last change
        // far into the past. Without that, the minimum shot after the previous mode's switch would
        // hold this one back.
        director->rememberedOutput = "gfx";
        director->lastProgramChange = -1e12;
        switched.clear();
        run(20);
        ASSERT_EQ(switched.size(), 1u) << director->status.toStdString();
        EXPECT_EQ(switched[0], m.expected);
    }

    // The unknown name is found out before the probe is called, so nothing is recorded as
    // switched. Five ticks follow, and the status still tells the reason while the counter stands
    // still.
    director->config.mode = "Sparkle";
    store.state.active = "camB";
    director->rememberedOutput = "camB";
    director->lastProgramChange = -1e12;
    switched.clear();
    const int switches = director->switches;
    run(100);
    EXPECT_TRUE(switched.empty());
    EXPECT_EQ(director->status, QStringLiteral("Switch failed: Unknown transition effect Sparkle"));
    EXPECT_EQ(director->switches, switches) << "retried on the next tick, nothing counted";
}

TEST_F(AutoDirecting, HandEditedDocumentsAndFunctions)
{
    // Values of the wrong type must not stop the load: "yes" leaves the director off, a number for
    // the rows gives none, and a negative shot length becomes 0.
    setPresetExt(store, "autodirector", Json::parse(R"({"active":"yes","rows":5,"minShot":-3})"), true);
    director->load();
    EXPECT_FALSE(director->config.active);
    EXPECT_TRUE(director->config.rows.empty());
    EXPECT_EQ(director->config.minShot, 0.0);

    setPresetExt(store, "autodirector",
                 Json::parse(R"({"rows":[{"mic":"micA","priority":1e20},7],"mode":"Transition9"})"), true);
    director->syncFromProduction();
    ASSERT_EQ(director->config.rows.size(), 2u);
    EXPECT_EQ(director->config.rows[0].priority, 2147483647);
    EXPECT_EQ(director->config.rows[1].threshold, -40.0);

    EXPECT_TRUE(director->handleFunction("AutoDirectorOn"));
    EXPECT_TRUE(director->timerRunning());
    EXPECT_EQ(presetExt(store, "autodirector")["active"], true);
    // handleFunction() has just written to the preset. The sync must know that text as its own, or
    // each save would reload the configuration over itself.
    const int revision = director->configRevision;
    director->syncFromProduction();
    EXPECT_EQ(director->configRevision, revision) << "its own write does not reload";
    EXPECT_TRUE(director->handleFunction("AutoDirectorOnOff"));
    EXPECT_FALSE(director->config.active);
    EXPECT_FALSE(director->timerRunning());
    // Function names are matched by case, and an unknown one is reported as not handled.
    EXPECT_FALSE(director->handleFunction("autodirectoron"));

    const Json status = Json::parse(autoDirectorStatusJson(*director));
    for (const char* key : {"active", "program", "programTitle", "target", "reason", "status", "switches", "mode",
                            "wide", "rows"})
        EXPECT_TRUE(status.contains(key)) << key;
    // All ten names were checked above, so a size of ten means that there are no others.
    EXPECT_EQ(status.size(), 10u);
    EXPECT_EQ(status["rows"][0].size(), 10u);
}

}  // namespace

}  // namespace kvn::automation
