#pragma once
// The plug-in state text a chain slot carries: Base64 (standard alphabet,
// padded, no line breaks) of the blob
//   "KNV3" | int32 version 1 | uint32 C | C component bytes | uint32 K | K controller bytes
// (integers little-endian). Decoded data that does not start with the magic
// (or is shorter than 16 bytes) is a legacy state: all of it is the
// component's. A state is at most kMostPluginStateBytes (both parts; the
// text at most kMostPluginStateText, model/audio_processing.h). Any thread.
#include <QByteArray>
#include <optional>
#include <string>

namespace kvn::vst {

// State texts up to this long are read and written on the GUI thread; a
// longer one (up to 0.1 s each way at the cap) beside it.
inline constexpr std::size_t kStateTextOnGui = 256 * 1024;

QByteArray stateBlob(const QByteArray& component, const QByteArray& controller);

struct StateParts {
    QByteArray component;
    std::optional<QByteArray> controller;  // none: the controller gets no state
};

// The parts of decoded state data. None when the component length runs past
// the data (the whole blob is refused); a controller length that runs past
// it, or is 0, only leaves the controller out. The version is not read.
std::optional<StateParts> stateParts(const QByteArray& data);

std::string stateText(const QByteArray& blob);

// The data of a state text, or none with the reason in `fault`: a text past
// the cap, or one that is not Base64 (blanks and line breaks are skipped).
std::optional<QByteArray> decodeStateText(const std::string& text, std::string* fault = nullptr);

// A state text's parts, or none with the reason, for the log and the strip.
std::optional<StateParts> readStateText(const std::string& text, std::string* fault);

}  // namespace kvn::vst
