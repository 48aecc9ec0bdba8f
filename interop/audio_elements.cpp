/*
 * Carries audio settings between the attributes of XML elements and the production model, for
 * input strips, buses and the master. Reading turns the file's gains into decibels or volumes,
 * where 100 stands for a gain of 1, and uses defaults for much that is absent. Writing edits the
 * elements in place and mostly touches only values that differ, so the rest keeps its text and
 * position. Strips and buses share one pair of effect templates, and the show-level functions find
 * each bus element and hand it to the bus functions. Only writeShowAudio adds elements.
 */
#include "interop/audio_elements.h"

#include "interop/conversions.h"
#include "interop/element_setters.h"

#include "model/app_settings.h"
#include "model/input_audio.h"
#include "model/production_audio.h"
#include "model/production_state.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn::vmixio {

namespace {

// Loops run to the terminating zero. The letters go into attribute names and serve as keys of the
// bus volumes.
constexpr const char kBusLetters[] = "MABCDEFG";
// The graphic equaliser's centre frequencies of AudioEQGainDB0 to 9.
constexpr double kEqFrequencies[10] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
constexpr double kEqQ = 1.1;

QString audioAttr(const char* n) { return QString::fromLatin1(n); }
bool hasAudioAttr(const XNode& e, const QString& n) { return e.hasAttribute(n); }
double audioNumber(const XNode& e, const QString& n, double fallback) { return finiteNumber(e.attribute(n), fallback); }
bool audioTruth(const XNode& e, const QString& n, bool fallback) { return parseBool(e.attribute(n), fallback); }
// The letter A with "VolumeF" gives "BusAVolumeF"; with an empty suffix it gives "BusA", the flag
// that sends an input to that bus.
QString busAttribute(char letter, const char* suffix) { return QStringLiteral("Bus") + QLatin1Char(letter) + audioAttr(suffix); }


// The effect fields are the same on an input strip and on a bus chain.
template <typename Fx>
void readEffectAttributes(const XNode& e, Fx& fx) {
    // Gain, ratio and thresholds are read only if present, so the model keeps its own value
    // otherwise. The switches have no such test and turn off when absent.
    if (hasAudioAttr(e, audioAttr("AudioGain"))) fx.gainDb = gainToDb(audioNumber(e, audioAttr("AudioGain"), 1), 0);
    fx.agc = audioTruth(e, audioAttr("AudioAGCEnabled"), false);
    fx.compressor.enabled = audioTruth(e, audioAttr("AudioCompressorEnabled"), false);
    if (hasAudioAttr(e, audioAttr("AudioCompressorRatio"))) fx.compressor.ratio = audioNumber(e, audioAttr("AudioCompressorRatio"), 1);
    if (hasAudioAttr(e, audioAttr("AudioCompressorThreshold"))) fx.compressor.threshold = gainToDb(audioNumber(e, audioAttr("AudioCompressorThreshold"), 1), -100);
    fx.gate.enabled = audioTruth(e, audioAttr("AudioNoiseGateEnabled"), false);
    if (hasAudioAttr(e, audioAttr("AudioNoiseGateThreshold"))) fx.gate.threshold = gainToDb(audioNumber(e, audioAttr("AudioNoiseGateThreshold"), 0), -100);
    const bool eqOn = audioTruth(e, audioAttr("AudioEQEnabled"), false);
    Json gains = Json::array();
    bool any = false;
    for (int i = 0; i < 10; ++i) {
        const double g = audioNumber(e, QStringLiteral("AudioEQGainDB%1").arg(i), 0);
        any = any || g != 0;
        gains.push_back(g);
    }
    // The equaliser is replaced only if it is on or has a gain other than 0, so a flat one that is
    // off leaves the model's bands alone. Gains set while it is off are still taken over.
    if (eqOn || any) fx.eq.read(Json{{"enabled", eqOn}, {"bands", gains}});
}

// Gain written for graphic band i: the last enabled band at its frequency
// with the graphic q; others have no place in the vendor's equaliser.
double graphicGain(const EqSettings& eq, int i) {
    // A band at 1000 Hz with q 1.1 and gain 3 gives 3 for i = 5. Moved to 1100 Hz it matches no
    // frequency, and i = 5 gives 0. The small tolerances absorb rounding.
    double gain = 0;
    for (const EqBand& b : eq.bands)
        if (b.enabled && std::abs(b.freq - kEqFrequencies[i]) <= 0.5 && std::abs(b.q - kEqQ) <= 0.01) gain = b.gain;
    return gain;
}

// A threshold attribute rewritten only when it reads more than 0.001 dB off.
void writeThreshold(XNode& e, const QString& n, double absentGain, double db) {
    // Compared in decibels, the unit of the model, so the rounding of a round trip does not alter
    // the file. An absent attribute counts as absentGain, which keeps it from being added while
    // the model holds just that value.
    if (std::abs(gainToDb(audioNumber(e, n, absentGain), -100) - db) > 0.001) setNumberAttributeIfChanged(e, n, dbToGain(db));
}

template <typename Fx>
void writeEffectAttributes(XNode& e, const Fx& fx) {
    // This attribute marks an element that carries effects; without it none of them are written,
    // whatever the model holds.
    if (!hasAudioAttr(e, audioAttr("AudioCompressorEnabled"))) return;
    // Written only where it stands: an element with a gain per channel has AudioGain1 and
    // AudioGain2 in its place, and adding this one would mix the two forms.
    if (hasAudioAttr(e, audioAttr("AudioGain"))) setNumberAttributeIfChanged(e, audioAttr("AudioGain"), dbToGain(fx.gainDb));
    setBoolAttributeIfChanged(e, audioAttr("AudioAGCEnabled"), fx.agc);
    setBoolAttributeIfChanged(e, audioAttr("AudioCompressorEnabled"), fx.compressor.enabled);
    setNumberAttributeIfChanged(e, audioAttr("AudioCompressorRatio"), fx.compressor.ratio);
    writeThreshold(e, audioAttr("AudioCompressorThreshold"), 1, fx.compressor.threshold);
    setBoolAttributeIfChanged(e, audioAttr("AudioNoiseGateEnabled"), fx.gate.enabled);
    writeThreshold(e, audioAttr("AudioNoiseGateThreshold"), 0, fx.gate.threshold);
    setBoolAttributeIfChanged(e, audioAttr("AudioEQEnabled"), fx.eq.enabled);
    for (int i = 0; i < 10; ++i) setNumberAttributeIfChanged(e, QStringLiteral("AudioEQGainDB%1").arg(i), graphicGain(fx.eq, i));
}

// Turns AudioChannel between one gain (AudioGain) and a gain per channel
// (AudioGain1, AudioGain2), keeping the gains where the other form stood.
void writeChannelMode(XNode& e, const InputAudio& a) {
    const bool separate = integerText(e.attribute(audioAttr("AudioChannel"))) == 1;
    // Any other mode in the model leaves the element in the form it has.
    if (a.channelMode == "All" || a.channelMode == "SeparateMono") {
        const bool want = a.channelMode == "SeparateMono";
        if (want != separate) {
            e.setAttribute(audioAttr("AudioChannel"), want ? QStringLiteral("1") : QStringLiteral("0"));
            if (want) {
                // The new attributes go in before the old one is removed, because the old one is
                // the anchor that fixes their place. The "1" only holds the place; the real gains
                // follow below.
                setAttributeAfter(e, audioAttr("AudioGain1"), QStringLiteral("1"), {audioAttr("AudioGain"), audioAttr("AudioChannel")});
                setAttributeAfter(e, audioAttr("AudioGain2"), QStringLiteral("1"), {audioAttr("AudioGain1")});
                e.removeAttribute(audioAttr("AudioGain"));
            } else {
                // This "1" holds the place too; writeEffectAttributes, which runs after this
                // function, puts in the real gain.
                setAttributeAfter(e, audioAttr("AudioGain"), QStringLiteral("1"), {audioAttr("AudioGain2"), audioAttr("AudioChannel")});
                e.removeAttribute(audioAttr("AudioGain1"));
                e.removeAttribute(audioAttr("AudioGain2"));
            }
        }
    }
    if (hasAudioAttr(e, audioAttr("AudioGain1"))) setNumberAttributeIfChanged(e, audioAttr("AudioGain1"), dbToGain(a.gainChannel1));
    if (hasAudioAttr(e, audioAttr("AudioGain2"))) setNumberAttributeIfChanged(e, audioAttr("AudioGain2"), dbToGain(a.gainChannel2));
    // Read again from the element, since the mode may have been changed above.
    if (e.attribute(audioAttr("AudioChannel")) == u"1") {
        // Placed after MixerVisible or VolumeF; a level that reads the same keeps its text.
        const auto level = [&](const char* n, double volume, const QStringList& anchors) {
            const double gain = volumeToGain(volume);
            // A gain that is not a number writes nothing and leaves the attribute as it was.
            if (!std::isnan(gain) && !(hasAudioAttr(e, audioAttr(n)) && sameNumberText(e.attribute(audioAttr(n)), gain)))
                setAttributeAfter(e, audioAttr(n), floatText(finiteValue(gain)), anchors);
        };
        level("VolumeF1", a.volumeChannel1, {audioAttr("MixerVisible"), audioAttr("VolumeF")});
        // Anchored on VolumeF1, so it has to come after the call that places it.
        level("VolumeF2", a.volumeChannel2, {audioAttr("VolumeF1")});
    } else {
        // With one gain for all channels there are no separate levels, so leftovers from the other
        // form go.
        e.removeAttribute(audioAttr("VolumeF1"));
        e.removeAttribute(audioAttr("VolumeF2"));
    }
}

}  // namespace

