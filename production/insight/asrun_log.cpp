// The log's own operations: append in time order with its bound, markers,
// clearing, timecodes, durations, the options and the names of kinds and
// ranges.
#include "production/insight/asrun_log.h"

#include "model/json_members.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "production/insight/daily_csv_writer.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvn::asrun {

namespace {

// Ties a kind to its display name. kindName finds a row by its kind, so the row order carries no
// meaning.
struct KindRow {
    EventKind kind;
    const char* name;
};

constexpr KindRow kKinds[] = {
    {EventKind::Session, "Session"},     {EventKind::Program, "Program"},
    {EventKind::Overlay, "Overlay"},     {EventKind::Recording, "Recording"},
    {EventKind::Streaming, "Streaming"}, {EventKind::MultiCorder, "MultiCorder"},
    {EventKind::External, "External"},   {EventKind::FadeToBlack, "Fade To Black"},
    {EventKind::Marker, "Marker"},       {EventKind::Preset, "Preset"},
    {EventKind::Function, "Function"},
};

// Both readOptions and saveOptions use this key, so changing it would cut the program off from
// options already stored.
const char* const kOptionsKey = "asrun";

std::string replaceControls(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\t' || c == '\r')
            c = ' ';
    return text;
}

}  // namespace

// Takes a plain int, so a number outside the enum is allowed and gives an empty string.
std::string kindName(int kind)
{
    for (const KindRow& row : kKinds)
        if (int(row.kind) == kind)
            return row.name;
    return {};
}

// A listing order kept apart from kKinds: Session comes last here though it is first in the table.
const std::vector<EventKind>& kindOrder()
{
    static const std::vector<EventKind> order = {
        EventKind::Program,     EventKind::Overlay,  EventKind::Recording,   EventKind::Streaming,
        EventKind::MultiCorder, EventKind::External, EventKind::FadeToBlack, EventKind::Marker,
        EventKind::Preset,      EventKind::Function, EventKind::Session,
    };
    return order;
}

// Any number other than the two named ranges reads as the whole session.
std::string rangeName(int kind)
{
    switch (kind) {
    case int(RangeKind::LastRecording):
        return "Last Recording";
    case int(RangeKind::LastStream):
        return "Last Stream";
    default:
        return "Whole Session";
    }
}

// Compares without spaces, tabs or case, so "Last Recording" is tested as "lastrecording".
RangeKind parseRange(std::string_view text, RangeKind fallback)
{
    std::string t;
    for (const char c : text)
        if (c != ' ' && c != '\t')
            t += char(std::tolower(static_cast<unsigned char>(c)));
    if (t.empty())
        return fallback;
    // The first match wins: a text holding both "rec" and "stream" means the recording.
    if (t.find("rec") != std::string::npos)
        return RangeKind::LastRecording;
    if (t.find("stream") != std::string::npos)
        return RangeKind::LastStream;
    // "all" must be the entire text, while the other words may stand anywhere in it.
    if (t.find("session") != std::string::npos || t == "all")
        return RangeKind::WholeSession;
    return fallback;
}

// Starts from the defaults of Options, which stay in force when nothing usable is stored under the
// key.
Options readOptions(const Store& store)
{
    Options options;
    const Json stored = settingsExt(store, kOptionsKey);
    if (stored.is_object()) {
        readMember(stored, "dailyCsv", options.dailyCsv);
        readMember(stored, "logFunctions", options.logFunctions);
        readMember(stored, "dropFrame", options.dropFrame);
        readMember(stored, "chaptersProgram", options.chaptersProgram);
        readMember(stored, "chapterGap", options.chapterGap);
        readMember(stored, "exportFolder", options.exportFolder);
    }
    // Must come before the clamp, since std::clamp lets NaN through. An infinite gap also becomes
    // 10 here and not 600.
    if (!std::isfinite(options.chapterGap))
        options.chapterGap = 10;
    // Stored values are bounded on every read: 0.2 gives 1 and 900 gives 600.
    options.chapterGap = std::clamp(options.chapterGap, 1.0, 600.0);
    return options;
}

