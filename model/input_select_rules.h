#pragma once
// Decisions the Add Input pages and the sources that read their choices
// share, over the lists of option_tables.h: which input a chosen file makes,
// and what a stream type asks of the connection. Pure functions, any thread.
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// The text after the last dot of the file name (not of a folder above it),
// in lower case; empty without a dot.
std::string lowerSuffix(std::string_view path);

// The input type a chosen file makes: "AudioFile" for an audio extension,
// else "Image" for a still-image one, else "Video" (any other file is tried
// as a video).
std::string_view mediaFileType(std::string_view path);
// The file's extension is a video one (an "Image Sequence / Stinger" then
// takes the file itself, not its folder).
bool hasVideoExtension(std::string_view path);

// The stream input waits for a sender instead of connecting out: a type with
// "Listener" in it, and exactly "Transport Stream over TCP" (its "Pull" row
// connects out).
bool streamListens(std::string_view streamType);

enum class SrtMode { Caller, Listener, Rendezvous };
// The SRT connection mode of a type that begins with "SRT"; none otherwise.
std::optional<SrtMode> srtMode(std::string_view streamType);
std::string_view srtModeName(SrtMode mode);  // "caller", "listener", "rendezvous"

// The track an "Audio Track" choice selects ("Track 3" → 3); none for "All"
// and anything that does not read as "Track " and a number.
std::optional<int> audioTrackNumber(std::string_view choice);

}  // namespace kvn
