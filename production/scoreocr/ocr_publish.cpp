// Publishing a finished job on the GUI thread: the reader's view, the board
// check of the gate regions, acceptance of stable (or clock-like) values,
// and the reader's data source "ocr-" + id with one row of values.
#include "production/scoreocr/ocr_runtime.h"

#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "model/data_source.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/title_hooks.h"
#include "production/scoreocr/read_texts.h"

#include <QChar>
#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kvn::ocr {

namespace {

// Merges the results of a finished job into the reader's view, decides which readings count and
// hands the accepted values on. Runtime::publish drives it in three passes: it marks plausible
// readings, lets the gate regions decide whether the board is shown, and accepts a text once it is
// stable or moves like a clock. The order matters, since each pass uses what the one before it
// set. Accepted values leave as one table row through feed() and as a list of changed regions for
// applyFields; what must last between jobs is kept in the ReaderRun.
const char* const kSourceType = "ScoreboardOCR";
const char* const kTableName = "Values";

// A blank reading counts only when it carries no text. A negative confidence skips the region's
// minimum, so plausible() alone judges such a reading.
bool isAccepted(const OcrRegion& region, const RegionReading& r)
{
    if (!r.error.empty())
        return false;
    if (r.blank)
        return r.raw.empty();
    return plausible(region, r.raw) && (r.confidence < 0 || r.confidence >= region.minConfidence);
}

int lettersOrDigits(const std::string& text)
{
    int count = 0;
    for (const uint c : QString::fromStdString(text).toUcs4())
        count += QChar::isLetterOrNumber(char32_t(c));
    return count;
}

// Columns and cells come from the same order of reader.regions, so a region without a result still
// gets an empty cell; skipping it would shift the later values.
DataTable valuesTable(const OcrReader& reader, const ReaderView& view)
{
    DataTable table{kTableName, columnNames(reader), {{}}};
    for (const OcrRegion& region : reader.regions) {
        const auto found = view.results.find(region.id);
        table.rows[0].push_back(found == view.results.end() ? std::string() : found->second.value);
    }
    return table;
}

void feed(const OcrReader& reader, DataTable table)
{
    Engine* engine = runtime().engine();
    if (!engine)
        return;
    const auto& hook = engine->hooks().titles.get(kDataSourceFeed);
    if (hook)
        hook("ocr-" + reader.id, kSourceType, reader.name, {std::move(table)});
}

}  // namespace

