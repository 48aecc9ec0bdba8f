// Tally of the main mix: the programme and preview sets through virtual
// inputs, layers, mixes, transitions, stingers and overlays; the tally text
// and its signal; audio that follows video.
#include "engine_fixture.h"
#include "engine_test_tools.h"

#include <QSignalSpy>

namespace kvn::test {
namespace {

// Most tests edit the state directly and compute the tally on demand, without starting the engine,
// so the result depends on that state alone.
class Tally : public EngineFixture {
protected:
    void SetUp() override { store.state.inputs.clear(); }

    // Inputs titled "1", "2", … in list order.
    std::vector<std::string> addInputs(int count)
    {
        std::vector<std::string> keys;
        for (int i = 0; i < count; ++i)
            keys.push_back(addInput("Video", std::to_string(store.state.inputs.size() + 1)));
        return keys;
    }
    void layer(const std::string& host, std::size_t n, const std::string& shown)
    {
        input(host).layers[n].input = shown;
    }
    // Computes first, because the string reflects the last computation. It has one digit per input
    // in list order: 1 for programme, 2 for preview, 0 for neither.
    std::string tally()
    {
        engine->tally().computeTally();
        return engine->tally().tallyString();
    }
};

TEST_F(Tally, ProgrammeBeatsPreviewAndNoInputsGiveNoText)
{
    EXPECT_EQ(tally(), "");
    QSignalSpy changed(engine.get(), &Engine::tallyChanged);
    // Checked while the show has no inputs: an empty text is not announced as a change.
    engine->tally().publishActs();
    EXPECT_EQ(changed.count(), 0);

    const auto k = addInputs(3);
    store.state.active = k[1];
    // The same input on both sides must read 1, not 2.
    store.state.preview = k[1];
    EXPECT_EQ(tally(), "010");
    store.state.preview = k[2];
    // An overlay shown on preview alone counts as preview, so input 1 reads 2.
    engine->overlays().togglePreviewOverlay(0, k[0]);
    EXPECT_EQ(tally(), "212");
}

TEST_F(Tally, BothEndsAndTheStingerAreOnAirDuringATransition)
{
    const auto k = addInputs(4);
    store.state.active = k[0];
    store.state.preview = k[1];
    store.state.overlaySettings[8].stingerInput = k[2];  // stinger 1 plays input 3
    engine->switcher().transition("main", "Stinger1", 0, k[1]);
    ASSERT_EQ(engine->switcher().run("main")->stingerInput, k[2]);
    EXPECT_EQ(tally(), "1110");
    // The run's end: the incoming input on air, the outgoing on preview.
    engine->switcher().setTbar("main", 1);
    EXPECT_EQ(store.state.active, k[1]);
    EXPECT_EQ(store.state.preview, k[0]);
    EXPECT_EQ(tally(), "2100");
}

TEST_F(Tally, OverlaysCountUntilTheyAreOff)
{
    const auto k = addInputs(4);
    const std::vector<std::string> phases{"in", "on", "out", "off"};
    // Gives each of the four inputs one phase. "in", "on" and "out" put an input on air; "off"
    // does not.
    for (std::size_t c = 0; c < phases.size(); ++c)
        store.state.overlays[c] = {.input = k[c], .phase = phases[c]};
    store.state.overlays[9] = {.input = k[3], .phase = "on"};  // a stinger's entry is no overlay
    EXPECT_EQ(tally(), "1110");
}

TEST_F(Tally, VirtualInputsLayersAndMixesAreFollowedBoundedAndCyclesEnd)
{
    // 1 shows 2 as a layer; 2 is a copy of 3; 4 has a disabled layer of 5 and an empty one.
    const auto k = addInputs(12);
    store.state.active = k[0];
    layer(k[0], 0, k[1]);
    // The path goes through both kinds of link: 1 shows 2, 2 copies 3 and 3 shows 4. The disabled
    // layer stops it there, so 5 reads 0.
    input(k[1]).virtualOf = k[2];
    layer(k[2], 3, k[3]);
    layer(k[3], 0, k[4]);
    input(k[3]).layers[0].enabled = false;
    // A cycle: 6 -> 7 -> 6, on preview.
    store.state.preview = k[5];
    layer(k[5], 0, k[6]);
    layer(k[6], 0, k[5]);
    EXPECT_EQ(tally(), "111102200000");

    // A chain of layers 1 -> 2 -> … -> 12 is followed to depth 8 only.
    store.state.inputs.clear();
    const auto c = addInputs(12);
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
        layer(c[i], 0, c[i + 1]);
    // Closes the chain into a ring, so that the walk must end by its depth limit: the input on air
    // plus eight steps gives nine digits of 1.
    layer(c.back(), 0, c.front());
    store.state.active = c[0];
    EXPECT_EQ(tally(), "111111111000");
}

TEST_F(Tally, AMixOnAirPutsItsProgrammeAndBothEndsOfItsTransitionOnAir)
{
    const auto k = addInputs(4);
    const std::string mix = addInput("Mix", "Mix");
    input(mix).mix = MixState{.preview = k[3], .active = k[1]};
    store.state.active = mix;
    // Input 2 is going out and 3 coming in, so both are on air with the Mix itself, the fifth
    // digit. Input 4, the mix's own preview, reads 0.
    engine->switcher().transition(mix, "Fade", 500, k[2]);
    EXPECT_EQ(tally(), "01101");
}

TEST_F(Tally, PlacesOnAirNameEachRootOnceAndWhatCarriesTheInput)
{
    const auto k = addInputs(5);
    const std::string mix = addInput("Mix", "Mix");
    input(mix).mix = MixState{.active = k[1]};
    store.state.active = mix;
    layer(k[2], 0, k[3]);
    store.state.overlays[0] = {.input = k[2], .phase = "on"};
    store.state.overlays[2] = {.input = k[3], .phase = "in"};
    store.state.overlays[3] = {.input = k[0], .phase = "off"};
    store.state.overlays[9] = {.input = k[0], .phase = "on"};  // a stinger's entry puts nothing on air
    using Places = std::vector<AirPlace>;
    // In a place, -1 is the main mix and other numbers are overlay indexes. The key names the
    // input that carries this one, or is empty when it is there itself. Input 4 is in overlay 0
    // through input 3 and in overlay 2 itself.
    const struct {
        std::string key;
        Places places;
    } cases[] = {
        {mix, {{-1, ""}}},
        {k[1], {{-1, mix}}},
        {k[2], {{0, ""}}},
        {k[3], {{0, k[2]}, {2, ""}}},
        {k[0], {}},
        {k[4], {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine->tally().placesOnAir(c.key), c.places) << input(c.key).title;

    // Through the Mix and itself as a transition's incoming end: itself.
    store.state.preview = k[1];
    // Input 2 is now reached twice from the main mix, through the outgoing Mix and directly. One
    // place remains, and the direct one wins.
    engine->switcher().transition("main", "Fade", 500, k[1]);
    EXPECT_EQ(engine->tally().placesOnAir(k[1]), (Places{{-1, ""}}));
}

TEST_F(Tally, TallyChangedOncePerChange)
{
    const auto k = addInputs(2);
    store.state.active = k[0];
    start();
    QSignalSpy changed(engine.get(), &Engine::tallyChanged);
    double t = 0;
    // Ten ticks with the same tally must signal once. The time carries on into the second loop, so
    // it does not jump back.
    for (; t < 200; t += 20)
        engine->tick(t);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), "10");
    store.state.active = k[1];
    for (; t < 400; t += 20)
        engine->tick(t);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].toString(), "01");
}