// The two types share only the names of their effect fields, not a base class, so these overloads
// each pick an instance of the template.
void readAudioEffects(const XNode& e, InputAudio& audio) { readEffectAttributes(e, audio); }
void readAudioEffects(const XNode& e, AudioFx& fx) { readEffectAttributes(e, fx); }
void writeAudioEffects(XNode& e, const InputAudio& audio) { writeEffectAttributes(e, audio); }
void writeAudioEffects(XNode& e, const AudioFx& fx) { writeEffectAttributes(e, fx); }

void readInputAudio(const XNode& e, InputAudio& a) {
    // Absent levels read as a gain of 1. Absent switches read as off, except the master send,
    // automatic mixing and mixer visibility, which read as on.
    a.volume = gainToVolume(audioNumber(e, audioAttr("VolumeF"), 1));
    a.balance = audioNumber(e, audioAttr("BalanceF"), 0);
    a.muted = audioTruth(e, audioAttr("Muted"), false);
    a.solo = audioTruth(e, audioAttr("Solo"), false);
    a.headphonesVolume = gainToVolume(audioNumber(e, audioAttr("HeadphonesVolumeF"), 1));
    a.buses.M = audioTruth(e, audioAttr("BusMaster"), true);
    // The master is skipped because its flag is spelt "BusMaster", read above, and not "BusM".
    for (const AudioBusId bus : kMixBuses)
        if (!bus.isMaster()) a.buses.to(bus) = audioTruth(e, busAttribute(bus.letter(), ""), false);
    a.busVolume.clear();
    for (const char* l = kBusLetters; *l; ++l) {
        const double v = gainToVolume(audioNumber(e, busAttribute(*l, "VolumeF"), 1));
        // Only volumes away from 100 are stored, so a missing key means 100; writeInputAudio
        // relies on the same rule. Clearing the map first drops entries of an earlier read.
        if (std::abs(v - 100) > 1e-6) a.busVolume[std::string(1, *l)] = v;
    }
    a.autoMix = audioTruth(e, audioAttr("AutoAudioMixing"), true);
    a.soloPfl = audioTruth(e, audioAttr("SoloPFLMode"), false);
    a.stripCollapsed = audioTruth(e, audioAttr("MixerCollapsed"), false);
    a.visibleInMixer = audioTruth(e, audioAttr("MixerVisible"), true);
    a.delayMs = audioNumber(e, audioAttr("AudioDelay"), 0);
    a.pad20 = audioTruth(e, audioAttr("AudioPad"), false);
    a.channelMode = integerText(e.attribute(audioAttr("AudioChannel"))) == 1 ? "SeparateMono" : "All";
    // The channel gains and levels exist only in the separate form; where they are absent the
    // model keeps its values.
    if (hasAudioAttr(e, audioAttr("AudioGain1"))) a.gainChannel1 = gainToDb(audioNumber(e, audioAttr("AudioGain1"), 1), 0);
    if (hasAudioAttr(e, audioAttr("AudioGain2"))) a.gainChannel2 = gainToDb(audioNumber(e, audioAttr("AudioGain2"), 1), 0);
    if (hasAudioAttr(e, audioAttr("VolumeF1"))) a.volumeChannel1 = gainToVolume(audioNumber(e, audioAttr("VolumeF1"), 1));
    if (hasAudioAttr(e, audioAttr("VolumeF2"))) a.volumeChannel2 = gainToVolume(audioNumber(e, audioAttr("VolumeF2"), 1));
    readAudioEffects(e, a);
}

