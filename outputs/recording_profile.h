#pragma once
// A recorder's or the MultiCorder's format settings turned into what an
// encoder session needs: video parameters, audio codec and rate, muxer with
// its options and the file extension. Pure functions over the settings.
#include "outputs/encoder/encoder_params.h"

#include <map>
#include <string>

namespace kvn {

struct RecorderSettings;
struct MultiCorderSettings;

struct RecordingProfile {
    enc::VideoSpec video;
    std::string audioCodec = "aac";
    int audioKbps = 128;  // 0: the encoder's default
    std::string container = "mp4";
    std::string extension = "mp4";
    std::map<std::string, std::string> muxerOptions;
    int channelMode = 0;  // enc::AudioSpec::channelMode

    // Rewrites the profile for the "FFMPEG" format; `pcm` is the uncompressed audio codec.
    void applyFfmpegCodec(const std::string& codec, const std::string& format, const std::string& videoQuality,
                          const std::string& audioQuality, const std::string& pcm);
};

// Uncompressed audio follows the audio setting `audioBitRate` (AudioSettings::bitRate).
RecordingProfile profileForRecorder(const RecorderSettings& recorder, const std::string& audioBitRate);
RecordingProfile profileForMultiCorder(const MultiCorderSettings& settings, const std::string& audioBitRate);
// (The extension the recording windows show is recordingExtension, model/output_rules.h.)

// "8M" 8000, "384k" 384, "1500" 1500; no number (or 0 without a unit) gives `fallback`.
int parseKbps(const std::string& text, int fallback);
struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};
// "WxH" with both at least 16, each rounded down to even; else the defaults.
PictureSize parseSize(const std::string& text, int defaultWidth, int defaultHeight);
// "pcm_f32le" for the audio setting "32 Bit Float", else "pcm_s16le".
std::string uncompressedAudioCodec(const std::string& audioBitRateSetting);

struct RateFraction {
    int num = 1;
    int den = 1;
    bool operator==(const RateFraction&) const = default;
};
// 29.97 gives 30000/1001, 25 gives 25/1, 0 gives 1/1.
RateFraction rateFraction(double fps);

}  // namespace kvn
