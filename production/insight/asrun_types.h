#pragma once
// The as-run log's records: one logged event, the recording and stream
// periods, the MultiCorder takes, the report ranges, the program cuts the
// exports share, and the as-run options kept in the machine settings' ext
// "asrun". Times are wall-clock milliseconds since 1970 held as double.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {
class Store;
}

namespace kvn::asrun {

enum class EventKind : std::int32_t {
    Session = 0,
    Program = 1,
    Overlay = 2,
    Recording = 3,
    Streaming = 4,
    MultiCorder = 5,
    External = 6,
    FadeToBlack = 7,
    Marker = 8,
    Preset = 9,
    Function = 10,
};

// "Program", "Fade To Black", …; empty for a value outside the kinds.
std::string kindName(int kind);
// The window's filter order: every kind but Session, then Session.
const std::vector<EventKind>& kindOrder();

struct Event {
    std::uint64_t id = 0;
    double time = 0;
    double origin = 0;       // what its timecode counts from
    bool recording = false;  // the origin is a recording's start
    EventKind kind = EventKind::Session;
    std::string event;
    std::string inputKey;
    std::string inputTitle;
    std::int32_t inputNumber = 0;
    std::string details;
    std::string effect;
    double transitionMs = 0;
    std::int32_t channel = 0;  // overlay channel or stream slot, 1-based
    bool on = true;
};

// One recording period, or one period during which any stream ran.
struct Range {
    double start = 0;
    double stop = 0;  // 0 while it runs
};

struct Take {
    double start = 0;
    double stop = 0;                           // 0 while it runs
    std::map<std::string, std::string> files;  // input key -> full path
};

enum class RangeKind : std::int32_t { LastRecording = 0, LastStream = 1, WholeSession = 2 };

// "Last Recording", "Last Stream", "Whole Session" for anything else.
std::string rangeName(int kind);
// Lower-cased without blanks: "rec…" a recording, "…stream…" a stream,
// "…session…" or "all" the session; empty or anything else `fallback`.
RangeKind parseRange(std::string_view text, RangeKind fallback);

struct Options {
    bool dailyCsv = true;
    bool logFunctions = false;
    bool dropFrame = false;
    bool chaptersProgram = true;
    double chapterGap = 10;    // seconds, kept within 1..600
    std::string exportFolder;  // empty: the recording folder
};

// Read afresh from the settings' ext "asrun"; a member of the wrong JSON
// type keeps its default. GUI thread.
Options readOptions(const Store& store);
// All six keys into ext "asrun" through the settings patch.
void saveOptions(Store& store, const Options& options);

// One interval of the program: the input (or black, empty key) on air.
struct Cut {
    double start = 0;
    double end = 0;
    std::string key;
    std::string title;
    std::int32_t number = 0;
    std::string transition;
    double transitionMs = 0;
};

struct Chapter {
    double seconds = 0;
    std::string title;
    bool fromMarker = false;
};

struct ScreenTimeRow {
    std::string key;  // empty: black
    std::string title;
    std::int32_t number = 0;
    double totalMs = 0;
    double longestMs = 0;
    std::int32_t appearances = 0;
    double percent = 0;
};

// A flag filtered so that a short drop is no stop: a start the first frame
// it is seen set, a stop once it stayed clear for 150 ms, dated when it was
// first seen clear.
struct Debounce {
    enum class Report { None, Start, Stop };
    bool on = false;
    double offSince = 0;

    // `when` receives the report's date.
    Report step(bool flag, double now, double& when);
};

}  // namespace kvn::asrun
