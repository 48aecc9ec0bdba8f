#pragma once
// Decisions the Add Input pages and the sources that read their choices
// share, over the lists of option_tables.h: which input a chosen file makes,
// and what a stream type asks of the connection. Pure functions, any thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The "Audio Channels" choices of a device with `channels` channels (at
// least 1): the stereo pairs "1 + 2", "3 + 4", ..., then each channel, then
// "All" when there are more than two.
std::vector<std::string> audioInputChannelChoices(int channels);

// How the Camera page lists system cameras: each description, the second
// and later of one description followed by " (2)", " (3)", ...
std::vector<std::string> numberedCameraNames(const std::vector<std::string>& descriptions);

// The stream address history after `address` was used: it first, every
// other copy of it gone, at most `limit` entries.
std::vector<std::string> withAddressFirst(std::vector<std::string> history, const std::string& address,
                                          std::size_t limit = 20);

// The network protocol a typed source name asks for: "OMT" for a name that
// begins with "omt://" in any letter case, else "NDI".
std::string_view typedNetworkKind(std::string_view name);

// The address a Web Browser input opens from what was typed: trimmed, and
// "https://" in front unless it holds "://" or starts with "about:" (both
// case-sensitive). Empty stays empty.
std::string browserAddress(std::string_view typed);

// The Video Delay page's estimate of what `seconds` of delay hold at `fps`
// pictures a second of a `width` x `height` size, counted at most 960 x 540
// at 4 bytes a pixel: "125.0 frames, 5 seconds @ 25 FPS (247 MB)".
std::string delayEstimate(double fps, int width, int height, int seconds);

// Ten decimal digits for a video call, each from `draw` (32 random bits a
// call) by rejection sampling, so every digit is equally likely.
std::string callPassword(const std::function<std::uint32_t()>& draw);
// The same from the system's cryptographic random source.
std::string newCallPassword();

}  // namespace kvn
