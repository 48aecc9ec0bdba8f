/*
 * Works out what the output records mean in practice: channel counts, audio layouts, recording
 * file names and SRT encoder values. The functions keep no state between calls, so they may be
 * called in any order. Recording names are built in steps: the times are written into the format
 * first, then the base name is put in, and the extension chosen from format and codec goes last.
 */
#include "model/output_rules.h"

#include "model/audio_bus_id.h"
#include "model/streaming_presets.h"

#include <QLocale>
#include <algorithm>

namespace kvn {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Replaces every "{1:pattern}" by `when` written in that pattern.
QString formatTimes(QString text, const QDateTime& when)
{
    // A fixed locale keeps month names and AM/PM in English whatever language the machine uses.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime local = when.toLocalTime();
    // The search resumes behind each inserted stamp, so text that a pattern produced is not
    // scanned again. A "{1:" without a closing brace ends the loop and stays in the name.
    for (qsizetype at = text.indexOf("{1:"); at >= 0; at = text.indexOf("{1:", at)) {
        const qsizetype close = text.indexOf('}', at);
        if (close < 0)
            break;
        QString pattern = text.mid(at + 3, close - at - 3);
        pattern.replace("tt", "AP");  // Qt's marker, which also makes "hh" 12-hour
        const QString stamp = english.toString(local, pattern);
        text.replace(at, close - at + 1, stamp);
        at += stamp.size();
    }
    return text;
}

}  // namespace

int audioLayoutChannels(std::string_view layout)
{
    // Whole names are tested first, because the count below would take their characters as bus
    // letters.
    if (AudioBusId::fromTapName(layout) || layout == "Headphones" || startsWith(layout, "ch:") ||
        startsWith(layout, "mm:"))
        return 2;
    // "MAB" has three bus letters and gives 6 channels; an empty layout counts none and is raised
    // to 2.
    const auto pairs = std::count_if(layout.begin(), layout.end(),
                                     [](char c) { return AudioBusId::fromLetter(c).has_value(); });
    return std::max(2, int(pairs) * 2);
}

std::string externalAudioSource(const ExternalSettings& external, const OutputsSettings& outputs, int n)
{
    // The range is checked before n becomes an index, so 0 and negative numbers reach no element.
    // An External without a record is treated as "Output" and can still find a slot below.
    const bool hasExternal = n >= 1 && n <= int(external.outputs.size());
    const std::string own = hasExternal ? external.outputs[size_t(n - 1)].audioChannels : "Output";
    if (!own.empty() && own != "Output")
        return own;
    const bool hasOutput = n >= 1 && n <= int(outputs.slots.size());
    if (!hasOutput || outputs.slots[size_t(n - 1)].audioChannels.empty())
        return AudioBusId::Master.tapName();
    return outputs.slots[size_t(n - 1)].audioChannels;
}

std::string recordingBaseName(const RecorderSettings& recorder)
{
    std::string_view name = recorder.filename;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "takes/show.v2.mp4" gives "show.v2". A dot in first place is
    // kept, so ".mp4" stays whole instead of becoming empty.
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return name.empty() ? "capture" : std::string(name);
}

std::string recordingExtension(const RecorderSettings& r)
{
    const std::string& format = r.format;
    if (format == "AVI")
        return r.aviFormat == "MKV" ? "mkv" : "avi";
    if (format == "vMix AVI")
        return "avi";
    if (format == "WMV" || format == "WMV Streaming")
        return "wmv";
    // The ffmpeg fields count only for "FFMPEG"; an unknown format ends here as "mp4".
    if (format != "FFMPEG")
        return "mp4";
    if (r.ffmpegCodec == "ProRes")
        return "mov";
    if (r.ffmpegCodec == "VC-3")
        return "mxf";
    if (startsWith(r.ffmpegCodec, "MP4"))
        return "mp4";
    return r.ffmpegFormat.find("mpg") != std::string::npos ? "mpg" : "ts";
}

std::string recordingFileName(const std::string& filenameFormat, const RecorderSettings& recorder,
                              const QDateTime& when)
{
    // Times first, so that a base name holding "{1:" stays as it is.
    QString name = formatTimes(QString::fromStdString(filenameFormat), when);
    name.replace("{0}", QString::fromStdString(recordingBaseName(recorder)));
    return name.toStdString() + "." + recordingExtension(recorder);
}

SrtEncoding srtEncoding(const SrtOutputSettings& srt)
{
    SrtEncoding e;
    if (const StreamingQualityPreset* preset = findQualityPreset(outputQualityPresets, srt.quality)) {
        e.codec = preset->codec == "HEVC" ? "HEVC" : "H264";
        e.videoKbps = preset->videoKbps;
        e.audioKbps = preset->audioKbps;
    } else {
        e.codec = srt.codec == "HEVC" ? "HEVC" : "H264";
        // The floor applies only to the record's own rate: 50 becomes 100, while a preset's rate
        // is taken as it is.
        e.videoKbps = std::max(srt.bitrate, 100);
        e.audioKbps = srt.audioBitrate;
    }
    // These come from the record even when a named quality set the codec and rates.
    e.hwEncoder = srt.hwEncoder;
    e.lowPower = srt.lowPower;
    e.cbr = srt.cbr;
    e.keyframeSeconds = srt.keyframe >= 1 ? srt.keyframe : 2;
    return e;
}

}  // namespace kvn
