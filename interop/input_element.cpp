/*
 * Converts one vendor Input element into an InputState and back. Reading also stores the element's
 * XML, and for lists the vendor's own paths, in an entry under the input's key. Writing starts
 * from that stored element when its kind still fits, or from a template otherwise, and then
 * changes attributes mostly where their meaning differs, so settings that have no field here
 * survive the round trip. Kind-specific settings, audio, picture, positions and triggers are
 * handed to their own modules; the attributes shared by the kinds and the List items are handled
 * here.
 */
#include "interop/input_element.h"

#include "interop/audio_elements.h"
#include "interop/conversions.h"
#include "interop/element_kinds.h"
#include "interop/element_setters.h"
#include "interop/function_elements.h"
#include "interop/input_kinds.h"
#include "interop/input_templates.h"
#include "interop/input_triggers.h"
#include "interop/layer_positions.h"
#include "interop/network_kinds.h"
#include "interop/picture_settings.h"
#include "model/input_defaults.h"
#include "model/input_state.h"
#include "model/input_types.h"
#include "model/show_caps.h"
#include "model/text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace kvn::vmixio {

namespace {

const QString kZeroGuid = QStringLiteral("00000000-0000-0000-0000-000000000000");

// Empty, malformed and out-of-range text all give 0, so a caller cannot tell a missing attribute
// from a written "0"; where that matters it asks hasAttr() first.
int wholeText(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString attr(const XNode& e, const char* name, const QString& fallback = {}) { return e.attribute(QString::fromLatin1(name), fallback); }
bool hasAttr(const XNode& e, const char* name) { return e.hasAttribute(QString::fromLatin1(name)); }
QString fromUtf8Std(const std::string& s) { return QString::fromStdString(s); }

struct ClickAction {
    int value;
    const char* name;
};
constexpr ClickAction kClickActions[] = {
    {0, "Preview"},       {10, "Cut"},          {20, "QuickPlay"},    {100, "Overlay1"},    {101, "Overlay2"},    {102, "Overlay3"},
    {103, "Overlay4"},    {104, "Overlay5"},    {105, "Overlay6"},    {106, "Overlay7"},    {107, "Overlay8"},    {200, "Transition1"},
    {201, "Transition2"}, {202, "Transition3"}, {203, "Transition4"}, {500, "Shortcut"},    {1000, "Nothing"},
};
// An empty result means a code outside the table; the callers that read then choose their own
// default, Preview for a mouse click and QuickPlay for GO.
std::string clickName(int value) {
    for (const ClickAction& a : kClickActions)
        if (a.value == value) return a.name;
    return {};
}
// A name outside the table is written as 0, which is the code of Preview.
int clickValue(const std::string& name) {
    for (const ClickAction& a : kClickActions)
        if (name == a.name) return a.value;
    return 0;
}

constexpr const char* kAspects[] = {"Normal", "Widescreen", "Anamorphic"};
// Codes other than 0, 1 and 2 all read as "Source", and aspectValue() turns "Source" into 100.
// writeCommon() compares names rather than codes, so an element holding, say, 7 keeps it while the
// input stays at "Source".
std::string aspectName(int value) { return value >= 0 && value < 3 ? kAspects[value] : "Source"; }
int aspectValue(const std::string& name) {
    for (int i = 0; i < 3; ++i)
        if (name == kAspects[i]) return i;
    return 100;
}

QString inputLabel(int number, const std::string& title) { return QStringLiteral("Input %1 \"%2\"").arg(number).arg(fromUtf8Std(title)); }

// Turns the Videos attribute, one item per line with fields parted by "|", into list items. It
// also records under "list" which vendor path each used path came from, so that writeList() can
// put the original spelling back.
void readList(const XNode& e, InputState& input, Ctx& ctx, Json& entry) {
    ListState list;
    Json mapping = Json::object();
    const QString videos = attr(e, "Videos").replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = videos.split(u'\n', Qt::SkipEmptyParts);
    // Checked before the loop, so that an oversized list is refused before any of its paths is
    // looked up on disk.
    if (std::size_t(lines.size()) > kMostListItems)
        throw CapReached(listItemsPastText(inputPlace(std::size_t(input.number), input.title), std::to_string(lines.size())));
    list.items.reserve(std::size_t(lines.size()));
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'|');
        const QString original = fields.value(0);
        // An empty path or a URL is taken as it stands; only file paths go through the media
        // search, which also notes results in the report.
        const QString path = original.isEmpty() || isUrl(original) ? original : resolveMediaPath(original, ctx.search, ctx.report);
        ListItem item;
        item.path = path.toStdString();
        const QString title = fields.value(1);
        // A title equal to the file name is left unset, since writeList() fills in the file name
        // for an item without a title. "C:\a.mp4|a.mp4|…" thus gives no title of its own.
        if (!title.isEmpty() && title != fileNameOf(original)) item.title = title.toStdString();
        item.enabled = parseBool(fields.value(4), true);
        list.items.push_back(item);
        // Keyed by the path used here: if two vendor paths resolve to the same file, the later
        // line's spelling is the one kept.
        mapping[item.path] = original.toStdString();
    }
    list.autoPlayNext = parseBool(attr(e, "AutoPlayNextItem"), true);
    list.autoPlayFirst = parseBool(attr(e, "AutoSelectFirstItem"), false);
    list.shuffle = false;
    input.list = std::move(list);
    entry["list"] = mapping;
}

