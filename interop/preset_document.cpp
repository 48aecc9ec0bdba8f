/*
 * Turns a vendor preset into a show and settings, and back, keeping the vendor's document so that
 * a save can update it in place. Reading takes our own element out and checks it against the hash
 * of the rest, moves the inputs out and converts them, then reads the other elements and stores
 * the remaining tree as text in the show's "vmix" record. Writing parses that text, or a template,
 * puts newly written inputs at the placeholder, updates the other elements and takes the hash
 * last, before our element is appended. Reading works on a copy of the settings;
 * applyImportedPreset is the step that brings them into the store.
 */
#include "interop/preset_document.h"

#include "interop/audio_elements.h"
#include "interop/conversions.h"
#include "interop/element_kinds.h"
#include "interop/element_setters.h"
#include "interop/input_element.h"
#include "interop/input_templates.h"
#include "interop/network_kinds.h"
#include "interop/overlay_settings.h"
#include "interop/preset_template.h"
#include "interop/recording_streaming.h"
#include "interop/shortcut_files.h"

#include "model/app_settings.h"
#include "model/input_state.h"
#include "model/presets.h"
#include "model/production_defaults.h"
#include "model/production_state.h"
#include "model/show_caps.h"
#include "model/settings_judge.h"
#include "model/store.h"
#include "model/stored_actions.h"
#include "model/secret_fields.h"
#include "model/video_formats.h"
#include "platform/private_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <nlohmann/json.hpp>

namespace kvn::vmixio {

namespace {

const QString kInputs = QStringLiteral("Input");
// Marks in the kept document where the inputs stood: takeInputs puts it in, and presetXml replaces
// it with the inputs.
const QString kPlaceholder = QStringLiteral("KavrenInputs");
const QString kOwn = QStringLiteral("Kavren");
// Shared by the hash, the kept document and the written file. The hash covers text, so different
// options in one of these places would make our own element fail its check on reading.
const WriteOptions kDocOptions{.declaration = false, .closeOnNewLine = true};
// The order carries meaning: entry i belongs to categoryNames[i]. The texts serve both as the
// start of the child's name ("Red.Text") and as the name a category has when that child is empty.
const std::array<const char*, 7> kColours{"All", "Red", "Green", "Orange", "Purple", "Aqua", "Blue"};
// Matched exactly by oneOf on reading: a text not in this list leaves the show's safe area as it
// was. The scopes below work the same way.
const std::array<const char*, 12> kSafeAreas{"None", "SMPTE/EBU", "SMPTE/EBU with 4:3", "90% / 80%", "90% / 80% with 4:3", "GRID 3",
                                             "GRID 4", "GRID 8 16:9", "GRID 16", "GRID 32", "Square 1:1", "Vertical 9:16"};
const std::array<const char*, 11> kScopes{"None", "Waveform RGB + Preview", "Waveform RGB", "Waveform Y + Preview", "Waveform Y",
                                          "Parade RGB + Preview", "Parade RGB", "Vectorscope + Preview", "Vectorscope",
                                          "Vectorscope + Waveform Y", "Vectorscope + Waveform Y + Preview"};

template <std::size_t N>
bool oneOf(const QString& text, const std::array<const char*, N>& names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return text == QLatin1String(n); });
}

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

// Takes whole numbers only: " 12 " gives 12, while an empty text, "1.5" or a number past the range
// of int gives the fallback.
int intOf(const QString& text, int fallback) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// Hex digits in groups of 8-4-4-4-12 without braces, the same form giveUsableKey creates.
bool guidShaped(const QString& key) {
    static const QRegularExpression guid(QStringLiteral("^[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}$"));
    return guid.match(key).hasMatch();
}

// A key that is no GUID, or one an earlier input has, would give two inputs
// one identity (and an all-digit key would read as an input number): such an
// input gets a fresh key, written into the element that is read and stored.
void giveUsableKey(XNode& e, int number, std::set<QString>& seen, Report& report) {
    const QString key = e.attribute(QStringLiteral("Key"));
    // A key that counts as none is neither replaced nor recorded here, so several inputs may lack
    // one without being taken for duplicates.
    const bool none = key.isEmpty() || key == u"00000000-0000-0000-0000-000000000000";
    // Looked up in lower case, as GUIDs that differ only in letter case are the same key.
    if (!none && (!guidShaped(key) || seen.count(key.toLower()))) {
        const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The four texts go in with one arg call, which fills their places in a single pass: a
        // title that contains "%3" is not taken for a place.
        report.notes << QStringLiteral("Input %1 \"%2\": key \"%3\" %4; it was given the key %5")
                            .arg(number)
                            .arg(e.attribute(QStringLiteral("Title"), e.attribute(QStringLiteral("OriginalTitle"))), key,
                                 guidShaped(key) ? QStringLiteral("is used by an earlier input") : QStringLiteral("is not a vMix input key"), fresh);
        e.setAttribute(QStringLiteral("Key"), fresh);
    }
    // Reads the attribute again instead of using key, since it may hold the fresh one by now.
    if (!none) seen.insert(e.attribute(QStringLiteral("Key")).toLower());
}

XNode element(const QString& name) {
    XNode e;
    e.name = name;
    return e;
}

