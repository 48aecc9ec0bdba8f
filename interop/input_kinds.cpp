/*
 * Translates between a vendor Input element and an input's own type and source fields, in both
 * directions. On reading, kindOfElement names the type from the Type code, or from attributes and
 * text where the code is not listed, and readKind then fills the input through the reader that
 * fits the type. File and folder readers leave the vendor's text beside the resolved path in the
 * stored entry. On writing, writeKind goes by the element's Type code instead of the input's type,
 * so that code has to be in place first, and it takes the vendor's text back from the stored entry
 * as long as the path is still the one read.
 */
#include "interop/input_kinds.h"

#include "interop/capture_kinds.h"
#include "interop/conversions.h"
#include "interop/element_kinds.h"
#include "interop/network_kinds.h"
#include "interop/input_templates.h"
#include "interop/element_setters.h"
#include "interop/media_search.h"
#include "interop/title_values.h"
#include "model/bounded_file.h"
#include "model/input_defaults.h"
#include "model/input_state.h"
#include "model/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn::vmixio {

namespace {

// The kinds a Type code names by itself.
struct CodeKind {
    // Codes 0, 3, 5, 12 and 16 are not in the table because kindOfElement needs more than the
    // number for them and has a case for each.
    int code;
    const char* type;
};
// Several codes share a type (9, 11 and 9000 are all Title, 20, 7000 and 10000 all Stream), so the
// table can't be turned round to find a code. typeCodeOf makes that choice from the input.
constexpr CodeKind kCodeKinds[] = {
    {1, "Image"},     {2, "Photos"},     {4, "DVD"},       {6, "Desktop"},     {7, "AudioInput"}, {9, "Title"},
    {10, "VideoDelay"}, {11, "Title"},   {13, "AudioFile"}, {14, "List"},      {15, "VirtualSet"}, {20, "Stream"},
    {21, "ImageSequence"}, {100, "Blank"}, {1000, "TestSignal"}, {2000, "Placeholder"}, {3000, "Replay"},
    {3001, "Replay"}, {4000, "NDI"},     {4100, "OMT"},    {5000, "Browser"},  {5001, "Telestrator"}, {6000, "VideoCall"},
    {7000, "Stream"}, {8000, "Clock"},   {9000, "Title"},  {10000, "Stream"},  {11000, "Mix"},    {11200, "Output"},
    {11220, "Preview"}, {12000, "Zoom"},
};

// Gives the part after the last dot in lower case, so "Intro.MP4" becomes "mp4" and the callers
// can compare with lower-case names. A name without a dot gives an empty string, which matches
// none of the literal extensions compared here.
QString extensionOf(const QString& text) {
    const QString name = fileNameOf(text);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Only these two types come out of code 12, although typeCodeOf gives 12 to TestSignal as well.
std::string colourKind(const XNode& e) {
    return parseBool(e.attribute(QStringLiteral("ColourBars")), false) ? "ColourBars" : "Colour";
}

// What the element says of itself when its code does not.
std::string fallbackKind(const XNode& e, const QString& text, bool& known) {
    // Attributes are asked before the text, so an element with Videos is a List whatever its text
    // looks like.
    if (e.hasAttribute(QStringLiteral("Videos"))) return "List";
    if (e.hasAttribute(QStringLiteral("Colour"))) return colourKind(e);
    if (e.hasAttribute(QStringLiteral("AudioPath")) && text.isEmpty()) return "AudioInput";
    if (text.isEmpty()) {
        known = false;
        return "Blank";
    }
    // The first matching set wins, so the order of these checks decides for an extension that
    // stands in more than one of them.
    const QString ext = extensionOf(text);
    if (imageExtensions.count(ext)) return "Image";
    if (videoExtensions.count(ext)) return "Video";
    if (audioExtensions.count(ext)) return "AudioFile";
    if (ext == u"gtzip" || ext == u"gtxml" || ext == u"xaml" || ext == u"gt") return "Title";
    if (ext == u"ppt" || ext == u"pptx") return "PowerPoint";
    if (ext == u"pdf") return "PDF";
    // Addresses come last, so one whose last part ends in an extension listed above has already
    // been taken for a file. Of the rest, those starting with http in any case become Browser and
    // other schemes become Stream.
    if (isUrl(text)) return text.startsWith(QStringLiteral("http"), Qt::CaseInsensitive) ? "Browser" : "Stream";
    known = false;
    return "Blank";
}

}  // namespace

// `known` starts true and only fallbackKind lowers it. An element whose Type is missing or not a
// number never gets that far: typeCode reports 0 for it, so it is taken as Video or AudioFile.
std::string kindOfElement(const XNode& element, const QString& text, bool& known) {
    known = true;
    const int code = typeCode(element);
    switch (code) {
    case 0:
    case 16: return audioExtensions.count(extensionOf(text)) ? "AudioFile" : "Video";
    // Everything but a pdf is PowerPoint here, an empty text included.
    case 3: return extensionOf(text) == u"pdf" ? "PDF" : "PowerPoint";
    case 5: {
        const QString capture = element.attribute(QStringLiteral("CapturePath"));
        // One code covers both capture types; a CapturePath holding one of these names in any case
        // means DeckLink. A missing or empty path matches none and gives Camera.
        for (const char* maker : {"DeckLink", "Intensity", "UltraStudio"})
            if (capture.contains(QLatin1String(maker), Qt::CaseInsensitive)) return "DeckLink";
        return "Camera";
    }
    case 12: return colourKind(element);
    default:
        // A code found in the table settles the type without a look at the element. One that is
        // not, such as 22, is judged by its attributes and text.
        for (const CodeKind& k : kCodeKinds)
            if (k.code == code) return k.type;
        return fallbackKind(element, text, known);
    }
}

// D:/Media/a.png becomes D:\Media\a.png. The replacement works on a copy because QString::replace
// edits in place. In a URL the slashes are part of the address and stay.
QString vendorPath(const QString& path) {
    if (isUrl(path)) return path;
    return QString(path).replace(u'/', u'\\');
}

// Example: the entry holds path "clips\a.mp4" and resolved "D:/show/clips/a.mp4". While the input
// still has the resolved path, "clips\a.mp4" is written again, relative as it was. Once the input
// points to "D:/b.mp4" the two differ and "D:\b.mp4" is written.
QString vendorPathOf(const Json* entry, const std::string& path) {
    if (entry && entry->is_object()) {
        const auto resolved = entry->find("resolved");
        const auto original = entry->find("path");
        // An entry with a path but no "resolved" counts as a match only for an empty path, since
        // nothing says which file its text led to.
        if (original != entry->end() && original->is_string() &&
            (resolved == entry->end() ? path.empty() : resolved->is_string() && resolved->get<std::string>() == path))
            return QString::fromStdString(original->get<std::string>());
    }
    return vendorPath(QString::fromStdString(path));
}

void setTextIfChanged(XNode& element, const QString& text) {
    // Children count as a difference too, so an element with the right text but leftover children
    // is also reduced to its text.
    if (element.text != text || !element.children.empty()) {
        element.text = text;
        element.selfClosing = false;
        element.children.clear();
    }
    // This stands outside the block above because an empty text that was empty before skips that
    // block and would otherwise stay self-closing.
    if (text.isEmpty()) element.selfClosing = false;
}

}  // namespace kvn::vmixio