void readCommon(const XNode& e, InputState& in) {
    in.state = attr(e, "State") == u"2" ? "Running" : "Paused";
    in.position = parseNumber(attr(e, "Position"), 0);
    const double start = parseNumber(attr(e, "RangeStart"), 0), stop = parseNumber(attr(e, "RangeStop"), 0);
    // The file has 0 for an unset mark, the show has -1. writeWholeNumber() raises the -1 to 0
    // again on the way out.
    in.markIn = start > 0 ? start : -1;
    in.markOut = stop > 0 ? stop : -1;
    in.loop = parseBool(attr(e, "Loop"), false);
    in.rate = parseNumber(attr(e, "Rate"), 1);
    // The file counts from 1 and the show from 0, so "3" becomes 2; a missing attribute, "0" and
    // "1" all become 0.
    in.selectedIndex = usesSelectedIndex(elementPart(in.type)) ? std::max(wholeText(attr(e, "SelectedIndex")) - 1, 0) : 0;
    const int category = wholeText(attr(e, "Category"));
    in.category = category >= 0 && category <= 6 ? category : 0;
    const std::string click = clickName(wholeText(attr(e, "MouseClickAction")));
    in.mouseClickAction = click.empty() ? "Preview" : click;
    // An element without this attribute leaves the default from makeInputState() in place, and
    // writeCommon() does not add the attribute either.
    if (hasAttr(e, "GOClickAction")) {
        const std::string go = clickName(wholeText(attr(e, "GOClickAction")));
        in.goAction = go.empty() ? "QuickPlay" : go;
    }
    if (hasAttr(e, "AspectRatio")) in.aspect = aspectName(wholeText(attr(e, "AspectRatio")));
    in.flattenLayers = parseBool(attr(e, "FlattenLayers"), false);
    in.collapsed = parseBool(attr(e, "Collapsed"), false);
    in.autoPlay = parseBool(attr(e, "AutoPlay"), true);
    in.autoPause = parseBool(attr(e, "AutoPause"), true);
    in.autoRestart = parseBool(attr(e, "AutoRestart"), false);
    in.mirror = parseBool(attr(e, "Mirror"), false);
    in.frameDelay = parseNumber(attr(e, "FrameDelay"), 0);
    if (const int tally = wholeText(attr(e, "TallyNumber")); tally > 0) in.tallyNumber = tally;
    if (const QString port = attr(e, "TallyCOMPort"); !port.isEmpty() && port != u"None") in.comPort = port.toStdString();
}