// The elements of a preset's root that a reader of this file looks into
// (the inputs, the show's and the settings' parts); every other one is
// only kept for writing back, so it is parsed as its written text, not a
// tree: a preset of a million small elements no reader knows costs about
// its size. A reader of a new element names it here.
bool readAtRoot(QStringView name) {
    static const std::set<QString> read{
        kInputs, kOwn, QStringLiteral("Version"), QStringLiteral("ZoomManager"), QStringLiteral("State"),
        QStringLiteral("OverlaySettings"), QStringLiteral("OutputFormat"), QStringLiteral("CategorySettings"),
        QStringLiteral("DynamicSettings"), QStringLiteral("SafeAreas"), QStringLiteral("WaveformPreview"),
        QStringLiteral("Alerts"), QStringLiteral("MultiCorderSettings"), QStringLiteral("Shortcuts"),
        QStringLiteral("Scripting"), QStringLiteral("StreamingSettings")};
    // The audio master and buses, the recorders, the MultiView's elements.
    for (const char* prefix : {"Audio", "Recording", "MultiView", "Streaming"})
        if (name.startsWith(QLatin1String(prefix))) return true;
    return read.count(name.toString()) > 0;
}

}  // namespace

// Tells the parser which root elements stay text, and to write them with the document's own
// options. The object is static, so the reference returned stays valid after the call.
const KeepWritten& presetKeptWritten() {
    static const KeepWritten keep{.kept = [](QStringView name) { return !readAtRoot(name); }, .options = kDocOptions};
    return keep;
}

