/*
 * Builds the rules for three settings whose value is itself XML text: audio outputs, alerts and
 * shortcuts. Each rule joins a name with an export that makes a fresh value, an import that fills
 * the settings, a merge that edits the file's existing value, and a test whether a value can be
 * read. An import leaves the settings untouched when the value does not parse. A merge rewrites a
 * child mostly when its meaning differs from the setting, so the file's own spelling and children
 * unknown here survive. The first two values are fragments without a root, the shortcuts a whole
 * document.
 */
#include "interop/compound_settings.h"

#include "interop/conversions.h"
#include "interop/element_setters.h"
#include "interop/function_elements.h"
#include "interop/xml_tree.h"
#include "model/app_settings.h"

#include <cmath>
#include <cstdlib>

namespace kvn::vmixio {

namespace {

constexpr int kOutputs = 9;  // master, headphones, buses A to G

QString compoundText(const std::string& s) { return QString::fromStdString(s); }
QString named(const char* prefix, int i) { return QString::fromLatin1(prefix) + QString::number(i); }
QString flagText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// The index is part of the file format, as it ends the child names: Renderer0 is the master,
// Renderer1 the headphones, Renderer2 to Renderer8 the buses A to G. It must stay below kOutputs.
AudioOut& output(AudioOutputs& o, int i) { return i == 0 ? o.master : i == 1 ? o.headphones : o.buses.bus(i - 2); }
const AudioOut& output(const AudioOutputs& o, int i) {
    return i == 0 ? o.master : i == 1 ? o.headphones : o.buses.bus(i - 2);
}

// The file numbers channel pairs from 0. atoi stops at the first character that is no digit, so "3
// + 4" gives 3 and then pair 1; a text without a number gives pair 0.
int pairIndex(const std::string& channels) { return std::max(0, (std::atoi(channels.c_str()) - 1) / 2); }

// An empty child written with both tags, as the vendor writes these lists.
void openEmptyChildren(XNode& e) {
    for (XNode& c : e.children) c.selfClosing = false;
}

QString exportAudioBus(const AppSettings& x) {
    XNode e;
    for (int i = 0; i < kOutputs; ++i) {
        const AudioOut& out = output(x.audioOutputs, i);
        e.setChildText(named("ChannelCount", i), QStringLiteral("2"));
        e.setChildText(named("Channel", i), QString::number(pairIndex(out.channels)));
        e.setChildText(named("Renderer", i), audioDeviceToVmix(compoundText(out.device)));
    }
    return innerXml(e);
}

void importAudioBus(AppSettings& x, const QString& value) {
    XNode e;
    if (!setInnerXml(value, e)) return;
    for (int i = 0; i < kOutputs; ++i) {
        AudioOut& out = output(x.audioOutputs, i);
        if (const XNode* renderer = e.findChild(named("Renderer", i))) {
            // Starts from the current device, which is replaced just when the file's text can be
            // resolved. A missing Renderer or Channel child likewise leaves that output as it was.
            QString device = compoundText(out.device);
            if (audioDeviceFromVmix(renderer->text, device)) out.device = device.toStdString();
        }
        if (const XNode* channel = e.findChild(named("Channel", i))) out.channels = channelPairText(channel->text).toStdString();
    }
}

QString mergeAudioBus(const AppSettings& x, const QString& fileValue) {
    XNode e;
    setInnerXml(fileValue, e);
    for (int i = 0; i < kOutputs; ++i) {
        const AudioOut& out = output(x.audioOutputs, i);
        const QString renderer = named("Renderer", i);
        QString device;
        const XNode* r = e.findChild(renderer);
        // The file's text is turned into our device and compared there, so a spelling that still
        // means the same device stays. A missing or unresolvable Renderer is written anew.
        if (!r || !audioDeviceFromVmix(r->text, device) || device != compoundText(out.device))
            e.setChildText(renderer, audioDeviceToVmix(compoundText(out.device)));
        const QString channel = named("Channel", i);
        if (channelPairText(e.childText(channel)) != compoundText(out.channels)) e.setChildText(channel, QString::number(pairIndex(out.channels)));
        const QString count = named("ChannelCount", i);
        // An existing count is kept whatever it says; a missing one is filled in.
        if (!e.findChild(count)) e.setChildText(count, QStringLiteral("2"));
    }
    // Runs after the changes, so that children added above are covered as well.
    openEmptyChildren(e);
    return innerXml(e);
}

// The file's gain in dB to two decimals; no number, NaN or an overflow reads as 0.1.
double alertDb(const QString& level) {
    double gain = parseNumber(level, 0.1);
    if (!std::isfinite(gain)) gain = 0.1;
    // Rounding hides the noise of the linear factor: -19.996 becomes -20. It moves a level by at
    // most 0.005 dB, which the tolerance in mergeAlerts has to stay above.
    return std::round(gainToDb(gain, -100) * 100) / 100;
}

QString exportAlerts(const AppSettings& x) {
    XNode e;
    e.setChildText(QStringLiteral("VolumeEnabled"), flagText(x.alerts.volume));
    e.setChildText(QStringLiteral("VolumeLevel"), floatText(dbToGain(x.alerts.volumeDb)));
    e.setChildText(QStringLiteral("VolumeSeconds"), floatText(x.alerts.volumeSeconds));
    e.setChildText(QStringLiteral("FTBEnabled"), flagText(x.alerts.ftb));
    e.setChildText(QStringLiteral("RecordingEnabled"), flagText(x.alerts.noRecording));
    return innerXml(e);
}

void importAlerts(AppSettings& x, const QString& value) {
    XNode e;
    if (!setInnerXml(value, e)) return;
    // Unlike the audio outputs, a missing child does not keep the current setting here but takes
    // the fallback: off for the switches, a gain of 0.1 and 5 seconds.
    x.alerts.volume = parseBool(e.childText(QStringLiteral("VolumeEnabled")), false);
    x.alerts.volumeDb = alertDb(e.childText(QStringLiteral("VolumeLevel")));
    // NaN and infinities never reach the settings.
    const double seconds = parseNumber(e.childText(QStringLiteral("VolumeSeconds")), 5);
    x.alerts.volumeSeconds = std::isfinite(seconds) ? seconds : 5;
    x.alerts.ftb = parseBool(e.childText(QStringLiteral("FTBEnabled")), false);
    x.alerts.noRecording = parseBool(e.childText(QStringLiteral("RecordingEnabled")), false);
}

QString mergeAlerts(const AppSettings& x, const QString& fileValue) {
    XNode e;
    setInnerXml(fileValue, e);
    setChildTextIfChanged(e, QStringLiteral("VolumeEnabled"), flagText(x.alerts.volume));
    const double d = gainToDb(parseNumber(e.childText(QStringLiteral("VolumeLevel")), 0.1), -100);
    // The tolerance lets a level that was rounded on import keep its text in the file. Written as
    // a negated test so that a NaN difference counts as a change and is replaced.
    if (!(std::abs(d - x.alerts.volumeDb) <= 0.01)) e.setChildText(QStringLiteral("VolumeLevel"), floatText(dbToGain(x.alerts.volumeDb)));
    setChildNumberIfChanged(e, QStringLiteral("VolumeSeconds"), x.alerts.volumeSeconds);
    setChildTextIfChanged(e, QStringLiteral("FTBEnabled"), flagText(x.alerts.ftb));
    setChildTextIfChanged(e, QStringLiteral("RecordingEnabled"), flagText(x.alerts.noRecording));
    openEmptyChildren(e);
    return innerXml(e);
}

// Shortcuts marked local belong to the settings alone: they are left out of what goes to the file,
// and importShortcuts carries them over.
std::vector<Shortcut> machineShortcuts(const AppSettings& x) {
    std::vector<Shortcut> out;
    for (const Shortcut& sc : x.shortcuts)
        if (!sc.local) out.push_back(sc);
    return out;
}

XNode newShortcutArray() {
    XNode e;
    e.name = QStringLiteral("ArrayOfShortcut");
    e.attributes = {{QStringLiteral("xmlns:xsd"), QString::fromLatin1(kXsdNamespace)},
                    {QStringLiteral("xmlns:xsi"), QString::fromLatin1(kXsiNamespace)}};
    return e;
}

QString exportShortcuts(const AppSettings& x) {
    XNode e = newShortcutArray();
    putShortcuts(e, machineShortcuts(x), {}, nullptr);
    return toXml(e);
}

void importShortcuts(AppSettings& x, const QString& value) {
    XNode root;
    if (!parseXmlText(value, root)) return;
    std::vector<Shortcut> list;
    readShortcuts(root, list, nullptr, false);
    // The file's list replaces the shared shortcuts, but it cannot contain the local ones, so
    // these are appended before the old list is overwritten.
    for (const Shortcut& sc : x.shortcuts)
        if (sc.local) list.push_back(sc);
    x.shortcuts = std::move(list);
}

QString mergeShortcuts(const AppSettings& x, const QString& fileValue) {
    XNode root;
    // A value that does not parse is replaced by a new, empty array, which then receives the
    // shortcuts.
    if (!parseXmlText(fileValue, root)) root = newShortcutArray();
    // Shortcuts without an ID read with a fresh one each time, so the probe
    // sees a change where the elements already stand for ours.
    if (!putShortcuts(root, machineShortcuts(x), {}, nullptr)) return fileValue;
    return toXml(root);
}

bool fragmentReads(const QString& value) {
    XNode e;
    return setInnerXml(value, e);
}

bool documentReads(const QString& value) {
    XNode e;
    // Blank text passes as readable although it holds no root element: it stands for a value not
    // yet filled, and the merge can start from a new array.
    return value.trimmed().isEmpty() || parseXmlText(value, e);
}

}  // namespace

Rule audioBusSettingsRule() {
    // The import lambda drops the map of other settings, as this value is read on its own; the two
    // rules below do the same.
    return {"AudioBusSettingsXML", exportAudioBus, [](AppSettings& x, const QString& v, const SettingMap&) { importAudioBus(x, v); },
            mergeAudioBus, fragmentReads};
}

Rule alertsRule() {
    return {"AlertsXML", exportAlerts, [](AppSettings& x, const QString& v, const SettingMap&) { importAlerts(x, v); },
            mergeAlerts, fragmentReads};
}

Rule shortcutsRule() {
    return {"ShortcutsXML", exportShortcuts, [](AppSettings& x, const QString& v, const SettingMap&) { importShortcuts(x, v); },
            mergeShortcuts, documentReads};
}

}  // namespace kvn::vmixio