void writeInputAudio(XNode& e, const InputAudio& a) {
    setNumberAttributeIfChanged(e, audioAttr("VolumeF"), volumeToGain(a.volume));
    setNumberAttributeIfChanged(e, audioAttr("BalanceF"), a.balance);
    setBoolAttributeIfChanged(e, audioAttr("Muted"), a.muted);
    setBoolAttributeIfChanged(e, audioAttr("Solo"), a.solo);
    setNumberAttributeIfChanged(e, audioAttr("HeadphonesVolumeF"), volumeToGain(a.headphonesVolume));
    setBoolAttributeIfChanged(e, audioAttr("BusMaster"), a.buses.M);
    // Set bus flags stand together after BusMaster in letter order.
    QString anchor = audioAttr("BusMaster");
    for (const AudioBusId bus : kMixBuses) {
        if (bus.isMaster()) continue;
        const QString n = busAttribute(bus.letter(), "");
        // With A and C set, BusA goes after BusMaster and BusC after BusA, as the anchor moves to
        // each flag that is set. A cleared flag becomes "False" if it is there and is not added if
        // it is absent.
        if (a.buses.to(bus)) {
            setAttributeAfter(e, n, QStringLiteral("True"), {anchor, audioAttr("BusMaster")});
            anchor = n;
        } else if (hasAudioAttr(e, n)) {
            e.setAttribute(n, QStringLiteral("False"));
        }
    }
    for (const char* l = kBusLetters; *l; ++l) {
        const auto it = a.busVolume.find(std::string(1, *l));
        // A bus without an entry is written as 100, the value the reader left out.
        setNumberAttributeIfChanged(e, busAttribute(*l, "VolumeF"), volumeToGain(it == a.busVolume.end() ? 100 : it->second));
    }
    setBoolAttributeIfChanged(e, audioAttr("AutoAudioMixing"), a.autoMix);
    // From here on, an attribute that the element lacks is not added; its model value is written
    // only where the attribute already stands.
    if (hasAudioAttr(e, audioAttr("SoloPFLMode"))) setBoolAttributeIfChanged(e, audioAttr("SoloPFLMode"), a.soloPfl);
    if (hasAudioAttr(e, audioAttr("MixerCollapsed"))) setBoolAttributeIfChanged(e, audioAttr("MixerCollapsed"), a.stripCollapsed);
    if (hasAudioAttr(e, audioAttr("MixerVisible"))) setBoolAttributeIfChanged(e, audioAttr("MixerVisible"), a.visibleInMixer);
    if (hasAudioAttr(e, audioAttr("AudioDelay"))) setNumberAttributeIfChanged(e, audioAttr("AudioDelay"), a.delayMs);
    if (hasAudioAttr(e, audioAttr("AudioPad"))) setBoolAttributeIfChanged(e, audioAttr("AudioPad"), a.pad20);
    // Must come before the effects: a change of form adds AudioGain with a stand-by value or
    // removes it, and writeAudioEffects then fills it in only if it is there.
    if (hasAudioAttr(e, audioAttr("AudioChannel"))) writeChannelMode(e, a);
    writeAudioEffects(e, a);
}

