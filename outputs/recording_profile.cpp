/*
 * Turns the format settings of one recorder or of the MultiCorder into a RecordingProfile. Both
 * builders start from a default profile, set the hardware flag, pick a branch by the format text
 * and overwrite what that branch decides; fields it leaves alone keep their defaults. The order
 * counts, because the FFMPEG branch may replace the hardware flag. Bit rates, sizes and frame
 * rates are read by small parsers that fall back to a default instead of failing.
 */
#include "outputs/recording_profile.h"
#include "model/output_settings.h"
#include "model/size_text.h"
#include "model/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvn {

namespace {

// An unknown or empty text gives 2 like the remaining quality, not an error.
int mjpegQualityOf(const std::string& quality)
{
    if (quality == "LQ")
        return 8;
    if (quality == "SQ")
        return 5;
    return 2;
}

// The "MP4" format of both builders.
void applyMp4(RecordingProfile& profile, const std::string& h26xProfile, double mbps, int audioKbps,
              bool faultTolerant)
{
    profile.video.codec = h26xProfile == "HEVCMain" ? "hevc" : "h264";
    // x265 keeps 1080p50 on eight cores only at its fastest preset (some 53
    // pictures a second, against 27 at x264's veryfast); an encoder that
    // cannot keep up says so while it records.
    if (profile.video.codec == "hevc")
        profile.video.preset = "ultrafast";
    // An unknown or empty profile text ends as h264 baseline, since the codec choice above falls
    // to h264 as well.
    profile.video.profile = h26xProfile == "H264High"                                 ? "high"
                            : h26xProfile == "H264Main" || h26xProfile == "HEVCMain" ? "main"
                                                                                       : "baseline";
    // 2.5 gives 2500 and zero or less gives 8000. Rounding keeps a product just below a whole
    // number from losing one.
    profile.video.bitrateKbps = int(std::lround((mbps > 0 ? mbps : 8.0) * 1000));
    profile.audioCodec = "aac";
    profile.audioKbps = audioKbps > 0 ? audioKbps : 192;
    profile.container = profile.extension = "mp4";
    // With faststart the index is written when the file is closed, so a file cut off before that
    // has none. Fragments carry their own index, which leaves the part before the break playable.
    profile.muxerOptions["movflags"] = faultTolerant ? "+frag_keyframe+empty_moov+default_base_moof" : "+faststart";
}

void setUncompressedAudio(RecordingProfile& profile, const std::string& pcm)
{
    profile.audioCodec = pcm;
    profile.audioKbps = 0;
}

}  // namespace

// Fields that a branch does not name survive from before the call: ProRes and VC-3 ignore both
// quality texts, and only the MP4 codecs touch the hardware flag. An unknown codec name lands in
// the MPEG-2 branch.
void RecordingProfile::applyFfmpegCodec(const std::string& codec, const std::string& format,
                                        const std::string& videoQuality, const std::string& audioQuality,
                                        const std::string& pcm)
{
    const int v = parseKbps(videoQuality, 8000);
    const int a = parseKbps(audioQuality, 384);
    if (codec == "MP4 x264 AAC" || codec == "MP4 x264 AAC Superfast" || codec == "MP4 NVENC AAC") {
        const bool nvenc = codec == "MP4 NVENC AAC";
        video.codec = "h264";
        video.bitrateKbps = v;
        video.preset = codec.find("Superfast") != std::string::npos ? "superfast" : "veryfast";
        video.encoders = {nvenc ? "h264_nvenc" : "libx264"};
        // The codec name decides here, so the recorder's own hardware setting is overwritten.
        video.hardware = nvenc;
        audioCodec = "aac";
        audioKbps = a;
        container = extension = "mp4";
        muxerOptions["movflags"] = "+faststart";
    } else if (codec == "ProRes") {
        video.codec = "prores";
        setUncompressedAudio(*this, pcm);
        container = extension = "mov";
    } else if (codec == "VC-3") {
        video.codec = "dnxhd";
        // FFmpeg's MXF muxer takes no float PCM: 24-bit keeps the precision that matters.
        setUncompressedAudio(*this, pcm == "pcm_f32le" ? "pcm_s24le" : pcm);
        container = extension = "mxf";
    } else {
        video.codec = "mpeg2";
        video.bitrateKbps = v;
        audioCodec = "mp2";
        // MPEG audio Layer II ends at 384 kbps, so "512k" becomes 384.
        audioKbps = std::min(a, 384);
        const bool programStream = format.find("mpg") != std::string::npos;
        container = programStream ? "vob" : "mpegts";
        extension = programStream ? "mpg" : "ts";
    }
}

