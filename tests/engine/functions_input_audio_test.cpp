// The input audio functions and the master and headphones levels: what they
// store, what they refuse, and what the taps then carry.
#include "audio/audio_tap.h"
#include "audio_fixture.h"
#include "model/api_error.h"

namespace kvn::test {
namespace {

// Runs the named audio functions on real inputs and checks the two places where their effect
// shows. The first tests write a starting value straight into the store, run a function by name
// and read the same field back, or compare the error text it gives. The later ones open a tap
// before the change, run the function and measure what the tap then carries. State left by one
// call is often the start of the next, so the order of lines within a test matters.
class InputAudioFunctions : public AudioFixture {
protected:
    // Returns a reference into the store, so a test can set the starting value and read the result
    // through the same call.
    InputAudio& audioOf(const std::string& key) { return input(key).audio; }
    ProductionAudio& show() { return store.state.audio; }
};

// A value with += or -= is a step from the current one. A bare minus is also a step where the
// range starts at 0, but an absolute value where the range goes below 0. A bare plus stays a step
// even for the balance: 0.8 with "+0.5" makes 1.3 and is held at 1, where an absolute reading
// would give 0.5.
TEST_F(InputAudioFunctions, LevelsTakeAbsoluteAndRelativeValuesWithinTheirRange)
{
    const std::string key = addInput("Video", "Mic");
    struct Case {
        const char* function;
        // A pointer to member lets one loop set and check a different field for each row.
        double InputAudio::*field;
        double before;
        const char* value;
        double expected;
    };
    // Results are held to the range: 95 + 10 = 105 becomes 100, 95 - 150 = -55 becomes 0, and 10 -
    // 20 = -10 becomes 0 for a channel gain. Empty text, text that is no number and values that
    // are not finite leave the level at 95 instead of moving it to a limit.
    const Case cases[] = {
        {"SetVolume", &InputAudio::volume, 95, "+10", 100},
        {"SetVolume", &InputAudio::volume, 95, "-10", 85},
        {"SetVolume", &InputAudio::volume, 95, "-=10", 85},
        {"SetVolume", &InputAudio::volume, 95, "150", 100},
        {"SetVolume", &InputAudio::volume, 95, "-150", 0},
        {"SetVolume", &InputAudio::volume, 95, "", 95},
        {"SetVolume", &InputAudio::volume, 95, "abc", 95},
        {"SetVolume", &InputAudio::volume, 95, "nan", 95},
        {"SetVolume", &InputAudio::volume, 95, "+=inf", 95},
        {"SetVolume", &InputAudio::volume, 95, "1e999", 95},
        {"SetBalance", &InputAudio::balance, 0, "-0.5", -0.5},  // absolute: the range goes below 0
        {"SetBalance", &InputAudio::balance, 0.8, "+0.5", 1},
        {"SetBalance", &InputAudio::balance, 0.2, "-=0.5", -0.3},
        {"SetGain", &InputAudio::gainDb, 0, "30", 24},
        {"SetGainChannel1", &InputAudio::gainChannel1, 0, "6", 6},
        {"SetGainChannel2", &InputAudio::gainChannel2, 10, "-=20", 0},
        {"SetVolumeChannel1", &InputAudio::volumeChannel1, 100, "-=30", 70},
        {"SetVolumeChannel2", &InputAudio::volumeChannel2, 100, "40", 40},
        {"SetNoiseSuppression", &InputAudio::denoise, 0, "40", 40},
        {"SetDereverb", &InputAudio::dereverb, 50, "+=80", 100},
    };
    for (const Case& c : cases) {
        // The start is written directly before each row, so no row depends on the result of the
        // one above it.
        audioOf(key).*c.field = c.before;
        run(c.function, key, c.value);
        // The small tolerance allows for decimal fractions such as 0.2 and 0.3, which have no
        // exact binary form.
        EXPECT_NEAR(audioOf(key).*c.field, c.expected, 1e-12) << c.function << " " << c.value;
    }

    struct ShowCase {
        const char* function;
        // The reference is bound when the table is built and points into the live store, so the
        // loop sees what the function wrote.
        double& field;
        double before;
        const char* value;
        double expected;
    };
    // The delay stops at its upper limit: 1800 + 500 = 2300 becomes 2000.
    const ShowCase showCases[] = {
        {"SetMasterDelay", show().master.delayMs, 1800, "+500", 2000},
        {"SetMasterVolume", show().master.volume, 100, "-=10", 90},
        {"SetMasterVolume", show().master.volume, 100, "nan", 100},
        {"SetHeadphonesVolume", show().headphonesVolume, 100, "50", 50},
    };
    for (const ShowCase& c : showCases) {
        c.field = c.before;
        run(c.function, "", c.value);
        EXPECT_EQ(c.field, c.expected) << c.function << " " << c.value;
    }
}

TEST_F(InputAudioFunctions, SwitchesSetOrToggleTheirFlag)
{
    const std::string key = addInput("Video", "Mic");
    struct Case {
        const char* function;
        bool InputAudio::*flag;
        bool expected;
    };
    // The rows run in order on one input with no reset between them. "Audio" toggles the false
    // that "AudioOn" left, "AudioAuto" the false from "AudioAutoOff", and "Solo" clears what
    // "SoloOn" set; "AudioAutoOn" then shows that switching on twice keeps the flag on.
    const Case cases[] = {
        {"AudioOff", &InputAudio::muted, true},    {"AudioOn", &InputAudio::muted, false},
        {"Audio", &InputAudio::muted, true},       {"AudioAutoOff", &InputAudio::autoMix, false},
        {"AudioAuto", &InputAudio::autoMix, true}, {"AudioAutoOn", &InputAudio::autoMix, true},
        {"SoloOn", &InputAudio::solo, true},       {"Solo", &InputAudio::solo, false},
        {"SoloPFL", &InputAudio::soloPfl, true},   {"SoloPFLOff", &InputAudio::soloPfl, false},
    };
    for (const Case& c : cases) {
        run(c.function, key);
        EXPECT_EQ(audioOf(key).*c.flag, c.expected) << c.function;
    }
    run("HeadphonesAudioOff");
    EXPECT_TRUE(show().headphonesMuted);
    run("HeadphonesAudio");
    EXPECT_FALSE(show().headphonesMuted);

    // A copy, not a reference: the comparison at the end can then show that a failed lookup
    // touched nothing on the input that does exist.
    const InputAudio before = audioOf(key);
    EXPECT_EQ(errorOf("AudioOff", "99", ""), "Input not found");
    EXPECT_EQ(errorOf("SetVolume", "Nobody", "10"), "Input not found");
    EXPECT_EQ(audioOf(key), before);
}

TEST_F(InputAudioFunctions, SoloAllOffClearsInputAndBusSoloButNotListening)
{
    const std::string a = addInput("Video", "A");
    const std::string b = addInput("Video", "B");
    // Two inputs are soloed so that clearing just the first one found would fail the test.
    audioOf(a).solo = audioOf(b).solo = true;
    audioOf(b).soloPfl = true;
    show().buses.E.solo = show().master.solo = true;
    run("SoloAllOff");
    EXPECT_FALSE(audioOf(a).solo);
    EXPECT_FALSE(audioOf(b).solo);
    EXPECT_TRUE(audioOf(b).soloPfl);
    EXPECT_FALSE(show().buses.E.solo);
    // The master keeps its solo flag; of the show's own flags checked here only the one on bus E
    // is cleared.
    EXPECT_TRUE(show().master.solo);
}

TEST_F(InputAudioFunctions, BusRoutingTakesEveryLetterOfTheValue)
{
    const std::string key = addInput("Video", "Mic");
    // Reads the routing afresh at each call and returns a copy.
    const auto routing = [&] { return audioOf(key).buses; };
    run("AudioBusOn", key, "m, b");
    EXPECT_EQ(routing(), (BusRouting{.M = true, .B = true}));
    run("AudioBusOff", key, "");  // the master only
    EXPECT_EQ(routing(), (BusRouting{.M = false, .B = true}));
    // Without On or Off each letter toggles its own bus: A goes on, and B, left on by the first
    // call, goes off.
    run("AudioBus", key, "AB");
    EXPECT_EQ(routing(), (BusRouting{.M = false, .A = true, .B = false}));
    // A is on at this point, so the two letters switch it off and on again, and the routing ends
    // as it began.
    run("AudioBus", key, "AAh,9");  // a letter twice is applied twice; others are skipped
    EXPECT_EQ(routing(), (BusRouting{.M = false, .A = true}));
}

TEST_F(InputAudioFunctions, TestTonesChooseOutputAndSignal)
{
    struct Case {
        const char* value;
        const char* expected;  // "<output>=<signal>" or the error
    };
    // Names are matched without regard to case, and a signal may be a word or its number. An
    // output given alone gets signal 1. "Bus C" fails because only "Bus" is taken off, which
    // leaves a space before the letter.
    const Case cases[] = {
        {"master", "M=1"},
        {"BusC,Pink", "C=3"},
        {"H,off", "H=0"},
        {"headphones,LEFTRIGHT", "H=2"},
        {"g,4", "G=4"},
        {"M,sine", "M=1"},
        {"Bus C,Tone", "Output must be M, A-G or H"},
        {"X,noise", "Signal must be Off, Tone, LeftRight, Pink or Beep"},  // the signal is checked first
        {"M, beep", "Signal must be Off, Tone, LeftRight, Pink or Beep"},  // fields are not trimmed
        {"", "Output must be M, A-G or H"},
        {"BusH,1", "H=1"},  // "Bus" goes, whatever follows
        {"BusZ,1", "Output must be M, A-G or H"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf("AudioTestTone", "", c.value);
        std::string seen = error;
        // A refused call is compared by its error text. For an accepted one the first letter of
        // the expected text tells where to look, and an unexpected refusal shows up as a readable
        // mismatch.
        if (error.empty()) {
            const char output = c.expected[0];
            // The headphones and the master keep their tone in fields of their own. The other
            // letters become an index counted from A, so "C" reads bus 2.
            const int signal = output == 'H'   ? show().headphonesTone
                               : output == 'M' ? show().master.testTone
                                               : show().buses.bus(output - 'A').testTone;
            seen = std::string(1, output) + "=" + std::to_string(signal);
        }
        EXPECT_EQ(seen, c.expected) << c.value;
    }
}

TEST_F(InputAudioFunctions, VolumeFadesStartFromTheLevelNow)
{
    const std::string key = addInput("Video", "Mic");
    audioOf(key).volume = 80;
    struct Case {
        const char* value;
        double to;
        double duration;
    };
    // A missing duration means 1000 and a missing level means 0. The level is held to the volume
    // range, so 150 becomes 100, and a duration of 0 or less becomes 1.
    const Case cases[] = {{"30", 30, 1000}, {"30,0", 30, 1}, {",2000", 0, 2000}, {"150,-5", 100, 1}};
    for (const Case& c : cases) {
        run("SetVolumeFade", key, c.value);
        ASSERT_EQ(engine->audioMix().valueFades().size(), 1u) << c.value;  // each replaces the one before
        const ValueFade& fade = engine->audioMix().valueFades()[0];
        EXPECT_EQ(fade.level, FadedLevel::Input);
        EXPECT_EQ(fade.target, key);
        // Still 80 in each row: a fade that replaces another does not start from the target of the
        // earlier one, such as 30.
        EXPECT_EQ(fade.from, 80);
        EXPECT_EQ(fade.to, c.to) << c.value;
        EXPECT_EQ(fade.duration, c.duration) << c.value;
    }
    // The target of 100 checked next comes from the "150,-5" row, not from the 100 in this value,
    // which stands in the duration's place.
    run("SetVolumeFade", key, "nan,100");
    EXPECT_EQ(engine->audioMix().valueFades()[0].to, 100);  // unchanged
    run("SetMasterVolumeFade", "", "20,400");
    EXPECT_EQ(engine->audioMix().valueFades().back().level, FadedLevel::Master);
    EXPECT_EQ(engine->audioMix().valueFades().back().target, "M");
    EXPECT_EQ(errorOf("SetVolumeFade", "99", "10"), "Input not found");
}

TEST_F(InputAudioFunctions, MatrixPresetsAreStoredByTheNameGiven)
{
    const std::string key = addInput("Video", "Mic");
    run("AudioChannelMatrixApplyPreset", key, "Mono");
    EXPECT_EQ(audioOf(key).matrixPreset, "Mono");
    // Asserted, not just expected, because the next line indexes into the matrix.
    ASSERT_EQ(audioOf(key).matrix.size(), 18u);
    EXPECT_EQ(audioOf(key).matrix[5][1], 0.5);

    const InputAudio mono = audioOf(key);
    // Both numbers must lie within 1 to 64. The rows break the rule on the first number, below and
    // above, on both at once, and on the second by just one.
    for (const char* outside : {"0+2", "70+2", "0+99", "3+65"})
        EXPECT_EQ(errorOf("AudioChannelMatrixApplyPreset", key, outside), "Channel matrix channels must be 1 to 64")
            << outside;
    EXPECT_EQ(audioOf(key), mono);

    // An empty value clears the matrix and still records a preset name.
    run("AudioChannelMatrixApplyPreset", key, "");
    EXPECT_TRUE(audioOf(key).matrix.empty());
    EXPECT_EQ(audioOf(key).matrixPreset, "Default");
}

// What the functions do to the sound, measured on the taps.

TEST_F(InputAudioFunctions, AToneOnTheMasterIsHeardAtMinus18Dbfs)
{
    const auto master = tap("Master");
    run("AudioTestTone", "", "Master,Tone");
    // Empties the tap, so that the measurement covers only what the next mix produces.
    drain(*master);
    mix(20);
    const Heard heard = drain(*master);
    EXPECT_NEAR(heard.lastPeak[0], kToneLevel, 2e-3);
    EXPECT_NEAR(heard.lastPeak[1], kToneLevel, 2e-3);
    // The RMS of a sine is its peak divided by the square root of 2, so this also tells a sine
    // from another signal with the same peak.
    EXPECT_NEAR(heard.rms, kToneLevel / std::sqrt(2.0), 1e-3);
    run("AudioTestTone", "", "Master,Off");
    EXPECT_EQ(level(master), 0.0f);
}

TEST_F(InputAudioFunctions, SetVolumeFiftyGivesTheFaderLawsGain)
{
    const std::string key = soundingInput("Mic", 0.5f);
    const auto strip = tap("ch:" + key);
    EXPECT_NEAR(level(strip), 0.5f, 1e-6);
    // The input is addressed by its number here, while the tap is named by its key; both reach the
    // same input.
    run("SetVolume", "1", "50");
    // 0.0625 is 0.5 to the fourth power, so half the fader's travel takes the 0.5 signal down to
    // 0.03125.
    EXPECT_NEAR(level(strip) / 0.5f, 0.0625, 1e-6);
}

TEST_F(InputAudioFunctions, MuteSoloAndRoutingChangeWhatTheTapsCarry)
{
    // The two levels differ so that each sum names its sources: 0.75 is both inputs, 0.5 is One
    // alone and 0.25 is Two alone.
    const std::string one = soundingInput("One", 0.5f);
    const std::string two = soundingInput("Two", 0.25f);
    const auto master = tap("Master");
    const auto headphones = tap("Headphones");
    const auto withoutOne = tap("mm:" + one);
    EXPECT_NEAR(level(master), 0.75f, 1e-6);
    EXPECT_NEAR(drain(*headphones).lastPeak[0], 0.75f, 1e-6);
    EXPECT_NEAR(drain(*withoutOne).lastPeak[0], 0.25f, 1e-6);  // a mix-minus leaves its input out

    run("AudioOff", one);
    EXPECT_NEAR(level(master), 0.25f, 1e-6);
    // Each change is undone before the next one, so every reading shows the effect of a single
    // function.
    run("AudioOn", one);
    run("AudioBusOff", two, "M");
    EXPECT_NEAR(level(master), 0.5f, 1e-6);
    run("AudioBusOn", two, "M");

    run("Solo", two);  // the headphones listen to the soloed input; the master is unchanged
    EXPECT_NEAR(level(master), 0.75f, 1e-6);
    EXPECT_NEAR(drain(*headphones).lastPeak[0], 0.25f, 1e-6);
    // With no solo left the headphones go back to the full mix.
    run("SoloAllOff");
    EXPECT_NEAR(level(headphones), 0.75f, 1e-6);
}

}  // namespace
}  // namespace kvn::test
