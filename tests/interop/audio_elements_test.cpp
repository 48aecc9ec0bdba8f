// The sound attributes of an Input element and the master and bus
// elements: what reads as what (fallbacks for texts that are no numbers),
// what a write leaves as it was, where new attributes and bus elements go.
#include "interop/audio_elements.h"

#include "model/app_settings.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// Reads into a fresh InputAudio, so what the attributes do not set shows the value for an absent
// one.
InputAudio readAudio(const QString& attributes) {
    InputAudio a;
    readInputAudio(parsedXml("<Input " + attributes + " />"), a);
    return a;
}

// Attribute names in the order they stand in the element, for the checks on where a write puts new
// ones.
QString names(const XNode& e) {
    QStringList out;
    for (const auto& [n, v] : e.attributes) out << n;
    return out.join(' ');
}

}  // namespace

TEST(AudioElements, ReadingTakesTheFallbacksOfAbsentAndUnreadableTexts) {
    const InputAudio bare = readAudio("");
    EXPECT_EQ(bare.volume, 100);
    EXPECT_EQ(bare.headphonesVolume, 100);
    EXPECT_EQ(bare.balance, 0);
    EXPECT_FALSE(bare.muted || bare.solo);
    EXPECT_EQ(bare.buses, BusRouting{});
    EXPECT_TRUE(bare.busVolume.empty());
    EXPECT_TRUE(bare.autoMix && bare.visibleInMixer);
    EXPECT_EQ(bare.channelMode, "All");

    // Volumes are fourth roots of the stored factor: 0.0625 is 0.5 to the fourth, which reads as
    // 50. Texts that give no finite number fall back to 100, and a negative factor reads as 0. In
    // the last row only C gets an entry: A reads as the default of 100 and M is unreadable.
    struct Case { const char* attributes; double volume; std::map<std::string, double> busVolume; };
    const Case cases[] = {
        {"VolumeF=\"0.0625\"", 50, {}},
        {"VolumeF=\"abc\"", 100, {}},
        {"VolumeF=\"NaN\"", 100, {}},
        {"VolumeF=\"1e400\"", 100, {}},
        {"VolumeF=\"-1\"", 0, {}},
        {"BusAVolumeF=\"1\" BusCVolumeF=\"0.0625\" BusMVolumeF=\"x\"", 100, {{"C", 50}}},
    };
    for (const Case& c : cases) {
        const InputAudio a = readAudio(c.attributes);
        EXPECT_NEAR(a.volume, c.volume, 1e-9) << c.attributes;
        // The sizes are compared as well because the loop below looks only at the expected letters
        // and would miss an entry too many.
        EXPECT_EQ(a.busVolume.size(), c.busVolume.size()) << c.attributes;
        for (const auto& [letter, v] : c.busVolume) EXPECT_NEAR(a.busVolume.at(letter), v, 1e-9) << c.attributes;
    }
    struct Mode { const char* channel; const char* mode; };
    // Only the code 1 selects separate channels; other numbers and plain words read as "All".
    for (const Mode& m : {Mode{"1", "SeparateMono"}, Mode{"0", "All"}, Mode{"7", "All"}, Mode{"-1", "All"}, Mode{"one", "All"}})
        EXPECT_EQ(readAudio(QString("AudioChannel=\"%1\"").arg(m.channel)).channelMode, m.mode) << m.channel;
}

TEST(AudioElements, EffectsReadFromTheirFactors) {
    // Thresholds are amplitude factors read as 20 times their decimal logarithm: 0.1 is -20 dB and
    // 0.001 is -60 dB. The bands are read although the equaliser is off, and the unreadable gain 9
    // makes no band.
    const InputAudio a = readAudio("AudioGain=\"0.5\" AudioCompressorEnabled=\"True\" AudioCompressorRatio=\"4\" "
                                   "AudioCompressorThreshold=\"0.1\" AudioNoiseGateEnabled=\"true\" AudioNoiseGateThreshold=\"0.001\" "
                                   "AudioEQEnabled=\"False\" AudioEQGainDB0=\"3\" AudioEQGainDB5=\"-6\" AudioEQGainDB9=\"NaN\"");
    EXPECT_EQ(a.gainDb, 0) << "factors below 1 are 0 dB";
    EXPECT_TRUE(a.compressor.enabled);
    EXPECT_EQ(a.compressor.ratio, 4);
    EXPECT_NEAR(a.compressor.threshold, -20, 1e-9);
    EXPECT_TRUE(a.gate.enabled);
    EXPECT_NEAR(a.gate.threshold, -60, 1e-9);
    EXPECT_FALSE(a.eq.enabled);
    // Has to stop the test on failure, because the lines below index both bands.
    ASSERT_EQ(a.eq.bands.size(), 2u) << "one band per gain that is not 0";
    EXPECT_EQ(a.eq.bands[0].type, "LowShelf");
    EXPECT_EQ(a.eq.bands[0].freq, 31);
    EXPECT_EQ(a.eq.bands[1].type, "Bell");
    EXPECT_EQ(a.eq.bands[1].freq, 1000);
    EXPECT_EQ(a.eq.bands[1].gain, -6);
    EXPECT_DOUBLE_EQ(a.eq.bands[1].q, 1.1);

    InputAudio kept;
    kept.eq.enabled = true;
    // A band at 440 Hz matches neither of the two frequencies read above, so it stands for
    // settings made on our side. The whole equaliser survives the read, its enabled flag included,
    // though the attribute says False.
    kept.eq.bands = {EqBand{.freq = 440}};
    const InputAudio before = kept;
    readAudioEffects(parsedXml("<Input AudioEQEnabled=\"False\" />"), kept);
    EXPECT_EQ(kept.eq, before.eq) << "a flat, switched-off equaliser leaves ours";
}