void saveOptions(Store& store, const Options& options)
{
    // The member names must match those in readOptions. The gap is stored as given and bounded
    // when it is read back.
    setSettingsExt(store, kOptionsKey,
                   Json{{"dailyCsv", options.dailyCsv},
                        {"logFunctions", options.logFunctions},
                        {"dropFrame", options.dropFrame},
                        {"chaptersProgram", options.chaptersProgram},
                        {"chapterGap", options.chapterGap},
                        {"exportFolder", options.exportFolder}});
}

// A start is reported at once, a stop after the flag has stayed off for kDebounceMs. With drops
// seen at 5000, 5100 and 5150, the third call reports Stop with `when` set to 5000. If the flag is
// back on at 5100, nothing is reported and the run goes on. `when` is left alone when the result
// is None, and a stop needs a further call to come out.
Debounce::Report Debounce::step(bool flag, double now, double& when)
{
    if (flag) {
        // Forgets a pending drop, so each gap is measured from its own beginning.
        offSince = 0;
        if (on)
            return Report::None;
        on = true;
        when = now;
        return Report::Start;
    }
    if (!on)
        return Report::None;
    // Zero means that no drop is pending; the first call with the flag off notes the time.
    if (offSince == 0) {
        offSince = now;
        return Report::None;
    }
    if (now - offSince < kDebounceMs)
        return Report::None;
    on = false;
    when = offSince;
    offSince = 0;
    return Report::Stop;
}

// The key is stored even when no input has it, so the event still says what was meant.
void fillInput(const Store& store, Event& event, const std::string& key)
{
    event.inputKey = key;
    if (const InputState* input = store.inputByKey(key)) {
        event.inputTitle = input->title;
        event.inputNumber = input->number;
    }
}

Log::Log() : daily_(std::make_unique<DailyCsvWriter>()) {}

Log::Log(LogEnv env) : env_(std::move(env)), daily_(std::make_unique<DailyCsvWriter>()) {}

// Defined here because the header only declares DailyCsvWriter, and unique_ptr needs the complete
// type to delete it.
Log::~Log() = default;

Log& Log::instance()
{
    static Log log;
    return log;
}

double Log::now() const
{
    return env_.now ? env_.now() : double(QDateTime::currentMSecsSinceEpoch());
}

Options Log::options() const
{
    return env_.store ? readOptions(*env_.store) : Options{};
}

std::string Log::presetName() const
{
    return env_.store ? env_.store->state.presetName : std::string();
}

void Log::fill(Event& event, const std::string& key) const
{
    if (env_.store)
        fillInput(*env_.store, event, key);
    else
        event.inputKey = key;
}

// The session start is set before the capture, because append stamps it as the origin of every
// event.
void Log::start()
{
    sessionStart_ = now();
    capture();
}

// Keeps two sorted copies: events_ for the readers and untold_ for printing and the daily file.
// Trimming the first therefore loses nothing that still waits in the second.
void Log::append(Event event)
{
    event.id = nextId_++;
    // One clock for every entry, the session's: a recording's entries say
    // they lie in it (the Recording column), not a clock of their own.
    event.origin = sessionStart_;
    event.recording = false;
    // Searches from the newest recording, with 1 ms of tolerance at both ends. For a recording
    // from 10000 to 20000, an event at 20001 is inside and one at 20002 is not. A stop of 0 or
    // less means it still runs.
    for (auto it = recordings_.rbegin(); it != recordings_.rend(); ++it)
        if (it->start - 1 <= event.time && (it->stop <= 0 || event.time <= it->stop + 1)) {
            event.recording = true;
            break;
        }
    // Events arrive nearly in time order: look for the place from the end.
    auto place = events_.end();
    // The strict comparison puts an event after those with the same time, so equal times keep the
    // order of their appending.
    while (place != events_.begin() && std::prev(place)->time > event.time)
        --place;
    events_.insert(place, event);
    // Drops a block of the oldest at once, so that not every append at the limit has to shift the
    // vector: 100001 events become 90001.
    if (events_.size() > kMaxEvents)
        events_.erase(events_.begin(), events_.begin() + std::ptrdiff_t(kTrimEvents));
    ++revision_;
    auto told = untold_.end();
    while (told != untold_.begin() && std::prev(told)->time > event.time)
        --told;
    // The event is moved from here, so this must stay its last use.
    untold_.insert(told, std::move(event));
    tellSettled();
}

