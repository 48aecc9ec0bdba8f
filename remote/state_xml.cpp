/*
 * Writes the show as one XML text in a single pass, leaving out the Lists' items and noting where
 * they belong. StateDocument walks the show and appends through Writer to its own string, which it
 * hands to a StateXmlText at the end. StateXmlText::pieces() later cuts that string at the noted
 * offsets and puts the items' texts between the cuts, from a cache if there is one; join() copies
 * the result into one string. The overloads that take no show read the API backend's and belong on
 * the GUI thread, while the others work on their arguments alone.
 */
#include "remote/state_xml.h"

#include "model/app_settings.h"
#include "model/audio_bus_id.h"
#include "model/input_kinds.h"
#include "model/production_state.h"
#include "remote/api_backend.h"
#include "remote/list_xml.h"
#include "remote/state_json.h"
#include "remote/xml_values.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>

namespace kvn::net {

namespace {

constexpr std::string_view kVersion = "29.0.0.49";
constexpr std::string_view kEdition = "4K";

// How an input's type is named in the document (its kind's XML type).
std::string_view typeName(const std::string& type)
{
    // A kind without an XML type prints the show's own type name. The view may point into the
    // argument, so that string must outlive it.
    const std::string& named = inputKind(type).xmlType;
    return named.empty() ? std::string_view(type) : std::string_view(named);
}

std::string_view flag(bool on) { return on ? "True" : "False"; }

std::string integer(long long value) { return std::to_string(value); }

// Halfway cases away from zero; values no integer holds print as 0.
std::string rounded(double value)
{
    // For example 2.5 gives 3 and -2.5 gives -3. The bound lies just below 2^63, beyond which the
    // cast to long long is undefined; infinities and not-a-number print as 0 too.
    const double r = std::round(value);
    if (!std::isfinite(r) || std::fabs(r) >= 9.2e18)
        return "0";
    return integer(static_cast<long long>(r));
}

double clampFader(double v) { return std::clamp(v, 0.0, 100.0); }  // not-a-number passes

// The fader is a percentage, the printed volume its fourth power on a scale of 100: a fader at 50
// gives 0.5^4 * 100 = 6.25. Faders outside 0 to 100 are clamped first.
std::string volumeText(double fader) { return numberText(std::pow(clampFader(fader) / 100, 4) * 100, 7); }

// The same curve on a scale of 1: a fader at 50 gives 0.0625.
std::string channelVolumeText(double fader) { return numberText(std::pow(clampFader(fader) / 100, 4), 7); }

// Negative levels print as 0, and so does not-a-number, since it fails the comparison.
std::string meterText(double level) { return numberText(level > 0 ? level : 0.0, 7); }

std::string number15(double v) { return numberText(v, 15); }

long long recordingSeconds(const OutputsStatus& status, double nowMs)
{
    // The negated comparison also turns away a start that is not a number, which "recordingStart
    // <= 0" would let through.
    if (!status.recording || !(status.recordingStart > 0))
        return 0;
    // Whole seconds, rounded down: a start at 1000 and a now of 4999.7 leave 3999 ms, which is 3
    // s. A clock set back behind the start gives 0.
    const double elapsed = std::trunc(nowMs - status.recordingStart);
    if (!(elapsed > 0) || elapsed >= 9.2e18)
        return 0;
    return static_cast<long long>(elapsed) / 1000;
}

bool isNeutral(const Position& p)
{
    // Compared exactly, and wider than what writePosition() prints: an input that is just rotated
    // or cropped still gets a position element, with its default pan and zoom.
    return p.zoom == 1 && p.zoomX == 1 && p.zoomY == 1 && p.panX == 0 && p.panY == 0 && p.rotate == 0 &&
           p.rotateX == 0 && p.rotateY == 0 && p.cropX1 == 0 && p.cropY1 == 0 && p.cropX2 == 1 && p.cropY2 == 1;
}

std::string withoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Appends tags and attributes to one output text.
class Writer {
public:
    // An element is built in order: open(), its attributes, then endOpen() or endEmpty(), and
    // after endOpen() the content and end() with the same name. Nothing checks this, so a missed
    // step yields broken XML. The string is held by reference and must outlive the writer.
    explicit Writer(std::string& out) : out_(out) {}