namespace {

// The own element taken out of the root, which is then the document its
// hash covers; none when the root holds none.
std::optional<XNode> takeOwn(XNode& root) {
    std::optional<XNode> own;
    for (auto it = root.children.begin(); it != root.children.end();)
        if (it->name == kOwn) {
            // The first one counts. Further ones are erased too, since a leftover would become
            // part of the text that presetHash covers.
            if (!own) own = std::move(*it);
            it = root.children.erase(it);
        } else {
            ++it;
        }
    return own;
}

// Needs show.inputs filled, as Main and Preview are positions counted from 0. With three inputs,
// Main "2" makes the third one active, while "3" or a missing attribute leaves active as it was.
void readState(const XNode& state, ProductionState& show) {
    const int count = int(show.inputs.size());
    const int main = intOf(state.attribute(QStringLiteral("Main"), QStringLiteral("-1")), -1);
    const int preview = intOf(state.attribute(QStringLiteral("Preview"), QStringLiteral("-1")), -1);
    if (main >= 0 && main < count) show.active = show.inputs[main].key;
    if (preview >= 0 && preview < count) show.preview = show.inputs[preview].key;
    XNode lists;
    // The attribute's value is an XML document of its own. If it does not parse, or the show has
    // no play list to fill, the play lists stay as they are.
    if (parseXmlText(state.attribute(QStringLiteral("PlayLists")), lists))
        if (const XNode* current = lists.findChild(QStringLiteral("CurrentPlayList")); current && !show.playLists.empty()) {
            PlayList& first = show.playLists.front();
            first.name = current->childText(QStringLiteral("Name"), QStringLiteral("Default")).toStdString();
            first.loop = parseBool(current->childText(QStringLiteral("Loop")), false);
            first.clearOverlays = parseBool(current->childText(QStringLiteral("ClearOverlays")), false);
            first.manual = parseBool(current->childText(QStringLiteral("Manual")), false);
        }
}

// An element missing from the root leaves the show's values alone; within an element that is
// there, missing entries are reset to their defaults.
void readShowElements(const XNode& root, ProductionState& show) {
    if (const XNode* cats = root.findChild(QStringLiteral("CategorySettings")))
        for (std::size_t i = 0; i < kColours.size() && i < show.categoryNames.size(); ++i) {
            const QString colour = QLatin1String(kColours[i]);
            const QString text = cats->childText(colour + QStringLiteral(".Text"));
            // An empty text stands for the colour's own name; writeShowElements turns that name
            // back into an empty text.
            show.categoryNames[i] = (text.isEmpty() ? colour : text).toStdString();
        }
    if (const XNode* settings = root.findChild(QStringLiteral("DynamicSettings")))
        if (const XNode* dyn = settings->findChild(QStringLiteral("Dynamic"))) {
            // The two kinds may be mixed among the children, so each is numbered by its own order:
            // the second DynamicValue belongs to slot 1 wherever it stands.
            std::vector<const XNode*> inputs, values;
            for (const XNode& c : dyn->children) {
                if (c.name == u"DynamicInput") inputs.push_back(&c);
                if (c.name == u"DynamicValue") values.push_back(&c);
            }
            for (std::size_t j = 0; j < std::size_t(kDynamicSlots); ++j) {
                // Cleared first, so that a slot with no element or an empty one ends up unset and
                // does not keep an older input.
                show.dynamic.input[j] = std::nullopt;
                if (j < inputs.size() && !inputs[j]->text.isEmpty()) show.dynamic.input[j] = inputs[j]->text.toStdString();
                show.dynamic.value[j] = j < values.size() ? values[j]->text.toStdString() : std::string();
            }
        }
    if (const XNode* safe = root.findChild(QStringLiteral("SafeAreas")); safe && oneOf(safe->text, kSafeAreas))
        show.ui.safeArea = safe->text.toStdString();
    if (const XNode* scope = root.findChild(QStringLiteral("WaveformPreview")); scope && oneOf(scope->text, kScopes))
        show.ui.waveform = scope->text.toStdString();
}

// Works on top of the values passed in: an element the preset lacks leaves its settings alone.
// Within Alerts, though, a missing child takes the fallback given here, not the earlier setting.
void readSettingsElements(const XNode& root, AppSettings& settings) {
    if (const XNode* alerts = root.findChild(QStringLiteral("Alerts"))) {
        AlertSettings& a = settings.alerts;
        a.volume = parseBool(alerts->childText(QStringLiteral("VolumeEnabled")), false);
        // A gain in the file, decibels in the settings. writeSettingsElements reads the old level
        // with the same fallbacks to see whether it changed, so the two places have to agree.
        a.volumeDb = gainToDb(parseNumber(alerts->childText(QStringLiteral("VolumeLevel")), 0.1), -100);
        a.volumeSeconds = parseNumber(alerts->childText(QStringLiteral("VolumeSeconds")), 5);
        a.ftb = parseBool(alerts->childText(QStringLiteral("FTBEnabled")), false);
        a.noRecording = parseBool(alerts->childText(QStringLiteral("RecordingEnabled")), false);
    }
    if (const XNode* format = root.findChild(QStringLiteral("OutputFormat"))) {
        // Asks for the attribute itself, so that a missing size keeps the setting instead of
        // emptying it.
        if (format->hasAttribute(QStringLiteral("OutputSize"))) settings.display.outputSize = format->attribute(QStringLiteral("OutputSize")).toStdString();
        if (format->hasAttribute(QStringLiteral("OutputFrameRate")))
            settings.display.frameRate = frameRateFromVmix(format->attribute(QStringLiteral("OutputFrameRate")),
                                                           parseBool(format->attribute(QStringLiteral("OutputFrameRateInterlaced")), false));
    }
    if (const XNode* mc = root.findChild(QStringLiteral("MultiCorderSettings"))) {
        // A video rate that is no number keeps the earlier setting, while such an audio rate
        // becomes 0.
        if (const XNode* v = mc->findChild(QStringLiteral("MPEGBitRate"))) settings.multiCorder.videoBitrate = parseNumber(v->text, settings.multiCorder.videoBitrate);
        if (const XNode* a = mc->findChild(QStringLiteral("AudioBitRate"))) settings.multiCorder.audioBitrate = intOf(a->text, 0);
    }
    // What follows fills the first MultiView, so settings without one end here. Anything that does
    // not depend on a MultiView has to be read above this line.
    if (settings.outputs.multiView.empty()) return;
    MultiViewConfig& mv = settings.outputs.multiView.front();
    if (const XNode* layout = root.findChild(QStringLiteral("MultiViewLayout")); layout && !layout->text.isEmpty()) mv.preset = intOf(layout->text, 0);
    // The file counts mapped inputs from 0, the settings from 1: InputMapping2 with the text "4"
    // makes slot 2 show input "5". A text that is no number counts as 0 and so gives input "1"; a
    // slot with no mapping stays as it was.
    if (const XNode* mvs = root.findChild(QStringLiteral("MultiViewSettings")))
        for (std::size_t j = 0; j < mv.slots.size(); ++j)
            if (const XNode* m = mvs->findChild(QStringLiteral("InputMapping%1").arg(j)))
                mv.slots[j] = {.type = "Input", .source = std::to_string(intOf(m->text, 0) + 1)};
}

// The replay settings of the first Replay input go to later ones without a
// folder; a virtual input shows what its original shows.
void linkInputs(ProductionState& show, Report& report) {
    const InputState* replay = nullptr;
    for (InputState& in : show.inputs) {
        // Replay inputs without replay settings are passed over, so the source of the copies is
        // the first one that has some.
        if (elementPart(in.type) != ElementPart::Replay || !in.source.replay) continue;
        if (!replay) replay = &in;
        else if (in.source.replay->folder.empty()) in.source.replay = replay->source.replay;
    }
    // Comes after the replay pass, so that a virtual input copies an original whose replay
    // settings are already filled in.
    for (InputState& in : show.inputs) {
        if (in.virtualOf.empty()) continue;
        // An input that is itself still virtual does not count as an original, as its own source
        // may not be filled in yet.
        const auto source = std::find_if(show.inputs.begin(), show.inputs.end(),
                                         [&](const InputState& o) { return o.key == in.virtualOf && o.virtualOf.empty(); });
        if (source == show.inputs.end()) {
            report.notes << QStringLiteral("Input %1 \"%2\": the original of this virtual input is missing").arg(in.number).arg(fromStd(in.title));
            // With the link cleared, the input goes on as an ordinary one with what readInput gave
            // it.
            in.virtualOf.clear();
            continue;
        }
        in.type = source->type;
        in.source = source->source;
        in.gt = source->gt;
        in.list = source->list;
        if (elementPart(source->type) == ElementPart::Mix) in.mix = source->mix;
    }
}

// Updates the positions and the first play list in the State element the document has. Needs the
// show's final input order, since a position is an index into it.
void writeState(XNode& state, const ProductionState& show) {
    const auto position = [&](const char* name, const std::optional<std::string>& key) {
        const int at = inputIndex(show, key);
        const QString attr = QLatin1String(name);
        // The fallback -2 equals no position, so a missing or unreadable attribute gets written. A
        // key that names no input leaves the attribute alone.
        if (at >= 0 && at != intOf(state.attribute(attr), -2)) state.setAttribute(attr, QString::number(at));
    };
    position("Main", show.active);
    position("Preview", show.preview);
    const QString oldText = state.attribute(QStringLiteral("PlayLists"));
    XNode oldTree;
    // Without a readable old document there is nothing to update in place, and the attribute stays
    // as it is.
    if (!parseXmlText(oldText, oldTree) || show.playLists.empty()) return;
    // Edited on a copy, as setXmlAttribute needs the tree from before to tell whether something
    // changed.
    XNode tree = oldTree;
    if (XNode* current = tree.findChild(QStringLiteral("CurrentPlayList"))) {
        const PlayList& first = show.playLists.front();
        setChildTextIfChanged(*current, QStringLiteral("Name"), fromStd(first.name));
        setChildTextIfChanged(*current, QStringLiteral("Loop"), lowerBoolText(first.loop));
        setChildTextIfChanged(*current, QStringLiteral("ClearOverlays"), lowerBoolText(first.clearOverlays));
        setChildTextIfChanged(*current, QStringLiteral("Manual"), lowerBoolText(first.manual));
    }
    setXmlAttribute(state, QStringLiteral("PlayLists"), oldText, oldTree, tree);
}

// Updates only elements the root already has: a show value whose element is absent from the
// document is not written.
void writeShowElements(XNode& root, const ProductionState& show) {
    if (XNode* cats = root.findChild(QStringLiteral("CategorySettings")))
        for (std::size_t i = 0; i < kColours.size() && i < show.categoryNames.size(); ++i) {
            const QString colour = QLatin1String(kColours[i]);
            // A category still called by its colour is written as an empty text, the form
            // readShowElements turns into that colour's name.
            const QString value = show.categoryNames[i] == kColours[i] ? QString() : fromStd(show.categoryNames[i]);
            const QString child = colour + QStringLiteral(".Text");
            if (cats->childText(child) == value) continue;
            cats->setChildText(child, value);
            // The child is there to be found, as it had a text that differed from the empty value.
            // The flag makes it a pair of tags instead of a single self-closing one.
            if (value.isEmpty()) cats->findChild(child)->selfClosing = false;
        }
    if (XNode* settings = root.findChild(QStringLiteral("DynamicSettings")))
        if (XNode* dyn = settings->findChild(QStringLiteral("Dynamic"))) {
            std::size_t inputs = 0, values = 0;
            for (XNode& c : dyn->children) {
                QString want;
                if (c.name == u"DynamicInput") {
                    // Elements past the show's slots belong to none of them and stay as they are;
                    // the bound also keeps the index within the array.
                    if (inputs >= std::size_t(kDynamicSlots)) continue;
                    want = fromStd(show.dynamic.input[inputs++].value_or(std::string()));
                } else if (c.name == u"DynamicValue") {
                    if (values >= std::size_t(kDynamicSlots)) continue;
                    want = fromStd(show.dynamic.value[values++]);
                } else {
                    continue;
                }
                // Child elements count as a difference even when the text matches, since the value
                // wanted is plain text.
                if (!c.children.empty() || c.text != want) c.setText(want);
            }
        }
    if (XNode* safe = root.findChild(QStringLiteral("SafeAreas")); safe && safe->text != fromStd(show.ui.safeArea)) safe->setText(fromStd(show.ui.safeArea));
    if (XNode* scope = root.findChild(QStringLiteral("WaveformPreview")); scope && scope->text != fromStd(show.ui.waveform))
        scope->setText(fromStd(show.ui.waveform));
}

// The counterpart of readSettingsElements, with the same conversions turned round. The root
// elements are looked up, not created, so a setting without its element stays out of the file.
void writeSettingsElements(XNode& root, const ProductionState& show, const AppSettings& settings) {
    if (XNode* alerts = root.findChild(QStringLiteral("Alerts"))) {
        const AlertSettings& a = settings.alerts;
        setChildTextIfChanged(*alerts, QStringLiteral("VolumeEnabled"), a.volume ? QStringLiteral("1") : QStringLiteral("0"));
        const double oldDb = gainToDb(parseNumber(alerts->childText(QStringLiteral("VolumeLevel")), 0.1), -100);
        // Compared in decibels with a tolerance, because a gain taken to decibels and back may
        // differ in its last digits and would otherwise be rewritten on a save that changed
        // nothing.
        if (std::abs(oldDb - a.volumeDb) > 0.01) alerts->setChildText(QStringLiteral("VolumeLevel"), floatText(dbToGain(a.volumeDb)));
        setChildNumberIfChanged(*alerts, QStringLiteral("VolumeSeconds"), a.volumeSeconds);
        setChildTextIfChanged(*alerts, QStringLiteral("FTBEnabled"), a.ftb ? QStringLiteral("1") : QStringLiteral("0"));
        setChildTextIfChanged(*alerts, QStringLiteral("RecordingEnabled"), a.noRecording ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (XNode* format = root.findChild(QStringLiteral("OutputFormat"))) {
        setAttributeIfChanged(*format, QStringLiteral("OutputSize"), fromStd(settings.display.outputSize));
        // Written as true only, and only where the document has the attribute; a show that is not
        // in fullscreen leaves the stored value.
        if (format->hasAttribute(QStringLiteral("FullscreenEnabled")) && show.outputsStatus.fullscreen)
            setBoolAttributeIfChanged(*format, QStringLiteral("FullscreenEnabled"), true);
        const std::string read = frameRateFromVmix(format->attribute(QStringLiteral("OutputFrameRate")),
                                                   parseBool(format->attribute(QStringLiteral("OutputFrameRateInterlaced")), false));
        // Rate and interlaced flag together make one frame rate, so they are compared as one and
        // written as a pair. A stored spelling that reads as the same rate stays.
        if (read != settings.display.frameRate) {
            bool interlaced = false;
            format->setAttribute(QStringLiteral("OutputFrameRate"), frameRateToVmix(settings.display.frameRate, &interlaced));
            format->setAttribute(QStringLiteral("OutputFrameRateInterlaced"), boolText(interlaced));
        }
    }
    if (XNode* mc = root.findChild(QStringLiteral("MultiCorderSettings"))) {
        if (mc->findChild(QStringLiteral("MPEGBitRate"))) setChildNumberIfChanged(*mc, QStringLiteral("MPEGBitRate"), settings.multiCorder.videoBitrate);
        if (mc->findChild(QStringLiteral("AudioBitRate")))
            setChildTextIfChanged(*mc, QStringLiteral("AudioBitRate"), QString::number(settings.multiCorder.audioBitrate));
    }
    // The first MultiView is the one a preset describes; without one, the document's layout and
    // mappings stay.
    if (settings.outputs.multiView.empty()) return;
    const MultiViewConfig& mv = settings.outputs.multiView.front();
    if (root.findChild(QStringLiteral("MultiViewLayout"))) setChildTextIfChanged(root, QStringLiteral("MultiViewLayout"), QString::number(mv.preset));
    if (XNode* mvs = root.findChild(QStringLiteral("MultiViewSettings")))
        for (std::size_t j = 0; j < mv.slots.size(); ++j) {
            const int n = intOf(fromStd(mv.slots[j].source), 0);
            const QString child = QStringLiteral("InputMapping%1").arg(j);
            // Back to counting from 0: source "5" is written as 4. A slot of another type, a
            // source that is no number from 1 up, or a slot the document has no mapping for
            // changes nothing.
            if (mv.slots[j].type == "Input" && n >= 1 && mvs->findChild(child)) setChildTextIfChanged(*mvs, child, QString::number(n - 1));
        }
}

// The root becomes the stored document: the inputs moved out (in order), one
// placeholder where the first stood, and no own element. Moved, not copied:
// a document of many elements is held once.
std::vector<XNode> takeInputs(XNode& root) {
    std::vector<XNode> inputs;
    std::vector<XNode> rest;
    rest.reserve(root.children.size());
    bool placed = false;
    for (XNode& c : root.children) {
        if (c.name == kInputs) {
            inputs.push_back(std::move(c));
            if (!placed) rest.push_back(element(kPlaceholder));
            placed = true;
        } else if (c.name != kOwn) {
            rest.push_back(std::move(c));
        }
    }
    // Has to come before the search below, which must find its positions in the new list and not
    // in the one just moved from.
    root.children = std::move(rest);
    if (!placed) {
        // With no inputs the placeholder goes behind Version and ZoomManager, whichever stands
        // later: at positions 0 and 1 it lands at 2. An absent element gives -1, so with neither
        // it goes to the front.
        const int at = std::max(root.childIndex(QStringLiteral("Version")), root.childIndex(QStringLiteral("ZoomManager"))) + 1;
        root.children.insert(root.children.begin() + std::max(at, 0), element(kPlaceholder));
    }
    return inputs;
}

}  // namespace

// Has to give the same digest that presetXml puts in our element, which it takes as SHA-1 over the
// UTF-8 text written with kDocOptions. The caller takes our element out first.
QString presetHash(const XNode& rootWithoutOwn) {
    const std::string text = toXmlUtf8(rootWithoutOwn, kDocOptions);
    return QString::fromLatin1(QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())), QCryptographicHash::Sha1).toHex());
}