void Log::tellSettled()
{
    // Read once per pass. As untold_ is sorted, the first event later than this ends the loop.
    const double until = settledUntil();
    while (!untold_.empty() && untold_.front().time <= until) {
        tell(untold_.front());
        untold_.pop_front();
    }
}

void Log::tellAll()
{
    for (const Event& event : untold_)
        tell(event);
    untold_.clear();
}

// The options are read for each event, so switching dailyCsv takes effect from the next one told,
// even if it was appended earlier.
void Log::tell(const Event& stored) const
{
    const std::string number = stored.inputNumber != 0 ? std::to_string(stored.inputNumber) + " " : std::string();
    std::printf("[asrun] %s %s %s%s%s%s\n", eventTimecode(stored).c_str(), stored.event.c_str(), number.c_str(),
                stored.inputTitle.c_str(), stored.details.empty() ? "" : " | ", stored.details.c_str());
    // Makes the line appear at once even when standard output is a pipe or a file.
    std::fflush(stdout);
    if (options().dailyCsv)
        writeDailyCsv(stored);
}

std::string Log::addMarker(const std::string& text)
{
    // Counts named markers too: after a first marker "Goal", an empty second one is called "Marker
    // 2". Clearing the log does not reset the count.
    ++markerCount_;
    std::string t = replaceControls(text);
    if (t.empty())
        t = "Marker " + std::to_string(markerCount_);
    // One reading of the clock dates the event and starts the time it is shown.
    const double at = now();
    Event event;
    event.time = at;
    event.kind = EventKind::Marker;
    event.event = "Marker";
    event.details = t;
    if (env_.store && env_.store->state.active)
        fill(event, *env_.store->state.active);
    append(std::move(event));
    markerText_ = t;
    markerUntil_ = at + kMarkerShowMs;
    return t;
}

std::string Log::currentMarker() const
{
    return markerUntil_ > now() ? markerText_ : std::string();
}

// Empties the list, restarts the session clock and enters again the program, fade to black and
// overlays that are still on. The capture keeps its copy of the on-air state, so it would not
// report them as new.
void Log::clear()
{
    tellAll();  // what happened before stays in the day's file, in its order
    events_.clear();
    ++revision_;
    // Must precede the appends below, which take their origin from it; the new entries then start
    // at timecode zero.
    sessionStart_ = now();
    Event cleared;
    cleared.time = sessionStart_;
    cleared.kind = EventKind::Session;
    cleared.event = "Log Cleared";
    cleared.details = "Preset: " + presetName();
    append(std::move(cleared));
    if (env_.store && env_.store->state.active) {
        Event program;
        program.time = sessionStart_;
        program.kind = EventKind::Program;
        program.event = "Program";
        fill(program, *env_.store->state.active);
        program.effect = "Cut";
        program.details = "On air when the log was cleared";
        append(std::move(program));
    }
    if (fadeToBlackOn_) {
        Event fade;
        fade.time = sessionStart_;
        fade.kind = EventKind::FadeToBlack;
        fade.event = "Fade To Black On";
        fade.effect = "Cut";
        append(std::move(fade));
    }
    for (int c = 1; c <= 8; ++c) {
        if (!overlayOn_[std::size_t(c - 1)])
            continue;
        Event overlay;
        overlay.time = sessionStart_;
        overlay.kind = EventKind::Overlay;
        overlay.event = "Overlay " + std::to_string(c) + " In";
        overlay.channel = c;
        fill(overlay, overlayKeys_[std::size_t(c - 1)]);
        append(std::move(overlay));
    }
}

