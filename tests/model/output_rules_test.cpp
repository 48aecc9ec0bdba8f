/*
 * Checks the rules that turn output settings into what an output needs: channel counts, audio
 * source, file extension and name, encoding values and the state of a stream. Each rule is called
 * as a plain function on settings filled in by the test, so no recording or stream has to run.
 * Much of the checking is about fallbacks, where a setting is empty, unknown or out of range and a
 * usable value must still come back.
 */
#include "model/output_rules.h"
#include "model/outputs_status.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace kvn {

TEST(OutputRules, AudioLayoutChannels)
{
    // A layout of several letters takes two channels per letter, so MABC gives 4 x 2 = 8 and
    // MABCDEFG gives 16. A single named source is stereo, and an empty text gives 2 as well.
    const std::pair<const char*, int> cases[] = {
        {"Master", 2}, {"Headphones", 2}, {"BusA", 2}, {"BusG", 2}, {"ch:3", 2}, {"mm:call", 2},
        {"MA", 4},     {"MABC", 8},       {"MABCDEFG", 16}, {"DEFG", 8}, {"Output", 2}, {"", 2}, {"BusAB", 6},
    };
    for (const auto& [layout, channels] : cases)
        EXPECT_EQ(audioLayoutChannels(layout), channels) << layout;
}

TEST(OutputRules, ExternalAudioSource)
{
    ExternalSettings external;
    OutputsSettings outputs;
    // The vectors count from 0 but the function counts from 1: outputs[1] is asked for as 2. Its
    // "Output" is no source itself and refers to the slot of the same number, hence "MA".
    external.outputs[0].audioChannels = "BusB";
    external.outputs[1].audioChannels = "Output";
    outputs.slots[1].audioChannels = "MA";
    external.outputs[2].audioChannels = "";
    outputs.slots[2].audioChannels = "";
    EXPECT_EQ(externalAudioSource(external, outputs, 1), "BusB");
    EXPECT_EQ(externalAudioSource(external, outputs, 2), "MA");
    EXPECT_EQ(externalAudioSource(external, outputs, 3), "Master");
    EXPECT_EQ(externalAudioSource(external, outputs, 4), "Master");  // Output 4 at its default
    // Leaves slots 0 and 1, so number 4 now points past the end and must still give "Master".
    outputs.slots.resize(2);
    EXPECT_EQ(externalAudioSource(external, outputs, 4), "Master");  // no Output 4
}

TEST(OutputRules, RecordingExtensions)
{
    struct Case {
        const char* format;
        const char* aviFormat;
        const char* ffmpegCodec;
        const char* ffmpegFormat;
        const char* extension;
    };
    // The container setting counts for AVI alone; the row after the mkv one has it too and stays
    // avi. Under FFMPEG the codec decides first, so the MP4 codec gives mp4 despite its Program
    // Stream setting, while MPEG-2 leaves the choice between mpg and ts to that setting. An
    // unknown format ends as mp4.
    const Case cases[] = {
        {"AVI", "AVI", "", "", "avi"},
        {"AVI", "MKV", "", "", "mkv"},
        {"vMix AVI", "MKV", "", "", "avi"},
        {"WMV", "", "", "", "wmv"},
        {"WMV Streaming", "", "", "", "wmv"},
        {"FFMPEG", "", "ProRes", "", "mov"},
        {"FFMPEG", "", "VC-3", "", "mxf"},
        {"FFMPEG", "", "MP4 NVENC AAC", "Program Stream (mpg)", "mp4"},
        {"FFMPEG", "", "MPEG-2", "Program Stream (mpg)", "mpg"},
        {"FFMPEG", "", "MPEG-2", "Transport Stream (ts)", "ts"},
        {"MP4", "", "", "", "mp4"},
        {"Something", "", "", "", "mp4"},
    };
    for (const Case& c : cases) {
        RecorderSettings r;
        r.format = c.format;
        r.aviFormat = c.aviFormat;
        r.ffmpegCodec = c.ffmpegCodec;
        r.ffmpegFormat = c.ffmpegFormat;
        EXPECT_EQ(recordingExtension(r), c.extension) << c.format << " " << c.ffmpegCodec;
    }
}

