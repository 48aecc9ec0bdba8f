#include "model/input_source_fields.h"

#include "model/input_source.h"

namespace kvn {

namespace {

template <const std::optional<std::string> InputSource::*field>
std::vector<std::string> addressOf(const InputSource& source)
{
    if (const auto& text = source.*field)
        return {*text};
    return {};
}

std::vector<std::string> photoFiles(const InputSource& source) { return source.files.value_or(std::vector<std::string>()); }

// The files a Replay input opens beside its own recordings: the music it
// plays under events, the clips imported into events, the cameras'
// calibration pictures. Its folders are written, not read
// (model/write_setters.h).
std::vector<std::string> replayReads(const InputSource& source)
{
    std::vector<std::string> files;
    if (!source.replay)
        return files;
    const ReplaySource& replay = *source.replay;
    const auto add = [&files](const std::string& file) {
        if (!file.empty())
            files.push_back(file);
    };
    add(replay.musicFile);
    for (const ReplayEvent& event : replay.events)
        add(event.clip);
    for (const FlyCalibration& camera : replay.fly.cameras)
        add(camera.reference);
    return files;
}

// Rows without a reader name nothing a source opens: the capture layer's
// devices and screens by their own ids, an input's key, settings and texts.
// A Custom input's "params" name the script it runs, which its kind holds as
// a program (InputKind::startsProgram); a call's and an SRT stream's fields
// name peers of the network.
constexpr SourceField kFields[] = {
    {"url", &addressOf<&InputSource::url>, &InputSource::url},
    {"path", &addressOf<&InputSource::path>, &InputSource::path},
    {"files", &photoFiles},
    {"replay", &replayReads},
    {"colour"},
    {"colourMode"},
    {"deviceId"},
    {"deviceLabel"},
    {"audioDeviceId"},
    {"audioDeviceLabel"},
    {"resolution"},
    {"frameRate"},
    {"videoFormat"},
    {"desktopSourceId"},
    {"captureMethod"},
    {"streamType"},
    {"buffer"},
    {"lowLatency"},
    {"frameQueue"},
    {"srt"},
    {"browser"},
    {"alpha"},
    {"interlaced"},
    {"delayFrames"},
    {"delaySource"},
    {"delaySeconds"},
    {"virtualSet"},
    {"call"},
    {"saveCodec"},
    {"ndiLowBandwidth"},
    {"ndiAudioOnly"},
    {"omtQuality"},
    {"audioChannelOffset"},
    {"audioChannels"},
    {"muteInHeadphones"},
    {"params"},
    {"namedElsewhere"},  // compared with the address, never loaded
};

}  // namespace

std::span<const SourceField> inputSourceFields() { return kFields; }

std::optional<std::string> inputAddress(const InputSource& source)
{
    for (const SourceField& field : kFields)
        if (field.address)
            if (const auto& text = source.*field.address)
                return *text;
    return std::nullopt;
}

std::vector<std::string> sourceReads(const InputSource& source)
{
    std::vector<std::string> reads;
    for (const SourceField& field : kFields)
        if (field.reads)
            for (std::string& read : field.reads(source))
                reads.push_back(std::move(read));
    return reads;
}

}  // namespace kvn
