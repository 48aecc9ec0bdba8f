// Capture on the stepped clock: frames at the mode's rate carrying the
// rig's pictures, sound, timecodes, packets and HDR metadata; a signal
// that goes, comes back and changes its format; and the end of a stream.
#include "sim_fixture.h"

#include <future>

namespace kvn::decklink::test {

namespace {

// Small enough to compare whole frames byte by byte.
constexpr int kWidth = 64, kHeight = 36;
// 8-bit 4:2:2 takes two bytes a pixel: 64 * 2 * 36 = 4608 bytes.
constexpr std::size_t kFrameBytes = kWidth * 2 * kHeight;
constexpr std::int64_t k25pUs = 40'000;

// Byte i of frame k is i * 7 + k * 31, modulo 256. Frames 0, 1 and 2 start with 0, 31 and 62, so a
// swapped frame or a shifted row shows up in a comparison.
std::vector<std::uint8_t> frameOf(int k)
{
    std::vector<std::uint8_t> bytes(kFrameBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + std::size_t(k) * 31);
    return bytes;
}

}  // namespace

// camera() writes the media files and describes the device, installOne() puts it into the rig, and
// start() and stop() open and close its input. The tests then step the clock and read what the
// recorder has collected.
class Capture : public SimTest {
protected:
    // A device whose signal is three raw frames and a counting stereo sound.
    json camera(json signal = json::object(), json extra = json::object())
    {
        std::vector<std::uint8_t> video;
        for (int k = 0; k < 3; ++k) {
            const auto f = frameOf(k);
            video.insert(video.end(), f.begin(), f.end());
        }
        writeFile("camera.2vuy", video);
        // One second of stereo in 32-bit samples. Each sample holds its own index, counted over
        // both channels, so a block's first value tells where in the sound it was taken.
        std::vector<std::uint8_t> sound(48000 * 2 * 4);
        for (std::size_t s = 0; s < sound.size() / 4; ++s)
            std::memcpy(&sound[s * 4], &s, 4);
        writeFile("camera.s32le", sound);
        json base = {{"mode", "25p"}, {"video", "camera.2vuy"}, {"audio", "camera.s32le"}};
        // update() replaces whole keys at the top level: a test's "mode" overrides 25p, while the
        // video and audio files stay unless they are named too.
        base.update(signal);
        json d = {{"name", "Camera"},
                  {"modes", json::array({modeJson("25p", kWidth, kHeight, "25"), modeJson("50p", kWidth, kHeight, "50"),
                                         modeJson("29.97p", kWidth, kHeight, "30000/1001")})},
                  {"signal", base}};
        d.update(extra);
        return d;
    }
    void installOne(json device) { install({{"devices", json::array({device})}}); }

    // Starts a capture of the Camera in `mode`.
    Ref<IDeckLinkInput> start(const std::string& mode, PixelFormat format = PixelFormat::Yuv8Bit, bool detection = false,
                              bool sound = false)
    {
        // The callback is set before the streams start, so the first frame is recorded too. Sound
        // is enabled only on request.
        Ref<IDeckLinkInput> input = port<IDeckLinkInput>("Camera");
        EXPECT_EQ(input->SetCallback(&recorder), S_OK);
        EXPECT_EQ(input->EnableVideoInput(modeCode(input.get(), mode), format, detection ? VideoInputEnableFormatDetection : 0), S_OK);
        if (sound) {
            EXPECT_EQ(input->EnableAudioInput(48000, AudioSampleType::Int32, 2), S_OK);
        }
        EXPECT_EQ(input->StartStreams(), S_OK);
        return input;
    }
    // The streams stop before the callback is taken away and the inputs are disabled. The audio
    // input is disabled even if start() left it off.
    void stop(IDeckLinkInput* input)
    {
        EXPECT_EQ(input->StopStreams(), S_OK);
        input->SetCallback(nullptr);
        input->DisableAudioInput();
        input->DisableVideoInput();
    }

