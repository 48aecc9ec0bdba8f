// Recording profiles, file names and the small readers of bit rates, sizes
// and frame rates: tables of settings against what they must give.
#include "model/output_rules.h"
#include "model/output_settings.h"
#include "model/store.h"
#include "model/date_time_format.h"
#include "outputs/file_names.h"
#include "model/option_tables.h"
#include "outputs/option_lists.h"
#include "outputs/recording_profile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <set>

namespace kvn::test {

namespace {

// Builds a local time, since no zone is given; the formatted fields then match the numbers passed
// in on a machine in any time zone.
QDateTime at(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

}  // namespace

// Tokens are read greedily, longest first, and what is left over is read again. "MMMMM" is "MMMM"
// and then "M", giving "December12"; "yyy" is "yy" and a lone "y", which is no token and stays,
// giving "25y". Likewise "ff" and "t" stay as text because only "fff" and "tt" are known. In the
// 12-hour forms both midnight and noon are written as 12.
TEST(RecordingNames, DateTokens)
{
    const QDateTime afternoon = at(2025, 12, 16, 13, 5, 9, 42);  // a Tuesday
    const struct {
        const char* pattern;
        QDateTime when;
        const char* expected;
    } cases[] = {
        {"dd MMMM yyyy - hh-mm-ss tt", afternoon, "16 December 2025 - 01-05-09 PM"},
        {"yyyy-MM-dd HH:mm", afternoon, "2025-12-16 13:05"},
        {"ddd dddd MMM M d H h m s fff", afternoon, "Tue Tuesday Dec 12 16 13 1 5 9 042"},
        {"yyy", afternoon, "25y"},
        {"MMMMM", afternoon, "December12"},
        {"ff t", afternoon, "ff t"},
        {"hh:mm tt", at(2025, 1, 2, 0, 30, 0), "12:30 AM"},
        {"h tt", at(2025, 1, 2, 12, 0, 0), "12 PM"},
        {"yy", at(2007, 3, 4, 5, 6, 7), "07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDateTimeAt(c.when, c.pattern), c.expected) << c.pattern;
}

TEST(RecordingNames, TemplatesCleaningAndJoining)
{
    const QDateTime when = at(2025, 12, 16, 13, 5, 9);
    // Only the {1:...} field is filled in here; {0} passes through untouched for a later step to
    // replace with the file name.
    EXPECT_EQ(expandDateFields("{0} - {1:dd MMMM yyyy}", when), "{0} - 16 December 2025");
    EXPECT_EQ(expandDateFields("a{1}b{1:}c", when), "a{1}b{1:}c") << "not date fields";
    // The field ends at the first closing brace, so the pattern is "yyyy{MM". It gives "2025{12",
    // and the "x" after the field is copied as it stands.
    EXPECT_EQ(expandDateFields("{1:yyyy{MM}x", when), "2025{12x") << "an opening brace belongs to the pattern";
    EXPECT_EQ(expandDateFields("{1:yyyy", when), "{1:yyyy") << "an unclosed field stays";
    // Each of the nine forbidden characters becomes one hyphen, so the cleaned name keeps its
    // length.
    EXPECT_EQ(sanitizeFileName("a\\b/c:d*e?f\"g<h>i|j"), "a-b-c-d-e-f-g-h-i-j");
    // With no folder nothing is put in front; adding a separator would turn a relative name into
    // one at the root. A folder that already ends in either kind of slash gets no second one.
    EXPECT_EQ(joinPath("", "x.mp4"), "x.mp4");
    EXPECT_EQ(joinPath("D:\\rec\\", "x.mp4"), "D:\\rec\\x.mp4");
    EXPECT_EQ(joinPath("/rec/", "x.mp4"), "/rec/x.mp4");
    EXPECT_EQ(joinPath("/rec", "x.mp4"), "/rec/x.mp4");
    // The width is a minimum: a longer number keeps all its digits.
    EXPECT_EQ(zeroPad(7, 3), "007");
    EXPECT_EQ(zeroPad(12345, 2), "12345");
}

TEST(RecordingNames, FreePaths)
{
    std::set<std::string> files = {"/r/capture.mp4", "/r/capture 2.mp4"};
    // The lookup stands in for the disk and holds the set by reference, so each later change to
    // files is seen without making a new lookup.
    const auto taken = [&files](const std::string& path) { return files.contains(path); };
    EXPECT_EQ(freePath("/r/capture.mp4", taken), "/r/capture 3.mp4");
    EXPECT_EQ(freePath("/r/free.mp4", taken), "/r/free.mp4");
    files = {"/r.dir/capture"};
    // Numbering goes in front of the extension, and the extension is looked for in the last path
    // part only. Taking the dot in "/r.dir" for one would put the number in the middle of the
    // folder's name.
    EXPECT_EQ(freePath("/r.dir/capture", taken), "/r.dir/capture 2") << "the dot lies in the folder";
    files = {"/r/a.mp4"};
    // Together with the plain name this takes each candidate from 2 to 999, the last number tried.
    for (int n = 2; n <= 999; ++n)
        files.insert("/r/a " + std::to_string(n) + ".mp4");
    EXPECT_EQ(freePath("/r/a.mp4", taken), std::nullopt) << "every name taken: no path to overwrite";
}

TEST(RecordingNames, NumberReaders)
{
    // "M" multiplies by 1000 and "k" in either case leaves the number as it is, so "2.5M" is 2500
    // and "384k" is 384. A bare "0" counts as not set and takes the fallback, while "0K" is a real
    // zero. Huge values are capped at 2000000000, which still fits an int.
    const struct {
        const char* text;
        int fallback;
        int expected;
    } kbps[] = {{"8M", 8000, 8000}, {"2.5M", 1, 2500}, {"384k", 1, 384}, {"1500", 1, 1500}, {"abc", 77, 77},
                {"0K", 500, 0},     {"0", 500, 500},   {"", 500, 500},    {"1e30M", 1, 2000000000}};
    for (const auto& c : kbps)
        EXPECT_EQ(parseKbps(c.text, c.fallback), c.expected) << c.text;

    // Odd sides are rounded down to even ones, 1921 to 1920 and 719 to 718.
    EXPECT_EQ(parseSize("1921x1081", 1280, 720), (PictureSize{1920, 1080}));
    EXPECT_EQ(parseSize("1279x719", 1920, 1080), (PictureSize{1278, 718}));
    // One bad side rejects the whole text: "15x1080" gives 1280x720, not 1280x1080. Numbers too
    // large for an int count as bad as well, so they cannot wrap into a size that looks valid.
    for (const char* bad : {"15x1080", "1920", "10x10", "abc", "", "99999999999x1080", "1920x-99999999999"})
        EXPECT_EQ(parseSize(bad, 1280, 720), (PictureSize{1280, 720})) << bad;

    // The decimal rates are only roundings of the NTSC ones, so 29.97 must become 30000/1001 and
    // not 2997/100, or long recordings would drift. Zero and negative rates give 1/1, which keeps
    // later divisions by the rate defined.
    const struct {
        double fps;
        RateFraction expected;
    } rates[] = {{29.97, {30000, 1001}}, {59.94, {60000, 1001}}, {23.976, {24000, 1001}},
                 {25, {25, 1}},          {30, {30, 1}},          {0, {1, 1}},
                 {50, {50, 1}},          {-5, {1, 1}}};
    for (const auto& c : rates)
        EXPECT_EQ(rateFraction(c.fps), c.expected) << c.fps;
}

class RecordingProfiles : public testing::Test {
protected:
    std::string audioBitRate = "16 Bit PCM";  // the audio setting uncompressed audio follows
};

TEST_F(RecordingProfiles, RecorderFormats)
{
    const struct {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so each row can carry
        // its own settings. The loop applies them to a fresh RecorderSettings, and what a row
        // leaves alone is at its default.
        void (*set)(RecorderSettings&);
        const char* codec;
        const char* audio;
        int audioKbps;
        const char* container;
        const char* extension;
    } cases[] = {
        {"MP4", [](RecorderSettings& r) { r.format = "MP4"; }, "h264", "aac", 384, "mp4", "mp4"},
        {"unknown is MP4", [](RecorderSettings& r) { r.format = "MOV?"; }, "h264", "aac", 384, "mp4", "mp4"},
        {"AVI DV", [](RecorderSettings& r) { r.format = "AVI", r.aviCodec = "DV Video Encoder"; }, "dvvideo",
         "pcm_s16le", 0, "avi", "avi"},
        {"AVI YUV MKV", [](RecorderSettings& r) { r.format = "AVI", r.aviCodec = "YUV 4:2:2 Uncompressed", r.aviFormat = "MKV"; },
         "rawvideo", "pcm_s16le", 0, "matroska", "mkv"},
        {"vMix AVI MKV", [](RecorderSettings& r) { r.format = "vMix AVI", r.aviFormat = "MKV"; }, "mjpeg",
         "pcm_s16le", 0, "avi", "avi"},
        {"WMV", [](RecorderSettings& r) { r.format = "WMV", r.wmvCodec = "WMV2"; }, "wmv2", "wmav2", 64, "asf",
         "wmv"},
        {"FFMPEG default", [](RecorderSettings& r) { r.format = "FFMPEG"; }, "mpeg2", "mp2", 384, "mpegts", "ts"},
        {"FFMPEG mpg", [](RecorderSettings& r) { r.format = "FFMPEG", r.ffmpegFormat = "Program Stream (mpg)", r.ffmpegAudioQuality = "512k"; },
         "mpeg2", "mp2", 384, "vob", "mpg"},
        {"FFMPEG x264", [](RecorderSettings& r) { r.format = "FFMPEG", r.ffmpegCodec = "MP4 x264 AAC Superfast"; },
         "h264", "aac", 384, "mp4", "mp4"},
        {"ProRes", [](RecorderSettings& r) { r.format = "FFMPEG", r.ffmpegCodec = "ProRes"; }, "prores",
         "pcm_s16le", 0, "mov", "mov"},
        {"VC-3", [](RecorderSettings& r) { r.format = "FFMPEG", r.ffmpegCodec = "VC-3"; }, "dnxhd", "pcm_s16le", 0,
         "mxf", "mxf"},
    };
    for (const auto& c : cases) {
        RecorderSettings recorder;
        // Rows with PCM sound expect 0 kbps, since uncompressed sound has no chosen bit rate. The
        // program stream row asks for 512k and expects 384, the highest rate MP2 has.
        c.set(recorder);
        const RecordingProfile p = profileForRecorder(recorder, audioBitRate);
        EXPECT_EQ(p.video.codec, c.codec) << c.name;
        EXPECT_EQ(p.audioCodec, c.audio) << c.name;
        EXPECT_EQ(p.audioKbps, c.audioKbps) << c.name;
        EXPECT_EQ(p.container, c.container) << c.name;
        EXPECT_EQ(p.extension, c.extension) << c.name;
        // The extension can also be had from the settings alone, without building a profile. File
        // naming and encoding must agree on it for each row.
        EXPECT_EQ(recordingExtension(recorder), p.extension) << c.name;
    }
}

TEST_F(RecordingProfiles, RecorderDetails)
{
    RecorderSettings r;
    r.profile = "HEVCMain";
    // Zero means not set for both rates: the video falls back to 8000 kbps and the sound to 192.
    r.bitRateMbps = 0;
    r.audioBitrate = 0;
    RecordingProfile p = profileForRecorder(r, audioBitRate);
    EXPECT_EQ(p.video.codec, "hevc");
    EXPECT_EQ(p.video.profile, "main");
    EXPECT_EQ(p.video.preset, "ultrafast") << "the x265 preset that keeps 1080p50 on eight cores";
    EXPECT_EQ(p.video.bitrateKbps, 8000);
    EXPECT_EQ(p.audioKbps, 192);
    EXPECT_EQ(p.muxerOptions.at("movflags"), "+faststart");
    // "+faststart" moves the index to the front when the file is finished, so an interrupted file
    // has none. The fragment flags write an empty index at once and self-contained pieces after
    // it, so what was written before an interruption can still be played.
    r.faultTolerant = true;
    EXPECT_EQ(profileForRecorder(r, audioBitRate).muxerOptions.at("movflags"),
              "+frag_keyframe+empty_moov+default_base_moof");
    r.profile = "H264High";
    EXPECT_EQ(profileForRecorder(r, audioBitRate).video.preset, "veryfast");

    // Starting again from the defaults keeps the earlier profile and fault tolerance out of the
    // next checks.
    r = RecorderSettings{};
    r.format = "vMix AVI";
    // A lower number is a finer MJPEG picture; an empty quality counts as the best one.
    for (const auto& [quality, q] : {std::pair{"HQ", 2}, {"SQ", 5}, {"LQ", 8}, {"", 2}}) {
        r.vmixAviQuality = quality;
        EXPECT_EQ(profileForRecorder(r, audioBitRate).video.mjpegQuality, q) << quality;
    }
    r.format = "WMV";
    // This setting is in bits per second while the profile is in kbps. 800000 gives 800, and 5000
    // would give 5 but is raised to the minimum of 10.
    for (const auto& [bits, kbps] : {std::pair{800000, 800}, {5000, 10}}) {
        r.wmvBitrate = bits;
        EXPECT_EQ(profileForRecorder(r, audioBitRate).video.bitrateKbps, kbps);
    }
    // The rate is read out of the codec's name: 192 is used as it is and 5 is raised to 32. A name
    // without a number, or with one too large to read, gives 64.
    for (const auto& [name, kbps] : {std::pair{"WMA 9.2 - 5 kbps, 8 kHz, mono (A/V) CBR", 32},
                                     {"WMA 9.2 - 192 kbps, 48 kHz, stereo CBR", 192}, {"nonsense", 64},
                                     {"WMA 9.2 - 99999999999 kbps", 64}}) {
        r.wmvAudioCodec = name;
        EXPECT_EQ(profileForRecorder(r, audioBitRate).audioKbps, kbps) << name;
    }
    EXPECT_EQ(profileForRecorder(r, audioBitRate).channelMode, 1);

    r = RecorderSettings{};
    r.format = "FFMPEG";
    r.ffmpegCodec = "MP4 NVENC AAC";
    p = profileForRecorder(r, audioBitRate);
    EXPECT_EQ(p.video.encoders, std::vector<std::string>{"h264_nvenc"});
    EXPECT_TRUE(p.video.hardware);
    EXPECT_EQ(p.video.bitrateKbps, 8000);
    r.ffmpegCodec = "MP4 something";
    EXPECT_EQ(recordingExtension(r), "mp4");
    EXPECT_EQ(profileForRecorder(r, audioBitRate).extension, "ts") << "an unknown codec records MPEG-2";
}

TEST_F(RecordingProfiles, UncompressedAudioFollowsTheSetting)
{
    // Replaces the fixture's 16-bit default. AVI can hold the float samples; the VC-3 recording
    // below goes into MXF and gets 24-bit integers instead.
    audioBitRate = "32 Bit Float";
    RecorderSettings avi;
    avi.format = "AVI";
    EXPECT_EQ(profileForRecorder(avi, audioBitRate).audioCodec, "pcm_f32le");
    RecorderSettings vc3;
    vc3.format = "FFMPEG";
    vc3.ffmpegCodec = "VC-3";
    EXPECT_EQ(profileForRecorder(vc3, audioBitRate).audioCodec, "pcm_s24le") << "MXF takes no float PCM";
    EXPECT_EQ(uncompressedAudioCodec("16 Bit PCM"), "pcm_s16le");
    EXPECT_EQ(uncompressedAudioCodec("anything"), "pcm_s16le");
}

TEST_F(RecordingProfiles, MultiCorderFormats)
{
    MultiCorderSettings m;
    // A format that is not known falls back to MJPEG in AVI, at quality 3. The same settings
    // object is changed step by step below, so each check also carries the values set before it.
    m.format = "whatever";
    RecordingProfile p = profileForMultiCorder(m, audioBitRate);
    EXPECT_EQ(p.video.codec, "mjpeg");
    EXPECT_EQ(p.video.mjpegQuality, 3);
    EXPECT_EQ(p.container, "avi");
    m.format = "AVI";
    m.codec = "DV Video Encoder";
    EXPECT_EQ(profileForMultiCorder(m, audioBitRate).video.codec, "mjpeg") << "no DV for the MultiCorder";
    m.format = "MKV";
    m.codec = "YUV 4:2:2 Uncompressed";
    p = profileForMultiCorder(m, audioBitRate);
    EXPECT_EQ(p.video.codec, "rawvideo");
    EXPECT_EQ(p.extension, "mkv");
    m.format = "vMix AVI";
    m.quality = "SQ";
    EXPECT_EQ(profileForMultiCorder(m, audioBitRate).video.mjpegQuality, 5);
    m.format = "MP4";
    // The setting is in Mbps and the profile in kbps, hence 2.5 to 2500.
    m.videoBitrate = 2.5;
    EXPECT_EQ(profileForMultiCorder(m, audioBitRate).video.bitrateKbps, 2500);
}

TEST(RecordingNames, OwnWordsAndLists)
{
    EXPECT_EQ(ownFormatName("vMix AVI"), "Kavren AVI");
    // Each occurrence is replaced, not just the first, and the match is by letter case, so the
    // lower-case spelling on the next line comes back unchanged.
    EXPECT_EQ(ownFormatName("vMix vMix"), "Kavren Kavren");
    EXPECT_EQ(ownFormatName("vmix AVI"), "vmix AVI");
    // The first entries pin the order of the lists, highest rate first. In the format pairs,
    // second is the name that is shown.
    EXPECT_EQ(options::kAudioBitRates.front(), 320);
    EXPECT_EQ(options::kVideoBitRates.front(), 50);
    EXPECT_EQ(options::kMultiCorderFormats[1].second, "Kavren AVI");
}

}  // namespace kvn::test
