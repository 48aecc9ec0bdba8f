// The bus and master functions: mute, send, solo, delay, volume and its timed
// change (heard on the bus's tap), plug-in switches offered to the plug-in
// host, and an input's channel-mixer and bus-send levels.
#include "audio/audio_tap.h"
#include "audio_fixture.h"
#include "model/api_error.h"

#include <cmath>

namespace kvn::test {
namespace {

// Calls the bus and master functions through the fixture and checks the stored audio state, the
// running fades and, where an input sounds, the level on a tap. audio() hands out the live state,
// not a copy, so a change made by one call is the starting point of the next. The rows of a case
// table therefore depend on their order. Time moves when a test advances the fixture's clock,
// which lets fades be checked at chosen moments.
class BusFunctions : public AudioFixture {
protected:
    ProductionAudio& audio() { return store.state.audio; }
};

TEST_F(BusFunctions, MuteSendAndSoloPickTheirBusByLetter)
{
    // The flag is a pointer to member, so one table can cover mute, solo and send to master.
    struct Case {
        const char* function;
        const char* value;
        char bus;  // 'M' the master
        bool AudioBus::*flag;
        bool expected;
    };
    // Rows build on each other: the two BusBAudio calls switch the mute on and off again, and
    // MasterAudio mutes because the row before it unmuted. A BusX function without a value acts on
    // bus A.
    const Case cases[] = {
        {"BusXAudioOff", "c", 'C', &AudioBus::muted, true},
        {"BusXAudioOff", "m", 'M', &AudioBus::muted, true},  // m is the master
        {"BusXAudioOff", "", 'A', &AudioBus::muted, true},
        {"BusXAudioOn", "C", 'C', &AudioBus::muted, false},
        {"BusBAudio", "", 'B', &AudioBus::muted, true},  // toggles
        {"BusBAudio", "", 'B', &AudioBus::muted, false},
        {"busaaudioon", "", 'A', &AudioBus::muted, false},  // any letter case of a catalogue name
        {"BusCAudioOff", "", 'C', &AudioBus::muted, true},  // letters the catalogue does not list
        {"BusGAudio", "", 'G', &AudioBus::muted, true},
        {"MasterAudioOn", "", 'M', &AudioBus::muted, false},
        {"MasterAudio", "", 'M', &AudioBus::muted, true},
        {"BusXSolo", "z", 'A', &AudioBus::solo, true},  // letters other than B to G select bus A
        {"BusXSoloOn", "d", 'D', &AudioBus::solo, true},
        {"BusXSoloOff", "d", 'D', &AudioBus::solo, false},
        {"BusXSendToMaster", "g", 'G', &AudioBus::sendToMaster, true},
        {"BusXSendToMasterOff", "G", 'G', &AudioBus::sendToMaster, false},
    };
    for (const Case& c : cases) {
        run(c.function, "", c.value);
        // Buses are numbered from A, so 'C' - 'A' gives bus 2.
        const AudioBus& bus = c.bus == 'M' ? audio().master : audio().buses.bus(c.bus - 'A');
        EXPECT_EQ(bus.*c.flag, c.expected) << c.function << " " << c.value;
    }
    // A copy, not a reference, so that the refused calls can be shown to have changed nothing.
    const ProductionAudio before = audio();
    // Mute refuses a letter that names no bus, while solo above falls back to bus A for the same
    // "z".
    EXPECT_EQ(errorOf("BusXAudioOff", "", "z"), "Invalid bus");
    EXPECT_EQ(errorOf("BusXAudioPluginOnOff", "", "h,1"), "Invalid bus");
    EXPECT_EQ(audio(), before);
}

TEST_F(BusFunctions, DelayAndVolumeTakeRelativeValuesWithinTheirRange)
{
    audio().buses.B.volume = 50;
    audio().buses.D.delayMs = 1950;
    struct Case {
        const char* function;
        const char* value;
        double AudioBus::*field;
        AudioBus& bus;
        double expected;
    };
    AudioBus& b = audio().buses.B;
    AudioBus& d = audio().buses.D;
    // B goes 50, 40, 100, stays at 100 for "nan" and "-inf", then 0 and 35. "-150" is a decrease
    // because the range starts at 0. D's delay goes from 1950 past the limit to 2000, then down to
    // 0.
    const Case cases[] = {
        {"SetBusBVolume", "-=10", &AudioBus::volume, b, 40},   {"SetBusBVolume", "250", &AudioBus::volume, b, 100},
        {"SetBusBVolume", "nan", &AudioBus::volume, b, 100},   {"SetBusBVolume", "-inf", &AudioBus::volume, b, 100},
        {"SetBusBVolume", "-150", &AudioBus::volume, b, 0},    {"SetBusBVolume", "+=35", &AudioBus::volume, b, 35},
        {"SetBusDDelay", "+=100", &AudioBus::delayMs, d, 2000}, {"SetBusDDelay", "-=2500", &AudioBus::delayMs, d, 0},
    };
    for (const Case& c : cases) {
        run(c.function, "", c.value);
        EXPECT_EQ(c.bus.*c.field, c.expected) << c.function << " " << c.value;
    }
}

TEST_F(BusFunctions, ABusVolumeFadeRampsTheBusOverItsDuration)
{
    // The input sounds at 0.5, and bus C starts at volume 100, which passes it on unchanged.
    const std::string key = soundingInput("Mic", 0.5f);
    run("AudioBusOn", key, "C");
    const auto busC = tap("BusC");
    EXPECT_NEAR(level(busC), 0.5f, 1e-6);

    const double start = clock->now;
    const std::int64_t serialBefore = engine->audioMix().mixSerial();
    // The value is the target volume, then the duration in milliseconds.
    run("SetBusCVolumeFade", "", "0,2000");
    ASSERT_EQ(engine->audioMix().valueFades().size(), 1u);
    for (const double at : {500.0, 1000.0, 1500.0}) {
        clock->runUntil(start + at);
        const double volume = audio().buses.C.volume;
        // The ramp falls 0.05 per millisecond, so the tolerance of 1.0 allows 20 ms. At 500 the
        // volume should be near 75.
        EXPECT_NEAR(volume, 100.0 * (1.0 - at / 2000.0), 1.0) << at;  // within a frame of the ramp
        // Gain is the fourth power of the volume. It is worked out from the volume actually
        // reached, so the ramp's tolerance does not blur the level check. Near volume 50 the gain
        // is about 0.0625 and the level about 0.031.
        const double gain = std::pow(volume / 100.0, 4);
        EXPECT_NEAR(level(busC), 0.5 * gain, 1e-4) << at;
    }
    EXPECT_GT(engine->audioMix().mixSerial(), serialBefore + 50);  // the ticks that moved it built the mix again
    // Goes 40 ms past the end so that the last tick has surely run. The volume must then be
    // exactly 0 and the fade gone from the list.
    clock->runUntil(start + 2040);
    EXPECT_EQ(audio().buses.C.volume, 0);
    EXPECT_TRUE(engine->audioMix().valueFades().empty());
    EXPECT_EQ(level(busC), 0.0f);
}

TEST_F(BusFunctions, ANewFadeReplacesTheRunningOneFromTheLevelReached)
{
    const double start = clock->now;
    run("SetBusCVolumeFade", "", "0,2000");
    clock->runUntil(start + 1000);
    // Read before the second call, since the new fade must start from this volume and not from the
    // first fade's start or target.
    const double reached = audio().buses.C.volume;
    run("SetBusCVolumeFade", "", "80,500");
    // Still one entry: a second fade on the same bus takes the first one's place.
    ASSERT_EQ(engine->audioMix().valueFades().size(), 1u);
    EXPECT_EQ(engine->audioMix().valueFades()[0].from, reached);
    EXPECT_EQ(engine->audioMix().valueFades()[0].to, 80);
    EXPECT_EQ(engine->audioMix().valueFades()[0].duration, 500);

    run("SetBusAVolumeFade");  // no value: to 0 over a second
    EXPECT_EQ(engine->audioMix().valueFades().back().to, 0);
    EXPECT_EQ(engine->audioMix().valueFades().back().duration, 1000);
    // The last entry still shows 1000, not 300, so bus A's running fade was not replaced either.
    // The two entries are bus C's fade and bus A's.
    run("SetBusAVolumeFade", "", "nan,300");  // a level nobody can hear starts nothing
    EXPECT_EQ(engine->audioMix().valueFades().back().duration, 1000);
    EXPECT_EQ(engine->audioMix().valueFades().size(), 2u);
}

TEST_F(BusFunctions, PlugInSwitchesAreOfferedToTheHostAndKeptInTheChain)
{
    std::vector<FunctionCall> offered;
    // Stands in for a plug-in host. It returns true for calls it takes and false for the rest, so
    // other functions are not swallowed.
    engine->functionHandlers().add([&](const std::string& name, const FunctionCall& call) {
        if (!name.starts_with("__Plugin"))
            return false;
        offered.push_back(call);
        return true;
    });
    audio().fx["master"].plugins = {pluginSlot("eq"), pluginSlot("limiter")};

    // Plug-ins are counted from 1 in the value and from 0 in the chain and in the offered call:
    // "2" switches plugins[1] and is offered with Index "1".
    run("MasterAudioPluginOnOff", "", "2");
    EXPECT_FALSE(audio().fx["master"].plugins[1].enabled);
    ASSERT_EQ(offered.size(), 1u);
    // The whole parameter map is compared, so an extra parameter would fail as well.
    EXPECT_EQ(offered[0].params, (std::map<std::string, std::string, std::less<>>{
                                     {"Function", "__PluginToggle"}, {"Target", "master"}, {"Index", "1"},
                                     {"Op", "PluginOnOff"}}));

    run("BusAAudioPluginShow", "", "1");
    EXPECT_EQ(offered.back().function(), "__PluginShow");
    // A bus's chain is kept under "bus:" and its letter, the master's under "master".
    EXPECT_EQ(offered.back().param("Target"), "bus:A");
    EXPECT_EQ(offered.back().param("Index"), "0");
    EXPECT_TRUE(audio().fx.contains("bus:A"));  // created, still empty

    // BusXAudio takes the plug-in number from the value's second field; on
    // the master it switches the plug-in, never the master's mute.
    run("BusXAudioPluginOff", "", "m,1");
    EXPECT_FALSE(audio().fx["master"].plugins[0].enabled);
    EXPECT_FALSE(audio().master.muted);
    run("BusXAudioPluginOn", "", "m");  // no second field: plug-in 1
    EXPECT_TRUE(audio().fx["master"].plugins[0].enabled);

    // A copy to compare with. The chain has two plug-ins, so 3 lies past its end and 0 before its
    // start.
    const auto chain = audio().fx["master"].plugins;
    run("MasterAudioPluginOff", "", "3");  // outside the chain: nothing
    run("MasterAudioPluginOff", "", "0");
    EXPECT_EQ(audio().fx["master"].plugins, chain);
}

TEST_F(BusFunctions, APlugInSwitchNoHostTakesIsNoError)
{
    audio().fx["bus:C"].plugins = {pluginSlot("gate")};
    // No handler is added in this test, so nothing takes the offered call. The call still succeeds
    // and the switch is stored in the chain.
    EXPECT_EQ(errorOf("BusXAudioPluginOff", "", "c,1"), "");
    EXPECT_FALSE(audio().fx["bus:C"].plugins[0].enabled);
}

TEST_F(BusFunctions, ChannelMixerEntriesGrowAtUnityAndAreChecked)
{
    const std::string key = addInput("Video", "Mic");
    // Reads the input anew at each use, so the checks see the list as the last call left it.
    const auto mixer = [&] { return input(key).audio.channelMixer; };
    run("SetVolumeChannelMixer3", key, "50");
    // Setting channel 3 on an empty list fills channels 1 and 2 with 100, so they sound as before.
    EXPECT_EQ(mixer(), (std::vector<double>{100, 100, 50}));
    run("SetVolumeChannelMixer", key, "2,-5");
    run("SetVolumeChannelMixer", key, "5,150");
    // "2,-5" is limited to 0. "5,150" adds channel 4 at 100 and limits channel 5 to 100.
    EXPECT_EQ(mixer(), (std::vector<double>{100, 0, 50, 100, 100}));
    run("SetVolumeChannelMixer1", key, "nan");  // changes nothing
    run("SetVolumeChannelMixer", key, "1,inf");
    EXPECT_EQ(mixer()[0], 100);
    // Every channel the Channel Mixer shows, past the catalogue's 16 names.
    run("SetVolumeChannelMixer", key, "64,25");
    run("SetVolumeChannelMixer17", key, "30");
    // Channel 64 has already grown the list to its full length, so setting channel 17 afterwards
    // replaces entry 16 and adds none.
    ASSERT_EQ(mixer().size(), 64u);
    EXPECT_EQ(mixer()[16], 30);
    EXPECT_EQ(mixer()[63], 25);

    struct Case {
        const char* function;
        const char* input;
        const char* value;
        const char* error;
    };
    // Channels run from 1 to 64. The 20-digit number does not fit an integer and must be refused,
    // not wrapped round to a channel that exists.
    const Case errors[] = {
        {"SetVolumeChannelMixer65", "", "50", "Invalid channel"},
        {"SetVolumeChannelMixer", "", "65,50", "Invalid channel"},
        {"SetVolumeChannelMixer", "", "0,50", "Invalid channel"},
        {"SetVolumeChannelMixer", "", "99999999999999999999,50", "Invalid channel"},
        {"SetVolumeChannelMixer65", "99", "50", "Invalid channel"},  // the channel is checked first
        {"SetVolumeChannelMixer2", "99", "50", "Input not found"},
    };
    const std::vector<double> before = mixer();
    for (const Case& c : errors)
        EXPECT_EQ(errorOf(c.function, c.input, c.value), c.error) << c.function << " " << c.value;
    // A refused call must neither change an entry nor lengthen the list.
    EXPECT_EQ(mixer(), before);
}

TEST_F(BusFunctions, BusSendLevelsNameABusThatExists)
{
    const std::string key = addInput("Video", "Mic");
    const auto sends = [&] { return input(key).audio.busVolume; };
    run("SetVolumeBusMixer", key, "b,30");
    run("SetVolumeBusMixerC", key, "150");
    run("SetVolumeBusMixer", key, "");
    run("SetVolumeBusMixerD", key, "nan");
    // The letter is stored as a capital and 150 is limited to 100. An empty value means the master
    // at 100. "nan" changes nothing and so leaves no entry for D.
    EXPECT_EQ(sends(), (std::map<std::string, double>{{"B", 30}, {"C", 100}, {"M", 100}}));
    EXPECT_EQ(errorOf("SetVolumeBusMixer", key, "z,30"), "Invalid bus");
    EXPECT_EQ(errorOf("SetVolumeBusMixerB", "99", "30"), "Input not found");
    EXPECT_EQ(sends().size(), 3u);
}

TEST_F(BusFunctions, SendLevelsAndBusesAreHeardOnTheBusTaps)
{
    const std::string key = soundingInput("Mic", 0.5f);
    run("AudioBusOn", key, "B");
    const auto busB = tap("BusB");
    const auto master = tap("Master");
    run("SetVolumeBusMixerB", key, "50");
    // A send of 50 has the gain 0.5 to the fourth power, 0.0625, which makes 0.03125 of the 0.5
    // input.
    EXPECT_NEAR(level(busB), 0.5 * 0.0625, 1e-6);
    // The send level belongs to bus B alone; the input's own way to the master stays at 0.5.
    EXPECT_NEAR(drain(*master).lastPeak[0], 0.5f, 1e-6);

    run("BusXAudioOff", "", "b");
    EXPECT_EQ(level(busB), 0.0f);
    run("BusXAudioOn", "", "b");
    run("BusXSendToMasterOn", "", "b");
    // 0.5 straight from the input and 0.03125 by way of bus B make 0.53125. The bus had to be
    // unmuted first to add its part.
    EXPECT_NEAR(level(master), 0.5 + 0.5 * 0.0625, 1e-6);  // the bus adds itself to the master
}

}  // namespace
}  // namespace kvn::test
