// The program of a range as a CMX 3600 edit decision list: one event per
// cut, a dissolve where a transition began it, clip and file comments and
// the markers as locators. Record and source timecodes are equal.
#include "production/insight/asrun_log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kvn::asrun {

namespace {

constexpr std::size_t kReelLength = 8;

// Writes in and out twice, first as source and then as record times. A length of 0 leaves its
// three-character column blank, while 12 is written as 012.
std::string eventLine(int number, const std::string& reel, const char* kind, std::int64_t length, const std::string& in,
                      const std::string& out)
{
    char lengthText[32] = "";
    if (length > 0)
        std::snprintf(lengthText, sizeof lengthText, "%03lld", static_cast<long long>(length));
    char line[512];
    std::snprintf(line, sizeof line, "%03d  %-8s V     %-4s %3s %s %s %s %s\n", number, reel.c_str(), kind, lengthText,
                  in.c_str(), out.c_str(), in.c_str(), out.c_str());
    return line;
}

// BL is what reelName gives for black, and AX is the usual CMX name for an auxiliary source, so no
// input may take either. The map is keyed by input, hence the walk over its values.
bool reelTaken(const std::string& candidate, const std::map<std::string, std::string>& reels)
{
    if (candidate == "BL" || candidate == "AX")
        return true;
    for (const auto& [key, reel] : reels)
        if (reel == candidate)
            return true;
    return false;
}

// Shortens the base, not the suffix, so the part that tells two reels apart survives: CAMERAWIDE
// with 12 becomes CAMERA12.
std::string withSuffix(const std::string& base, const std::string& suffix)
{
    const std::size_t keep = suffix.size() >= kReelLength ? 0 : kReelLength - suffix.size();
    return base.substr(0, std::min(keep, base.size())) + suffix;
}

}  // namespace

// An input keeps the reel it got first, as remembered in reels. One document must therefore pass
// the same map for all its cuts, or an input could change reel or share one with another.
std::string reelName(const Cut& cut, std::map<std::string, std::string>& reels)
{
    if (cut.key.empty())
        return "BL";
    if (const auto it = reels.find(cut.key); it != reels.end())
        return it->second;
    std::string base;
    // The casts matter: isalnum and toupper are undefined for a negative char, which bytes of
    // UTF-8 text can be.
    for (const char c : cut.title)
        if (std::isalnum(static_cast<unsigned char>(c)))
            base += char(std::toupper(static_cast<unsigned char>(c)));
    const std::string number = std::to_string(cut.number);
    if (base.empty())
        base = "IN" + number;
    std::string candidate = base.substr(0, std::min(kReelLength, base.size()));
    // If CAMERALE is taken, Camera Lefty with number 3 becomes CAMERAL3, and if that is taken too,
    // CAMER3_2.
    if (reelTaken(candidate, reels)) {
        candidate = withSuffix(base, number.substr(0, kReelLength));
        for (int k = 2; reelTaken(candidate, reels) && k < 1000; ++k)
            candidate = withSuffix(base, (number + "_" + std::to_string(k)).substr(0, kReelLength));
    }
    reels[cut.key] = candidate;
    return candidate;
}

std::string Log::exportEdl(RangeKind range) const
{
    const Span span = exportRange(range);
    const std::vector<Cut> list = cuts(span.from, span.to);
    const std::optional<Take> take = bestTake(span.from, span.to);
    std::string text =
        "TITLE: " + flattenText(presetName()) + " As-Run " + formatLocalTime(span.from, "yyyy-MM-dd HH:mm:ss") + "\n";
    const Timecoder tc = timecoder();
    text += std::string("FCM: ") + (tc.dropFrame ? "DROP FRAME" : "NON-DROP FRAME") + "\n\n";
    std::map<std::string, std::string> reels;
    int counter = 0;
    std::string previousReel, previousClip;
    for (const Cut& cut : list) {
        // Both ends are measured from the range start, not added up from durations. A cut's end
        // and the next one's start are the same time, so they give the same frame and rounding
        // does not build up.
        const std::int64_t in = toFrames(cut.start - span.from);
        const std::int64_t out = toFrames(cut.end - span.from);
        // A cut that rounds to no frames takes no event number and leaves previousReel alone, so a
        // following dissolve still starts from the last event written.
        if (out <= in)
            continue;
        const std::string reel = reelName(cut, reels);
        const std::string clip = cut.key.empty() ? std::string("BLACK") : flattenText(cut.title);
        const bool first = counter == 0;
        const int number = ++counter;
        std::int64_t length = 0;
        // The first event has nothing to dissolve from. Later ones cannot dissolve for longer than
        // they last: a 30-frame transition into a 20-frame cut is written as 20.
        if (!first && cut.transition != "Cut")
            length = std::min(out - in, toFrames(cut.transitionMs));
        const std::string tcIn = tc.frames(in);
        const std::string tcOut = tc.frames(out);
        if (length >= 1) {
            // A dissolve takes two lines under one number: a zero-length cut on the outgoing reel,
            // then the D line on the incoming one. Both start at tcIn.
            text += eventLine(number, previousReel, "C", 0, tcIn, tcIn);
            text += eventLine(number, reel, "D", length, tcIn, tcOut);
            text +=
                "* FROM CLIP NAME: " + previousClip + "\n* TO CLIP NAME: " + clip + "\n* EFFECT NAME: CROSS DISSOLVE\n";
            if (cut.transition != "Fade")
                text += "* KAVREN TRANSITION: " + cut.transition + "\n";
        } else {
            text += eventLine(number, reel, "C", 0, tcIn, tcOut);
            text += "* FROM CLIP NAME: " + clip + "\n";
        }
        if (take && !cut.key.empty())
            if (const auto file = take->files.find(cut.key); file != take->files.end())
                text += "* SOURCE FILE: " + file->second + "\n";
        // The events lie in time order: start at the cut's first.
        const double markersFrom = std::max(cut.start, span.from);
        auto it =
            std::partition_point(events_.begin(), events_.end(), [&](const Event& e) { return e.time < markersFrom; });
        // The cut's end is excluded, so a marker exactly on a boundary is listed once, under the
        // cut that starts there.
        for (; it != events_.end() && it->time < cut.end && it->time <= span.to; ++it)
            if (it->kind == EventKind::Marker)
                text += "* LOC: " + tc.ms(it->time - span.from) + " YELLOW  " + flattenText(it->details) + "\n";
        text += "\n";
        previousReel = reel;
        previousClip = clip;
    }
    return text;
}

}  // namespace kvn::asrun