// Gives milliseconds, or -1 when the text or one of its parts is empty or a part does not begin
// with a number. Parts between colons are folded in base 60: "12:34" is 12 * 60 + 34 = 754
// seconds, so 754000.
double parseClockMs(std::string_view text)
{
    const std::string t = trimBlank(text);
    if (t.empty())
        return -1;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = t.find(':', start);
        parts.push_back(t.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    // Three or more characters without colon or point are minutes and seconds run together: "1234"
    // becomes "12" and "34", while "45" stays 45 seconds.
    if (parts.size() == 1 && parts[0].find('.') == std::string::npos && parts[0].size() >= 3) {
        const std::string whole = parts[0];
        parts = {whole.substr(0, whole.size() - 2), whole.substr(whole.size() - 2)};
    }
    double value = 0;
    for (const std::string& part : parts) {
        if (part.empty())
            return -1;
        char* end = nullptr;
        const double number = std::strtod(part.c_str(), &end);
        if (end == part.c_str())
            return -1;
        value = value * 60 + number;
    }
    return value * 1000;
}

// Tells whether a running clock could have gone from oldText to newText in elapsedMs: 1 counting
// up, -1 counting down, else 0. From "10:05" to "10:04" in 1000 ms the step is 1000, within 1000 +
// 300, so -1; "10:03" is 2000 away and gives 0.
int timeTrend(std::string_view oldText, std::string_view newText, double elapsedMs)
{
    if (oldText.empty() || newText.empty() || oldText == newText)
        return 0;
    auto timeLike = [](std::string_view t) {
        return t.find(':') != std::string_view::npos || t.find('.') != std::string_view::npos;
    };
    if (!timeLike(oldText) || !timeLike(newText) ||
        std::count(oldText.begin(), oldText.end(), ':') != std::count(newText.begin(), newText.end(), ':'))
        return 0;
    const double o = parseClockMs(oldText);
    const double n = parseClockMs(newText);
    if (elapsedMs > 1500 || o < 0 || n < 0 || n == o || std::abs(n - o) > elapsedMs + 300)
        return 0;
    return n > o ? 1 : -1;
}

// Names are unique without regard to ASCII case: "Home" and "home" give "Home" and "home_". An
// unnamed region is called by its place in the list, so an unnamed third one is "Region 3".
std::vector<std::string> columnNames(const OcrReader& reader)
{
    std::vector<std::string> names;
    std::vector<std::string> lowered;
    int position = 0;
    for (const OcrRegion& region : reader.regions) {
        ++position;
        std::string name = trimBlank(region.name);
        if (name.empty())
            name = "Region " + std::to_string(position);
        while (std::find(lowered.begin(), lowered.end(), lowerAscii(name)) != lowered.end())
            name += "_";
        lowered.push_back(lowerAscii(name));
        names.push_back(name);
    }
    return names;
}

void ensureTable(const OcrReader& reader)
{
    const std::vector<std::string> columns = columnNames(reader);
    const std::string id = "ocr-" + reader.id;
    const std::vector<DataSource>& sources = Store::instance().state.dataSources;
    const auto ds = std::find_if(sources.begin(), sources.end(), [&](const DataSource& s) { return s.id == id; });
    if (ds != sources.end() && ds->name == reader.name && ds->tables.size() == 1 && ds->tables[0].columns == columns &&
        ds->tables[0].rows.size() == 1)
        return;
    DataTable table{kTableName, columns, {std::vector<std::string>(columns.size())}};
    // Values move over by column name, so reordered regions keep theirs; a new or renamed column
    // starts empty.
    if (ds != sources.end() && !ds->tables.empty() && !ds->tables[0].rows.empty()) {
        const DataTable& old = ds->tables[0];
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto at = std::find(old.columns.begin(), old.columns.end(), columns[i]);
            const std::size_t index = std::size_t(at - old.columns.begin());
            if (at != old.columns.end() && index < old.rows[0].size())
                table.rows[0][i] = old.rows[0][index];
        }
    }
    feed(reader, std::move(table));
}

void publishValues(const OcrReader& reader)
{
    Runtime& rt = runtime();
    DataTable table = valuesTable(reader, rt.views[reader.id]);
    // Name and columns are part of the comparison, so a rename is fed even when no value changed.
    Json text = Json::array({reader.name, table.columns, table.rows[0]});
    ReaderRun& run = rt.runs[reader.id];
    const std::string published = text.dump();
    if (published == run.lastPublished)
        return;
    run.lastPublished = published;
    feed(reader, std::move(table));
}