// Counts from 0, as the State element does, while input numbers are one higher. An unset key and
// one that no input has both give -1.
int inputIndex(const ProductionState& show, const std::optional<std::string>& key) {
    if (!key) return -1;
    for (std::size_t i = 0; i < show.inputs.size(); ++i)
        if (show.inputs[i].key == *key) return int(i);
    return -1;
}

// Compares the two trees as this code writes them, not the new text with oldText: the stored
// attribute may be spaced or quoted in another way, and it keeps that form as long as the content
// is the same. An empty old text is replaced in either case.
void setXmlAttribute(XNode& element, const QString& name, const QString& oldText, const XNode& oldTree, const XNode& newTree) {
    const QString text = toXml(newTree);
    if (!oldText.isEmpty() && toXml(oldTree) == text) return;
    element.setAttribute(name, text);
}

// Copies just the parts a preset carries, so the rest of the live settings survives an import. A
// setting newly read from presets has to be added here too, or it would not reach the store.
void applyImportedSettings(const AppSettings& imported, AppSettings& live) {
    if (&imported == &live) return;
    live.shortcuts = imported.shortcuts;
    live.scripts = imported.scripts;
    live.alerts = imported.alerts;
    live.display.outputSize = imported.display.outputSize;
    live.display.frameRate = imported.display.frameRate;
    live.recording.recorders = imported.recording.recorders;
    live.multiCorder = imported.multiCorder;
    live.outputs.multiView = imported.outputs.multiView;
    live.streaming.profiles = imported.streaming.profiles;
    live.streaming.selectedProfile = imported.streaming.selectedProfile;
}