// The Triggers attribute holds a whole XML document as text. If it does not parse, the input
// simply gets no triggers and the import goes on; too many triggers stop it with CapReached.
void readTriggers(const XNode& e, InputState& in) {
    XNode doc;
    if (!parseXmlText(attr(e, "Triggers"), doc)) return;
    if (doc.children.size() > kMostInputTriggers)
        throw CapReached(triggersPastText(inputPlace(std::size_t(in.number), in.title), std::to_string(doc.children.size())));
    in.triggers.reserve(doc.children.size());
    for (const XNode& t : doc.children) in.triggers.push_back(readTrigger(t));
}

// A whole number attribute rewritten only when it is 1 or more away.
void writeWholeNumber(XNode& e, const char* name, double value) {
    // Unset marks arrive as -1 and are written as 0. With 1500 in the element, a value of 1500.4
    // leaves the text alone and 1501.2 rewrites it as 1501.
    value = std::max(value, 0.0);
    if (std::abs(parseNumber(attr(e, name), 0) - value) >= 1) e.setAttribute(QString::fromLatin1(name), QString::number(std::llround(value)));
}

void writeCommon(XNode& e, const InputState& in) {
    // A live input always runs here, whatever the file said: its State stays as read.
    if (!isLiveType(in.type) && (attr(e, "State") == u"2") != (in.state == "Running"))
        e.setAttribute(QStringLiteral("State"), in.state == "Running" ? QStringLiteral("2") : QStringLiteral("1"));
    writeWholeNumber(e, "Position", in.position);
    writeWholeNumber(e, "RangeStart", in.markIn);
    writeWholeNumber(e, "RangeStop", in.markOut);
    setBoolAttributeIfChanged(e, QStringLiteral("Loop"), in.loop);
    setNumberAttributeIfChanged(e, QStringLiteral("Rate"), in.rate);
    // Both sides are compared in the show's counting, so an element with "0" is not rewritten as
    // "1" while the first item stays selected.
    if (usesSelectedIndex(elementPart(in.type)) && std::max(wholeText(attr(e, "SelectedIndex")) - 1, 0) != in.selectedIndex)
        e.setAttribute(QStringLiteral("SelectedIndex"), QString::number(in.selectedIndex + 1));
    // readCommon() turns a category outside 0 to 6 into 0. An element with 9 therefore keeps its 9
    // until the user picks a category other than 0.
    const int oldCategory = wholeText(attr(e, "Category"));
    if ((oldCategory >= 0 && oldCategory <= 6) || in.category != 0)
        setAttributeIfChanged(e, QStringLiteral("Category"), QString::number(in.category));
    if (clickName(wholeText(attr(e, "MouseClickAction"))) != in.mouseClickAction)
        e.setAttribute(QStringLiteral("MouseClickAction"), QString::number(clickValue(in.mouseClickAction)));
    if (hasAttr(e, "GOClickAction") && clickName(wholeText(attr(e, "GOClickAction"))) != in.goAction)
        e.setAttribute(QStringLiteral("GOClickAction"), QString::number(clickValue(in.goAction)));
    if (hasAttr(e, "AspectRatio") && aspectName(wholeText(attr(e, "AspectRatio"))) != in.aspect)
        e.setAttribute(QStringLiteral("AspectRatio"), QString::number(aspectValue(in.aspect)));
    if (hasAttr(e, "FlattenLayers")) setBoolAttributeIfChanged(e, QStringLiteral("FlattenLayers"), in.flattenLayers);
    setBoolAttributeIfChanged(e, QStringLiteral("Collapsed"), in.collapsed);
    setBoolAttributeIfChanged(e, QStringLiteral("AutoPlay"), in.autoPlay);
    setBoolAttributeIfChanged(e, QStringLiteral("AutoPause"), in.autoPause);
    setBoolAttributeIfChanged(e, QStringLiteral("AutoRestart"), in.autoRestart);
    setBoolAttributeIfChanged(e, QStringLiteral("Mirror"), in.mirror);
    setNumberAttributeIfChanged(e, QStringLiteral("FrameDelay"), in.frameDelay);
    setAttributeIfChanged(e, QStringLiteral("TallyNumber"), QString::number(in.tallyNumber.value_or(0)));
    setAttributeIfChanged(e, QStringLiteral("TallyCOMPort"), in.comPort ? fromUtf8Std(*in.comPort) : QStringLiteral("None"));
}

