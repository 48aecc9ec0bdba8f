// The ducker on a store of its own with a driven clock, injected trigger
// levels and a recording audio seam: its ramps, its per-target combination,
// what it reads of hand-edited rules and what its functions write.
#include "automation_fakes.h"

#include "model/preset_ext.h"
#include "model/store.h"
#include "production/automation/automation.h"
#include "production/automation/ducking.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

namespace kvn::automation {

namespace {

// Each test gives a Ducker rules, either set in memory by oneRule or parsed from a stored document
// by stored, then sets trigger peaks in levels and steps time with tick. The Ducker reads those
// peaks and hands back gains through the probe, which points at this very fixture, so the tests
// compare runtime (what a rule computed) with gains (what the audio side was told). The time
// source is shared by the whole process, so it is set before the Ducker exists and cleared after
// each test.
struct Ducking : ::testing::Test, test::FakeAudio {
    Store store;
    double clock = 1000.0;
    std::unique_ptr<Ducker> ducker;

    void SetUp() override
    {
        setNowMsSource([this] { return clock; });
        ducker = std::make_unique<Ducker>(store, duckProbe());
    }
    // The source captures this fixture, so it has to go before the fixture does.
    void TearDown() override { setNowMsSource({}); }

    // Loads explicitly after writing, so the rules are in place on return without waiting for a
    // change notification.
    void stored(const char* json)
    {
        setPresetExt(store, "ducking", Json::parse(json), true);
        ducker->load();
    }
    // One rule "mic" → "music" with the given times, ducking on.
    void oneRule(double attack, double hold, double release, double depth = -15.0)
    {
        DuckRule rule;
        rule.id = "r1";
        rule.triggers = {"mic"};
        rule.targets = {"music"};
        rule.attack = attack;
        rule.hold = hold;
        rule.release = release;
        rule.depth = depth;
        // Sets the rules in memory only; the store is not written, so a reload would replace them.
        ducker->rules = {rule};
        ducker->active = true;
    }
    // Moves the clock first, so the Ducker sees ms elapsed since its previous tick. The result is
    // the reduction of rule "r1" only; tests with other ids ignore it.
    double tick(double ms = 20.0)
    {
        clock += ms;
        ducker->tick();
        return ducker->runtime["r1"].reduction;
    }
    // The fake erases a gain of exactly 1, so a missing entry means 0 dB.
    double musicDb() const { return gains.contains("music") ? 20 * std::log10(gains.at("music")) : 0.0; }
};

TEST_F(Ducking, AttackHoldAndReleaseRampFullDepthInTheirTimes)
{
    oneRule(50, 100, 800);
    levels["mic"] = 0.5;  // -6 dBFS, above -35
    tick();               // the first tick after start counts 20 ms
    // 15 dB over 50 ms is 0.3 dB per ms, so each 20 ms tick moves 6 dB: -6, -12, and then -18 is
    // cut off at the depth of -15.
    EXPECT_NEAR(ducker->runtime["r1"].reduction, -6.0, 1e-9);
    EXPECT_NEAR(tick(), -12.0, 1e-9);
    EXPECT_NEAR(tick(), -15.0, 1e-9);
    EXPECT_NEAR(tick(), -15.0, 1e-9);
    EXPECT_NEAR(musicDb(), -15.0, 1e-4);

    levels["mic"] = 0.0;
    for (int i = 0; i < 4; ++i)  // held until 100 ms after the last tick above
        EXPECT_NEAR(tick(), -15.0, 1e-9) << i;
    EXPECT_TRUE(ducker->runtime["r1"].ducking);
    int ticks = 0;
    // Release gives back 15 dB over 800 ms, 0.375 dB a tick. The loop counts the ticks that stay
    // below 0, hence the + 1 for the one that arrives there; the limit of 100 ends it if the ramp
    // never does.
    while (tick() < 0.0 && ticks < 100)
        ++ticks;
    EXPECT_EQ(ticks + 1, 40);  // 800 ms in 20 ms steps
    EXPECT_TRUE(gains.empty()) << "a reduction shallower than 0.01 dB gives gain 1";
}

TEST_F(Ducking, RampEdgeCases)
{
    struct Case {
        const char* what;
        double attack, hold, release, depth, stallMs;
        double after;  // reduction after one tick above the threshold
    };
    const Case cases[] = {
        {"attack below 1 acts as 1 ms", 0.0, 0, 800, -15, 20, -15.0},
        {"depth 0 never ducks", 50, 0, 800, 0.0, 20, 0.0},
        {"a positive depth acts as its negative", 1, 0, 800, 10.0, 20, -10.0},
        {"a stall counts 200 ms at most", 1000, 0, 800, -15, 5000, -3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        oneRule(c.attack, c.hold, c.release, c.depth);
        // Drops the reduction left by the previous case, which would otherwise be the starting
        // point of this ramp.
        ducker->runtime.clear();
        levels["mic"] = 1.0;
        tick();  // the first tick: 20 ms whatever the stall
        if (c.stallMs != 20) {
            // Takes back the 0.3 dB of the first tick, so only the stalled one counts: 200 ms at
            // 15 dB per 1000 ms is -3, while the full 5000 ms would have reached -15.
            ducker->runtime["r1"].reduction = 0.0;
            tick(c.stallMs);
        }
        EXPECT_NEAR(ducker->runtime["r1"].reduction, c.after, 1e-9);
    }
    // Hold 0: the first tick below the threshold already releases.
    oneRule(1, 0, 800);
    levels["mic"] = 1.0;
    tick();
    levels["mic"] = 0.0;
    // One tick of release gives back 0.375 dB, so about -14.625 is expected here.
    EXPECT_GT(tick(), -15.0);
}

TEST_F(Ducking, RulesCombinePerTargetAndSkipAnInputThatIsBoth)
{
    DuckRule deep;
    deep.id = "deep";
    // The key "both" is a trigger and a target of the same rule; measuring it would let a rule
    // react to a signal it turns down itself.
    deep.triggers = {"mic", "both"};
    deep.targets = {"music", "both"};
    deep.depth = -20;
    deep.attack = 1;
    DuckRule shallow = deep;
    shallow.id = "shallow";
    shallow.triggers = {"mic2"};
    shallow.targets = {"music"};
    shallow.depth = -6;
    ducker->rules = {deep, shallow};
    ducker->active = true;
    levels["both"] = 1.0;  // measured by no rule: it is also deep's target
    tick();
    // "mic" has no level yet and reads as silence, reported as the floor of -120 dB. Had "both"
    // been measured, this would be 0 dB.
    EXPECT_EQ(ducker->runtime["deep"].level, -120.0);
    EXPECT_TRUE(gains.empty());
    levels["mic"] = 1.0;
    levels["mic2"] = 1.0;
    tick();
    // Reductions on a shared target do not add up: -20 and -6 give -20, not -26.
    EXPECT_NEAR(musicDb(), -20.0, 1e-4);  // the deeper rule wins
    EXPECT_FALSE(gains.contains("both"));
    const int calls = setDuckCalls;
    tick();
    EXPECT_EQ(setDuckCalls, calls) << "a steady gain is not handed over again";

    ducker->rules[0].enabled = false;  // drops at once, no release ramp
    tick();
    EXPECT_NEAR(musicDb(), -6.0, 1e-4);
    // The rule disappears while it still holds "music" at -6 dB, so the gain must be released
    // although no rule names that target any more.
    ducker->rules.pop_back();  // a removed rule: its target back to 1
    tick();
    EXPECT_TRUE(gains.empty());
    EXPECT_FALSE(ducker->runtime.contains("shallow"));
}

TEST_F(Ducking, HandEditedDocumentsAreClampedAndIdsMadeUnique)
{
    stored(R"({"active":true,"rules":[
        {"id":"same","threshold":1e20,"depth":10,"attack":0,"release":-5,"hold":"long","triggers":["a",3]},
        {"id":"same","name":7},
        5]})");
    ASSERT_EQ(ducker->rules.size(), 3u);
    // Numbers out of range go to the nearest bound (1e20 to 0, -5 to 1), a positive depth changes
    // its sign, and a value of the wrong type gives the default, as hold does. Of the triggers
    // only the strings are kept.
    const DuckRule& r = ducker->rules[0];
    EXPECT_EQ(r.id, "same");
    EXPECT_EQ(r.threshold, 0.0);
    EXPECT_EQ(r.depth, -10.0);
    EXPECT_EQ(r.attack, 1.0);
    EXPECT_EQ(r.release, 1.0);
    EXPECT_EQ(r.hold, 500.0);
    EXPECT_EQ(r.triggers, std::vector<std::string>{"a"});
    // The first holder of an id keeps it and a later duplicate gets a new one, since runtime is
    // looked up by id. Even the bare 5 becomes a rule with defaults and an id.
    EXPECT_NE(ducker->rules[1].id, "same");
    EXPECT_EQ(ducker->rules[1].name, "Voice over music");
    EXPECT_FALSE(ducker->rules[2].id.empty());
    EXPECT_TRUE(ducker->active);