// One pass over the events, with a slot for each thing that can run. `open` holds the index of the
// event that started it, or -1. A later event of the same slot gives that start its length; a stop
// opens nothing and keeps -1 itself.
std::vector<double> Log::durations(std::vector<bool>* running) const
{
    std::vector<double> result(events_.size(), -1.0);
    if (running)
        running->assign(events_.size(), false);
    // Overlay channels 1 to 8 take slots 5 to 12 and stream channels 1 to 8 take 13 to 20, so
    // stream 3 is slot 13 + 3 - 1 = 15.
    constexpr int kProgram = 0, kRecording = 1, kMultiCorder = 2, kExternal = 3, kFade = 4, kOverlay = 5, kStream = 13,
                  kSlots = 21;
    std::array<std::ptrdiff_t, kSlots> open;
    open.fill(-1);
    auto close = [&](int slot, std::size_t i) {
        if (open[std::size_t(slot)] >= 0)
            result[std::size_t(open[std::size_t(slot)])] =
                events_[i].time - events_[std::size_t(open[std::size_t(slot)])].time;
        open[std::size_t(slot)] = -1;
    };
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const Event& e = events_[i];
        int slot = -1;
        switch (e.kind) {
        case EventKind::Program:
            // Each program event ends the one before it: with events at 0 and 4000, the first
            // lasts 4000 ms.
            close(kProgram, i);
            open[kProgram] = std::ptrdiff_t(i);
            continue;
        case EventKind::Overlay:
        case EventKind::Streaming:
            if (e.channel < 1 || e.channel > 8)
                continue;
            slot = (e.kind == EventKind::Overlay ? kOverlay : kStream) + e.channel - 1;
            break;
        case EventKind::Recording:
            slot = kRecording;
            break;
        case EventKind::MultiCorder:
            slot = kMultiCorder;
            break;
        case EventKind::External:
            slot = kExternal;
            break;
        case EventKind::FadeToBlack:
            slot = kFade;
            break;
        default:
            continue;
        }
        // Closing comes before opening, so a second start without a stop between them ends the
        // first.
        close(slot, i);
        if (e.on)
            open[std::size_t(slot)] = std::ptrdiff_t(i);
    }
    // Whatever is still open lasts until now, so these values grow from call to call.
    const double at = now();
    for (const std::ptrdiff_t index : open) {
        if (index < 0)
            continue;
        result[std::size_t(index)] = at - events_[std::size_t(index)].time;
        if (running)
            (*running)[std::size_t(index)] = true;
    }
    return result;
}

double Log::frameRate() const
{
    const double rate = env_.frameRate ? env_.frameRate() : 0.0;
    return rate > 1 ? rate : 29.97;
}

std::int64_t Log::toFrames(double ms) const
{
    // Negative times count as frame 0, and the result is rounded to the nearest frame: 1000 ms at
    // 29.97 is frame 30.
    return std::llround(std::max(ms, 0.0) * frameRate() / 1000.0);
}

// The tolerance accepts 30000/1001 and 60000/1001 but not 30 or 60, where drop-frame counting does
// not apply.
bool Log::dropFrameMode() const
{
    const double r = frameRate();
    return options().dropFrame && (std::abs(r - 29.97) < 0.011 || std::abs(r - 59.94) < 0.011);
}

std::string Log::timecode(std::int64_t f) const
{
    return timecoder().frames(f);
}

// The same rule as Log::toFrames, with the rate held here; the two must agree for exports and
// printed lines to show equal timecodes.
std::int64_t Timecoder::toFrames(double ms) const
{
    return std::llround(std::max(ms, 0.0) * rate / 1000.0);
}

// Numbers frames by the rounded rate, 30 for 29.97. Drop-frame skips numbers, not frames, to keep
// up with the clock.
std::string Timecoder::frames(std::int64_t f) const
{
    const std::int64_t n = std::max<std::int64_t>(1, std::lround(rate));
    if (dropFrame) {
        // At 29.97, two numbers are skipped each minute except every tenth, and ten minutes hold
        // 17982 frames. Frame 1799 shows 00:00:59;29, frame 1800 becomes 1802 and shows
        // 00:01:00;02, and frame 17982 gains 9 * 2 = 18 and shows 00:10:00;00.
        const std::int64_t d = n == 60 ? 4 : 2;
        const std::int64_t perTen = std::llround(rate * 600);
        const std::int64_t q = f / perTen, m = f % perTen;
        f += 9 * d * q;
        if (m > d)
            f += d * ((m - d) / (60 * n - d));
    }
    char text[64];
    // Hours are not wrapped at 24, and the semicolon marks drop-frame.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld%c%02lld", static_cast<long long>(f / (3600 * n)),
                  static_cast<long long>((f / (60 * n)) % 60), static_cast<long long>((f / n) % 60),
                  dropFrame ? ';' : ':', static_cast<long long>(f % n));
    return text;
}

std::string Log::timecodeForMs(double ms) const
{
    return timecode(toFrames(ms));
}

}  // namespace kvn::asrun