namespace kvn::vmixio {

namespace {

// Put in front only when the title is a bare template name; a name with a slash or backslash in it
// keeps its own folder.
const char* const kTitlesFolder = "C:\\Program Files (x86)\\vMix\\titles\\";
const char* const kVirtualSetsFolder = "C:\\Program Files (x86)\\vMix\\virtualsets\\";

// These are the types whose text readKind resolves as a media path. writeKind holds the same set
// as Type codes in fileCodes, so a type added here needs its code there, or its path is read but
// not written. Titles, virtual sets, image sequences and replays have readers of their own.
bool isFileKind(const std::string& type) {
    for (const char* t : {"Video", "AudioFile", "Image", "DVD", "PowerPoint", "PDF", "Photos"})
        if (type == t) return true;
    return false;
}

// Text that is not wholly an integer gives 0: empty, "2.5", "12a" and numbers too large for an
// int. Callers therefore can't tell a bad value from a real 0.
int integerOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString optionalText(const std::optional<std::string>& value) { return value ? QString::fromStdString(*value) : QString(); }

// Only attributes that are present become params, and writeSlides touches only what is in params,
// so an absent one is not given a made-up value. Mind the names: PictureTransition goes to
// slideSeconds and PictureDuration to slideEffectMs. Without any of the four the input's params
// are left as they were.
void readSlides(const XNode& e, InputState& input) {
    Json params = Json::object();
    if (e.hasAttribute(QStringLiteral("PictureTransition"))) params["slideSeconds"] = parseNumber(e.attribute(QStringLiteral("PictureTransition")), 0);
    if (e.hasAttribute(QStringLiteral("PictureDuration"))) params["slideEffectMs"] = parseNumber(e.attribute(QStringLiteral("PictureDuration")), 500);
    if (e.hasAttribute(QStringLiteral("PictureEffect"))) {
        const std::string name = effectName(integerOf(e.attribute(QStringLiteral("PictureEffect"))));
        params["slideEffect"] = name.empty() ? "Fade" : name;
    }
    if (e.hasAttribute(QStringLiteral("PictureBlackBorders")))
        params["blackBorders"] = parseBool(e.attribute(QStringLiteral("PictureBlackBorders")), true);
    if (!params.empty()) input.source.params = JsonValue(params);
}

// Starts from the titles module's state for this text, where there is one, and lays the element's
// values over its fields. The source path stays the vendor's text, unresolved, and also serves as
// template id when the state brings none.
void readTitle(const XNode& e, InputState& input, KindCtx& ctx) {
    input.source.path = e.text.toStdString();
    TitleState state;
    if (ctx.titleState) state = ctx.titleState(e.text.toStdString());
    if (state.templateId.empty()) state.templateId = e.text.toStdString();
    for (const auto& [name, text] : titleValues(e, typeCode(e))) {
        std::string value = text.toStdString();
        // The cut comes first in the condition, so an overlong text is shortened even when there
        // is no report to note it in. The shift by 10 turns bytes into KB for the message.
        if (cutToBytes(value, kMostTitleTextBytes) && ctx.report)
            ctx.report->notes << QStringLiteral("Input %1: the text of %2 is longer than %3 KB and was cut").arg(ctx.inputNumber).arg(name).arg(kMostTitleTextBytes >> 10);
        bool matched = false;
        // The search does not stop at the first hit, so every field whose name matches apart from
        // case gets the value.
        for (TitleField& f : state.fields)
            if (QString::fromStdString(f.name).compare(name, Qt::CaseInsensitive) == 0) {
                f.value = value;
                matched = true;
            }
        if (matched) continue;
        // A value the template has no field for is kept as a new field instead of being dropped.
        // Its name decides the type: "Logo.Source" becomes an Image field, "Headline.Text" a Text
        // field.
        TitleField field;
        field.name = name.toStdString();
        field.type = name.endsWith(u".Source") ? "Image" : "Text";
        field.value = std::move(value);
        state.fields.push_back(std::move(field));
    }
    // Built before the state is moved into the input, since the move leaves its fields unusable.
    // It also holds template fields the element did not name, and writeTitle later passes it to
    // putTitleValues as the values at reading time.
    Json fields = Json::object();
    for (const TitleField& f : state.fields) fields[f.name] = f.value;
    input.gt = std::move(state);
    if (ctx.storedEntry) (*ctx.storedEntry)["title"] = fields;
}

// The first file is the element's text and the others follow in AdditionalFiles, parted by bars:
// text "a1.png" with "a2.png|a3.png" gives three files in that order.
void readImageSequence(const XNode& e, InputState& input, KindCtx& ctx) {
    QStringList names{e.text};
    names << e.attribute(QStringLiteral("AdditionalFiles")).split(u'|', Qt::SkipEmptyParts);
    std::vector<std::string> files;
    Json mapping = Json::object();
    for (const QString& name : names) {
        const QString resolved = ctx.resolveFile ? ctx.resolveFile(name) : name;
        files.push_back(resolved.toStdString());
        // Keyed by resolved path, so writeImageSequence can look up the vendor's text for each
        // file that is still in the list, even after a reorder.
        mapping[resolved.toStdString()] = name.toStdString();
    }
    if (!files.empty()) {
        input.source.path = QFileInfo(QString::fromStdString(files.front())).absolutePath().toStdString();
        // A video is held as a single path without a file list. Pictures get the list, with the
        // path naming the first one's folder. writeImageSequence relies on this split: list first,
        // then the path as file or folder.
        if (videoExtensions.count(extensionOf(e.text)))
            input.source.path = files.front();
        else
            input.source.files = files;
    }
    if (ctx.storedEntry) (*ctx.storedEntry)["files"] = mapping;
}

// The first pair with the code wins, and a code the table lacks gives the fallback, so the result
// is never empty as long as the fallback isn't.
QString fromTable(int code, std::initializer_list<std::pair<int, const char*>> table, const char* fallback) {
    for (const auto& [c, name] : table)
        if (c == code) return QString::fromLatin1(name);
    return QString::fromLatin1(fallback);
}

// The replay's own settings file holds a few KB.
constexpr std::int64_t kMaxReplaySettingsBytes = 1 << 20;

// That file, where the folder holds one.
void readReplayFile(const QString& folder, ReplaySource& replay) {
    // Until the root proves to be a replay element nothing is assigned, so a missing, unreadable
    // or foreign file leaves the caller's defaults standing. After that, absent settings take the
    // fallbacks given here and no longer those defaults.
    const std::optional<QByteArray> bytes = tryReadBoundedFile(QDir(folder).filePath(QStringLiteral("replay2.xml")), kMaxReplaySettingsBytes);
    if (!bytes) return;
    XNode root;
    if (!parseXml(QString::fromUtf8(*bytes), root) || root.name != u"replay") return;
    const auto child = [&root](const char* name, const char* fallback = "") {
        return root.childText(QString::fromLatin1(name), QString::fromLatin1(fallback));
    };
    // The file counts cameras from 0 and the names count from 1, so 2 gives Camera3. A missing
    // element reads as 0 and so gives Camera1.
    replay.audioSource = fromTable(integerOf(child("audioSource")),
                                   {{0, "Camera1"}, {1, "Camera2"}, {2, "Camera3"}, {3, "Camera4"}, {4, "Camera5"}, {5, "Camera6"},
                                    {6, "Camera7"}, {7, "Camera8"}, {100, "Master"}, {200, "Follow"}},
                                   "Camera1").toStdString();
    replay.audioChannels = fromTable(integerOf(child("masterAudioChannels")),
                                     {{0, "Master"}, {1, "MA"}, {2, "BusA"}, {3, "BusB"}, {4, "BusC"}, {5, "BusD"}, {6, "BusE"},
                                      {7, "BusF"}, {8, "BusG"}, {20, "AB"}, {24, "CD"}, {26, "DE"}, {30, "FG"}},
                                     "Master").toStdString();
    const auto transition = [&](TransitionSetting& t, const char* effect, const char* duration) {
        t.effect = child(effect, "Fade").toStdString();
        t.duration = parseNumber(child(duration), 500);
    };
    transition(replay.inTransition, "inTransition", "inTransitionDuration");
    transition(replay.outTransition, "outTransition", "outTransitionDuration");
    transition(replay.eventTransition, "eventTransition", "eventTransitionDuration");
    replay.matchSpeed = parseBool(child("eventTransitionMatchSpeed"), false);
    // A missing element gives 1, while one that is there but holds no integer gives 0.
    replay.recordingBuffer = integerOf(child("recordingBufferSeconds", "1"));
    replay.live = parseBool(child("liveMode"), false);
    if (const XNode* video = root.findChild(QStringLiteral("video"))) {
        replay.size = QStringLiteral("%1x%2")
                          .arg(video->childText(QStringLiteral("width"), QStringLiteral("1920")),
                               video->childText(QStringLiteral("height"), QStringLiteral("1080")))
                          .toStdString();
        // Any fieldOrder other than 0 passes true as the second argument; missing or unreadable
        // counts as 0.
        replay.frameRate = frameRateFromVmix(video->childText(QStringLiteral("interval"), QStringLiteral("400000")),
                                             integerOf(video->childText(QStringLiteral("fieldOrder"))) != 0);
    }
    size_t camera = 0;
    // Slots are counted by stream element and not by path. If the second of three streams has an
    // empty path, the first and third fill slots 0 and 2 and slot 1 keeps its default.
    for (const XNode& stream : root.children) {
        if (stream.name != u"stream") continue;
        // readReplay sizes the list to 8, and this stop is what keeps the index below inside it.
        if (camera >= 8) break;
        const QString path = stream.childText(QStringLiteral("cameraPath"));
        if (!path.isEmpty()) replay.cameras[camera] = path.toStdString();
        ++camera;
    }
}

void readReplay(const XNode& e, InputState& input, KindCtx& ctx) {
    ReplaySource replay = replayDefaults();
    // Must come before readReplayFile, which assigns cameras by index and does not grow the list.
    replay.cameras.resize(8);
    // Only code 3000 carries the folder. A 3001 element, or one without text, still gets a replay,
    // made of the defaults alone.
    if (typeCode(e) == 3000 && !e.text.isEmpty()) {
        const QString folder = ctx.resolveFolder ? ctx.resolveFolder(e.text) : QString();
        // A folder that was not found is still kept, made absolute where an anchor is given, so
        // the input remembers where it pointed. Its settings file is only looked for when the
        // folder was found.
        replay.folder = (folder.isEmpty() ? (ctx.anchor ? ctx.anchor(e.text) : e.text) : folder).toStdString();
        if (ctx.storedEntry) {
            (*ctx.storedEntry)["path"] = e.text.toStdString();
            (*ctx.storedEntry)["resolved"] = replay.folder;
        }
        if (!folder.isEmpty()) readReplayFile(folder, replay);
    }
    input.source.replay = std::move(replay);
}

void writeSlides(XNode& e, const Json& params) {
    if (const auto it = params.find("slideSeconds"); it != params.end())
        setNumberAttributeIfChanged(e, QStringLiteral("PictureTransition"), it->get<double>());
    if (const auto it = params.find("slideEffectMs"); it != params.end())
        setNumberAttributeIfChanged(e, QStringLiteral("PictureDuration"), it->get<double>());
    if (const auto it = params.find("slideEffect"); it != params.end()) {
        const std::string name = it->get<std::string>();
        // Effects are compared by name, so the number stays as it is when it already stands for
        // the wanted effect.
        if (effectName(integerOf(e.attribute(QStringLiteral("PictureEffect")))) != name)
            e.setAttribute(QStringLiteral("PictureEffect"), QString::number(effectNumber(name)));
    }
    if (const auto it = params.find("blackBorders"); it != params.end() && e.hasAttribute(QStringLiteral("PictureBlackBorders")))
        setBoolAttributeIfChanged(e, QStringLiteral("PictureBlackBorders"), it->get<bool>());
}

// A built-in template's display name as the vendor's title file.
QString titleFileOf(const std::string& id, const std::function<std::string(const std::string&)>& titleName) {
    QString display = QString::fromStdString(titleName ? titleName(id) : id);
    if (display.isEmpty()) display = QString::fromStdString(id);
    static const std::pair<const char*, const char*> folders[] = {{"Ticker", "GT Ticker"}, {"Scoreboard", "GT ScoreBoard"},
                                                                   {"Social", "GT Social"}, {"Timer", "GT Timer"},
                                                                   {"Text", "GT Text"},     {"Stinger", "GT Stingers"}};
    // The first folder whose key starts the display name is taken, with case counting: "Ticker
    // Blue" goes to GT Ticker\Ticker Blue.gtzip, and "Lower Third" matches none and stays in GT
    // Title.
    QString folder = QStringLiteral("GT Title");
    for (const auto& [start, name] : folders)
        if (display.startsWith(QLatin1String(start))) {
            folder = QString::fromLatin1(name);
            break;
        }
    return QString::fromLatin1(kTitlesFolder) + folder + u'\\' + display + QStringLiteral(".gtzip");
}

void writeTitle(XNode& e, const InputState& input, const Json* entry, const std::function<std::string(const std::string&)>& titleName) {
    // A source path that is set wins over the template id, even when it is empty. A name without
    // slash or backslash can't be a file path, so it is treated as a template name and turned into
    // the vendor's file.
    QString name = input.source.path ? optionalText(input.source.path) : input.gt ? QString::fromStdString(input.gt->templateId) : QString();
    if (!name.isEmpty() && !name.contains(u'\\') && !name.contains(u'/')) name = titleFileOf(name.toStdString(), titleName);
    setTextIfChanged(e, name);
    // Without a title state only the text is brought up to date, and the element's own values
    // stay.
    if (!input.gt) return;
    const Json* recorded = entry && entry->is_object() && entry->contains("title") ? &entry->at("title") : nullptr;
    putTitleValues(e, typeCode(e), *input.gt, recorded);
}

void writeVirtualSet(XNode& e, const InputState& input) {
    QString name = optionalText(input.source.path);
    // The path is kept while its file name is still the chosen set. If the set has been changed
    // from "CircularStudio" to "NewsDesk" the old path no longer fits, and the name is built again
    // from the vendor's folder and "NewsDesk". With neither path nor set, CircularStudio is used.
    const bool keep = !name.isEmpty() && (!input.source.virtualSet || fileNameOf(name) == optionalText(input.source.virtualSet));
    if (!keep)
        name = QString::fromLatin1(kVirtualSetsFolder) + (input.source.virtualSet ? optionalText(input.source.virtualSet) : QStringLiteral("CircularStudio"));
    setTextIfChanged(e, name);
}

void writeImageSequence(XNode& e, const InputState& input, const Json* entry) {
    const Json mapping = entry && entry->is_object() && entry->contains("files") ? entry->at("files") : Json::object();
    std::vector<QString> files;
    if (input.source.files && !input.source.files->empty()) {
        for (const std::string& f : *input.source.files) files.push_back(QString::fromStdString(f));
    } else if (input.source.path) {
        const QString path = optionalText(input.source.path);
        if (QFileInfo(path).isFile()) {
            files.push_back(path);
        } else {
            // The folder is listed at writing time and sorted by name as text, so img10 comes
            // before img2 unless the numbers are padded with zeros.
            const QDir dir(path);
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
                if (imageExtensions.count(QFileInfo(name).suffix().toLower())) files.push_back(dir.filePath(name));
        }
    }
    // An empty or unreachable folder gives no files; returning here keeps the element's old list
    // instead of clearing it.
    if (files.empty()) return;
    QStringList texts;
    for (const QString& f : files) {
        const std::string key = f.toStdString();
        texts << (mapping.is_object() && mapping.contains(key) ? QString::fromStdString(mapping.at(key).get<std::string>()) : vendorPath(f));
    }
    setTextIfChanged(e, texts.front());
    // A single file does not add the attribute, but where it already exists it is emptied, so
    // files since removed from the sequence don't linger.
    if (e.hasAttribute(QStringLiteral("AdditionalFiles")) || texts.size() > 1)
        setAttributeIfChanged(e, QStringLiteral("AdditionalFiles"), texts.mid(1).join(u'|'));
}

}  // namespace

void readKind(const XNode& e, InputState& input, KindCtx& ctx) {
    const std::string& type = input.type;
    const ElementPart part = elementPart(type);
    // An element without text leaves the source path unset, which is not the same as the empty
    // path a refused one gets below.
    if (isFileKind(type) && !e.text.isEmpty()) {
        QString resolved;
        if (part == ElementPart::Photos)
            resolved = ctx.resolveFolder ? ctx.resolveFolder(e.text) : QString();
        else
            resolved = ctx.resolveFile ? ctx.resolveFile(e.text) : e.text;
        // Not found: the path beside the preset, not in the working folder;
        // none at all for a path into a system folder (reported already).
        if (resolved.isEmpty() && part == ElementPart::Photos && ctx.report) ctx.report->missing << e.text;
        if (resolved.isEmpty()) resolved = ctx.anchor ? ctx.anchor(e.text) : e.text;
        // The path may still be empty here. It is stored so in both places, and since vendorPathOf
        // then finds "resolved" equal to the empty path, the vendor's text is written back all the
        // same.
        input.source.path = resolved.toStdString();
        if (ctx.storedEntry) {
            (*ctx.storedEntry)["path"] = e.text.toStdString();
            (*ctx.storedEntry)["resolved"] = resolved.toStdString();
        }
    }
    if (e.hasAttribute(QStringLiteral("VideoInterlaced")))
        input.source.interlaced = parseBool(e.attribute(QStringLiteral("VideoInterlaced")), false);
    if (part == ElementPart::Photos || part == ElementPart::Deck) readSlides(e, input);
    readCaptureKind(e, input, ctx);
    readNetworkKind(e, input);
    if (part == ElementPart::Title) readTitle(e, input, ctx);
    if (part == ElementPart::VirtualSet) {
        // Both values come from the same text, so writeVirtualSet can later see from a file name
        // that differs that another set was chosen.
        input.source.path = e.text.toStdString();
        input.source.virtualSet = fileNameOf(e.text).toStdString();
    }
    if (part == ElementPart::ImageSequence) readImageSequence(e, input, ctx);
    if (part == ElementPart::Replay) readReplay(e, input, ctx);
}

void writeKind(XNode& e, const InputState& input, const Json* entry, const std::function<std::string(const std::string&)>& titleName,
               double frameRate) {
    const int code = typeCode(e);
    // The same kinds as in isFileKind, here as codes.
    static const int fileCodes[] = {0, 1, 2, 3, 4, 13, 16};
    if (input.source.path && std::count(std::begin(fileCodes), std::end(fileCodes), code))
        setTextIfChanged(e, vendorPathOf(entry, *input.source.path));
    // An element without the attribute does not gain one; among the templates only code 0 has it.
    if (input.source.interlaced && e.hasAttribute(QStringLiteral("VideoInterlaced")))
        setBoolAttributeIfChanged(e, QStringLiteral("VideoInterlaced"), *input.source.interlaced);
    if ((code == 2 || code == 3) && input.source.params && input.source.params->get().is_object())
        writeSlides(e, input.source.params->get());
    // These kinds own the element's text or values, and each has one writer. The rest, file kinds
    // included, go through the capture and network writers.
    switch (code) {
    case 9: case 11: case 9000: writeTitle(e, input, entry, titleName); break;
    case 15: writeVirtualSet(e, input); break;
    case 21: writeImageSequence(e, input, entry); break;
    case 3000:
        // Code 3001 has no case here, so the folder is written once, to the 3000 element that
        // readReplay takes it from.
        if (input.source.replay) setTextIfChanged(e, vendorPathOf(entry, input.source.replay->folder));
        break;
    default:
        writeCaptureKind(e, input, frameRate);
        writeNetworkKind(e, input);
        break;
    }
}

}  // namespace kvn::vmixio