    Writer& open(std::string_view name)
    {
        out_ += '<';
        out_ += name;
        return *this;
    }
    // The value goes in as it is, so this is for numbers, flags and fixed names; text that may
    // hold quotes or angle brackets needs attrEscaped().
    Writer& attr(std::string_view name, std::string_view value)
    {
        attrStart(name);
        out_ += value;
        out_ += '"';
        return *this;
    }
    Writer& attrEscaped(std::string_view name, std::string_view text)
    {
        attrStart(name);
        appendEscaped(out_, text);
        out_ += '"';
        return *this;
    }
    void endOpen() { out_ += '>'; }
    void endEmpty() { out_ += " />"; }
    void start(std::string_view name) { open(name).endOpen(); }
    void end(std::string_view name)
    {
        out_ += "</";
        out_ += name;
        out_ += '>';
    }
    void text(std::string_view raw) { out_ += raw; }
    void escaped(std::string_view text) { appendEscaped(out_, text); }
    void leaf(std::string_view name, std::string_view raw)
    {
        start(name);
        text(raw);
        end(name);
    }
    void leafEscaped(std::string_view name, std::string_view text)
    {
        start(name);
        escaped(text);
        end(name);
    }

private:
    void attrStart(std::string_view name)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
    }

    std::string& out_;
};

}  // namespace

class StateDocument {
public:
    // The arguments are kept as references and must live until write() is done. The writer refers
    // to this object's own text_, so a copied document would append to the string of the one it
    // was copied from.
    StateDocument(const ProductionState& show, const AppSettings& settings, const XmlStateTime& time,
                  StateXmlText& out, std::shared_ptr<ListXmlCache> cache)
        : show_(show), settings_(settings), time_(time), out_(out), x_(text_)
    {
        // An estimate to spare reallocations, not a limit: 10 inputs reserve 8048 bytes, and a
        // longer text simply grows.
        text_.reserve(show.inputs.size() * 600 + 2048);
        out.cache_ = std::move(cache);
    }

    // Runs once per document, since its last step moves the text away. The offsets noted by
    // writeList() stay right because text is only ever appended.
    void write()
    {
        x_.start("vmix");
        x_.leaf("version", kVersion);
        x_.leaf("edition", kEdition);
        x_.leafEscaped("preset", show_.presetPath.value_or(std::string()));
        for (const SaveFailure& failure : time_.saveFailures) {
            x_.open("saveError").attr("document", savedDocumentName(failure.document)).endOpen();
            x_.escaped(failure.text);
            x_.end("saveError");
        }
        x_.start("inputs");
        for (const InputState& input : show_.inputs)
            writeInput(input);
        x_.end("inputs");
        writeOverlays();
        x_.leaf("preview", integer(number(show_.preview)));
        x_.leaf("active", integer(number(show_.active)));
        x_.leaf("fadeToBlack", flag(show_.fadeToBlack));
        writeTransitions();
        writeOutputsStatus();
        writeMixes();
        writeAudio();
        writeDynamic();
        x_.end("vmix");
        // Until this point out_ has no text of its own, and pieces() must not be called on it.
        out_.own_ = std::make_shared<const std::string>(std::move(text_));
    }

private:
    // The callers take 0 to mean that the reference is empty or names no input.
    int number(const std::optional<std::string>& key) const { return inputNumberOf(show_, key); }

    void writeInput(const InputState& in)
    {
        x_.open("input")
            .attrEscaped("key", in.key)
            .attr("number", integer(in.number))
            .attrEscaped("type", typeName(in.type))
            .attrEscaped("title", in.title)
            .attrEscaped("shortTitle", in.title)
            .attrEscaped("state", in.state)
            .attr("position", rounded(in.position))
            .attr("duration", rounded(in.duration))
            .attr("loop", flag(in.loop));
        // The tag is still open here: everything that adds attributes has to come before endOpen()
        // below, and child elements after it.
        if (in.hasAudio)
            writeInputAudio(in.audio, inputMeters(in.key));
        const InputKind& kind = inputKind(in.type);
        // The show counts from 0, the document from 1, so index 0 prints as 1 and -1 as 0.
        // Widening before the addition keeps the largest int from overflowing.
        if (kind.xmlSelectedIndex)
            x_.attr("selectedIndex", integer(static_cast<long long>(in.selectedIndex) + 1));
        if (kind.role == InputRole::Call && in.source.call) {
            x_.attrEscaped("callAudioSource", withoutBlanks(in.source.call->audioSource))
                .attrEscaped("callVideoSource", withoutBlanks(in.source.call->videoSource));
        }
        x_.endOpen();
        x_.escaped(in.title);
        if (!isNeutral(in.positionMain))
            writePosition(in.positionMain);
        writeLayers(in.layers);
        if (in.gt)
            writeTitleFields(in.gt->fields);
        if (in.list)
            writeList(*in.list, in.selectedIndex);
        if (kind.role == InputRole::Replay && in.source.replay)
            writeReplay(*in.source.replay);
        x_.end("input");
    }