class AudioFollowsVideo : public Tally {
protected:
    // The base SetUp empties the list first; otherwise k would not match the first three inputs.
    void SetUp() override
    {
        Tally::SetUp();
        k = addInputs(3);
        store.state.active = k[0];
    }
    bool muted(std::size_t i) { return input(k[i]).audio.muted; }

    std::vector<std::string> k;
};

TEST_F(AudioFollowsVideo, LeavingTheProgrammeMutesOnceAndAManualUnmuteHolds)
{
    input(k[2]).audio.autoMix = false;
    input(k[2]).audio.muted = false;
    engine->tally().computeTally();
    EXPECT_FALSE(muted(0));
    EXPECT_TRUE(muted(1));
    EXPECT_FALSE(muted(2));  // follows no mix

    // Input 1 leaves the programme and is muted, input 2 enters and is unmuted.
    store.state.active = k[1];
    engine->tally().computeTally();
    EXPECT_TRUE(muted(0));
    EXPECT_FALSE(muted(1));
    input(k[0]).audio.muted = false;  // the operator unmutes it off air
    // Muting happens when an input leaves, not while it is off air, so repeated computations must
    // not undo the operator's choice.
    for (int i = 0; i < 3; ++i)
        engine->tally().computeTally();
    EXPECT_FALSE(muted(0));

    store.state.active = k[0];
    engine->tally().computeTally();
    store.state.active = k[1];
    engine->tally().computeTally();
    EXPECT_TRUE(muted(0));  // it left the programme again
}

TEST_F(AudioFollowsVideo, ALoadedShowKeepsItsMutesAtTheFirstComputation)
{
    input(k[0]).audio.muted = true;  // saved muted while on air
    input(k[1]).audio.muted = false;
    // Makes the next computation count as the first for this show: it notes what is on air but
    // changes no mute.
    engine->stopAllSources();
    engine->tally().computeTally();
    EXPECT_TRUE(muted(0));
    EXPECT_FALSE(muted(1));
    // From here changes count again: input 2 enters and is unmuted, input 1 leaves and is muted.
    store.state.active = k[1];
    engine->tally().computeTally();
    EXPECT_TRUE(muted(0));
    EXPECT_FALSE(muted(1));
}

TEST_F(AudioFollowsVideo, InputsFollowTheMixesTheyChooseUpToMix16)
{
    std::vector<std::string> mixes;
    // With the main mix these make 17 mixes, one more than can drive audio. An entry of mixAuto
    // belongs to the mix two above its index, so index 15 is mix 17 and index 1 is mix 3.
    for (int i = 0; i < 16; ++i) {
        mixes.push_back(addInput("Mix", "Mix"));
        input(mixes.back()).mix = MixState{.active = k[2]};
    }
    for (std::size_t i : {1u, 2u}) {
        input(k[i]).audio.autoMix = false;
        input(k[i]).audio.muted = false;
    }
    input(k[1]).mixAuto.resize(16);
    // Mix 17 shows input 3, not this one, so following it would mute input 2; staying unmuted
    // shows that it is ignored.
    input(k[1]).mixAuto[15].audio = true;  // mix 17: cannot drive it
    input(k[2]).mixAuto.resize(2);
    input(k[2]).mixAuto[1].audio = true;  // mix 3, whose programme it is
    engine->tally().computeTally();
    EXPECT_FALSE(muted(1));
    EXPECT_FALSE(muted(2));
    // The other Mix inputs still show input 3, so the mute that follows can come only from mix 3,
    // the one it chose.
    input(mixes[1]).mix->active = k[0];
    engine->tally().computeTally();
    EXPECT_TRUE(muted(2));
}

}  // namespace
}  // namespace kvn::test