// Rebuilds Videos in the order of the show's items, starting each from the old line with the same
// vendor path, so that the fields not modelled here are carried over. `entry` may be null, and
// then paths are converted by vendorPath().
void writeList(XNode& e, const ListState& list, const Json* entry) {
    const Json mapping = entry && entry->contains("list") && entry->at("list").is_object() ? entry->at("list") : Json::object();
    const QString current = attr(e, "Videos");
    const QStringList old = QString(current).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n', Qt::SkipEmptyParts);
    QStringList lines;
    for (const ListItem& item : list.items) {
        // An item read from the file finds its original spelling here; one added since then has no
        // mapping and gets a converted path.
        const auto it = mapping.find(item.path);
        const QString path = it != mapping.end() && it->is_string() ? fromUtf8Std(it->get<std::string>()) : vendorPath(fromUtf8Std(item.path));
        QString line;
        for (const QString& candidate : old)
            if (candidate.section(u'|', 0, 0) == path) {
                line = candidate;
                break;
            }
        // An item with no old line starts from a complete line of six fields, enabled, with the
        // file name as its title.
        if (line.isEmpty()) line = QStringList{path, fileNameOf(path), "0", "0", "True", "False"}.join(u'|');
        // Old lines may be shorter than six fields; they are padded so that the indexing of fields
        // 1 and 4 below stays in range.
        QStringList fields = line.split(u'|');
        while (fields.size() < 6) fields << QString();
        const QString title = item.title ? fromUtf8Std(*item.title) : fileNameOf(path);
        if (fields[1] != title) fields[1] = title;
        if (parseBool(fields[4], true) != item.enabled) fields[4] = boolText(item.enabled);
        lines << fields.join(u'|');
    }
    const QString written = lines.join(QStringLiteral("\r\n"));
    // Line endings are evened out on both sides first, so a list that differs only in using bare
    // line feeds is left untouched.
    if (QString(written).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) != QString(current).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
        e.setAttribute(QStringLiteral("Videos"), written);
    if (hasAttr(e, "AutoPlayNextItem")) setBoolAttributeIfChanged(e, QStringLiteral("AutoPlayNextItem"), list.autoPlayNext);
    if (hasAttr(e, "AutoSelectFirstItem")) setBoolAttributeIfChanged(e, QStringLiteral("AutoSelectFirstItem"), list.autoPlayFirst);
}

}  // namespace

