#pragma once
// The kinds of output session, and the one table of what each is called
// where the program shows or stores it: session ids ("record-0-1"), the
// statistics document's "kind", the test hooks' JSON and the function that
// asks for a kind by name. Nothing else spells a kind.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

enum class OutputKind : std::uint8_t {
    Recording,       // "record": Recording
    Recording2,      // "record2": Recording 2
    WavRecording,    // "wav": the separate WAV recording
    Stream,          // "stream": one encoder serving one or more streaming destinations
    LiveLan,         // "livelan": a stream as local HLS
    Srt,             // "srt": an SRT output
    External,        // "external": an External output's MPEG-TS feed
    MultiCorder,     // "multicorder": a file of a MultiCorder take
    InputRecording,  // "inputrec": one input recorded on its own
};

// The kind's text. A kind the table does not hold (a family of a test's
// own) is written as its number.
std::string outputKindName(OutputKind kind);
// The kind of that exact text; none for any other.
std::optional<OutputKind> outputKindNamed(std::string_view name);
// Whether a session of the kind keeps its sinks by the destination each
// serves (its sinks' tags), so that one destination can go alone.
bool sinksByDestination(OutputKind kind);

}  // namespace kvn
