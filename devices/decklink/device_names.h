#pragma once
// The names people see for DeckLink hardware: the card and label texts of
// every enumerated device, the names of connections, modes and their
// rates, the texts of the driver's coded values, a device's in-use text and
// its list line, and the way back from names to codes and modes. Pure
// functions over tables, apart from nameDevices (which fills the records it
// is given) and deviceState (which asks the driver).
#include "devices/decklink/device_info.h"

#include <QStringList>
#include <cstdint>
#include <vector>

namespace kvn::decklink {

// Fills card and label of every record, over the whole list in enumeration order.
void nameDevices(std::vector<DeviceInfo>& devices);

// Video connection names of the set bits, in table order ("SDI", "HDMI" …).
QStringList connectionNames(std::int64_t bits);
// The bit of the video connection of exactly that name; 0 when none.
int connectionFromName(const QString& name);
// Audio connection names of the set bits joined with ", "; empty when none.
QString audioConnectionNames(std::int64_t bits);

// "PAL 50i", "NTSC 59.94p", "48i", "47.95p" …
QString modeRateName(const ModeInfo& mode);
// By the driver's name, else by "<width>x<height> <rate name>"; null when none.
const ModeInfo* findMode(const std::vector<ModeInfo>& modes, const QString& text);
// Of that size at that frame rate (an interlaced mode by its field rate):
// progressive first (or interlaced too when preferred), then interlaced; null when none.
const ModeInfo* findModeByFormat(const std::vector<ModeInfo>& modes, int width, int height, double rate,
                                 bool preferInterlaced);
// The driver name of the first mode with that code among the input, then
// the output modes; else the code's four letters; empty for 0.
QString modeNameById(const DeviceInfo& device, std::int64_t code);

// Four characters, most significant byte first; a byte outside 32..126 is "?".
QString fourccText(std::int64_t code);
QString busyText(std::int64_t bits);
QString colourSpaceName(std::int64_t code);
QString dynamicRangeName(std::int64_t bits);
QString fieldDominanceName(std::int64_t code);
QString formatFlagNames(std::int64_t bits);
QString linkName(std::int64_t code);

// "free", "in use: input, signal 1080p25", "in use: output 720p50" …; empty
// without a driver object, a responsive driver or an answering busy state.
// Asks the driver: the device thread's (the documents' "state" carries it).
QString deviceState(const DeviceInfo& device);
// "<label>  —  <card> · <state (note)>", or the label alone; `state` is an
// in-use text as deviceState gives it (empty: left out).
QString deviceLine(const DeviceInfo& device, const QString& state, const QString& note);

}  // namespace kvn::decklink