    // Keeps collecting when a test starts the input twice, so the counts run on over both
    // captures.
    CaptureRecorder recorder;
};

TEST_F(Capture, AFrameComesAtTheEndOfEachPeriodWithTheSignalsPictureAndSound)
{
    installOne(camera({{"clockOffsetUs", 1'000'000}, {"skewUs", 250}}));
    const auto input = start("25p", PixelFormat::Yuv8Bit, false, true);
    // One microsecond short of the first period.
    sim::advanceUs(k25pUs - 1);
    EXPECT_TRUE(recorder.frames().empty()) << "a frame is whole only at the end of its period";
    // The missing microsecond and four more periods bring the clock to 200,000 us, the end of the
    // fifth frame.
    sim::advanceUs(1 + 4 * k25pUs);
    const auto frames = recorder.frames();
    ASSERT_EQ(frames.size(), 5u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        EXPECT_EQ(frames[k].flags, 0u);
        EXPECT_EQ(frames[k].bytes, frameOf(int(k % 3))) << "the rig's frames, looped";
        // The stamp is the start of the frame's period, plus offset and skew: frame 1 has 40,000 +
        // 1,000,000 + 250 = 1,040,250.
        EXPECT_EQ(frames[k].hardwareTimeUs, std::int64_t(k) * k25pUs + 1'000'000 + 250);
        // 48,000 samples a second at 25 frames a second make 1920 for each channel. Frame 2
        // therefore begins with value 2 * 1920 * 2 = 7680.
        ASSERT_EQ(frames[k].sampleFrames, 1920);
        EXPECT_EQ(frames[k].samples.front(), std::int32_t(k * 1920 * 2)) << "the sound goes on without a gap";
    }
    std::int64_t clock = 0;
    EXPECT_EQ(input->GetHardwareReferenceClock(1'000'000, &clock, nullptr, nullptr), S_OK);
    // Read in microseconds, the reference clock has the offset but not the skew, which belongs to
    // the frame stamps: 200,000 + 1,000,000.
    EXPECT_EQ(clock, 5 * k25pUs + 1'000'000);

    stop(input.get());
    sim::advanceUs(10 * k25pUs);
    EXPECT_EQ(recorder.frames().size(), 5u) << "nothing after StopStreams";
}

TEST_F(Capture, SoundBlocksAt2997FollowTheFrameClock)
{
    installOne(camera({{"mode", "29.97p"}}));
    const auto input = start("29.97p", PixelFormat::Yuv8Bit, false, true);
    // A period is 33,366.67 us. Rounded up, five of them just pass the end of the fifth frame.
    sim::advanceUs(5 * 33'367);
    std::vector<std::int32_t> counts;
    for (const auto& f : recorder.frames())
        counts.push_back(f.sampleFrames);
    // A frame lasts 1601.6 samples. The running totals rounded down are 1601, 3203, 4804, 6406 and
    // 8008, and each block is the difference to the total before it, so the rounding never adds
    // up.
    EXPECT_EQ(counts, (std::vector<std::int32_t>{1601, 1602, 1601, 1602, 1602}));
    stop(input.get());
}

TEST_F(Capture, TheTimelineTakesTheSignalAwayAndChangesItsFormat)
{
    // The times are in seconds, 0.04 to a frame: the signal is gone from frame 5, back at frame
    // 10, and changes its format at the start of period 15.
    installOne(camera({{"timeline", json::array({{{"at", 0.2}, {"signal", false}},
                                                 {{"at", 0.4}, {"signal", true}},
                                                 {{"at", 0.6}, {"mode", "50p"}, {"detected", "RGB 4:4:4, 8-bit"}}})}}));
    const auto input = start("25p", PixelFormat::Yuv8Bit, true);
    sim::advanceUs(16 * k25pUs);
    auto frames = recorder.frames();
    // Sixteen periods were stepped; the last one brings the change report in place of a frame.
    ASSERT_EQ(frames.size(), 15u) << "the period in which the format changed brings no frame";
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const bool lost = k >= 5 && k < 10;
        EXPECT_EQ(frames[k].flags & FrameHasNoInputSource, lost ? FrameHasNoInputSource : 0u) << "frame " << k;
    }
    const auto changes = recorder.changes();
    ASSERT_EQ(changes.size(), 1u);
    // Both the mode and the colour format differ from what was enabled, so one report carries both
    // events.
    EXPECT_EQ(changes[0].events, DisplayModeChanged | ColourspaceChanged);
    EXPECT_EQ(changes[0].mode, "50p");
    EXPECT_EQ(changes[0].detected, DetectedRgb444 | Detected8Bit);

    sim::advanceUs(2 * k25pUs);
    frames = recorder.frames();
    EXPECT_EQ(frames.back().flags, FrameHasNoInputSource) << "the old mode sees no signal";
    EXPECT_EQ(recorder.changes().size(), 1u) << "a change is reported once";

    // The program follows the change, as a format-change handler does.
    EXPECT_EQ(input->PauseStreams(), S_OK);
    // The input takes the new mode and pixel format while paused. Detection must be asked for
    // again, as it is a flag of this call.
    EXPECT_EQ(input->EnableVideoInput(modeCode(input.get(), "50p"), PixelFormat::Bgra8Bit, VideoInputEnableFormatDetection), S_OK);
    EXPECT_EQ(input->StartStreams(), S_OK);
    const std::size_t before = recorder.frames().size();
    sim::advanceUs(2 * k25pUs);
    frames = recorder.frames();
    // Two 25p periods are 80,000 us, which hold four frames of 20,000 us.
    ASSERT_EQ(frames.size(), before + 4) << "50 frames a second now";
    EXPECT_EQ(frames.back().flags, 0u);
    EXPECT_EQ(frames.back().format, PixelFormat::Bgra8Bit);
    // BGRA takes four bytes a pixel, twice the row of the 8-bit YUV frames.
    EXPECT_EQ(frames.back().rowBytes, kWidth * 4);
    // The enabled mode now matches the signal, so detection has nothing new to report.
    EXPECT_EQ(recorder.changes().size(), 1u);
    stop(input.get());
}

TEST_F(Capture, WithoutDetectionASignalOfAnotherModeIsNoSignal)
{
    installOne(camera({{"mode", "50p"}}));
    const auto input = start("25p");
    sim::advanceUs(3 * k25pUs);
    for (const auto& f : recorder.frames())
        EXPECT_EQ(f.flags, FrameHasNoInputSource);
    EXPECT_TRUE(recorder.changes().empty());
    // Starts as true, so the false below must have been written by GetFlag().
    bool locked = true;
    EXPECT_EQ(port<IDeckLinkStatus>("Camera")->GetFlag(StatusId::VideoInputSignalLocked, &locked), S_OK);
    EXPECT_FALSE(locked);
    stop(input.get());
}

TEST_F(Capture, FramesCarryTheTimecodesOfTheirRateAndSize)
{
    struct Case {
        const char* mode;
        int width, height;
        const char* rate;
        const char* start;
        bool highFrameRate;
        int frames;
        std::int64_t frameUs;  // rounded up
        std::vector<std::string> last;
    };
    // At 50p, frame 25 reads :25 in the high-rate timecode, while the others count pairs: 25 / 2 =
    // 12, with flag 2 for the second of the pair. In the drop-frame case 59;28 and 59;29 are
    // followed by 01:00;02, since the minute skips 00 and 01; flag 1 marks drop-frame. The last
    // case passes midnight to zero.
    const Case cases[] = {
        {"50p", 1280, 720, "50", "10:00:00:00", true, 26, 20'000,
         {"rphr 10:00:00:25 flags 0", "rpv1 10:00:00:12 flags 2", "rplt 10:00:00:12 flags 2"}},
        {"NTSC", 720, 486, "30000/1001", "00:00:59;28", false, 3, 33'367,
         {"rpv1 00:01:00:02 flags 1", "rplt 00:01:00:02 flags 1", "vitc 00:01:00:02 flags 1"}},
        {"1080p25", 1920, 1080, "25", "23:59:59:24", false, 2, 40'000, {"rpv1 00:00:00:00 flags 0", "rplt 00:00:00:00 flags 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        json d = {{"name", "Camera"},
                  {"modes", json::array({modeJson(c.mode, c.width, c.height, c.rate)})},
                  {"attributes", {{"HFRT", c.highFrameRate}}},
                  {"signal", {{"timecode", c.start}}}};
        installOne(d);
        // A recorder for each case, so that the frame count starts at zero.
        CaptureRecorder timecodes;
        Ref<IDeckLinkInput> input = port<IDeckLinkInput>("Camera");
        input->SetCallback(&timecodes);
        input->EnableVideoInput(modeCode(input.get(), c.mode), PixelFormat::Yuv8Bit, 0);
        input->StartStreams();
        // The rounded-up length completes the last frame without reaching the end of another.
        sim::advanceUs(c.frames * c.frameUs);
        input->StopStreams();
        input->SetCallback(nullptr);
        input->DisableVideoInput();
        ASSERT_EQ(int(timecodes.frames().size()), c.frames);
        EXPECT_EQ(timecodes.frames().back().timecodes, c.last);
        // uninstall() reports what was never released, so the input has to be let go first for the
        // report to be empty.
        input.reset();
        EXPECT_EQ(sim::uninstall(), "");
    }
}

TEST_F(Capture, PacketsNeedTenBitFramesOnCardsThatSaySoAndHdrComesWithItsFlag)
{
    // The device carries one ancillary packet and HDR metadata; its attribute ties the packets,
    // but not the metadata, to 10-bit capture.
    installOne(camera({{"packets", json::array({{{"did", 0x61}, {"sdid", 1}, {"line", 9}, {"bytes", "0102ff"}}})},
                       {"hdr", {{"eotf", 2}, {"colorspace", "Rec.2020"}, {"maxCLL", 1000}}}},
                      {{"attributes", {{"vioY", true}}}}));
    auto input = start("25p");
    sim::advanceUs(k25pUs);
    ASSERT_EQ(recorder.frames().size(), 1u);
    EXPECT_TRUE(recorder.frames().back().packets.empty()) << "8-bit frames of this card carry no packets";
    EXPECT_TRUE(recorder.frames().back().hdr);
    EXPECT_EQ(recorder.frames().back().eotf, 2);
    EXPECT_EQ(recorder.frames().back().colourSpace, std::int64_t(ColourSpace::Rec2020));
    stop(input.get());
    input.reset();

    // The same signal captured in 10 bits now brings the packet. The recorder still holds the
    // frame of the first capture, hence two frames below.
    input = start("25p", PixelFormat::Yuv10Bit);
    sim::advanceUs(k25pUs);
    ASSERT_EQ(recorder.frames().size(), 2u);
    // The recorded packet is the DID, the SDID and the line, followed by the payload decoded from
    // its hex text.
    EXPECT_EQ(recorder.frames().back().packets, (std::vector<std::vector<std::uint8_t>>{{0x61, 1, 9, 1, 2, 0xFF}}));
    // v210 packs 48 pixels into 128 bytes. A row of 64 pixels needs a second, partly filled group,
    // so it takes 256 bytes.
    EXPECT_EQ(recorder.frames().back().rowBytes, 128 * 2) << "v210 rows of 48-pixel groups";
    stop(input.get());
}

TEST_F(Capture, AFrameWithoutHdrStillSaysItsColourSpace)
{
    installOne(camera());
    const auto input = start("25p");
    sim::advanceUs(k25pUs);
    ASSERT_EQ(recorder.frames().size(), 1u);
    EXPECT_FALSE(recorder.frames()[0].hdr);
    EXPECT_EQ(recorder.frames()[0].eotf, -1) << "no transfer function without HDR metadata";
    EXPECT_EQ(recorder.frames()[0].colourSpace, std::int64_t(ColourSpace::Rec601)) << "36 lines are SD";
    stop(input.get());
}

// A callback that holds the first frame until the test lets it go.
class HoldingCallback : public CaptureRecorder {
public:
    HRESULT VideoInputFrameArrived(IDeckLinkVideoInputFrame* frame, IDeckLinkAudioInputPacket* audio) override
    {
        // fetch_add() returns the count before the call, so only the first frame waits. A second
        // pass through this branch would throw, as a promise can be set only once and gives out
        // its future only once.
        if (arrived.fetch_add(1) == 0) {
            entered.set_value();
            letGo.get_future().wait();
        }
        return CaptureRecorder::VideoInputFrameArrived(frame, audio);
    }
    // Counts the calls as they enter and is atomic because the test thread reads it.
    std::atomic<int> arrived{0};
    // The callback sets `entered` once it is inside; the test sets `letGo` to let it return.
    std::promise<void> entered, letGo;
};

TEST_F(Capture, StopStreamsWaitsForTheCallbackAndNoneComesAfter)
{
    installOne(camera());
    HoldingCallback holding;
    Ref<IDeckLinkInput> input = port<IDeckLinkInput>("Camera");
    input->SetCallback(&holding);
    input->EnableVideoInput(modeCode(input.get(), "25p"), PixelFormat::Yuv8Bit, 0);
    input->StartStreams();
    // Stepped on a thread of its own, so the test thread stays free while the first callback is
    // held.
    auto clock = std::async(std::launch::async, [] { sim::advanceUs(3 * k25pUs); });
    // StopStreams() may be called only once the callback is surely running, or the test would not
    // show that it waits.
    holding.entered.get_future().wait();
    auto stopped = std::async(std::launch::async, [&] { return input->StopStreams(); });
    // The timeout is the expected result: after 200 ms StopStreams() must still be waiting for the
    // held callback.
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "StopStreams returned while a callback ran";
    // Must come before both get() calls, which would otherwise wait for a callback that nobody
    // lets go.
    holding.letGo.set_value();
    EXPECT_EQ(stopped.get(), S_OK);
    clock.get();
    sim::advanceUs(5 * k25pUs);
    // Two periods of the first step and five later ones were still to come, yet the held frame
    // stays the only call.
    EXPECT_EQ(holding.arrived.load(), 1);
    input->SetCallback(nullptr);
    input->DisableVideoInput();
}

TEST_F(Capture, FramesTheProgramKeepsRunTheDriverOutOfBuffers)
{
    installOne(camera());
    struct Keeper : CaptureRecorder {
        HRESULT VideoInputFrameArrived(IDeckLinkVideoInputFrame* frame, IDeckLinkAudioInputPacket*) override
        {
            // The added reference keeps the frame, and with it the driver's buffer, after the
            // callback returns.
            frame->AddRef();
            kept.push_back(frame);
            return S_OK;
        }
        std::vector<IDeckLinkVideoInputFrame*> kept;
    } keeper;
    Ref<IDeckLinkInput> input = port<IDeckLinkInput>("Camera");
    input->SetCallback(&keeper);
    input->EnableVideoInput(modeCode(input.get(), "25p"), PixelFormat::Yuv8Bit, 0);
    input->StartStreams();
    sim::advanceUs(20 * k25pUs);
    // Sixteen buffers are all held after sixteen frames, so the other four of the twenty are
    // counted as dropped.
    EXPECT_EQ(keeper.kept.size(), 16u);
    EXPECT_EQ(sim::droppedCaptureFrames("Camera"), 4);
    input->StopStreams();
    input->SetCallback(nullptr);
    input->DisableVideoInput();
    // With the input itself released, the report below names the kept frames alone.
    input.reset();
    EXPECT_EQ(sim::uninstall(), "never released: 16 input frames");
    // The frames outlive the rig: their references are given back only after uninstall() has
    // counted them.
    for (IDeckLinkVideoInputFrame* frame : keeper.kept)
        frame->Release();
}

}  // namespace kvn::decklink::test
