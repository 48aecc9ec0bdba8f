// The program of a range as an FCPXML 1.9 document: one project whose
// spine holds an asset clip where the range's MultiCorder take recorded the
// input on air and a titled gap elsewhere, Cross Dissolves where both
// neighbours have media to cover them, and the markers of the range.
#include "production/insight/asrun_log.h"

#include "model/store.h"
#include "model/size_text.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvn::asrun {

namespace {

// One clip of the spine, counted in frames. offset runs from the start of the range and assetStart
// from the start of the take. An empty assetRef means there is no media to use, and the clip is
// written as a gap.
struct SpineClip {
    std::int64_t offset = 0;
    std::int64_t duration = 0;
    std::int64_t transitionFrames = 0;
    Cut cut;
    std::string assetRef;
    std::int64_t assetStart = 0;
};

// Writes the value as it stands, so text that may hold markup characters must go through xmlEscape
// first.
std::string attr(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string indent(int n)
{
    return std::string(std::size_t(n), ' ');
}

// The rate text of a format name: none for a rate Final Cut has no name for.
std::string rateText(const Fraction& f)
{
    // Over 1001 only three rates have a name here; 120000, which rateFraction can return, gives an
    // empty text and so no format name. Whole rates are their own name, such as 25.
    if (f.denominator == 1001) {
        switch (f.numerator) {
        case 24000:
            return "2398";
        case 30000:
            return "2997";
        case 60000:
            return "5994";
        default:
            return {};
        }
    }
    return std::to_string(f.numerator);
}

// Appends U+FFFD for one bad byte; returns the length of the valid
// sequence at `i`, 0 when it is not one.
std::size_t utf8Length(std::string_view s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = 0;
    // min is the smallest code point that needs n bytes. A smaller result is an overlong form: C0
    // AF decodes to 0x2F, below 0x80, and is refused.
    unsigned min = 0, cp = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        // A continuation byte, or a byte from 0xF8 up, cannot begin a sequence.
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a text cut off inside
    // a character.
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and ends as 0xE9.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

Fraction rateFraction(double rate)
{
    for (const std::int64_t n : {24, 30, 60, 120})
        if (std::abs(rate - double(n) * 1000.0 / 1001.0) < 0.011)
            return {n * 1000, 1001};
    return {std::llround(rate), 1};
}

// Gives a time in seconds as an exact fraction, since rates over 1001 have no exact decimal frame
// length. 100 frames at 30000/1001 give 100100/30000s, and 50 frames at 25/1 give 50/25s; the
// fraction is not reduced.
std::string rationalTime(std::int64_t frames, std::int64_t numerator, std::int64_t denominator)
{
    if (frames == 0)
        return "0s";
    char text[64];
    std::snprintf(text, sizeof text, "%lld/%llds", static_cast<long long>(frames * denominator),
                  static_cast<long long>(numerator));
    return text;
}

// Makes text fit for both attribute values and element content. It must be applied once only, as a
// second pass would escape the ampersands of the first.
std::string xmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8Length(text, i);
        // Replaces a single byte and tries again at the next, so valid text after a broken
        // sequence is kept: E2 82 followed by A gives two replacement characters and then A.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        const char c = text[i++];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // XML 1.0 allows no C0 control but TAB, LF and CR.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
    return out;
}

std::string Log::exportFcpxml(RangeKind range) const
{
    const Span span = exportRange(range);
    const std::vector<Cut> list = cuts(span.from, span.to);
    const std::optional<Take> take = bestTake(span.from, span.to);
    const double rate = frameRate();
    const Fraction fraction = rateFraction(rate);
    const auto rt = [&](std::int64_t frames) { return rationalTime(frames, fraction.numerator, fraction.denominator); };
    // Drop-frame counting exists for 29.97 and 59.94 only, so at any other rate the option is
    // ignored and the sequence is marked NDF.
    const bool drop = options().dropFrame && fraction.denominator == 1001 &&
                      (fraction.numerator == 30000 || fraction.numerator == 60000);
    const std::string tcFormat = drop ? "DF" : "NDF";
    int width = 1920, height = 1080;
    if (env_.store)
        if (const std::optional<SizeText> size = readSizeText(env_.store->settings.display.outputSize)) {
            width = size->width;
            height = size->height;
        }
    const std::int64_t rangeFrames = toFrames(span.to - span.from);

    std::vector<SpineClip> items;
    for (const Cut& cut : list) {
        const std::int64_t in = toFrames(cut.start - span.from), out = toFrames(cut.end - span.from);
        if (out <= in)
            continue;
        SpineClip item;
        item.cut = cut;
        // The cap at the cut's own length keeps the shifted offset within this cut, and so ahead
        // of the next item's offset.
        item.transitionFrames =
            items.empty() || cut.transition == "Cut" ? 0 : std::min(out - in, toFrames(cut.transitionMs));
        // The clip boundary sits in the middle of the transition. For a cut at frame 100 with 20
        // transition frames it is 110, and the dissolve covers 100 to 120. The first item is
        // pinned to 0 so the spine starts with the range.
        item.offset = items.empty() ? 0 : in + item.transitionFrames / 2;
        items.push_back(item);
    }
    // Needs all offsets to be known. Each clip lasts until the next one's offset and the last
    // until the range ends, which leaves no holes: offsets 0 and 110 in a range of 300 give 110
    // and 190.
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].duration = (i + 1 < items.size() ? items[i + 1].offset : rangeFrames) - items[i].offset;
    std::erase_if(items, [](const SpineClip& item) { return item.duration <= 0; });

    std::map<std::string, std::string> assetIds;
    std::map<std::string, std::int64_t> assetLengths;
    std::string assets;
    if (take) {
        // r1 to r3 are the ids of the format and the two effects written below, so assets start at
        // r4.
        int counter = 4;
        // The frame of the take at which the range starts. At 25 frames a second, a take begun 10
        // s before the range gives 250; one begun 2 s after its start gives -50.
        const std::int64_t base = std::llround(rate * (span.from - take->start) / 1000.0);
        // A take still recording counts as long as it has run until now.
        const std::int64_t takeFrames = toFrames((take->stop > 0 ? take->stop : now()) - take->start);
        for (SpineClip& item : items) {
            if (item.cut.key.empty())
                continue;
            const auto file = take->files.find(item.cut.key);
            if (file == take->files.end())
                continue;
            const std::int64_t position = base + item.offset;
            // The take must cover the whole clip. With base 250, offset 110 and duration 190, the
            // clip needs frames 360 to 550 of the take. A clip covered only in part is not split
            // but stays a gap.
            if (position < 0 || position + item.duration > takeFrames)
                continue;
            // An input that returns to program reuses its asset, so a file is declared once
            // however many clips refer to it.
            if (!assetIds.count(item.cut.key)) {
                const std::string id = "r" + std::to_string(counter++);
                assetIds[item.cut.key] = id;
                assetLengths[item.cut.key] = takeFrames;
                const QString path = QString::fromStdString(file->second);
                assets += indent(4) + "<asset" + attr("id", id) +
                          attr("name", xmlEscape(QFileInfo(path).completeBaseName().toStdString())) +
                          attr("start", "0s") + attr("duration", rt(takeFrames)) + attr("hasVideo", "1") +
                          attr("format", "r1") + attr("hasAudio", "1") + attr("audioSources", "1") +
                          attr("audioChannels", "2") + attr("audioRate", "48000") + ">\n";
                // The URL encoding handles spaces and the like but can leave an ampersand in the
                // path, so the result still needs xmlEscape.
                assets += indent(6) + "<media-rep" + attr("kind", "original-media") +
                          attr("src", xmlEscape(QUrl::fromLocalFile(path).toEncoded().toStdString())) + "/>\n";
                assets += indent(4) + "</asset>\n";
            }
            item.assetRef = assetIds[item.cut.key];
            item.assetStart = position;
        }
    }

    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n\n<fcpxml version=\"1.9\">\n";
    doc += indent(2) + "<resources>\n";
    std::string formatName;
    const std::string rateName = rateText(fraction);
    // A name is given only for these heights and a rate that has one, for example
    // FFVideoFormat1080p2997 or FFVideoFormat3840x2160p25. Otherwise the attribute is left out,
    // and the frame duration and size alone describe the format.
    if (!rateName.empty() && (height == 720 || height == 1080 || height == 2160)) {
        char name[96];
        if (height == 2160)
            std::snprintf(name, sizeof name, "FFVideoFormat%dx%dp%s", width, 2160, rateName.c_str());
        else
            std::snprintf(name, sizeof name, "FFVideoFormat%dp%s", height, rateName.c_str());
        formatName = name;
    }
    doc += indent(4) + "<format" + attr("id", "r1") + (formatName.empty() ? "" : attr("name", formatName)) +
           attr("frameDuration", rt(1)) + attr("width", std::to_string(width)) +
           attr("height", std::to_string(height)) + attr("colorSpace", "1-1-1 (Rec. 709)") + "/>\n";
    doc += indent(4) +
           "<effect id=\"r2\" name=\"Basic Title\" uid=\".../Titles.localized/Bumper:Opener.localized/Basic "
           "Title.localized/Basic Title.moti\"/>\n";
    doc +=
        indent(4) + "<effect id=\"r3\" name=\"Cross Dissolve\" uid=\"FxPlug:4731E73A-8DAC-4113-9A30-AE85B1761265\"/>\n";
    // The assets were gathered before the document was begun because their declarations belong in
    // the resources, ahead of the clips that refer to them.
    doc += assets;
    doc += indent(2) + "</resources>\n";
    doc += indent(2) + "<library>\n";
    doc += indent(4) + "<event" + attr("name", "Kavren As-Run " + formatLocalTime(span.from, "yyyy-MM-dd")) + ">\n";
    doc += indent(6) + "<project" +
           attr("name",
                xmlEscape(flattenText(presetName()) + " As-Run " + formatLocalTime(span.from, "yyyy-MM-dd HH-mm-ss"))) +
           ">\n";
    doc += indent(8) + "<sequence" + attr("format", "r1") + attr("duration", rt(rangeFrames)) + attr("tcStart", "0s") +
           attr("tcFormat", tcFormat) + attr("audioLayout", "stereo") + attr("audioRate", "48k") + ">\n";
    doc += indent(10) + "<spine>\n";

    // The range's markers as frames, in time order (so in frame order).
    std::vector<std::pair<std::int64_t, std::string>> rangeMarkers;
    // Converted and escaped once here, since the lambda below runs for every clip and writes the
    // text as it is.
    for (const Event& e : events_)
        if (e.kind == EventKind::Marker && e.time >= span.from && e.time <= span.to)
            rangeMarkers.emplace_back(toFrames(e.time - span.from), xmlEscape(flattenText(e.details)));
    // base is the clip's own start time, because markers count in the time of the clip that holds
    // them. A marker at range frame 150, in a clip with offset 110 and base 360, gets 400. As
    // offsets lie mid-transition, a marker in the first half of a dissolve goes to the outgoing
    // clip.
    const auto markers = [&](const SpineClip& item, std::int64_t base) {
        std::string text;
        auto it = std::partition_point(rangeMarkers.begin(), rangeMarkers.end(),
                                       [&](const auto& marker) { return marker.first < item.offset; });
        for (; it != rangeMarkers.end() && it->first < item.offset + item.duration; ++it) {
            text += indent(14);
            text += "<marker";
            text += attr("start", rt(it->first - item.offset + base));
            text += attr("duration", rt(1));
            text += attr("value", it->second);
            text += "/>\n";
        }
        return text;
    };
    int styles = 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SpineClip& item = items[i];
        const std::string name = item.cut.key.empty() ? std::string("Black") : xmlEscape(flattenText(item.cut.title));
        // Below two frames half would be 0, leaving nothing of the dissolve before the boundary. A
        // gap on either side also means a plain cut.
        if (i > 0 && item.transitionFrames >= 2 && !item.assetRef.empty() && !items[i - 1].assetRef.empty()) {
            const SpineClip& previous = items[i - 1];
            const std::int64_t half = item.transitionFrames / 2;
            // The dissolve needs media beyond the visible clips: half its frames before the
            // incoming clip and the rest after the outgoing one. With 15 frames that is 7 before
            // and 8 after. If either is lacking, the clips simply meet at the same boundary.
            if (item.assetStart - half >= 0 && previous.assetStart + previous.duration + item.transitionFrames - half <=
                                                   assetLengths[previous.cut.key]) {
                // Going back by half undoes the shift made to the offset, so the dissolve begins
                // on the frame where the logged cut did.
                doc += indent(12) + "<transition" + attr("name", "Cross Dissolve") +
                       attr("offset", rt(item.offset - half)) + attr("duration", rt(item.transitionFrames)) + ">\n";
                doc += indent(14) + "<filter-video ref=\"r3\" name=\"Cross Dissolve\"/>\n";
                doc += indent(12) + "</transition>\n";
            }
        }
        if (!item.assetRef.empty()) {
            doc += indent(12) + "<asset-clip" + attr("ref", item.assetRef) + attr("offset", rt(item.offset)) +
                   attr("name", name) + attr("start", rt(item.assetStart)) + attr("duration", rt(item.duration)) +
                   attr("format", "r1") + attr("tcFormat", tcFormat) + attr("audioRole", "dialogue") + ">\n";
            // The clip's start is assetStart, so its markers are counted from there; the gap below
            // starts at 0s and passes 0.
            doc += markers(item, item.assetStart);
            doc += indent(12) + "</asset-clip>\n";
            continue;
        }
        // The number keeps style ids unique in the document, as the text refers to its definition
        // by this id. Black gaps use up a number too, so the ids may skip.
        const std::string style = "ts" + std::to_string(styles++);
        doc += indent(12) + "<gap" + attr("name", name) + attr("offset", rt(item.offset)) + attr("start", "0s") +
               attr("duration", rt(item.duration)) + ">\n";
        // An input without usable media is shown by its name, as a title lying over the gap for
        // its full length. Black stays an empty gap.
        if (!item.cut.key.empty()) {
            doc += indent(14) + "<title" + attr("ref", "r2") + attr("lane", "1") + attr("offset", "0s") +
                   attr("name", name) + attr("start", "0s") + attr("duration", rt(item.duration)) + ">\n";
            doc += indent(16) + "<text>\n";
            doc += indent(18) + "<text-style" + attr("ref", style) + ">" + name + "</text-style>\n";
            doc += indent(16) + "</text>\n";
            doc += indent(16) + "<text-style-def" + attr("id", style) + ">\n";
            doc += indent(18) +
                   "<text-style font=\"Helvetica\" fontSize=\"72\" fontFace=\"Bold\" fontColor=\"1 1 1 1\" "
                   "alignment=\"center\"/>\n";
            doc += indent(16) + "</text-style-def>\n";
            doc += indent(14) + "</title>\n";
        }
        // Written after the title because the format expects a gap's markers to follow the items
        // attached to it.
        doc += markers(item, 0);
        doc += indent(12) + "</gap>\n";
    }
    doc += indent(10) + "</spine>\n" + indent(8) + "</sequence>\n" + indent(6) + "</project>\n" + indent(4) +
           "</event>\n" + indent(2) + "</library>\n</fcpxml>\n";
    return doc;
}

}  // namespace kvn::asrun
