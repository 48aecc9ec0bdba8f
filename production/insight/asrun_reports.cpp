// The two reports over the cuts of a range: the chapter list of a video
// description and the screen-time table of who was on program how long.
#include "production/insight/asrun_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvn::asrun {

// Merges cuts and markers into chapters at least chapterGap apart, with markers winning over cuts.
// With a gap of 10, cuts to A at 0, B at 12 and C at 15 and a marker "Goal" at 18 give "A" at 0
// and "Goal" at 18: C is too close to B and is skipped, then the marker takes over B's chapter.
std::string Log::exportChapters(RangeKind range, bool includeProgram) const
{
    const Span span = exportRange(range);
    const std::vector<Cut> list = cuts(span.from, span.to);
    const double gap = options().chapterGap;
    const double length = (span.to - span.from) / 1000.0;
    const auto cutTitle = [](const Cut& cut) {
        return cut.key.empty() ? std::string("Black") : flattenText(cut.title);
    };

    std::vector<Chapter> candidates;
    if (includeProgram)
        for (const Cut& cut : list)
            candidates.push_back({(cut.start - span.from) / 1000.0, cutTitle(cut), false});
    for (const Event& e : events_)
        if (e.kind == EventKind::Marker && e.time >= span.from && e.time <= span.to)
            candidates.push_back({(e.time - span.from) / 1000.0, flattenText(e.details), true});
    // Stable, so a cut stays ahead of a marker with the same time, in the order they were added.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Chapter& a, const Chapter& b) { return a.seconds < b.seconds; });

    // The list opens with a chapter at 0 whatever the candidates hold, which also means
    // chapters.back() below has something to return.
    std::vector<Chapter> chapters{{0, includeProgram && !list.empty() ? cutTitle(list.front()) : "Start", false}};
    for (const Chapter& c : candidates) {
        Chapter& last = chapters.back();
        if (c.seconds - last.seconds < gap) {
            if (!c.fromMarker || last.fromMarker)
                continue;
            // The first chapter must stay at 0, so a marker at 4 s only renames it; a later
            // chapter also moves to the marker's time.
            if (chapters.size() >= 2 && c.seconds - chapters[chapters.size() - 2].seconds >= gap)
                last.seconds = c.seconds;
            last.title = c.title;
            last.fromMarker = true;
            continue;
        }
        // Once short cuts in between are skipped, the program can return to the input the current
        // chapter is already named after; that starts no new chapter.
        if (!c.fromMarker && c.title == last.title)
            continue;
        chapters.push_back(c);
    }
    // Drops closing chapters shorter than the gap: with a length of 65 s and a gap of 10, one at
    // 58 s goes. The first chapter stays even when the whole range is shorter.
    while (chapters.size() >= 2 && length - chapters.back().seconds < gap)
        chapters.pop_back();

    std::string text;
    for (const Chapter& chapter : chapters) {
        const long long s = static_cast<long long>(std::floor(chapter.seconds));
        char time[48];
        // The range's length picks the format, not the chapter's own time, so the lines of one
        // list agree: 125 s is "02:05" in a short range and "0:02:05" in one of an hour or more.
        if (length >= 3600)
            std::snprintf(time, sizeof time, "%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
        else
            std::snprintf(time, sizeof time, "%02lld:%02lld", s / 60, s % 60);
        text += std::string(time) + " " + chapter.title + "\n";
    }
    return text;
}

// Adds up the cuts by input key, so an input renamed within the range stays one row and carries
// the title and number of its last cut.
std::vector<ScreenTimeRow> Log::screenTime(double from, double to) const
{
    std::map<std::string, ScreenTimeRow> groups;
    for (const Cut& cut : cuts(from, to)) {
        ScreenTimeRow& row = groups[cut.key];
        row.key = cut.key;
        row.title = cut.title;
        row.number = cut.number;
        const double ms = cut.end - cut.start;
        row.totalMs += ms;
        row.longestMs = std::max(row.longestMs, ms);
        ++row.appearances;
    }
    std::vector<ScreenTimeRow> rows;
    for (auto& [key, row] : groups) {
        // The share is of the whole range, not of the summed cuts: 30000 ms within 120000 ms is
        // 25. The floor of 1 ms avoids dividing by zero on an empty range.
        row.percent = row.totalMs / std::max(to - from, 1.0) * 100.0;
        rows.push_back(row);
    }
    // Rows with equal totals keep the key order in which the map yields them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ScreenTimeRow& a, const ScreenTimeRow& b) { return a.totalMs > b.totalMs; });
    return rows;
}

std::string Log::exportScreenTime(RangeKind range) const
{
    // Passed to exportRange to be filled in, so the closing line names the range from there and
    // not from the request.
    RangeKind used = RangeKind::WholeSession;
    const Span span = exportRange(range, &used);
    std::string text =
        "Input Number,Input,On Program (s),On Program,Percent,Appearances,Longest Shot (s),Average Shot (s)\n";
    for (const ScreenTimeRow& row : screenTime(span.from, span.to)) {
        text += (row.number != 0 ? std::to_string(row.number) : std::string()) + ",";
        text += csvField(row.key.empty() ? std::string("Black") : row.title) + ",";
        text += fixed(row.totalMs / 1000.0, 3) + ",";
        text += formatHms(row.totalMs) + ",";
        text += fixed(row.percent, 2) + ",";
        text += std::to_string(row.appearances) + ",";
        text += fixed(row.longestMs / 1000.0, 3) + ",";
        text += fixed(row.appearances > 0 ? row.totalMs / row.appearances / 1000.0 : 0.0, 3) + "\n";
    }
    // The closing line fills the same eight columns as the header; its last three stay empty.
    text += "Range," +
            csvField(rangeName(int(used)) + " " + formatLocalTime(span.from, "yyyy-MM-dd HH:mm:ss") + " - " +
                     formatLocalTime(span.to, "HH:mm:ss")) +
            "," + fixed((span.to - span.from) / 1000.0, 3) + "," + formatHms(span.to - span.from) + ",100.00,,,\n";
    return text;
}

}  // namespace kvn::asrun