// Reads the kind and name first, since makeInputState() and the notes need them, then prepares the
// stored entry, then fills the state. May throw CapReached for too many list items or triggers, in
// which case nothing is added to ctx.stored.
InputState readInput(const XNode& e, int number, Ctx& ctx) {
    bool known = true;
    const std::string type = kindOfElement(e, e.text, known);
    QString title = attr(e, "Title");
    if (title.isEmpty()) title = attr(e, "OriginalTitle");
    std::string name = title.toStdString();
    const bool cut = cutToBytes(name, kMostInputTitleBytes);
    if (cut)
        ctx.report.notes << QStringLiteral("Input %1: its name is longer than %2 KB and was cut").arg(number).arg(kMostInputTitleBytes >> 10);
    InputState in = makeInputState(type, number, name);
    // Without a usable key of its own the input keeps whatever key makeInputState() gave it; the
    // stored entry is filed under the same key.
    if (const QString key = attr(e, "Key"); !key.isEmpty() && key != kZeroGuid) in.key = key.toStdString();
    // Type 22 refers to another input through VirtualInputKey. Setting `known` holds back the note
    // about unknown types below.
    if (typeCode(e) == 22) {
        if (const QString of = attr(e, "VirtualInputKey"); !of.isEmpty() && of != kZeroGuid) in.virtualOf = of.toStdString();
        known = true;
    }
    if (!known)
        ctx.report.notes << inputLabel(number, in.title) +
                                QStringLiteral(": vMix input type %1 is not known to Kavren (kept as a Blank input, saved back unchanged)")
                                    .arg(attr(e, "Type"));
    const ElementPart part = elementPart(type);
    if (part == ElementPart::Output || part == ElementPart::Preview) ctx.report.notes << inputLabel(number, in.title) + QStringLiteral(": vMix %1 input").arg(fromUtf8Std(type));
    // The element kept for writing back holds the name as the show does:
    // a name past its cap would only be written over, and the show would
    // carry it whole meanwhile.
    // Nor its secrets: the show holds them (sealed in our files), and the
    // writer puts them back.
    XNode kept;
    const bool secrets = inputHoldsSecrets(e);
    if (cut || secrets) {
        kept = e;
        if (secrets) leaveInputSecretsOut(kept);
        // Both titles are cut exactly as the name was, so that writeInput() later finds the
        // input's title equal to the stored one and does not rewrite it.
        for (auto& [attribute, value] : kept.attributes)
            if (attribute == u"Title" || attribute == u"OriginalTitle") {
                std::string text = value.toStdString();
                cutToBytes(text, kMostInputTitleBytes);
                value = QString::fromStdString(text);
            }
    }
    // Has to exist before readKind() and readList(), which are both handed this entry; readList()
    // adds its "list" mapping beside "xml".
    Json entry = {{"xml", toXmlUtf8(cut || secrets ? kept : e, {.declaration = false, .closeOnNewLine = true})}};

    KindCtx kind;
    // These callbacks hold ctx by reference, and `kind` points at the local `entry`, so `kind`
    // must not outlive this call.
    kind.resolveFile = [&ctx](const QString& p) { return resolveMediaPath(p, ctx.search, ctx.report); };
    kind.resolveFolder = [&ctx](const QString& p) { return resolveMediaFolder(p, ctx.search, ctx.report); };
    kind.anchor = [&ctx](const QString& p) { return ctx.search.refused(p) ? QString() : ctx.search.absolute(p); };
    kind.report = &ctx.report;
    kind.inputNumber = number;
    kind.storedEntry = &entry;
    kind.outputFrameRate = ctx.outputFrameRate;
    kind.titleState = ctx.titleState;
    readKind(e, in, kind);

    if (part == ElementPart::List) readList(e, in, ctx, entry);
    if (part == ElementPart::Colour) {
        int alpha = 0;
        in.source.colour = argbToColour(std::int64_t(std::trunc(parseNumber(attr(e, "Colour"), 0))), &alpha).toStdString();
        // Only the alpha part decides the mode: a Colour of "0" has alpha 0 and reads as
        // Transparent, the same value writeInput() uses for kinds without a vendor equivalent.
        in.source.colourMode = alpha != 0 ? "Colour" : "Transparent";
    }
    if (part == ElementPart::ColourBars) in.source.colourMode = "ColourBars";
    // Runs after readKind(), so where both set the same field the common attribute wins.
    readCommon(e, in);
    readInputAudio(e, in.audio);
    readPictureSettings(e, in);
    readPositions(e, in);
    readTriggers(e, in);
    // The entry is moved away here, so this must stay behind every step that still adds to it.
    ctx.stored[in.key] = std::move(entry);
    return in;
}

