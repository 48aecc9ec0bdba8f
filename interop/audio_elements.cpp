#include "interop/audio_elements.h"

#include "interop/conversions.h"
#include "interop/element_setters.h"

#include "model/app_settings.h"
#include "model/input_audio.h"
#include "model/production_audio.h"
#include "model/production_state.h"

#include <cmath>

namespace kvn::vmixio {

namespace {

constexpr const char kLetters[] = "MABCDEFG";
// The graphic equaliser's centre frequencies of AudioEQGainDB0 to 9.
constexpr double kEqFrequencies[10] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
constexpr double kEqQ = 1.1;

QString name(const char* n) { return QString::fromLatin1(n); }
bool has(const XNode& e, const QString& n) { return e.hasAttribute(n); }
double number(const XNode& e, const QString& n, double fallback) { return finiteNumber(e.attribute(n), fallback); }
bool truth(const XNode& e, const QString& n, bool fallback) { return parseBool(e.attribute(n), fallback); }
QString busAttribute(char letter, const char* suffix) { return QStringLiteral("Bus") + QLatin1Char(letter) + name(suffix); }


// The effect fields are the same on an input strip and on a bus chain.
template <typename Fx>
void readEffects(const XNode& e, Fx& fx) {
    if (has(e, name("AudioGain"))) fx.gainDb = gainToDb(number(e, name("AudioGain"), 1), 0);
    fx.agc = truth(e, name("AudioAGCEnabled"), false);
    fx.compressor.enabled = truth(e, name("AudioCompressorEnabled"), false);
    if (has(e, name("AudioCompressorRatio"))) fx.compressor.ratio = number(e, name("AudioCompressorRatio"), 1);
    if (has(e, name("AudioCompressorThreshold"))) fx.compressor.threshold = gainToDb(number(e, name("AudioCompressorThreshold"), 1), -100);
    fx.gate.enabled = truth(e, name("AudioNoiseGateEnabled"), false);
    if (has(e, name("AudioNoiseGateThreshold"))) fx.gate.threshold = gainToDb(number(e, name("AudioNoiseGateThreshold"), 0), -100);
    const bool eqOn = truth(e, name("AudioEQEnabled"), false);
    Json gains = Json::array();
    bool any = false;
    for (int i = 0; i < 10; ++i) {
        const double g = number(e, QStringLiteral("AudioEQGainDB%1").arg(i), 0);
        any = any || g != 0;
        gains.push_back(g);
    }
    if (eqOn || any) fx.eq.read(Json{{"enabled", eqOn}, {"bands", gains}});
}

// Gain written for graphic band i: the last enabled band at its frequency
// with the graphic q; others have no place in the vendor's equaliser.
double graphicGain(const EqSettings& eq, int i) {
    double gain = 0;
    for (const EqBand& b : eq.bands)
        if (b.enabled && std::abs(b.freq - kEqFrequencies[i]) <= 0.5 && std::abs(b.q - kEqQ) <= 0.01) gain = b.gain;
    return gain;
}

// A threshold attribute rewritten only when it reads more than 0.001 dB off.
void writeThreshold(XNode& e, const QString& n, double absentGain, double db) {
    if (std::abs(gainToDb(number(e, n, absentGain), -100) - db) > 0.001) setNumberAttributeIfChanged(e, n, dbToGain(db));
}

template <typename Fx>
void writeEffects(XNode& e, const Fx& fx) {
    if (!has(e, name("AudioCompressorEnabled"))) return;
    if (has(e, name("AudioGain"))) setNumberAttributeIfChanged(e, name("AudioGain"), dbToGain(fx.gainDb));
    setBoolAttributeIfChanged(e, name("AudioAGCEnabled"), fx.agc);
    setBoolAttributeIfChanged(e, name("AudioCompressorEnabled"), fx.compressor.enabled);
    setNumberAttributeIfChanged(e, name("AudioCompressorRatio"), fx.compressor.ratio);
    writeThreshold(e, name("AudioCompressorThreshold"), 1, fx.compressor.threshold);
    setBoolAttributeIfChanged(e, name("AudioNoiseGateEnabled"), fx.gate.enabled);
    writeThreshold(e, name("AudioNoiseGateThreshold"), 0, fx.gate.threshold);
    setBoolAttributeIfChanged(e, name("AudioEQEnabled"), fx.eq.enabled);
    for (int i = 0; i < 10; ++i) setNumberAttributeIfChanged(e, QStringLiteral("AudioEQGainDB%1").arg(i), graphicGain(fx.eq, i));
}

// Turns AudioChannel between one gain (AudioGain) and a gain per channel
// (AudioGain1, AudioGain2), keeping the gains where the other form stood.
void writeChannelMode(XNode& e, const InputAudio& a) {
    const bool separate = integerText(e.attribute(name("AudioChannel"))) == 1;
    if (a.channelMode == "All" || a.channelMode == "SeparateMono") {
        const bool want = a.channelMode == "SeparateMono";
        if (want != separate) {
            e.setAttribute(name("AudioChannel"), want ? QStringLiteral("1") : QStringLiteral("0"));
            if (want) {
                setAttributeAfter(e, name("AudioGain1"), QStringLiteral("1"), {name("AudioGain"), name("AudioChannel")});
                setAttributeAfter(e, name("AudioGain2"), QStringLiteral("1"), {name("AudioGain1")});
                e.removeAttribute(name("AudioGain"));
            } else {
                setAttributeAfter(e, name("AudioGain"), QStringLiteral("1"), {name("AudioGain2"), name("AudioChannel")});
                e.removeAttribute(name("AudioGain1"));
                e.removeAttribute(name("AudioGain2"));
            }
        }
    }
    if (has(e, name("AudioGain1"))) setNumberAttributeIfChanged(e, name("AudioGain1"), dbToGain(a.gainChannel1));
    if (has(e, name("AudioGain2"))) setNumberAttributeIfChanged(e, name("AudioGain2"), dbToGain(a.gainChannel2));
    if (e.attribute(name("AudioChannel")) == u"1") {
        // Placed after MixerVisible or VolumeF; a level that reads the same keeps its text.
        const auto level = [&](const char* n, double volume, const QStringList& anchors) {
            const double gain = volumeToGain(volume);
            if (!std::isnan(gain) && !(has(e, name(n)) && sameNumberText(e.attribute(name(n)), gain)))
                setAttributeAfter(e, name(n), floatText(finiteValue(gain)), anchors);
        };
        level("VolumeF1", a.volumeChannel1, {name("MixerVisible"), name("VolumeF")});
        level("VolumeF2", a.volumeChannel2, {name("VolumeF1")});
    } else {
        e.removeAttribute(name("VolumeF1"));
        e.removeAttribute(name("VolumeF2"));
    }
}

}  // namespace

void readAudioEffects(const XNode& e, InputAudio& audio) { readEffects(e, audio); }
void readAudioEffects(const XNode& e, AudioFx& fx) { readEffects(e, fx); }
void writeAudioEffects(XNode& e, const InputAudio& audio) { writeEffects(e, audio); }
void writeAudioEffects(XNode& e, const AudioFx& fx) { writeEffects(e, fx); }

void readInputAudio(const XNode& e, InputAudio& a) {
    a.volume = gainToVolume(number(e, name("VolumeF"), 1));
    a.balance = number(e, name("BalanceF"), 0);
    a.muted = truth(e, name("Muted"), false);
    a.solo = truth(e, name("Solo"), false);
    a.headphonesVolume = gainToVolume(number(e, name("HeadphonesVolumeF"), 1));
    a.buses.M = truth(e, name("BusMaster"), true);
    for (const AudioBusId bus : kMixBuses)
        if (!bus.isMaster()) a.buses.to(bus) = truth(e, busAttribute(bus.letter(), ""), false);
    a.busVolume.clear();
    for (const char* l = kLetters; *l; ++l) {
        const double v = gainToVolume(number(e, busAttribute(*l, "VolumeF"), 1));
        if (std::abs(v - 100) > 1e-6) a.busVolume[std::string(1, *l)] = v;
    }
    a.autoMix = truth(e, name("AutoAudioMixing"), true);
    a.soloPfl = truth(e, name("SoloPFLMode"), false);
    a.stripCollapsed = truth(e, name("MixerCollapsed"), false);
    a.visibleInMixer = truth(e, name("MixerVisible"), true);
    a.delayMs = number(e, name("AudioDelay"), 0);
    a.pad20 = truth(e, name("AudioPad"), false);
    a.channelMode = integerText(e.attribute(name("AudioChannel"))) == 1 ? "SeparateMono" : "All";
    if (has(e, name("AudioGain1"))) a.gainChannel1 = gainToDb(number(e, name("AudioGain1"), 1), 0);
    if (has(e, name("AudioGain2"))) a.gainChannel2 = gainToDb(number(e, name("AudioGain2"), 1), 0);
    if (has(e, name("VolumeF1"))) a.volumeChannel1 = gainToVolume(number(e, name("VolumeF1"), 1));
    if (has(e, name("VolumeF2"))) a.volumeChannel2 = gainToVolume(number(e, name("VolumeF2"), 1));
    readAudioEffects(e, a);
}

void writeInputAudio(XNode& e, const InputAudio& a) {
    setNumberAttributeIfChanged(e, name("VolumeF"), volumeToGain(a.volume));
    setNumberAttributeIfChanged(e, name("BalanceF"), a.balance);
    setBoolAttributeIfChanged(e, name("Muted"), a.muted);
    setBoolAttributeIfChanged(e, name("Solo"), a.solo);
    setNumberAttributeIfChanged(e, name("HeadphonesVolumeF"), volumeToGain(a.headphonesVolume));
    setBoolAttributeIfChanged(e, name("BusMaster"), a.buses.M);
    // Set bus flags stand together after BusMaster in letter order.
    QString anchor = name("BusMaster");
    for (const AudioBusId bus : kMixBuses) {
        if (bus.isMaster()) continue;
        const QString n = busAttribute(bus.letter(), "");
        if (a.buses.to(bus)) {
            setAttributeAfter(e, n, QStringLiteral("True"), {anchor, name("BusMaster")});
            anchor = n;
        } else if (has(e, n)) {
            e.setAttribute(n, QStringLiteral("False"));
        }
    }
    for (const char* l = kLetters; *l; ++l) {
        const auto it = a.busVolume.find(std::string(1, *l));
        setNumberAttributeIfChanged(e, busAttribute(*l, "VolumeF"), volumeToGain(it == a.busVolume.end() ? 100 : it->second));
    }
    setBoolAttributeIfChanged(e, name("AutoAudioMixing"), a.autoMix);
    if (has(e, name("SoloPFLMode"))) setBoolAttributeIfChanged(e, name("SoloPFLMode"), a.soloPfl);
    if (has(e, name("MixerCollapsed"))) setBoolAttributeIfChanged(e, name("MixerCollapsed"), a.stripCollapsed);
    if (has(e, name("MixerVisible"))) setBoolAttributeIfChanged(e, name("MixerVisible"), a.visibleInMixer);
    if (has(e, name("AudioDelay"))) setNumberAttributeIfChanged(e, name("AudioDelay"), a.delayMs);
    if (has(e, name("AudioPad"))) setBoolAttributeIfChanged(e, name("AudioPad"), a.pad20);
    if (has(e, name("AudioChannel"))) writeChannelMode(e, a);
    writeAudioEffects(e, a);
}

void readBusAudio(const XNode& e, AudioBus& bus, AudioFx& fx) {
    bus.volume = gainToVolume(number(e, name("Volume"), 1));
    bus.muted = truth(e, name("Muted"), false);
    bus.collapsed = truth(e, name("Collapsed"), false);
    bus.name = e.attribute(name("CustomTitle")).toStdString();
    bus.sendToMaster = truth(e, name("SendToMaster"), false);
    if (has(e, name("Solo"))) bus.solo = truth(e, name("Solo"), false);
    readAudioEffects(e, fx);
}

void writeBusAudio(XNode& e, const AudioBus& bus, const AudioFx& fx) {
    setNumberAttributeIfChanged(e, name("Volume"), volumeToGain(bus.volume));
    setBoolAttributeIfChanged(e, name("Muted"), bus.muted);
    setBoolAttributeIfChanged(e, name("Collapsed"), bus.collapsed);
    setAttributeIfChanged(e, name("CustomTitle"), QString::fromStdString(bus.name));
    setBoolAttributeIfChanged(e, name("SendToMaster"), bus.sendToMaster);
    if (has(e, name("Solo"))) setBoolAttributeIfChanged(e, name("Solo"), bus.solo);
    writeAudioEffects(e, fx);
}

namespace {

QString busElementName(const AudioBusId bus) { return QStringLiteral("AudioBus") + QLatin1Char(bus.letter()); }

bool busInUse(const AudioBusId bus, const ProductionState& show, const AppSettings& settings) {
    if (settings.audioOutputs.output(bus).device != "None") return true;
    const AudioBus& b = show.audio.bus(bus);
    if (b.volume != 100 || b.muted || b.solo || b.sendToMaster || b.collapsed || !b.name.empty()) return true;
    for (const InputState& in : show.inputs)
        if (in.audio.buses.to(bus)) return true;
    return false;
}

const AudioFx& fxOf(const ProductionState& show, const AudioBusId bus) {
    static const AudioFx none;
    const auto it = show.audio.fx.find(bus.stripKey());
    return it == show.audio.fx.end() ? none : it->second;
}

}  // namespace

void readShowAudio(const XNode& root, ProductionState& show) {
    if (const XNode* master = root.findChild(name("AudioMaster"))) {
        readBusAudio(*master, show.audio.master, show.audio.fx[AudioBusId::Master.stripKey()]);
        show.audio.headphonesVolume = gainToVolume(number(*master, name("HeadphonesVolume"), 1));
    }
    for (const AudioBusId bus : kMixBuses)
        if (const XNode* e = bus.isMaster() ? nullptr : root.findChild(busElementName(bus)))
            readBusAudio(*e, show.audio.bus(bus), show.audio.fx[bus.stripKey()]);
}

void writeShowAudio(XNode& root, const ProductionState& show, const AppSettings& settings) {
    if (XNode* master = root.findChild(name("AudioMaster"))) {
        writeBusAudio(*master, show.audio.master, fxOf(show, AudioBusId::Master));
        setNumberAttributeIfChanged(*master, name("HeadphonesVolume"), volumeToGain(show.audio.headphonesVolume));
    }
    int anchor = root.childIndex(name("AudioMatrixPresets"));
    if (anchor < 0) anchor = root.childIndex(name("AudioMaster"));
    for (const AudioBusId bus : kMixBuses) {
        if (bus.isMaster()) continue;
        int at = root.childIndex(busElementName(bus));
        if (at < 0 && busInUse(bus, show, settings)) {
            if (const XNode* master = root.findChild(name("AudioMaster"))) {
                XNode copy = *master;
                copy.name = busElementName(bus);
                static const std::pair<const char*, const char*> fresh[] = {
                    {"Volume", "1"}, {"Muted", "False"}, {"Collapsed", "False"}, {"CustomTitle", ""}, {"SendToMaster", "False"}};
                for (const auto& [n, v] : fresh) copy.setAttribute(name(n), QString::fromLatin1(v));
                at = anchor + 1;
                root.children.insert(root.children.begin() + at, std::move(copy));
            }
        }
        if (at < 0) continue;
        writeBusAudio(root.children[at], show.audio.bus(bus), fxOf(show, bus));
        anchor = at;
    }
}

}  // namespace kvn::vmixio