// Consumes root: the inputs are moved out of it, and what is left becomes the kept document.
// Settings are changed in place, so the caller passes a copy if a throw must not leave them half
// converted.
ProductionState readPresetDocument(XNode root, const QString& path, Report& report, AppSettings& settings) {
    if (root.name != u"XML") throw std::runtime_error("Not a vMix preset (root element is not <XML>)");
    const QString version = root.childText(QStringLiteral("Version"));
    if (version != u"9") report.notes << QStringLiteral("Preset version %1 (Kavren was tested with version 9 from vMix 29)").arg(version);
    Ctx ctx(QFileInfo(path).absolutePath());
    // Copied after the version note, so that the note is carried along. From here notes go to
    // ctx.report, which replaces the caller's report at the end.
    ctx.report = report;

    ProductionState show = defaultProductionState();
    // The default show's inputs go, and with them the keys that pointed at them; readState later
    // sets preview and active from the file.
    show.inputs.clear();
    show.preview.reset();
    show.active.reset();
    show.mergeOnTop = false;

    // From here root holds no inputs, just their placeholder, which is the form the record below
    // stores.
    std::vector<XNode> usable = takeInputs(root);
    std::set<QString> seen;
    // A pass of its own, so that ctx.numbers is complete before the first input is converted and a
    // number can be turned into a key even when it names a later input.
    for (std::size_t i = 0; i < usable.size(); ++i) {
        giveUsableKey(usable[i], int(i) + 1, seen, ctx.report);
        ctx.numbers[QString::number(i + 1)] = usable[i].attribute(QStringLiteral("Key"));
    }
    // Settled before the loop below, as ctx carries the rate into readInput.
    if (const XNode* format = root.findChild(QStringLiteral("OutputFormat")); format && format->hasAttribute(QStringLiteral("OutputFrameRate")))
        ctx.outputFrameRate = videoFormatRate(frameRateFromVmix(format->attribute(QStringLiteral("OutputFrameRate")),
                                                                parseBool(format->attribute(QStringLiteral("OutputFrameRateInterlaced")), false)));
    // Without one of its own, the rate of the settings the preset is read with (not the live ones: this may run on a reader).
    if (!(ctx.outputFrameRate > 0)) ctx.outputFrameRate = videoFormatRate(settings.display.frameRate);
    // Counted as they are read: the inputs past a show's cap are never built.
    std::size_t triggers = 0, items = 0;
    for (std::size_t i = 0; i < usable.size(); ++i) {
        const XNode& e = usable[i];
        const std::string place = inputPlace(i + 1, e.attribute(QStringLiteral("Title"), e.attribute(QStringLiteral("OriginalTitle"))).toStdString());
        // Set anew for each input and cleared after the loop, so that what is read later is not
        // put down to the last input.
        VendorOpen::setPlace(QString::fromStdString(place));
        show.inputs.push_back(readInput(e, int(i) + 1, ctx));
        const InputState& in = show.inputs.back();
        // The totals run over the whole show, while the message names the input that took them
        // past the cap.
        if ((triggers += in.triggers.size()) > kMostShowTriggers) throw CapReached(showTriggersPastText(std::to_string(triggers), place));
        if (in.list && (items += in.list->items.size()) > kMostListItems) throw CapReached(listItemsPastText(place, std::to_string(items)));
        usable[i] = XNode{};  // its stored form is kept: the element itself is not needed again
    }
    VendorOpen::setPlace({});
    ctx.report.inputs = int(show.inputs.size());
    // Has to wait for the whole list, as an original may stand after its virtual input. The
    // readers below also need it, State for its positions.
    linkInputs(show, ctx.report);

    if (const XNode* state = root.findChild(QStringLiteral("State"))) readState(*state, show);
    if (const XNode* overlays = root.findChild(QStringLiteral("OverlaySettings"))) readOverlaySettings(*overlays, show);
    readShowAudio(root, show);
    readShowElements(root, show);
    readSettingsElements(root, settings);
    readPresetOutputs(root, show, settings);
    readPresetLists(root, ctx.numbers, settings);

    // The kept document holds no secret: what the show holds of them (in
    // our files sealed) its writing puts back.
    if (leaveStreamingSecretsOut(root))
        ctx.report.notes << QStringLiteral("The backup servers' passwords and keys of the streaming destinations are not kept");
    // Built last: doc is the text of root as it is now, with inputs and streaming secrets already
    // out. The inputs are stored beside it as ctx gathered them, and presetXml hands them to
    // writeInput.
    Json record = {{"version", version.toStdString()},
                   {"file", QFileInfo(path).absoluteFilePath().toStdString()},
                   {"doc", toXmlUtf8(root, kDocOptions)},
                   {"inputs", ctx.stored}};
    show.ext.editObject()["vmix"] = std::move(record);
    show.normalize();
    report = ctx.report;
    return show;
}