    // A document or member of the wrong shape reads as off and without rules, and nothing of the
    // load above survives it.
    for (const char* wrong : {R"([1,2])", R"({"active":"yes","rules":{"id":"x"}})"}) {
        SCOPED_TRACE(wrong);
        stored(wrong);
        EXPECT_FALSE(ducker->active);
        EXPECT_TRUE(ducker->rules.empty());
    }
}

TEST_F(Ducking, FunctionsSwitchOnceAndOffRestoresEveryGain)
{
    stored(R"({"active":false,"rules":[{"id":"r1","triggers":["mic"],"targets":["music"],"attack":1}]})");
    int writes = 0;
    QObject::connect(&store, &Store::changed, [&writes] { ++writes; });
    EXPECT_TRUE(handleDuckingFunction(*ducker, "DuckingOn"));
    EXPECT_TRUE(ducker->timerRunning());
    EXPECT_EQ(presetExt(store, "ducking")["active"], true);
    const int afterOn = writes;
    handleDuckingFunction(*ducker, "DuckingOn");
    EXPECT_EQ(writes, afterOn) << "on while on writes nothing";

    levels["mic"] = 1.0;
    tick();
    EXPECT_FALSE(gains.empty());
    handleDuckingFunction(*ducker, "DuckingOff");
    // No tick runs between the function and this check, so switching off itself hands back the
    // gains.
    EXPECT_TRUE(gains.empty());
    EXPECT_EQ(ducker->runtime["r1"].reduction, 0.0);
    EXPECT_FALSE(ducker->timerRunning());
    // Names are matched with their case; false tells the caller that the function was not handled.
    EXPECT_FALSE(handleDuckingFunction(*ducker, "duckingon"));

    // A stored change made elsewhere (another preset's value) reloads and restores.
    handleDuckingFunction(*ducker, "DuckingOnOff");
    tick();
    ASSERT_FALSE(gains.empty());
    setPresetExt(store, "ducking", Json::parse(R"({"active":true,"rules":[]})"), true);
    ducker->reloadIfChanged();
    EXPECT_TRUE(gains.empty());
    EXPECT_TRUE(ducker->rules.empty());
}

TEST_F(Ducking, StatusShowsUnseenRulesAsIdleAndNamesMissingInputs)
{
    stored(R"({"rules":[{"id":"r1","triggers":["gone"],"targets":[]}]})");
    // No tick has run, so the rule has no measured state and the status must fill in silence and
    // no reduction.
    const Json status = Json::parse(duckingStatus(*ducker));
    ASSERT_EQ(status["rules"].size(), 1u);
    const Json& rule = status["rules"][0];
    EXPECT_EQ(rule["summary"], "(missing)  \u2192  (none)");
    EXPECT_EQ(rule["triggerLevel"], -120.0);
    EXPECT_EQ(rule["gainReduction"], 0.0);
    EXPECT_EQ(rule["ducking"], false);
    EXPECT_EQ(status["active"], false);
    EXPECT_TRUE(status["gains"].is_object());
}

}  // namespace

}  // namespace kvn::automation