TEST(AudioElements, WritingKeepsTextsThatStillReadTheSame) {
    const QString base = "<Input VolumeF=\"0.0625\" BalanceF=\"0\" Muted=\"false\" BusMaster=\"True\" AudioCompressorEnabled=\"False\" "
                         "AudioGain=\"0.5\" AudioCompressorRatio=\"1\" AudioCompressorThreshold=\"0.1258925\" />";
    XNode e = parsedXml(base);
    InputAudio a;
    readInputAudio(e, a);
    // Written back with nothing changed, so a difference in the element comes from the write
    // itself. AudioGain does change: 0.5 was read as 0 dB, and the factor for 0 dB is 1.
    writeInputAudio(e, a);
    EXPECT_EQ(e.attribute("VolumeF"), "0.0625");
    EXPECT_EQ(e.attribute("Muted"), "false") << "a truth that reads the same keeps its text";
    EXPECT_EQ(e.attribute("AudioGain"), "1") << "0 dB goes back as 1";
    EXPECT_FALSE(e.hasAttribute("AudioNoiseGateThreshold")) << "-100 dB against an absent gate threshold";
    for (const char* letter : {"M", "A", "B", "C", "D", "E", "F", "G"})
        EXPECT_EQ(e.attribute(QString("Bus%1VolumeF").arg(letter)), "1") << "all eight bus volumes are written";

    a.volume = 100;
    a.busVolume["X"] = 10;
    // The attribute was left out while the threshold had its default; a changed one adds it, as 10
    // to the power of -60/20 = 0.001.
    a.gate.threshold = -60;
    // Gains go to fixed places by frequency, 1000 Hz to number 5 and 2000 Hz to number 6. The
    // second band fits by frequency but not by its q, so its gain of 5 is lost and 0 is written.
    a.eq.bands = {EqBand{.freq = 1000, .gain = 4, .q = 1.1}, EqBand{.freq = 2000, .gain = 5, .q = 2}};
    writeInputAudio(e, a);
    EXPECT_EQ(e.attribute("VolumeF"), "1");
    EXPECT_FALSE(e.hasAttribute("BusXVolumeF")) << "a letter that names no bus is not written";
    EXPECT_EQ(e.attribute("AudioNoiseGateThreshold"), "0.001");
    EXPECT_EQ(e.attribute("AudioEQGainDB5"), "4");
    EXPECT_EQ(e.attribute("AudioEQGainDB6"), "0") << "a band with another q has no place";

    XNode noEffects = parsedXml("<Input AudioGain=\"0.5\" AudioEQGainDB5=\"2\" />");
    // Differs from the element in gain and bands too, so the unchanged text shows that nothing at
    // all is written when the compressor attribute is absent.
    a.compressor.enabled = true;
    writeAudioEffects(noEffects, a);
    EXPECT_EQ(compactXml(noEffects), "<Input AudioGain=\"0.5\" AudioEQGainDB5=\"2\" />") << "no AudioCompressorEnabled: untouched";
}

TEST(AudioElements, WrittenNumbersAreFinite) {
    XNode e = parsedXml("<Input VolumeF=\"1\" BalanceF=\"0\" />");
    InputAudio a;
    a.balance = std::numeric_limits<double>::quiet_NaN();
    // The fourth power of this value is beyond the range of a double. The write stops at the
    // largest float, the number expected below, and does not store an infinity.
    a.headphonesVolume = 1e300;
    writeInputAudio(e, a);
    EXPECT_EQ(e.attribute("BalanceF"), "0") << "NaN writes nothing";
    EXPECT_EQ(e.attribute("HeadphonesVolumeF"), "3.402823E+38");
    // Goes over all attributes, including those the write added, and looks at the text as well as
    // at the parsed number.
    for (const auto& [n, v] : e.attributes) EXPECT_TRUE(std::isfinite(parseNumber(v, 0)) && v != "NaN" && !v.contains("Inf")) << n.toStdString();
}