namespace {

// Parses the file, converts it, and then decides whether our own document takes the place of the
// converted show. Live settings are only read. CapReached passes through to readPreset, which adds
// the path.
ImportedPreset readPresetCounted(const QString& path, const AppSettings& live, bool useOwn) {
    ImportedPreset imported;
    Report& report = imported.report;
    XNode root;
    QString error;
    // The bytes go once the tree is built; what no reader looks into stays
    // its written text.
    if (!parseXmlBytes(readVendorFile(path, kMaxVendorPresetBytes, &imported.othersFile), root, presetKeptWritten(), &error))
        throw std::runtime_error(("Not a valid vMix preset: " + error).toStdString());
    // Counted before anything is converted: a show past the cap is never built.
    const std::size_t inputs = std::size_t(std::count_if(root.children.begin(), root.children.end(), [](const XNode& c) { return c.name == kInputs; }));
    if (inputs > kMostShowInputs) throw std::runtime_error("Unable to open " + path.toStdString() + ": " + tooManyInputsText(inputs));

    AppSettings& settings = imported.settings;
    // The conversion writes over a copy of the live settings, so what the preset does not hold
    // keeps its live value.
    settings = live;

    std::optional<ProductionState> own;
    // Before the hash is computed, since the one in the element was taken without it.
    std::optional<XNode> element = takeOwn(root);
    // An equal hash means the vendor's part is still what we wrote, so our document describes the
    // same show. If another program has changed the file, the hash differs and the conversion
    // stands.
    if (element && useOwn && element->attribute(QStringLiteral("Hash")) == presetHash(root)) {
        try {
            own = Presets::readDocument(element->text.toStdString());
        } catch (const std::exception&) {
            own.reset();  // not our document, or past what a show holds: the conversion stands
        }
    }
    // Frees our document's text before the conversion, so that both are not held at once.
    element.reset();
    // Runs even when our own document was accepted, because the settings, the notes and the "vmix"
    // record come from here.
    ProductionState show = readPresetDocument(std::move(root), path, report, settings);
    if (own) {
        ProductionState cached = std::move(*own);
        // presetXml leaves this record out of the document it embeds, so it is put back from the
        // conversion. Without it the next save would start from the template and lose the vendor's
        // other elements.
        cached.ext.editObject()["vmix"] = show.ext.object().at("vmix");
        for (InputState& in : cached.inputs) {
            // A path in our document may no longer lead to a file. It then gives way to the path
            // of the converted input with the same key, if that has one; a path that exists stays.
            if (!in.source.path || QFileInfo::exists(fromStd(*in.source.path))) continue;
            const auto converted = std::find_if(show.inputs.begin(), show.inputs.end(), [&](const InputState& o) { return o.key == in.key; });
            if (converted != show.inputs.end() && converted->source.path) in.source.path = converted->source.path;
        }
        show = std::move(cached);
        report.fromCache = true;
    }
    // Shortcuts settings.json cannot keep stay as they were.
    if (const std::string past = pastKeptShortcuts(settings.shortcuts); !past.empty()) {
        report.notes << QString::fromStdString(past) + QStringLiteral("; the preset's shortcuts were not taken");
        settings.shortcuts = live.shortcuts;
    }
    // Opening the show puts its own lists in place of the local entries.
    carryLocalLists(settings, show);
    imported.show = std::move(show);
    return imported;
}

}  // namespace