TEST(OutputRules, RecordingFileNames)
{
    // An afternoon time with single-digit parts shows both the 12-hour clock and the zero padding:
    // 15:04:05 becomes 03-04-05 PM.
    const QDateTime when(QDate(2024, 3, 9), QTime(15, 4, 5), QTimeZone::utc());  // the tests run in UTC
    RecorderSettings r;
    const std::string format = RecordingSettings{}.filenameFormat;
    EXPECT_EQ(recordingFileName(format, r, when), "capture - 09 March 2024 - 03-04-05 PM.mp4");

    // A backslash separates folders too, and just the last extension is dropped: final.cut.mp4
    // gives final.cut, to which the recorder's own format adds avi.
    r.filename = "C:\\Shows\\final.cut.mp4";
    r.format = "AVI";
    EXPECT_EQ(recordingFileName("{0}_{1:yyyyMMdd}_{0}", r, when), "final.cut_20240309_final.cut.avi");
    // The base name itself looks like a placeholder. It must come through unchanged, so inserted
    // text is not expanded again.
    r.filename = "/media/{1:yyyy}.mp4";
    EXPECT_EQ(recordingFileName("{0}", r, when), "{1:yyyy}.avi");
    r.filename = "";
    EXPECT_EQ(recordingBaseName(r), "capture");
    // Nothing follows the slash, so the name counts as empty and the default is used.
    r.filename = "folder/";
    EXPECT_EQ(recordingBaseName(r), "capture");
    EXPECT_EQ(recordingFileName("{1:dddd tt", r, when), "{1:dddd tt.avi");  // no closing brace
}

TEST(OutputRules, SrtEncoding)
{
    SrtOutputSettings srt;
    // The quality text wins over the separate fields, which contradict it here: 8mbps becomes 8 x
    // 1000 = 8000, and neither H264 nor 50 is used.
    srt.quality = "HEVC 8mbps AAC 384kbps";
    srt.codec = "H264";
    srt.bitrate = 50;
    SrtEncoding e = srtEncoding(srt);
    EXPECT_EQ(e.codec, "HEVC");
    EXPECT_EQ(e.videoKbps, 8000);
    EXPECT_EQ(e.audioKbps, 384);

    // This text names no encoding, so the fields count, each corrected if needed: AV1 becomes
    // H264, the 50 still set from above is raised to 100, and a keyframe of 0 becomes 2 seconds.
    srt.quality = "My own";
    srt.codec = "AV1";
    srt.keyframe = 0;
    e = srtEncoding(srt);
    EXPECT_EQ(e.codec, "H264");
    EXPECT_EQ(e.videoKbps, 100);
    EXPECT_EQ(e.audioKbps, 128);
    EXPECT_EQ(e.keyframeSeconds, 2);
    srt.codec = "HEVC";
    srt.bitrate = 3000;
    srt.keyframe = 1;
    e = srtEncoding(srt);
    EXPECT_EQ(e.codec, "HEVC");
    EXPECT_EQ(e.videoKbps, 3000);
    EXPECT_EQ(e.keyframeSeconds, 1);
}

// A stream is on air only while connected; one that runs without its
// connection is down, and runs all the same.
TEST(OutputRules, StreamLinks)
{
    // The reason matters just while the stream is down: empty or kConnectionLost means that it is
    // still connecting, and another text that it cannot connect.
    const struct {
        bool streaming, down;
        const char* reason;
        StreamLink link;
    } cases[] = {
        {false, false, "", StreamLink::Off},
        {false, false, "Connection refused", StreamLink::Off},  // a reason left of one that is off
        {true, false, "", StreamLink::OnAir},
        {false, true, "", StreamLink::Connecting},  // its first connection
        {false, true, kConnectionLost, StreamLink::Connecting},
        {false, true, "Connection refused", StreamLink::CannotConnect},
    };
    for (const auto& c : cases) {
        // A fresh status each round with slot 1 alone filled in, so the check of slot 0 shows that
        // one stream's state does not leak into another's.
        OutputsStatus status;
        status.streaming[1] = c.streaming;
        status.streamingDown[1] = c.down;
        status.streamingReason[1] = c.reason;
        EXPECT_EQ(streamLink(status, 1), c.link) << c.streaming << c.down << c.reason;
        EXPECT_EQ(streamRuns(status, 1), c.link != StreamLink::Off) << c.streaming << c.down << c.reason;
        EXPECT_EQ(anyStreamRuns(status), c.link != StreamLink::Off) << c.streaming << c.down << c.reason;
        EXPECT_EQ(streamLink(status, 0), StreamLink::Off);
    }
    EXPECT_EQ(streamLink(OutputsStatus{}, 9), StreamLink::Off) << "past the slots";
    EXPECT_FALSE(streamRuns(OutputsStatus{}, 9)) << "past the slots";
}

}  // namespace kvn