    // The meter levels of the moment; 0 without a reader.
    MeterLevels inputMeters(const std::string& key) const
    {
        return time_.meters.input ? time_.meters.input(key) : MeterLevels{};
    }
    MeterLevels busMeters(AudioBusId bus) const { return time_.meters.bus ? time_.meters.bus(bus) : MeterLevels{}; }

    // Adds attributes to the input's open tag and must not close it. The buses are listed in the
    // order of kMixBuses with a comma between them; an input sent to none gets an empty attribute.
    void writeInputAudio(const InputAudio& a, const std::array<double, 2>& level)
    {
        std::string buses;
        for (const AudioBusId bus : kMixBuses) {
            if (a.buses.to(bus)) {
                if (!buses.empty())
                    buses += ',';
                buses += bus.letter();
            }
        }
        // soloPFL is True only while solo is on as well, so a PFL setting left on by itself does
        // not show.
        x_.attr("muted", flag(a.muted))
            .attr("volume", volumeText(a.volume))
            .attr("balance", number15(a.balance))
            .attr("solo", flag(a.solo))
            .attr("soloPFL", flag(a.solo && a.soloPfl))
            .attr("audiobusses", buses)
            .attr("meterF1", meterText(level[0]))
            .attr("meterF2", meterText(level[1]))
            .attr("gainDb", number15(a.gainDb));
        if (a.channelMode == "SeparateMono") {
            x_.attr("volumeF1", channelVolumeText(a.volumeChannel1))
                .attr("volumeF2", channelVolumeText(a.volumeChannel2));
        }
    }

    void writePosition(const Position& p)
    {
        // The common zoom is folded into both axes: zoom 2 with zoomX 0.5 and zoomY 1 prints zoomX
        // 1 and zoomY 2.
        x_.open("position")
            .attr("panX", number15(p.panX))
            .attr("panY", number15(p.panY))
            .attr("zoomX", number15(p.zoom * p.zoomX))
            .attr("zoomY", number15(p.zoom * p.zoomY))
            .endEmpty();
    }

    // Layers without an input write nothing but keep their index.
    void writeLayers(const std::vector<LayerState>& layers)
    {
        for (size_t i = 0; i < layers.size(); ++i) {
            const LayerState& layer = layers[i];
            if (!layer.input)
                continue;
            x_.open("overlay").attr("index", integer(static_cast<long long>(i))).attrEscaped("key", *layer.input);
            // A key that leads to no input still gets its overlay element, with the key but
            // without a number.
            if (const int n = number(layer.input))
                x_.attr("number", integer(n));
            x_.endOpen();
            writePosition(layer.position);
            x_.end("overlay");
        }
    }

    void writeTitleFields(const std::vector<TitleField>& fields)
    {
        for (size_t i = 0; i < fields.size(); ++i) {
            const TitleField& f = fields[i];
            // Fields that are neither Text nor Image are written as color, with their name
            // unchanged.
            const bool text = f.type == "Text", image = f.type == "Image";
            const std::string_view element = text ? "text" : image ? "image" : "color";
            std::string name = f.name;
            // A text field "Headline" becomes "Headline.Text" and an image "Logo" becomes
            // "Logo.Source". A name with a dot anywhere in it is taken as complete.
            if ((text || image) && name.find('.') == std::string::npos)
                name += text ? ".Text" : ".Source";
            x_.open(element).attr("index", integer(static_cast<long long>(i))).attrEscaped("name", name);
            x_.endOpen();
            x_.escaped(f.value);
            x_.end(element);
        }
    }

    // The items' place only: they are joined in from their revision's text.
    void writeList(const ListState& list, int selectedIndex)
    {
        x_.start("list");
        // The offset has to be taken between the start and end tags, as the items are inserted
        // exactly there. Sharing the items keeps this revision alive when the show moves on. An
        // empty List notes no place, so nothing is looked up for it.
        if (!list.items.empty())
            out_.lists_.push_back({text_.size(), list.items.shared(), list.items.revision(), selectedIndex});
        x_.end("list");
    }