// Reads without touching the store. A cap passed on the way surfaces as a runtime_error that names
// the path; other errors pass through as they were thrown.
ImportedPreset readPreset(const QString& path, const AppSettings& live, bool useOwn) {
    // The file and every document its values hold count against one budget.
    VendorOpen open;
    try {
        return readPresetCounted(path, live, useOwn);
    } catch (const CapReached& e) {
        throw std::runtime_error("Unable to open " + path.toStdString() + ": " + e.what());
    }
}

// Copies the settings and marks the stored actions within one patchSettings call, so both belong
// to the same change. The show is not handled here; it stays with the caller.
void applyImportedPreset(const ImportedPreset& imported) {
    const std::vector<std::string> left =
        Store::instance().patchSettings([&imported](AppSettings& live) {
            // Comes before the marking, as the marks belong on the shortcuts and scripts that have
            // just been copied in.
            applyImportedSettings(imported.settings, live);
            // The local ones are the preset's: its opener's when from elsewhere.
            markStoredActions(live.shortcuts, Store::instance().asker(), Entries::Local);
            markStoredActions(live.scripts, Store::instance().asker(), Entries::Local);
        });
    // Set before the note below is added, as the assignment replaces the whole report.
    lastImportReport() = imported.report;
    // Opened from elsewhere, the preset's MultiCorder folder is not taken.
    if (!left.empty()) lastImportReport().notes << QString::fromStdString(leftAsTheyAre(left));
}

// Reads first and applies second, so a preset that cannot be read throws before the settings are
// changed. given may be null; the report is also kept in lastImportReport.
ProductionState importPreset(const QString& path, Report* given, bool useOwn) {
    ImportedPreset imported = readPreset(path, Store::instance().settings, useOwn);
    applyImportedPreset(imported);
    if (given) *given = imported.report;
    return std::move(imported.show);
}

