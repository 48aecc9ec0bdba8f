#pragma once
// What the output records mean to the outputs that use them: the audio of an
// external output, audio layout widths, recording file names and the SRT
// encoding in force.
#include "model/output_settings.h"

#include <QDateTime>
#include <string>
#include <string_view>

namespace kvn {

// Channels an audio layout carries: 2 for "Master", "Headphones", "BusX",
// "ch:…" and "mm:…"; else two per letter M, A to G (at least 2).
int audioLayoutChannels(std::string_view layout);

// The audio layout External n (1-based) sends: its own unless empty or
// "Output", else Output n's, else "Master".
std::string externalAudioSource(const ExternalSettings& external, const OutputsSettings& outputs, int n);

// The recorder's "filename" without folder and extension; "capture" when empty.
std::string recordingBaseName(const RecorderSettings& recorder);
// "mp4", "avi", "mkv", "wmv", "mov", "mxf", "mpg" or "ts", by format and codec.
std::string recordingExtension(const RecorderSettings& recorder);
// The file name of a recording made at `when`: `filenameFormat` with "{0}"
// the base name and "{1:pattern}" the local time in that Qt pattern ("tt" the
// English AM/PM marker, with a 12-hour "hh"), then the extension.
std::string recordingFileName(const std::string& filenameFormat, const RecorderSettings& recorder,
                              const QDateTime& when);

// The encoder settings of an output's SRT sender.
struct SrtEncoding {
    std::string codec;  // "H264" or "HEVC"
    int videoKbps = 0;
    int audioKbps = 0;
    bool hwEncoder = true;
    bool lowPower = true;
    bool cbr = false;
    int keyframeSeconds = 2;
};
// A named quality from outputQualityPresets wins over the record's own codec and
// bit rates.
SrtEncoding srtEncoding(const SrtOutputSettings& srt);

}  // namespace kvn