    void writeReplay(const ReplaySource& r)
    {
        // One selected list and one speed serve the common, A and B attributes alike; the list is
        // counted from 1, so index 0 prints as 1.
        const std::string events = integer(static_cast<long long>(r.selectedList) + 1);
        const std::string speed = number15(r.speed);
        x_.open("replay")
            .attr("live", flag(r.live))
            .attr("recording", flag(r.recording))
            .attrEscaped("channelMode", r.channel)
            .attr("events", events)
            .attr("eventsA", events)
            .attr("eventsB", events)
            .attr("cameraA", integer(r.cameraA))
            .attr("cameraB", integer(r.cameraB))
            .attr("speed", speed)
            .attr("speedA", speed)
            .attr("speedB", speed)
            .endOpen();
        // All three timecodes carry the document's own moment, not a position in the replay.
        for (const std::string_view name : {"timecode", "timecodeA", "timecodeB"})
            x_.leafEscaped(name, time_.localTime);
        x_.end("replay");
    }

    void writeOverlays()
    {
        x_.start("overlays");
        for (size_t i = 0; i < show_.overlays.size(); ++i) {
            const OverlayState& o = show_.overlays[i];
            x_.open("overlay").attr("number", integer(static_cast<long long>(i) + 1));
            // An overlay that is off counts as empty even if it still has an input, and so does
            // one whose key leads nowhere. Its element is written all the same, so readers find
            // every overlay under its number.
            const int n = o.input && overlayPhase(o) != OverlayPhase::Off ? number(o.input) : 0;
            if (n == 0) {
                x_.endEmpty();
                continue;
            }
            x_.endOpen();
            x_.text(integer(n));
            x_.end("overlay");
        }
        x_.end("overlays");
    }

    void writeTransitions()
    {
        x_.start("transitions");
        for (size_t i = 0; i < show_.transitions.size(); ++i) {
            const TransitionSetting& t = show_.transitions[i];
            x_.open("transition")
                .attr("number", integer(static_cast<long long>(i) + 1))
                .attrEscaped("effect", t.effect)
                .attr("duration", number15(t.duration))
                .endEmpty();
        }
        x_.end("transitions");
    }

    void writeOutputsStatus()
    {
        const OutputsStatus& s = show_.outputsStatus;
        x_.open("recording").attr("duration", integer(recordingSeconds(s, time_.epochMs))).endOpen();
        x_.text(flag(s.recording));
        x_.end("recording");
        x_.leaf("external", flag(s.external));
        // True as soon as one of the streams runs; the document does not tell which.
        const bool streaming = std::find(s.streaming.begin(), s.streaming.end(), true) != s.streaming.end();
        x_.leaf("streaming", flag(streaming));
        x_.leaf("playList", flag(s.playList));
        x_.leaf("multiCorder", flag(s.multiCorder));
        x_.leaf("fullscreen", flag(s.fullscreen));
    }

    // Mix inputs are numbered from 2 (mix 1 is the main mix).
    void writeMixes()
    {
        // The number counts mixes, not inputs: if inputs 3 and 7 are the mixes, they print as 2
        // and 3. A mix input without mix state still takes a number and shows 0 for both, so the
        // later ones keep theirs.
        long long k = 2;
        for (const InputState& in : show_.inputs) {
            if (!in.isMix())
                continue;
            x_.open("mix").attr("number", integer(k++)).endOpen();
            x_.leaf("preview", integer(in.mix ? number(in.mix->preview) : 0));
            x_.leaf("active", integer(in.mix ? number(in.mix->active) : 0));
            x_.end("mix");
        }
    }

    void writeAudio()
    {
        const ProductionAudio& a = show_.audio;
        // Read once for both channels, so that F1 and F2 come from the same reading.
        const MeterLevels master = busMeters(AudioBusId::Master);
        x_.start("audio");
        x_.open(AudioBusId::Master.elementName())
            .attr("volume", volumeText(a.master.volume))
            .attr("muted", flag(a.master.muted))
            .attr("meterF1", meterText(master[0]))
            .attr("meterF2", meterText(master[1]))
            .attr("headphonesVolume", volumeText(a.headphonesVolume))
            .endEmpty();
        for (const AudioBusId id : kAudioBuses) {
            // The master above is written in any case; a bus here appears only when the settings
            // give it an output device.
            const std::string& device = settings_.audioOutputs.output(id).device;
            if (device.empty() || device == "None")
                continue;
            const AudioBus& bus = a.bus(id);
            const MeterLevels level = busMeters(id);
            x_.open(id.elementName())
                .attr("volume", volumeText(bus.volume))
                .attr("muted", flag(bus.muted))
                .attr("meterF1", meterText(level[0]))
                .attr("meterF2", meterText(level[1]))
                .attr("solo", flag(bus.solo))
                .attr("sendToMaster", flag(bus.sendToMaster));
            if (!bus.name.empty())
                x_.attrEscaped("name", bus.name);
            x_.endEmpty();
        }
        x_.end("audio");
    }