// Fills `e` from the stored element or a template and returns the same reference. The steps from
// setting the key onwards work on either, so the choice of the starting element has to come first.
XNode& writeInput(XNode& e, const InputState& in, WriteCtx& ctx) {
    // Throws std::out_of_range when the input has no number, so the table must cover each input
    // before writing starts.
    const int number = ctx.numbers.at(in.key);
    const Json* entry = ctx.stored && ctx.stored->is_object() && ctx.stored->contains(in.key) ? &ctx.stored->at(in.key) : nullptr;

    // Set when another Replay input has a lower number. With replays at 2 and 5 it is false for
    // input 2 and true for input 5, and typeCodeOf() takes it into account.
    bool afterAnotherReplay = false;
    const ElementPart part = elementPart(in.type);
    if (part == ElementPart::Replay && ctx.types)
        for (const auto& [key, type] : *ctx.types)
            if (key != in.key && elementPart(type) == ElementPart::Replay && ctx.numbers.count(key) && ctx.numbers.at(key) < number) afterAnotherReplay = true;
    bool seen = true;
    const int code = in.virtualOf.empty() ? typeCodeOf(in, afterAnotherReplay, seen) : 22;

    bool kept = false;
    if (entry && entry->contains("xml") && entry->at("xml").is_string()) {
        XNode stored;
        if (parseXml(fromUtf8Std(entry->at("xml").get<std::string>()), stored) && stored.name == u"Input") {
            const int storedCode = typeCode(stored);
            // The stored element is reused when the kind has no vendor code, when both codes
            // belong to one family, or when a Blank input stands for an element of another type.
            // The last case lets an unknown vendor type, read as Blank, go back with its own
            // settings.
            kept = code < 0 || sameTypeFamily(code, storedCode) || (part == ElementPart::Blank && storedCode != 100);
            if (kept)
                e = std::move(stored);
            else
                entry = nullptr;  // another kind now: nothing of the old element is used
        }
    }
    if (!kept) {
        // A negative code means the vendor has no such kind. A fully transparent Colour input
        // takes its place, and the note tells the user.
        if (code < 0) {
            e = templateElement(12);
            e.setAttribute(QStringLiteral("Colour"), QStringLiteral("0"));
            if (ctx.report)
                ctx.report->notes << inputLabel(number, in.title) +
                                         QStringLiteral(": Kavren input type %1 has no vMix equivalent, saved as a transparent Colour input").arg(fromUtf8Std(in.type));
        } else {
            e = templateElement(code);
            if (!seen && ctx.report)
                ctx.report->notes << inputLabel(number, in.title) +
                                         QStringLiteral(": the vMix settings of %1 inputs are vMix's defaults (no %1 input made by vMix was seen)").arg(fromUtf8Std(in.type));
        }
    }
    setAttributeIfChanged(e, QStringLiteral("Key"), fromUtf8Std(in.key));
    if (code == 22) {
        // A virtual input names its source by key in both attributes. writeKind() is skipped for
        // it, as its kind settings belong to the input it refers to.
        setAttributeIfChanged(e, QStringLiteral("VirtualInputKey"), fromUtf8Std(in.virtualOf));
        setAttributeIfChanged(e, QStringLiteral("ShaderSource"), fromUtf8Std(in.virtualOf));
        if (!kept && ctx.inputs)
            for (const InputState& other : *ctx.inputs)
                if (other.key == in.virtualOf) e.setAttribute(QStringLiteral("OriginalTitle"), fromUtf8Std(other.title));
    } else {
        writeKind(e, in, entry, ctx.titleName, ctx.frameRate);
        // Only a new element needs an OriginalTitle; a kept one already has the vendor's, which
        // the title comparison below relies on.
        if (!kept)
            e.setAttribute(QStringLiteral("OriginalTitle"), defaultOriginalTitle(in, code, ctx.inputs ? *ctx.inputs : std::vector<InputState>{}, e));
    }
    // The title as the element reads: an empty Title stands for OriginalTitle
    // and stays while the input keeps that title.
    const QString shown = hasAttr(e, "Title") && !attr(e, "Title").isEmpty() ? attr(e, "Title") : attr(e, "OriginalTitle");
    // With an empty Title and an OriginalTitle of "a.mp4", an input still called "a.mp4" changes
    // nothing; renamed to "Intro", it gets a Title of its own.
    if (fromUtf8Std(in.title) != shown) setAttributeAfter(e, QStringLiteral("Title"), fromUtf8Std(in.title), {QStringLiteral("State")});
    // `entry` is null here if the stored element was of another kind, so stale path mappings are
    // not applied to the new list.
    if (part == ElementPart::List && in.list) writeList(e, *in.list, entry);
    writeCommon(e, in);
    writeInputAudio(e, in.audio);
    writePictureSettings(e, in);
    writePositions(e, in);
    writeTriggers(e, in, ctx);
    return e;
}

}  // namespace kvn::vmixio
