// The activator publication: entries for every input and for the show,
// announced when new or changed, in key order, and readable afterwards.
#include "engine_fixture.h"

#include <QSignalSpy>

namespace kvn::test {
namespace {

// Each test starts with four inputs numbered 1 to 4 in the order they are added, so keys[n] is the
// input that the published entries call n + 1.
class Activators : public EngineFixture {
protected:
    void SetUp() override
    {
        store.state.inputs.clear();
        for (const char* title : {"One", "Two", "Three", "Four"})
            keys.push_back(addInput("Video", title));
    }

    // The entries announced by one publication, as "event|input=value".
    std::vector<std::string> publish()
    {
        // The spy is made just before the publication and lives for one call, so the list holds
        // the signals of that publication alone.
        QSignalSpy spy(engine.get(), &Engine::acts);
        engine->tally().publishActs();
        std::vector<std::string> announced;
        for (const QList<QVariant>& args : spy)
            announced.push_back(args[0].toString().toStdString() + "|" + std::to_string(args[1].toInt()) + "=" +
                                args[2].toString().toStdString());
        return announced;
    }
    std::string value(const std::string& event, int input) { return engine->tally().activatorValue(event, input); }

    std::vector<std::string> keys;
};

using Announced = std::vector<std::string>;

TEST_F(Activators, FirstPublicationAnnouncesEverythingInKeyOrderThenOnlyChanges)
{
    const Announced first = publish();
    // 112 + 8 + 9 + 21 = 150 entries; a fifth input in the setup would change the sum.
    EXPECT_EQ(first.size(), 4 * 28 + 8 + 9 + 7 * 3);
    // This compares texts, which agrees with number order only while input numbers have one digit:
    // "Input|10=0" would sort before "Input|2=0".
    EXPECT_TRUE(std::ranges::is_sorted(first));
    EXPECT_TRUE(publish().empty());  // nothing changed

    store.state.active = keys[2];
    store.state.preview = keys[2];
    input(keys[0]).audio.volume = 50;
    input(keys[1]).audio.muted = true;
    store.state.audio.buses.C.volume = 0;
    store.state.audio.master.muted = true;
    // One running stream, here index 3, is enough to turn the Streaming entry under number 0 to 1.
    store.state.outputsStatus.streaming[3] = true;
    // Byte order: "|" sorts after the letters.
    EXPECT_EQ(publish(), (Announced{"BusCVolume|0=0.00", "InputAudio|2=0", "InputPreview|3=1", "InputVolume|1=0.50",
                                    "Input|3=1", "MasterAudio|0=0", "Streaming|0=1"}));
    EXPECT_EQ(value("Input", 3), "1");
    EXPECT_EQ(value("InputVolume", 2), "1.00");
    // An entry that does not exist reads as empty text, which differs from "0".
    EXPECT_EQ(value("Input", 99), "");
    EXPECT_EQ(value("Recording", 0), "0");
    store.state.outputsStatus.recording = true;
    publish();
    EXPECT_EQ(value("Recording", 0), "1");
}

TEST_F(Activators, OverlaysDynamicSlotsAndMixesPerInput)
{
    const std::string second = addInput("Mix", "Mix 2");
    const std::string third = addInput("Mix", "Mix 3");
    input(second).mix = MixState{};
    input(third).mix = MixState{.preview = keys[0], .active = keys[3]};
    // Slots count from 0 here and from 1 in the event names, so overlays[2] is Overlay3 and
    // dynamic.input[1] is InputDynamic2. An overlay in phase "out" still reads 1, while phase
    // "off" reads 0 even with an input set.
    store.state.overlays[2] = {.input = keys[1], .phase = "out"};
    store.state.overlays[4] = {.input = keys[0], .phase = "off"};
    store.state.dynamic.input[1] = keys[2];
    publish();
    EXPECT_EQ(value("InputMix3", 4), "1");
    EXPECT_EQ(value("InputPreviewMix3", 1), "1");
    EXPECT_EQ(value("InputMix2", 4), "0");
    EXPECT_EQ(value("Overlay3", 2), "1");
    EXPECT_EQ(value("Overlay3Any", 0), "1");
    EXPECT_EQ(value("Overlay5", 1), "0");
    EXPECT_EQ(value("Overlay5Any", 0), "0");
    EXPECT_EQ(value("InputDynamic2", 3), "1");
}

TEST_F(Activators, RenumberingAnnouncesWhatMovedAndDropsWhatIsGone)
{
    store.state.active = keys[0];
    publish();
    // Input One moves to the end: numbers 1-3 now hold Two, Three, Four.
    store.patch([](ProductionState& show) { std::rotate(show.inputs.begin(), show.inputs.begin() + 1, show.inputs.end()); }, true);
    store.renumberInputs();
    // Entries are compared by number, not by input: One is still active, yet number 1 now holds
    // Two and falls to 0 while number 4 rises to 1. Numbers 2 and 3 keep their values and stay
    // silent.
    EXPECT_EQ(publish(), (Announced{"Input|1=0", "Input|4=1"}));
    store.patch([](ProductionState& show) { show.inputs.pop_back(); }, true);
    EXPECT_TRUE(publish().empty());  // input 4's entries went without a word
    EXPECT_EQ(value("Input", 4), "");
}

}  // namespace
}  // namespace kvn::test