    void writeDynamic()
    {
        const DynamicValues& d = show_.dynamic;
        x_.start("dynamic");
        // Four inputs and four values are written however many the show holds; absent ones are
        // empty elements. An input that cannot be found is empty too, not 0 as in preview and
        // active.
        for (size_t n = 0; n < 4; ++n) {
            const std::string name = "input" + std::to_string(n + 1);
            // The local variable hides the member function of the same name, hence this->.
            const int number = n < d.input.size() ? this->number(d.input[n]) : 0;
            x_.leaf(name, number ? integer(number) : std::string());
        }
        for (size_t n = 0; n < 4; ++n)
            x_.leafEscaped("value" + std::to_string(n + 1), n < d.value.size() ? d.value[n] : std::string());
        x_.end("dynamic");
    }

    const ProductionState& show_;
    const AppSettings& settings_;
    const XmlStateTime& time_;
    StateXmlText& out_;
    std::string text_;
    Writer x_;
};

XmlStateTime XmlStateTime::clock()
{
    // A single reading of the clock feeds both values, so the recording's duration and the replay
    // timecodes describe the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    return {double(now.toMSecsSinceEpoch()), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString()};
}

XmlStateTime XmlStateTime::now()
{
    XmlStateTime time = clock();
    const ApiBackend& backend = apiBackend();
    time.meters = backend.meters;
    if (backend.saveFailures)
        time.saveFailures = backend.saveFailures();
    return time;
}

const std::shared_ptr<ListXmlCache>& showListXml()
{
    // Made by the first call, which the language makes safe between threads, and kept until the
    // program ends. The pointer is const, so callers may copy it at the same time.
    static const auto cache = std::make_shared<ListXmlCache>();
    return cache;
}

void keepListXmlOf(const ProductionState& show)
{
    std::vector<std::uint64_t> revisions;
    // Skips empty Lists just as writeList() does; the two conditions should stay alike, so that
    // each revision a document refers to is kept.
    for (const InputState& input : show.inputs)
        if (input.list && !input.list->items.empty())
            revisions.push_back(input.list->items.revision());
    showListXml()->keepOnly(revisions);
}

// With 100 characters of own text and places at 40 and 70, the views are 0 to 40, the first items,
// 40 to 70, the second items, 70 to 100. This relies on the places rising, which holds as inputs
// are written in order; otherwise the unsigned length would wrap around.
StateXmlPieces StateXmlText::pieces() const
{
    StateXmlPieces out;
    // The views point into this string and into the texts in out.lists. Holding both by shared
    // pointer keeps them valid when the result is moved or outlives this object.
    out.own = own_;
    const std::string_view own = *own_;
    std::size_t from = 0;
    for (const ListPlace& place : lists_) {
        // The place holds its items, so a revision the cache has dropped meanwhile can still be
        // written.
        out.lists.push_back(cache_ ? cache_->get(place.revision, *place.items)
                                   : std::make_shared<const ListXml>(makeListXml(*place.items)));
        out.views.push_back(own.substr(from, place.at - from));
        listXmlPieces(*out.lists.back(), place.selected, out.views);
        from = place.at;
    }
    // The rest after the last List; for a show without Lists this is the whole document.
    out.views.push_back(own.substr(from));
    for (const std::string_view view : out.views)
        out.size += view.size();
    return out;
}

std::string StateXmlText::join() const
{
    // Must stay alive through the loop, as it owns the texts behind the views.
    const StateXmlPieces parts = pieces();
    std::string out;
    out.reserve(parts.size);
    for (const std::string_view view : parts.views)
        out += view;
    return out;
}

StateXmlText stateXmlText(const ProductionState& show, const AppSettings& settings, const XmlStateTime& time,
                          std::shared_ptr<ListXmlCache> cache)
{
    StateXmlText out;
    StateDocument(show, settings, time, out, std::move(cache)).write();
    return out;
}

std::string stateXml(const ProductionState& show, const AppSettings& settings, const XmlStateTime& time)
{
    return stateXmlText(show, settings, time).join();
}

StateXmlText stateXmlText()
{
    const ProductionState& show = currentShow();
    // Done before the document is made, so texts of replaced or removed Lists are let go at each
    // call and the cache does not grow with every edit. Current revisions stay and need not be
    // written again.
    keepListXmlOf(show);
    return stateXmlText(show, currentSettings(), XmlStateTime::now(), showListXml());
}

std::string stateXml() { return stateXmlText().join(); }

}  // namespace kvn::net