TEST(AudioElements, BusFlagsAndChannelModeLandWhereTheVendorPutsThem) {
    XNode e = parsedXml("<Input VolumeF=\"1\" BusMaster=\"True\" AutoAudioMixing=\"True\" />");
    InputAudio a;
    readInputAudio(e, a);
    // Both flags are new to the element. They belong right after BusMaster, not at the end, while
    // BalanceF, which is also new, follows the attributes that were there.
    a.buses.A = a.buses.C = true;
    writeInputAudio(e, a);
    EXPECT_TRUE(names(e).startsWith("VolumeF BusMaster BusA BusC AutoAudioMixing BalanceF")) << names(e).toStdString();
    // Switching a bus off writes False in the same place and does not remove the attribute.
    a.buses.A = false;
    writeInputAudio(e, a);
    EXPECT_EQ(e.attributes[2].first, "BusA");
    EXPECT_EQ(e.attribute("BusA"), "False");

    // One gain against a gain per channel, in the place of the other form.
    XNode ch = parsedXml("<Input VolumeF=\"1\" MixerVisible=\"True\" AudioChannel=\"0\" AudioGain=\"1\" AudioPad=\"False\" />");
    readInputAudio(ch, a);
    a.channelMode = "SeparateMono";
    // 6 dB is written as the factor 10 to the power of 6/20, about 1.995262; the channel volume of
    // 50 becomes 0.0625 like any other volume.
    a.gainChannel2 = 6;
    a.volumeChannel1 = 50;
    writeInputAudio(ch, a);
    EXPECT_EQ(ch.attribute("AudioChannel"), "1");
    // The channel gains stand where the single gain stood, before AudioPad, and the channel
    // volumes go in before AudioChannel.
    EXPECT_TRUE(names(ch).contains("MixerVisible VolumeF1 VolumeF2 AudioChannel AudioGain1 AudioGain2 AudioPad")) << names(ch).toStdString();
    EXPECT_FALSE(ch.hasAttribute("AudioGain"));
    EXPECT_EQ(ch.attribute("AudioGain2"), "1.995262");
    EXPECT_EQ(ch.attribute("VolumeF1"), "0.0625");
    // The way back has to undo both: the single gain returns to its old place, and the gains and
    // volumes per channel are removed.
    a.channelMode = "All";
    writeInputAudio(ch, a);
    EXPECT_TRUE(names(ch).contains("AudioChannel AudioGain AudioPad")) << names(ch).toStdString();
    EXPECT_FALSE(ch.hasAttribute("AudioGain1") || ch.hasAttribute("VolumeF1"));
    a.channelMode = "Left";
    const QString before = compactXml(ch);
    writeInputAudio(ch, a);
    EXPECT_EQ(compactXml(ch), before) << "a mode the vendor has no code for changes nothing";
}

TEST(AudioElements, BusElementsOfTheShow) {
    // The master's gain of 2 and the "0" for Collapsed, where the master has "False", are there on
    // purpose: the first shows up again in a copied bus element, the second has to survive an
    // unchanged write as it is.
    const QString doc = "<XML><AudioMaster Volume=\"0.0625\" Muted=\"False\" Collapsed=\"False\" CustomTitle=\"\" SendToMaster=\"False\" "
                        "HeadphonesVolume=\"1\" AudioGain=\"2\" /><AudioMatrixPresets />"
                        "<AudioBusA Volume=\"1\" Muted=\"True\" Collapsed=\"0\" CustomTitle=\"Stream\" SendToMaster=\"False\" /><Other /></XML>";
    XNode root = parsedXml(doc);
    ProductionState show;
    readShowAudio(root, show);
    EXPECT_EQ(show.audio.master.volume, 50);
    EXPECT_TRUE(show.audio.buses.A.muted);
    EXPECT_EQ(show.audio.buses.A.name, "Stream");
    // Effects are kept by key, "master" for the master and "bus:" with the letter for a bus.
    EXPECT_TRUE(show.audio.fx.count("master") && show.audio.fx.count("bus:A"));

    AppSettings settings;
    writeShowAudio(root, show, settings);
    EXPECT_EQ(compactXml(root), doc) << "untouched, and no element for unused buses";
    EXPECT_FALSE(root.findChild("AudioBusA")->hasAttribute("Solo")) << "a bus element without Solo never gets one";

    show.inputs.resize(1);
    // Two ways in which a bus comes into use: C because an input is routed to it, E because its
    // own volume differs from the default. Each is enough to get an element.
    show.inputs[0].audio.buses.C = true;
    show.audio.buses.E.volume = 80;
    writeShowAudio(root, show, settings);
    QStringList order;
    for (const XNode& c : root.children) order << c.name;
    // New bus elements join the existing one in the order of their letters, ahead of what follows
    // it. Bus B and the others stay without an element.
    EXPECT_EQ(order.join(' '), "AudioMaster AudioMatrixPresets AudioBusA AudioBusC AudioBusE Other");
    const XNode& e = *root.findChild("AudioBusE");
    // 80 is written as 0.8 to the fourth, 0.4096. Only the rest is taken over from the master's
    // element; volume and title are the bus's own.
    EXPECT_EQ(e.attribute("Volume"), "0.4096");
    EXPECT_EQ(e.attribute("CustomTitle"), "");
    EXPECT_EQ(e.attribute("AudioGain"), "2") << "a copy of the master's element";
}