// A format that matches no branch is recorded as MP4.
RecordingProfile profileForRecorder(const RecorderSettings& r, const std::string& audioBitRate)
{
    const std::string pcm = uncompressedAudioCodec(audioBitRate);
    RecordingProfile profile;
    profile.video.hardware = r.hwEncoder;
    if (r.format == "AVI" || r.format == "vMix AVI") {
        const bool avi = r.format == "AVI";
        // The codec setting counts for plain "AVI" only; the other AVI format is mjpeg whatever
        // aviCodec says.
        profile.video.codec = avi && r.aviCodec.starts_with("YUV") ? "rawvideo"
                              : avi && r.aviCodec.starts_with("DV") ? "dvvideo"
                                                                     : "mjpeg";
        profile.video.mjpegQuality = avi ? 3 : mjpegQualityOf(r.vmixAviQuality);
        setUncompressedAudio(profile, pcm);
        const bool mkv = avi && r.aviFormat == "MKV";
        profile.container = mkv ? "matroska" : "avi";
        profile.extension = mkv ? "mkv" : "avi";
    } else if (r.format == "WMV" || r.format == "WMV Streaming") {
        profile.video.codec = r.wmvCodec == "WMV1" ? "wmv1" : "wmv2";
        // Bits per second to kbps by whole division: 2000000 gives 2000, and 5000 gives 5, raised
        // to 10.
        profile.video.bitrateKbps = std::max(r.wmvBitrate / 1000, 10);
        // "WMA 9.2 - 128 kbps, ...": the number after the profile's name.
        constexpr std::string_view kWmaName = "WMA 9.2 - ";
        int kbps = 64;
        if (const std::string_view name = r.wmvAudioCodec; name.starts_with(kWmaName)) {
            // Reading starts behind the ten characters of the prefix, at the "1" of "128". Another
            // prefix, no number or an overflowing one leaves 64; the clamp below then turns 320
            // into 192.
            std::size_t at = kWmaName.size();
            bool over = false;
            if (const std::optional<int> read = readDecimal(name, at, &over); read && !over)
                kbps = *read;
        }
        profile.audioCodec = "wmav2";
        profile.audioKbps = std::clamp(kbps, 32, 192);
        profile.container = "asf";
        profile.extension = "wmv";
        profile.channelMode = 1;
    } else if (r.format == "FFMPEG") {
        profile.applyFfmpegCodec(r.ffmpegCodec, r.ffmpegFormat, r.ffmpegVideoQuality, r.ffmpegAudioQuality, pcm);
    } else {
        applyMp4(profile, r.profile, r.bitRateMbps, r.audioBitrate, r.faultTolerant);
    }
    return profile;
}

// Unlike the recorder's builder, an unknown format ends in the AVI branch here, and MKV is a
// format of its own.
RecordingProfile profileForMultiCorder(const MultiCorderSettings& m, const std::string& audioBitRate)
{
    const std::string pcm = uncompressedAudioCodec(audioBitRate);
    RecordingProfile profile;
    profile.video.hardware = m.hwEncoder;
    if (m.format == "MP4") {
        applyMp4(profile, m.profile, m.videoBitrate, m.audioBitrate, m.faultTolerant);
    } else if (m.format == "FFMPEG") {
        profile.applyFfmpegCodec(m.ffmpegCodec, m.ffmpegFormat, m.ffmpegVideoQuality, m.ffmpegAudioQuality, pcm);
    } else {
        if (m.format == "vMix AVI") {
            profile.video.codec = "mjpeg";
            profile.video.mjpegQuality = mjpegQualityOf(m.quality);
        } else {
            profile.video.codec = m.codec.starts_with("YUV") ? "rawvideo" : "mjpeg";
            profile.video.mjpegQuality = 3;
        }
        setUncompressedAudio(profile, pcm);
        const bool mkv = m.format == "MKV";
        profile.container = mkv ? "matroska" : "avi";
        profile.extension = mkv ? "mkv" : "avi";
    }
    return profile;
}

int parseKbps(const std::string& text, int fallback)
{
    if (text.empty())
        return fallback;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    // Text without a number, "inf", "nan" and numbers too large for a double all count as 0 from
    // here on.
    if (end == text.c_str() || !std::isfinite(number))
        number = 0;
    // The unit is the last character in either case: "2.5M" reads 2.5 and gives 2500. The early
    // return for empty text is what allows back().
    const char unit = upperAscii(text.back());
    // Clamped so that a huge number cannot overflow the int.
    auto rounded = [](double x) { return int(std::lround(std::clamp(x, -2e9, 2e9))); };
    if (unit == 'M')
        return rounded(number * 1000);
    if (unit == 'K')
        return rounded(number);
    return number > 0 ? rounded(number) : fallback;
}

PictureSize parseSize(const std::string& text, int defaultWidth, int defaultHeight)
{
    // Clearing the lowest bit turns 1921x1081 into 1920x1080. The limit of 16 is itself even, so
    // rounding cannot go below it. The defaults are returned as they are, without rounding.
    if (const std::optional<SizeText> size = readSizeText(text); size && size->width >= 16 && size->height >= 16)
        return {size->width & ~1, size->height & ~1};
    return {defaultWidth, defaultHeight};
}

std::string uncompressedAudioCodec(const std::string& audioBitRateSetting)
{
    return audioBitRateSetting == "32 Bit Float" ? "pcm_f32le" : "pcm_s16le";
}

RateFraction rateFraction(double fps)
{
    const double a = fps * 1.001;
    // 29.97 * 1.001 is 29.99997, close to 30, so it gives 30000/1001; 25 gives 25.025 and stays
    // whole. The second test is for low whole rates: 5 gives 5.005, which would pass the first.
    if (std::abs(a - std::round(a)) < 0.01 && std::abs(fps - std::round(fps)) > 0.01)
        return {int(std::lround(a)) * 1000, 1001};
    // Other rates are rounded to a whole number. The clamp keeps the result within an int, and the
    // minimum of 1 keeps a zero or negative rate from giving 0/1.
    return {std::max(1, int(std::lround(std::clamp(fps, 0.0, 1e6)))), 1};
}

}  // namespace kvn