// Builds the whole file as text: the base document, then the inputs, then the updates of the other
// elements, then the hash and, if withOwn, our element. The order is fixed, as each step works on
// the tree the one before has left.
QString presetXml(const ProductionState& full, const AppSettings& fullSettings, bool withOwn, Report& report,
                  SecretsWritten secrets) {
    // The vendor's elements are written from the show and settings without
    // their secrets; our own element below from the show as it is (sealed).
    const bool leaveOut = secrets == SecretsWritten::LeftOut;
    // Declared outside the block that fills them, since show and settings below refer to them
    // until the end of the function.
    std::optional<ProductionState> bare;
    std::optional<AppSettings> bareSettings;
    if (leaveOut) {
        bare = withoutSecrets(full);
        bareSettings = withoutSecrets(fullSettings);
    }
    const ProductionState& show = leaveOut ? *bare : full;
    const AppSettings& settings = leaveOut ? *bareSettings : fullSettings;
    const Json& ext = show.ext.object();
    // A show that did not come from a preset has no such record and gets an empty object, which
    // leads to the template below.
    const Json record = ext.contains("vmix") && ext.at("vmix").is_object() ? ext.at("vmix") : Json::object();
    XNode root;
    bool fromDoc = false;
    // A kept document that does not parse, or has another root, is passed over for the template;
    // it is an error if the template fails as well.
    if (record.contains("doc") && record.at("doc").is_string())
        fromDoc = parseXml(fromStd(record.at("doc").get<std::string>()), root) && root.name == u"XML";
    if (!fromDoc && !(parseXml(presetTemplate(), root) && root.name == u"XML")) throw std::runtime_error("Broken vMix preset template");

    // The inputs go where the placeholder stood, else before State, else at the end. Once the
    // placeholder is erased, at names the element that followed it, so inserting there restores
    // the old order.
    int at = root.childIndex(kPlaceholder);
    if (at < 0) at = root.childIndex(QStringLiteral("State"));
    if (at < 0) at = int(root.children.size());
    if (at < int(root.children.size()) && root.children[at].name == kPlaceholder) root.children.erase(root.children.begin() + at);

    // Drops what the caller's report held, so that it tells of this writing alone.
    report = Report{};
    std::map<std::string, int> numbers;
    std::map<std::string, std::string> types;
    for (std::size_t i = 0; i < show.inputs.size(); ++i) {
        // Filled for the whole show before the first writeInput, so that an input can refer to one
        // that comes later. Numbers count from 1.
        numbers[show.inputs[i].key] = int(i) + 1;
        types[show.inputs[i].key] = show.inputs[i].type;
    }
    const Json stored = record.contains("inputs") ? record.at("inputs") : Json();
    // Holds pointers to show.inputs, types, stored and the report, so these have to outlive its
    // last use in writePresetLists.
    WriteCtx ctx{.numbers = numbers, .inputs = &show.inputs, .types = &types, .stored = stored.is_object() ? &stored : nullptr, .report = &report,
                 .frameRate = videoFormatRate(settings.display.frameRate)};

    // elements[i] is the written form of show.inputs[i]; the loop for the virtual inputs relies on
    // both having the same index.
    std::vector<XNode> elements(show.inputs.size());
    for (std::size_t i = 0; i < show.inputs.size(); ++i) writeInput(elements[i], show.inputs[i], ctx);
    // A virtual input that takes its source's render effects carries them.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // In a pass of its own after all inputs are written, because the source may stand behind
        // the virtual input and its attributes have to be complete.
        XNode& e = elements[i];
        // A missing UseSourceRenderEffects counts as true, so the source's effects are left out
        // only when the element says so.
        if (typeCode(e) != 22 || !parseBool(e.attribute(QStringLiteral("UseSourceRenderEffects")), true)) continue;
        const int source = inputIndex(show, show.inputs[i].virtualOf);
        if (source < 0) continue;
        for (const auto& [name, value] : elements[source].attributes)
            if ((name.startsWith(u"VideoShader_") && name != u"VideoShader_ColorCorrectionSourceEnabled") || name == u"AspectRatio")
                setAttributeIfChanged(e, name, value);
    }
    // Goes in as one block in the show's order. The elements are moved, so the vector is of no use
    // after this.
    root.children.insert(root.children.begin() + at, std::make_move_iterator(elements.begin()), std::make_move_iterator(elements.end()));

    // From here the writers change root in place, and they have to be done before the hash is
    // taken.
    if (XNode* state = root.findChild(QStringLiteral("State"))) writeState(*state, show);
    if (XNode* overlays = root.findChild(QStringLiteral("OverlaySettings"))) writeOverlaySettings(*overlays, show);
    writeShowAudio(root, show, settings);
    writeShowElements(root, show);
    writeSettingsElements(root, show, settings);
    writePresetOutputs(root, show, settings);
    writePresetLists(root, settings, ctx, show);

    // After the writers, so that what they put in is covered too, and before the hash, which has
    // to match the text that is saved.
    if (leaveOut) {
        // What only the stored vendor document may hold (an element's own,
        // a document kept by an earlier build) goes too.
        for (XNode& child : root.children)
            if (child.name == kInputs) leaveInputSecretsOut(child);
        leaveStreamingSecretsOut(root);
        report.notes << QStringLiteral("Saved for a caller from elsewhere: the stream keys, passwords and other "
                                       "secrets are left out of the vMix elements");
    }
    // Taken before our element is added, as reading removes that element and hashes the rest. A
    // change to the rest of root after this line would make the check fail on reading.
    const QString hashText = toXml(root, kDocOptions);
    if (!withOwn) return hashText;
    // Made from full, not from show, so it keeps the secrets in the form the show holds them. The
    // "vmix" record goes, since the file around it holds the same document and reading puts the
    // record back.
    ProductionState copy = full;
    copy.ext.editObject().erase("vmix");
    XNode own = element(kOwn);
    own.attributes = {{QStringLiteral("Version"), QString::fromLatin1(kOwnVersion)},
                      {QStringLiteral("Hash"), QString::fromLatin1(QCryptographicHash::hash(hashText.toUtf8(), QCryptographicHash::Sha1).toHex())}};
    own.text = fromStd(Presets::document(copy));
    // Only an element without text may be written as a single self-closing tag.
    own.selfClosing = own.text.isEmpty();
    root.children.push_back(std::move(own));
    return toXml(root, kDocOptions);
}

// Uses the store's settings and leaves its report in lastExportReport, replacing the one of an
// earlier export.
QString presetXml(const ProductionState& show, bool withOwn) {
    return presetXml(show, Store::instance().settings, withOwn, lastExportReport());
}

void savePreset(const QString& path, const ProductionState& show) {
    savePreset(path, show, Store::instance().settings, lastExportReport());
}

// Makes the file's content without writing it, with our own element included. An error from
// building it is thrown again with the path, for the message the user gets.
QByteArray presetFileBytes(const QString& path, const ProductionState& show, const AppSettings& settings,
                           Report& report, SecretsWritten secrets) {
    try {
        return presetXml(show, settings, true, report, secrets).toUtf8();
    } catch (const std::exception& e) {  // our document inside it refused (a show past a cap)
        throw std::runtime_error("Unable to save " + path.toStdString() + ": " + e.what());
    }
}

void savePreset(const QString& path, const ProductionState& show, const AppSettings& settings, Report& report) {
    // Complete before the file is touched: if building the text throws, a preset already at this
    // path stays as it was.
    const QByteArray bytes = presetFileBytes(path, show, settings, report);
    QString error;
    if (!writePrivateFile(path, bytes, &error)) throw std::runtime_error(("Unable to save " + path + ": " + error).toStdString());
}

}  // namespace kvn::vmixio