void Runtime::publish(const std::string& readerId, const JobResult& result, bool publishing)
{
    const double now = readClockMs();
    ReaderView& view = views[readerId];
    ReaderRun& run = runs[readerId];
    run.busy = false;
    run.finishTimes.push_back(now);
    while (run.finishTimes.size() > 10)
        run.finishTimes.pop_front();
    const std::size_t n = run.finishTimes.size();
    // n finishes bound n - 1 intervals: ten finishes over 1800 ms give 9 * 1000 / 1800 = 5 reads
    // per second. The floor of 1 ms prevents a division by zero.
    view.readsPerSecond =
        n >= 2 ? double(n - 1) * 1000 / std::max(run.finishTimes.back() - run.finishTimes.front(), 1.0) : 0;
    view.lastMs = result.lastMs;
    view.lastRecognised = result.readCount;
    view.lastRegions = int(result.results.size());
    if (!result.preview.isNull())
        view.display = result.preview;

    std::optional<OcrReader> found;
    for (OcrReader& reader : loadReaders())
        if (reader.id == readerId)
            found = std::move(reader);
    if (found) {
        const OcrReader& reader = *found;
        // The flag dates from the job's start, the reader was loaded just now: a reader stopped
        // while its job ran publishes nothing more.
        const bool live = publishing && reader.running;
        std::set<std::string> updated;
        std::vector<const OcrRegion*> changed;
        for (const OcrRegion& region : reader.regions) {
            const auto fresh = result.results.find(region.id);
            if (fresh == result.results.end())
                continue;
            RegionReading& r = view.results[region.id];
            // A fresh reading replaces everything but the last accepted text and its time, which
            // stand until the acceptance pass changes them.
            const std::string value = r.value;
            const double acceptedAt = r.acceptedAt;
            r = fresh->second;
            r.value = value;
            r.acceptedAt = acceptedAt;
            r.accepted = isAccepted(region, r);
            updated.insert(region.id);
        }

        view.boardShown = true;
        view.closedGate.clear();
        for (const OcrRegion& region : reader.regions) {
            if (!region.gate)
                continue;
            const auto g = view.results.find(region.id);
            const bool isUpdated = updated.count(region.id) > 0;
            if (g != view.results.end() && g->second.readAt > 0 && g->second.accepted && !g->second.blank) {
                std::string& previous = run.gateTexts[region.id];
                // A gate opens on the second equal reading with at least four letters or digits;
                // the first "HOME" only lands in gateTexts. If this job did not read the gate, an
                // open one is compared with its own remembered text and stays open.
                const bool open = lettersOrDigits(g->second.raw) >= 4 && g->second.raw == previous;
                if (isUpdated)
                    previous = g->second.raw;
                if (open)
                    continue;
            } else if (isUpdated) {
                run.gateTexts[region.id].clear();
            }
            // Gates skip the boardShown test below, so this is what keeps a closed gate's own text
            // from being accepted.
            if (g != view.results.end())
                g->second.accepted = false;
            view.boardShown = false;
            view.closedGate = region.name;
        }

        for (const OcrRegion& region : reader.regions) {
            if (!updated.count(region.id))
                continue;
            RegionReading& r = view.results[region.id];
            if (!region.gate && !view.boardShown) {
                run.candidates.erase(region.id);
                continue;
            }
            if (!live || !r.accepted)
                continue;
            ReaderRun::Candidate& c = run.candidates[region.id];
            // The count tells a new candidate, whose text is empty too, from an empty text that
            // was really read before.
            if (c.text == r.raw && c.count >= 1) {
                ++c.count;
            } else {
                c = {r.raw, 1};
                run.firstSeen[region.id] = now;
            }
            // An empty text must also have stood for 1000 ms: with stableReads 2 and a read every
            // 200 ms, other texts pass on the second read, an empty one on the sixth.
            const bool stable = c.count >= std::max(reader.stableReads, 1) &&
                                (!r.raw.empty() || now - run.firstSeen[region.id] >= 1000);
            const int last = run.trends[region.id];
            const bool known = run.acceptedRegions.count(region.id) > 0;
            const int a = known ? timeTrend(r.value, r.raw, now - r.acceptedAt) : 0;
            ReaderRun::Reading& p = run.lastReadings[region.id];
            const int b = timeTrend(p.text, r.raw, now - p.time);
            p = {r.raw, now};
            const int trend = a != 0 ? a : b;
            // An unstable text still passes if it continues the last accepted direction or none is
            // known, so "10:04" can be taken on its first read after "10:05".
            if (!stable && !(trend != 0 && (last == 0 || trend == last)))
                continue;
            if (r.raw != r.value)
                run.trends[region.id] = trend;
            // The first acceptance after setRunning counts as a change even if the value is the
            // same, so applyFields receives it.
            if (r.raw != r.value || !known) {
                r.value = r.raw;
                r.acceptedAt = now;
                changed.push_back(&region);
            }
            run.acceptedRegions.insert(region.id);
            if (region.field == "Clock")
                applyClock(reader, region, r.value, now);
        }

        std::erase_if(view.results, [&](const auto& entry) {
            return std::none_of(reader.regions.begin(), reader.regions.end(),
                                [&](const OcrRegion& region) { return region.id == entry.first; });
        });
        if (live) {
            publishValues(reader);
            applyFields(reader, changed);
        }
    }

    // Moved out first, because a callback may call requestRead and add to run.callbacks, or remove
    // the reader and with it the run. startPending looks the run up again and does nothing if a
    // callback has already started a read.
    std::vector<std::function<void()>> callbacks = std::move(run.callbacks);
    run.callbacks.clear();
    for (const std::function<void()>& callback : callbacks)
        if (callback)
            callback();
    startPending(readerId);
}

}  // namespace kvn::ocr
