/*
 * Pins the texts and numbers that stand for an audio bus, and how strictly each parser reads them.
 * The first test writes sample buses in every form of its table and reads most forms back; the
 * second feeds the parsers near misses, to fix which take any letter case, which fall back to a
 * default and which give nothing. The last uses the id as a selector into routing, production and
 * output records. The tests share no state.
 */
#include "model/audio_bus_id.h"

#include "model/audio_settings.h"
#include "model/production_audio.h"

#include <gtest/gtest.h>

namespace kvn {

// Every spelling of every bus: these texts are in preset files, the XML and
// JSON states, function names and tap names, so each must stay as it is.
TEST(AudioBusId, TextsOfEveryBus)
{
    // The forms differ only in case and punctuation, as "BusA", "bus:A", "busA", "A" and "Bus A"
    // do, so a mix-up is easy to miss without this table.
    const struct {
        AudioBusId bus;
        char letter;
        const char* tap;
        const char* strip;
        const char* element;
        const char* output;
        const char* display;
        // Counts the master as 0, so A is 1 and G is 7.
        int mixIndex;
        // Counts the lettered buses alone, one less than mixIndex: D has 4 and 3. The master is
        // none of them and gives -1.
        int busIndex;
    } cases[] = {
        {AudioBusId::Master, 'M', "Master", "master", "master", "master", "Master", 0, -1},
        {AudioBusId::A, 'A', "BusA", "bus:A", "busA", "A", "Bus A", 1, 0},
        {AudioBusId::D, 'D', "BusD", "bus:D", "busD", "D", "Bus D", 4, 3},
        {AudioBusId::G, 'G', "BusG", "bus:G", "busG", "G", "Bus G", 7, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tap);
        EXPECT_EQ(c.bus.letter(), c.letter);
        EXPECT_EQ(c.bus.letterText(), std::string(1, c.letter));
        EXPECT_EQ(c.bus.tapName(), c.tap);
        EXPECT_EQ(c.bus.stripKey(), c.strip);
        EXPECT_EQ(c.bus.elementName(), c.element);
        // A meter has the same name as the element, so both are checked against one column.
        EXPECT_EQ(c.bus.meterName(), c.element);
        EXPECT_EQ(c.bus.outputName(), c.output);
        EXPECT_EQ(c.bus.displayName(), c.display);
        EXPECT_EQ(c.bus.mixIndex(), c.mixIndex);
        EXPECT_EQ(c.bus.busIndex(), c.busIndex);
        EXPECT_EQ(c.bus.isMaster(), c.letter == 'M');
        // Each text reads back as the bus it came from.
        EXPECT_EQ(AudioBusId::fromLetter(c.letter), c.bus);
        EXPECT_EQ(AudioBusId::fromTapName(c.tap), c.bus);
        EXPECT_EQ(AudioBusId::fromTapNameAnyCase(c.tap), c.bus);
        EXPECT_EQ(AudioBusId::fromDisplayName(c.display), c.bus);
        EXPECT_EQ(AudioBusId::fromStripKey(c.strip), c.bus);
        EXPECT_EQ(AudioBusId::fromOutputName(c.output), c.bus);
        EXPECT_EQ(AudioBusId::fromMixIndex(c.mixIndex), c.bus);
    }
    // The place in kMixBuses is the mix index, so a position in it can be used as one.
    for (std::size_t i = 0; i < kMixBuses.size(); ++i)
        EXPECT_EQ(kMixBuses[i].mixIndex(), int(i));
    // This list starts at A: the master is not its first entry, as it is in kMixBuses.
    EXPECT_EQ(kAudioBuses.front(), AudioBusId::A);
    EXPECT_EQ(kAudioBuses.back(), AudioBusId::G);
}

TEST(AudioBusId, ParsersKeepTheirLeniency)
{
    using Bus = std::optional<AudioBusId>;
    const Bus none;
    // Letters: exact, or in either case.
    const std::tuple<char, Bus, Bus> letters[] = {
        {'M', AudioBusId::Master, AudioBusId::Master}, {'C', AudioBusId::C, AudioBusId::C},
        {'m', none, AudioBusId::Master},               {'g', none, AudioBusId::G},
        {'H', none, none},                             {'X', none, none},
        {'\0', none, none},
    };
    // For 'm' the exact parser gives nothing and the other the master. The letter is printed as a
    // number because '\0' cannot be shown.
    for (const auto& [letter, exact, anyCase] : letters) {
        EXPECT_EQ(AudioBusId::fromLetter(letter), exact) << int(letter);
        EXPECT_EQ(AudioBusId::fromLetterAnyCase(letter), anyCase) << int(letter);
    }
    // The defaults of a letter that names no bus: the master, or bus A.
    const std::tuple<char, AudioBusId, AudioBusId> defaults[] = {
        {'B', AudioBusId::B, AudioBusId::B}, {'M', AudioBusId::Master, AudioBusId::A},
        {'x', AudioBusId::Master, AudioBusId::A}, {'H', AudioBusId::Master, AudioBusId::A},
        {'b', AudioBusId::Master, AudioBusId::A},
    };
    // 'M' is the master for the first function, but the second knows only lettered buses and gives
    // A. Neither ignores case: 'b' gets the defaults, not bus B.
    for (const auto& [letter, orMaster, orA] : defaults) {
        EXPECT_EQ(AudioBusId::fromLetterOrMaster(letter), orMaster) << letter;
        EXPECT_EQ(AudioBusId::busFromLetterOrA(letter), orA) << letter;
    }
    // Tap names: "Bus" and any one character is a bus output, the master for
    // a character that is no bus letter.
    const std::pair<const char*, Bus> taps[] = {
        {"BusM", AudioBusId::Master}, {"BusX", AudioBusId::Master}, {"Busa", AudioBusId::Master},
        {"master", none},             {"Bus", none},                {"BusAB", none},
        {"Bus A", none},              {"Headphones", none},
    };
    // The length decides first: "BusX" has one character after "Bus" and falls back to the master,
    // while "Bus" and "BusAB" give nothing. "Busa" is the master too, not bus A.
    for (const auto& [name, bus] : taps)
        EXPECT_EQ(AudioBusId::fromTapName(name), bus) << name;
    // Tap names as callers write them: any letter case, but only bus letters.
    const std::pair<const char*, Bus> anyCase[] = {
        {"master", AudioBusId::Master}, {"MASTER", AudioBusId::Master}, {"busc", AudioBusId::C},
        {"BUSG", AudioBusId::G},        {"bUsM", AudioBusId::Master},   {"BusX", none},
        {"BusH", none},                 {"Bus", none},                  {"Bus A", none},
        {"BusAB", none},                {"", none},                     {"Headphones", none},
    };
    // Not interchangeable with fromTapName: "BusX" is the master there and nothing here.
    for (const auto& [name, bus] : anyCase)
        EXPECT_EQ(AudioBusId::fromTapNameAnyCase(name), bus) << name;
    // Display names: exactly "Master" or "Bus " and a letter; "Bus M" is the
    // master as "BusM" is.
    const std::pair<const char*, Bus> shown[] = {
        {"Bus M", AudioBusId::Master}, {"Bus a", none},  {"Bus X", none},  {"bus A", none}, {"BusA", none},
        {"Bus  A", none},              {"Bus A ", none}, {"master", none}, {"Bus ", none},  {"", none},
    };
    // "Bus M" is read but not written, as displayName() gives "Master" for that bus.
    for (const auto& [name, bus] : shown)
        EXPECT_EQ(AudioBusId::fromDisplayName(name), bus) << name;
    // The master's key is "master" alone, so "bus:M" is refused although "Bus M" is a display name
    // that is read.
    for (const char* key : {"Master", "bus:M", "bus:a", "bus:", "busA", "bus:AB", "headphones"})
        EXPECT_EQ(AudioBusId::fromStripKey(key), none) << key;
    for (const char* name : {"M", "Master", "a", "H", "", "AB", "headphones"})
        EXPECT_EQ(AudioBusId::fromOutputName(name), none) << name;
    // The neighbours of the range 0 to 7. As -1 is also the master's busIndex, passing that here
    // by mistake gives no bus.
    for (const int index : {-1, 8})
        EXPECT_EQ(AudioBusId::fromMixIndex(index), none) << index;
}

TEST(AudioBusId, SelectsItsRecords)
{
    BusRouting routing;
    routing.M = false;
    routing.B = true;
    EXPECT_TRUE(routing.to(AudioBusId::B));
    EXPECT_FALSE(routing.to(AudioBusId::A));
    EXPECT_FALSE(routing.to(AudioBusId::Master));
    // to() gives a reference on a routing that is not const, so the assignment must reach the
    // member G.
    routing.to(AudioBusId::G) = true;
    EXPECT_TRUE(routing.G);

    ProductionAudio audio;
    AudioOutputs outputs;
    // Filled by index and read back by id, each bus with its own letter, so two swapped buses
    // would show. The master has no index here and is checked on its own below.
    for (const AudioBusId bus : kAudioBuses) {
        audio.buses.bus(bus.busIndex()).name = bus.letterText();
        outputs.buses.bus(bus.busIndex()).virtualCable = bus.letterText();
    }
    for (const AudioBusId bus : kAudioBuses) {
        EXPECT_EQ(audio.bus(bus).name, bus.letterText());
        EXPECT_EQ(outputs.output(bus).virtualCable, bus.letterText());
    }
    // Addresses are compared, not values: the id must select the master record itself, so that a
    // change made through it is kept.
    EXPECT_EQ(&audio.bus(AudioBusId::Master), &audio.master);
    EXPECT_EQ(&outputs.output(AudioBusId::Master), &outputs.master);
}

}  // namespace kvn