void readBusAudio(const XNode& e, AudioBus& bus, AudioFx& fx) {
    bus.volume = gainToVolume(audioNumber(e, audioAttr("Volume"), 1));
    bus.muted = audioTruth(e, audioAttr("Muted"), false);
    bus.collapsed = audioTruth(e, audioAttr("Collapsed"), false);
    bus.name = e.attribute(audioAttr("CustomTitle")).toStdString();
    bus.sendToMaster = audioTruth(e, audioAttr("SendToMaster"), false);
    // Without the attribute the bus keeps the solo state it has, whereas the switches above fall
    // back to off.
    if (hasAudioAttr(e, audioAttr("Solo"))) bus.solo = audioTruth(e, audioAttr("Solo"), false);
    readAudioEffects(e, fx);
}

// Counterpart of readBusAudio. Solo is again written only where the element has it, and the
// effects only where the element carries them.
void writeBusAudio(XNode& e, const AudioBus& bus, const AudioFx& fx) {
    setNumberAttributeIfChanged(e, audioAttr("Volume"), volumeToGain(bus.volume));
    setBoolAttributeIfChanged(e, audioAttr("Muted"), bus.muted);
    setBoolAttributeIfChanged(e, audioAttr("Collapsed"), bus.collapsed);
    setAttributeIfChanged(e, audioAttr("CustomTitle"), QString::fromStdString(bus.name));
    setBoolAttributeIfChanged(e, audioAttr("SendToMaster"), bus.sendToMaster);
    if (hasAudioAttr(e, audioAttr("Solo"))) setBoolAttributeIfChanged(e, audioAttr("Solo"), bus.solo);
    writeAudioEffects(e, fx);
}

namespace {

QString busElementName(const AudioBusId bus) { return QStringLiteral("AudioBus") + QLatin1Char(bus.letter()); }

// Decides whether a bus without an element is worth adding one for: it has an output device, one
// of its strip values differs from the default, or some input is sent to it.
bool busInUse(const AudioBusId bus, const ProductionState& show, const AppSettings& settings) {
    if (settings.audioOutputs.output(bus).device != "None") return true;
    const AudioBus& b = show.audio.bus(bus);
    if (b.volume != 100 || b.muted || b.solo || b.sendToMaster || b.collapsed || !b.name.empty()) return true;
    for (const InputState& in : show.inputs)
        if (in.audio.buses.to(bus)) return true;
    return false;
}

const AudioFx& fxOf(const ProductionState& show, const AudioBusId bus) {
    // Returned by reference for a bus without stored effects, so it has to outlive the call. Using
    // find() on the constant show also avoids adding an entry.
    static const AudioFx none;
    const auto it = show.audio.fx.find(bus.stripKey());
    return it == show.audio.fx.end() ? none : it->second;
}

}  // namespace

void readShowAudio(const XNode& root, ProductionState& show) {
    if (const XNode* master = root.findChild(audioAttr("AudioMaster"))) {
        // The index operator creates the effects entry if there is none, so each element found
        // leaves one in the map. Without an AudioMaster element the master and the headphones
        // volume stay as they were.
        readBusAudio(*master, show.audio.master, show.audio.fx[AudioBusId::Master.stripKey()]);
        show.audio.headphonesVolume = gainToVolume(audioNumber(*master, audioAttr("HeadphonesVolume"), 1));
    }
    for (const AudioBusId bus : kMixBuses)
        if (const XNode* e = bus.isMaster() ? nullptr : root.findChild(busElementName(bus)))
            readBusAudio(*e, show.audio.bus(bus), show.audio.fx[bus.stripKey()]);
}

void writeShowAudio(XNode& root, const ProductionState& show, const AppSettings& settings) {
    if (XNode* master = root.findChild(audioAttr("AudioMaster"))) {
        writeBusAudio(*master, show.audio.master, fxOf(show, AudioBusId::Master));
        setNumberAttributeIfChanged(*master, audioAttr("HeadphonesVolume"), volumeToGain(show.audio.headphonesVolume));
    }
    // New bus elements go after the matrix presets, or after the master if there are none. Without
    // a master nothing is inserted, so a position of -1 is never used.
    int anchor = root.childIndex(audioAttr("AudioMatrixPresets"));
    if (anchor < 0) anchor = root.childIndex(audioAttr("AudioMaster"));
    for (const AudioBusId bus : kMixBuses) {
        if (bus.isMaster()) continue;
        // Looked up afresh for each bus, because an insertion shifts the children behind it.
        int at = root.childIndex(busElementName(bus));
        if (at < 0 && busInUse(bus, show, settings)) {
            if (const XNode* master = root.findChild(audioAttr("AudioMaster"))) {
                // A new bus starts as a copy of the master, which brings the effect attributes
                // that writeEffectAttributes needs to find. It must be a copy and not a reference,
                // since inserting into the children can move the master in memory.
                XNode copy = *master;
                copy.name = busElementName(bus);
                // Resets what belongs to the master's own strip; writeBusAudio below then writes
                // the values of the bus.
                static const std::pair<const char*, const char*> fresh[] = {
                    {"Volume", "1"}, {"Muted", "False"}, {"Collapsed", "False"}, {"CustomTitle", ""}, {"SendToMaster", "False"}};
                for (const auto& [n, v] : fresh) copy.setAttribute(audioAttr(n), QString::fromLatin1(v));
                at = anchor + 1;
                root.children.insert(root.children.begin() + at, std::move(copy));
            }
        }
        if (at < 0) continue;
        writeBusAudio(root.children[at], show.audio.bus(bus), fxOf(show, bus));
        // The next new bus goes right behind this one, existing or new. If A exists and B is
        // added, B lands directly after A, which keeps the order of kMixBuses.
        anchor = at;
    }
}

}  // namespace kvn::vmixio
