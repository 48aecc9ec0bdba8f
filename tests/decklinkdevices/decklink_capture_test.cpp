// The DeckLink input over the simulated rig on the stepped clock, with SDI
// hooks that record what they are handed: pictures, sound and reports,
// the signal going and coming back, RGB signals, 10-bit capture for
// ancillary data, frame data, the channel choices, start errors, restarts
// and the start that waits for the device list.
#include "capture_fixture.h"

#include "audio/audio_ring.h"

#include <QElapsedTimer>

#include <cstring>
#include <future>

namespace kvn::decklink::test {
namespace {

// Follows one camera through every output of the source: the report, the picture feed, the audio
// ring and the SDI hooks.
TEST_F(DeckLinkCapture, PicturesSoundAndSignal)
{
    rig(json::array({camera("Cam", {{"audio", countingSound(2)}})}));
    Warnings warnings;
    open(sourceOf("Cam"));
    // Taken before the clock moves: the size, rate and sound come from start() itself, not from
    // the first frame.
    const std::vector<SourceInfo> first = reports();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].width, kWidth);
    EXPECT_EQ(first[0].height, kHeight);
    EXPECT_DOUBLE_EQ(first[0].fps, 50);
    EXPECT_EQ(first[0].interlaced, false);
    EXPECT_EQ(first[0].hasAudio, true);
    EXPECT_TRUE(first[0].clearError);
    EXPECT_EQ(first[0].audioChannels, 2);

    frames(3);
    const FramePtr picture = latest();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format, Uyvy);
    EXPECT_EQ(picture->colourSpace, 601) << "up to 576 lines";
    EXPECT_FALSE(picture->fullRange);
    EXPECT_EQ(picture->strides[0], kWidth * 2);
    const std::vector<std::uint8_t> shown(picture->planes[0], picture->planes[0] + kWidth * 2 * kHeight);
    // Any of the camera's three pictures will do, since the test does not fix which one is on at
    // this moment. The comparison covers every byte, so a shifted or converted picture fails.
    EXPECT_TRUE(shown == uyvyFrame(0) || shown == uyvyFrame(1) || shown == uyvyFrame(2)) << "the driver's bytes, wrapped";

    // std::atomic_load takes a share in the ring, so it stays alive here even if the source
    // exchanges its own pointer.
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&source->audio);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->channels(), 2);
    std::vector<float> sound(2 * 100);
    ASSERT_EQ(ring->read(sound.data(), 100), 100u);
    // The ring must begin with the very first sample: channel 1 at frame 0 is 1000 << 16, and
    // multiplying by 2^31 undoes the scaling to float. The second value is channel 2 of the same
    // frame, so the channels are interleaved.
    EXPECT_NEAR(sound[0] * 2147483648.0f, double((1000 + 0) << 16), 1.0);
    EXPECT_NEAR(sound[1] * 2147483648.0f, double((2000 + 0) << 16), 1.0);

    std::lock_guard lock(hooks->mutex);
    ASSERT_FALSE(hooks->signals.empty());
    std::vector<std::string> keys;
    // ordered_json keeps the order of insertion, so the comparison below fixes the order of the
    // keys as well as their names.
    for (const auto& [key, value] : hooks->signals[0].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"mode", "width", "height", "fps", "scan", "sampling", "colorspace",
                                             "dynamicRange", "link", "packets"}))
        << hooks->signals[0].dump();
    EXPECT_EQ(hooks->signals[0]["sampling"], "YCbCr 4:2:2") << "nothing detected yet";
    EXPECT_EQ(hooks->signals[0]["scan"], "progressive");
    EXPECT_EQ(hooks->frames.size(), 3u);
    EXPECT_DOUBLE_EQ(hooks->lastFps, 50);
    EXPECT_TRUE(warnings.texts().isEmpty()) << warnings.texts().join("\n").toStdString();
}

TEST_F(DeckLinkCapture, WrappedPictureOutlivesTheSource)
{
    rig(json::array({camera("Cam")}));
    open(sourceOf("Cam"));
    frames(2);
    FramePtr kept = latest();
    ASSERT_TRUE(kept);
    // The picture shares the driver's buffer instead of copying it, so it has to keep the driver's
    // frame by itself once the source is gone.
    source.reset();
    const std::vector<std::uint8_t> shown(kept->planes[0], kept->planes[0] + kWidth * 2);
    EXPECT_EQ(shown.size(), std::size_t(kWidth * 2)) << "the driver's buffer is still there";
    kept.reset();  // the last user: the driver frame goes back (TearDown checks nothing is left)
    // The hooks are told once, under the key of the input, when the source ends.
    EXPECT_EQ(hooks->forgotten, (std::vector<std::string>{"in1"}));
}

TEST_F(DeckLinkCapture, SignalGoesAndComesBack)
{
    // The camera loses its signal at 0.1 s and has it again at 0.2 s. With 20 ms a frame, the
    // steps below stop at 0.06, 0.14, 0.20 and 0.30 s.
    rig(json::array({camera("Cam", {{"timeline", {{{"at", 0.1}, {"signal", false}}, {{"at", 0.2}, {"signal", true}}}}})}));
    open(sourceOf("Cam"));
    frames(3);
    const std::int64_t before = pictures();
    ASSERT_GT(before, 0);
    frames(4);  // 0.06 .. 0.14 s: the signal goes at 0.1
    // Counted inside the gap, so that pictures delivered between 0.06 and 0.1 s are already
    // included and a further one can only be a frame without signal.
    const std::int64_t during = pictures();
    frames(3);
    EXPECT_EQ(pictures(), during) << "frames without a signal are not delivered";
    EXPECT_EQ(lastError(), "No Signal");
    frames(5);  // past 0.2 s
    EXPECT_GT(pictures(), during);
    const std::vector<SourceInfo> all = reports();
    int lost = 0, back = 0;
    for (const SourceInfo& info : all) {
        // A report without an error is an empty optional and compares unequal, so it adds 0.
        lost += info.error == std::optional<std::string>("No Signal");
        back += info.clearError && info.width == kWidth;
    }
    EXPECT_EQ(lost, 1) << "No Signal reported once";
    EXPECT_EQ(back, 2) << "the start and the return report the size";
    EXPECT_EQ(all.back().width, kWidth);
    EXPECT_TRUE(all.back().clearError);
}

TEST_F(DeckLinkCapture, RgbSignals)
{
    // The mode stays p50 and only the detected sampling changes, so the source has to react to the
    // detection flags, not to a new size or rate.
    const json timeline = {{{"at", 0.05}, {"mode", "p50"}, {"detected", "RGB 4:4:4"}}};
    for (const char* videoFormat : {"Default", "UYVY"}) {
        SCOPED_TRACE(videoFormat);
        rig(json::array({camera("Cam", {{"timeline", timeline}})}));
        open(sourceOf("Cam", json::object(), {{"videoFormat", videoFormat}}));
        // 160 ms in all: the change comes at 50 ms and leaves time for a restart and new pictures
        // after it.
        frames(8);
        const FramePtr picture = latest();
        ASSERT_TRUE(picture);
        if (std::string(videoFormat) == "UYVY") {
            EXPECT_EQ(picture->format, Uyvy) << "videoFormat UYVY keeps 2vuy";
        } else {
            EXPECT_EQ(picture->format, Bgra) << "capture restarted in BGRA";
            EXPECT_EQ(picture->strides[0], kWidth * 4);
            bool opaque = true;
            // Every fourth byte from 3 on is the alpha of a BGRA pixel; one that is not 255 would
            // make the picture partly transparent.
            for (int i = 3; i < kWidth * 4 * kHeight; i += 4)
                opaque = opaque && picture->planes[0][i] == 255;
            EXPECT_TRUE(opaque);
        }
        {
            // The lock has a block of its own because source.reset() below calls into the hooks,
            // which take the same mutex.
            std::lock_guard lock(hooks->mutex);
            EXPECT_EQ(hooks->signals.back()["sampling"], "RGB 4:4:4") << "described with the detected flags";
            // The same hooks serve both rounds; without this, back() could find the description
            // from the first round.
            hooks->signals.clear();
        }
        // The next round installs a new rig, so nothing may still use the old one. The source goes
        // first, as it calls the registry.
        source.reset();
        registry.reset();
    }
}

TEST_F(DeckLinkCapture, AncillaryDataInTenBitFrames)
{
    // v210 rows are padded to 128 bytes for each 48 pixels begun: 64 pixels need two blocks, 256
    // bytes. Two pictures of 36 rows make 18432 bytes.
    std::vector<std::uint8_t> video(std::size_t((kWidth + 47) / 48 * 128) * kHeight * 2);
    for (std::size_t i = 0; i < video.size(); i += 4) {
        // The first component sits in the lowest ten bits. Dropping two bits from each gives 0x3FC
        // >> 2 = 0xFF, 0x100 >> 2 = 0x40 and 0x200 >> 2 = 0x80.
        const std::uint32_t word = (std::uint32_t(0x200) << 20) | (std::uint32_t(0x100) << 10) | 0x3FC;  // 0xFF, 0x40, 0x80
        std::memcpy(&video[i], &word, 4);
    }
    writeFile("ten.v210", video);
    const json packets = {{{"did", 0x61}, {"sdid", 0x01}, {"line", 9}, {"bytes", {1, 2, 3}}}};
    const json tenBit = camera("Ten", {{"pixelFormat", "v210"}, {"video", "ten.v210"}, {"packets", packets}, {"timecode", "01:00:00:00"}},
                               {{"attributes", {{"vioY", true}}}});
    // Only "Everything" brings the packets, at the price of 10-bit capture. The picture is UYVY in
    // all three cases, because the 10-bit frames are converted before they are shown.
    const struct {
        const char* sdiData;
        std::int32_t format;
        bool packetsRead;
        std::size_t packets;
        const char* described;
    } cases[] = {
        {"Everything", Uyvy, true, 1, "read (10-bit capture)"},
        {"Auto", Uyvy, false, 0, "timecode only (this card has ancillary data only in 10-bit frames)"},
        {"Timecode", Uyvy, false, 0, "timecode only (this card has ancillary data only in 10-bit frames)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sdiData);
        rig(json::array({tenBit}));
        open(sourceOf("Ten", {{"sdiData", c.sdiData}}));
        frames(3);
        const FramePtr picture = latest();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->format, c.format);
        if (std::string(c.sdiData) == "Everything") {
            EXPECT_EQ(picture->colourSpace, 601);
            EXPECT_EQ(picture->planes[0][0], 0xFF) << "the top 8 bits of each component";
            EXPECT_EQ(picture->planes[0][1], 0x40);
            EXPECT_EQ(picture->planes[0][2], 0x80);
        }
        // Ended before the lock is taken, since the end of the source calls the hooks. No more
        // frames can then be added while the lists are read.
        source.reset();
        std::lock_guard lock(hooks->mutex);
        ASSERT_FALSE(hooks->frames.empty());
        const sdi::InputFrameData& data = hooks->frames.back();
        EXPECT_EQ(data.packetsRead, c.packetsRead);
        // An ASSERT, because the element is read next and a wrong count must stop the test first.
        ASSERT_EQ(data.packets.size(), c.packets);
        if (c.packets) {
            EXPECT_EQ(data.packets[0].did, 0x61);
            EXPECT_EQ(data.packets[0].line, 9);
            EXPECT_EQ(data.packets[0].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
        }
        EXPECT_FALSE(data.timecodes.empty()) << "timecodes are read either way";
        EXPECT_EQ(hooks->signals.front()["packets"], c.described);
        // The hooks live through all rounds, so front() and back() would otherwise mix in entries
        // of an earlier case.
        hooks->frames.clear();
        hooks->signals.clear();
        registry.reset();
    }
}

TEST_F(DeckLinkCapture, TimecodesCountFramesAbove30)
{
    rig(json::array({camera("Cam", {{"timecode", "10:00:00:00"}}, {{"attributes", {{"HFRT", true}}}})}));
    open(sourceOf("Cam"));
    // Enough to pass frame 25, where a count that ran only to 24 would start again.
    frames(30);
    std::lock_guard lock(hooks->mutex);
    ASSERT_GE(hooks->frames.size(), 28u);
    for (const sdi::InputFrameData& frame : hooks->frames) {
        std::map<std::string, sdi::InputTimecode> by;
        for (const sdi::InputTimecode& tc : frame.timecodes)
            by[tc.format] = tc;
        ASSERT_TRUE(by.count("RP188 HFR") && by.count("RP188 VITC1") && by.count("VITC")) << frame.timecodes.size();
        // The HFR timecode carries the full count, so it is the yardstick. The older kinds count
        // pairs of frames plus a field mark, and pair * 2 + mark must give the same number: 12 * 2
        // + 1 = 25.
        const int n = by["RP188 HFR"].frames;
        EXPECT_EQ(by["RP188 VITC1"].frames, n) << "frame pairs counted as frames";
        EXPECT_EQ(by["VITC"].frames, n);
        EXPECT_FALSE(by["VITC"].fieldMark) << "the field mark is folded into the count";
        EXPECT_EQ(by["RP188 VITC1"].hours, 10);
    }
    // Frame 25 is pair 12 with the field mark.
    bool sawFrame25 = false;
    // LTC is searched for over all frames and not demanded of each one, unlike the three kinds
    // above.
    for (const sdi::InputFrameData& frame : hooks->frames)
        for (const sdi::InputTimecode& tc : frame.timecodes)
            sawFrame25 = sawFrame25 || (tc.format == "RP188 LTC" && tc.frames == 25);
    EXPECT_TRUE(sawFrame25);
}

TEST_F(DeckLinkCapture, HdrPresentAndAbsent)
{
    const json hdr = {{"eotf", 2}, {"colorspace", "Rec.2020"}, {"maxCLL", 1000}};
    // Both cameras are on one rig and differ only in the HDR description, so whatever the second
    // reports is not left over from the first.
    rig(json::array({camera("Hdr", {{"hdr", hdr}}), camera("Sdr")}));
    open(sourceOf("Hdr"));
    frames(2);
    {
        std::lock_guard lock(hooks->mutex);
        ASSERT_FALSE(hooks->frames.empty());
        // The colour space is missing from this object on purpose: it travels in a field of its
        // own, checked next.
        EXPECT_EQ(hooks->frames.back().hdr.get(), (Json{{"eotf", 2}, {"transfer", "PQ (ST 2084)"}, {"maxCLL", 1000.0}}));
        EXPECT_EQ(hooks->frames.back().colourSpace, "Rec.2020");
        // Emptied so that back() further down can only be a frame of the second camera.
        hooks->frames.clear();
    }
    source.reset();
    // The registry was listed for the first camera, so there is no need to ask again.
    open(sourceOf("Sdr"), false);
    frames(2);
    std::lock_guard lock(hooks->mutex);
    ASSERT_FALSE(hooks->frames.empty());
    EXPECT_TRUE(hooks->frames.back().hdr.isNull()) << "no HDR metadata, however the colour space answers";
    EXPECT_EQ(hooks->frames.back().colourSpace, "Rec.601");
}

TEST_F(DeckLinkCapture, EmbeddedChannelChoices)
{
    const std::string sound = countingSound(16);
    rig(json::array({camera("Sixteen", {{"audio", sound}, {"audioChannels", 16}})}));
    // The ring holds only what was chosen: for "Embedded 5/6" eight channels are captured, but two
    // are kept, and the first of them must be channel 5.
    const struct {
        const char* audioInput;
        int ringChannels;
        int firstChannel;  // 1-based channel of the ring's first channel
    } cases[] = {{"Embedded 5/6", 2, 5}, {"All Channels", 16, 1}, {"Default", 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.audioInput);
        open(sourceOf("Sixteen", {{"audioInput", c.audioInput}}));
        frames(2);
        const std::shared_ptr<AudioRing> ring = std::atomic_load(&source->audio);
        ASSERT_EQ(ring->channels(), c.ringChannels);
        std::vector<float> samples(std::size_t(c.ringChannels));
        ASSERT_EQ(ring->read(samples.data(), 1), 1u);
        // Undoes countingSound(): the sample scales back to channel * 1000 + frame, and the
        // integer division drops the frame, so 5000 gives 5 and so would 5999.
        const int channel = int(std::lround(samples[0] * 2147483648.0 / 65536.0)) / 1000;
        EXPECT_EQ(channel, c.firstChannel);
        // The neighbour must be the next channel, which shows that a whole pair was taken in
        // order. Each case has at least two channels, so index 1 exists.
        const int next = int(std::lround(samples[1] * 2147483648.0 / 65536.0)) / 1000;
        EXPECT_EQ(next, c.firstChannel + 1);
        source.reset();
    }
}

TEST_F(DeckLinkCapture, StartsThatEndWithTheirReasons)
{
    // Each of the first four devices fails at a different step of the start: opening the mode,
    // getting the input interface, listing the modes and starting the streams. Every step has its
    // own message.
    rig(json::array({camera("Busy", {}, {{"inUse", true}}), camera("No Input", {}, {{"refuse", {"IDeckLinkInput"}}}),
                     camera("No Modes", {}, {{"refuse", {"IDeckLinkInput::GetDisplayModeIterator"}}}),
                     camera("No Start", {}, {{"refuse", {"StartStreams"}}}), camera("Cam")}));
    // The last two cases name no device on the rig. "pid:77" comes without a label, so its message
    // ends after the colon and the blank.
    const struct {
        json source;
        const char* error;
    } cases[] = {
        {sourceOf("Busy"), "Unable to open p50 (the device may be in use)"},
        {sourceOf("No Input"), "The device cannot capture"},
        {sourceOf("No Modes"), "No video modes"},
        {sourceOf("No Start"), "Unable to start capture"},
        {sourceOf("Gone"), "DeckLink device not found: Gone"},
        {json{{"deviceId", "pid:77"}}, "DeckLink device not found: "},
    };
    for (const auto& c : cases) {
        open(c.source);
        // The reports of all cases pile up, which does no harm here because only the newest is
        // looked at.
        EXPECT_EQ(lastError(), c.error) << c.source.dump();
        source.reset();
    }
    // Only the id is replaced. The label is still "Cam", and with no device of that id the source
    // finds the card by its name.
    open(sourceOf("Cam", json::object(), {{"deviceId", "pid:424242"}}));
    EXPECT_EQ(lastError(), "") << "a stale id with the device's name opens the device";
    frames(2);
    EXPECT_GT(pictures(), 0);
}

TEST_F(DeckLinkCapture, ModeChosenForTheProduction)
{
    json device = camera("Cam");
    // "big" stands first because it is the fallback when no mode fits. The interlaced mode runs at
    // 25 frames a second but is reported with its 50 fields.
    device["modes"] = json::array({modeJson("big", 128, 72, "25"), modeJson("p50", kWidth, kHeight, "50"),
                                   modeJson("i50", kWidth, kHeight, "25", "i")});
    device["signal"]["mode"] = "p50";
    rig(json::array({device}));
    // "Auto" follows the size and rate of the production. A resolution that is spelled out wins
    // over it, whether written as size and rate or as the name of a mode.
    const struct {
        const char* resolution;
        ProductionFormat production;
        int width;
        double fps;
    } cases[] = {
        {"Auto", {"64x36", "PAL 50p", 50}, kWidth, 50},
        {"Auto", {"64x36", "PAL 50i", 50}, kWidth, 50},  // the interlaced mode, its field rate
        {"Auto", {"1920x1080", "PAL 50p", 50}, 128, 25},  // no mode of that size: the first
        {"64x36 PAL 50i", {"1920x1080", "", 30}, kWidth, 50},
        {"big", {"64x36", "", 50}, 128, 25},
    };
    for (const auto& c : cases) {
        production = c.production;
        // front() below must be the first report of this opening. No source exists at this point,
        // so nothing adds to the list meanwhile.
        infos.clear();
        open(sourceOf("Cam", json::object(), {{"resolution", c.resolution}}));
        ASSERT_FALSE(reports().empty());
        EXPECT_EQ(reports().front().width, c.width) << c.resolution << " " << c.production.frameRateText;
        EXPECT_DOUBLE_EQ(reports().front().fps, c.fps) << c.resolution << " " << c.production.frameRateText;
        source.reset();
    }
}

TEST_F(DeckLinkCapture, RefusedSoundLeavesTheInputSilent)
{
    rig(json::array({camera("Cam", {{"audio", countingSound(2)}})}));
    Warnings warnings;
    // The old setting reaches the card as it stands, not rounded up to eight, and so the card's
    // refusal comes into play. The input starts all the same, with one warning and hasAudio false.
    open(sourceOf("Cam", {{"audioChannels", 4}}));  // older settings: 4 channels, which the card refuses
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ(reports().front().hasAudio, false);
    EXPECT_EQ(warnings.texts(), QStringList({"DeckLink: Cam refused sound in 4 channels; the input has no sound"}));
}

TEST_F(DeckLinkCapture, ApplyRestartsOnlyOnChange)
{
    rig(json::array({camera("Cam")}));
    const json settings = sourceOf("Cam");
    open(settings);
    frames(2);
    // Each start sends a report, so the number of reports shows whether apply() restarted the
    // capture.
    const std::size_t reported = reports().size();
    InputState same;
    same.key = "in1";
    same.type = "DeckLink";
    same.source = settings.get<InputSource>();
    source->apply(same);
    EXPECT_EQ(reports().size(), reported) << "nothing changed, nothing restarted";
    InputState other = same;
    other.source.resolution = "p25";
    source->apply(other);
    // Exactly one more, and already there when apply() returns.
    ASSERT_EQ(reports().size(), reported + 1);
    EXPECT_DOUBLE_EQ(reports().back().fps, 25);
}

// A frame of the program's making, of any size and layout.
class OddFrame : public IDeckLinkVideoInputFrame {
public:
    // The buffer of 16384 bytes is larger than eight rows of the longest row used here, 8 * 512 =
    // 4096, so a test can claim any of these row lengths without reads past the end.
    OddFrame(int rowBytes, PixelFormat format) : rowBytes_(rowBytes), format_(format), bytes_(64 * 64 * 4) {}
    // Refuses every further interface, so the source gets nothing from this frame beyond the
    // methods below.
    HRESULT QueryInterface(const IID&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    // Only counts and never deletes, because the tests keep these frames on the stack.
    ULONG Release() override { return ULONG(--refs); }
    std::int32_t GetWidth() override { return 64; }
    std::int32_t GetHeight() override { return 8; }
    std::int32_t GetRowBytes() override { return rowBytes_; }
    PixelFormat GetPixelFormat() override { return format_; }
    std::uint32_t GetFlags() override { return 0; }
    HRESULT GetBytes(void** buffer) override
    {
        *buffer = bytes_.data();
        return S_OK;
    }
    HRESULT GetTimecode(TimecodeFormat, IDeckLinkTimecode** timecode) override
    {
        *timecode = nullptr;
        return S_FALSE;
    }
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) override
    {
        *ancillary = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetHardwareReferenceTimestamp(std::int64_t, std::int64_t*, std::int64_t*) override { return E_FAIL; }
    // Starts at 1 for the test's own hold, so a 2 means that somebody else keeps the frame.
    std::atomic<int> refs{1};

private:
    int rowBytes_;
    PixelFormat format_;
    std::vector<std::uint8_t> bytes_;
};

TEST_F(DeckLinkCapture, FramesThatCannotBeShownAreDropped)
{
    rig(json::array({camera("Cam")}));
    Warnings warnings;
    open(sourceOf("Cam"));
    // At 64 pixels a row needs 128 bytes in UYVY, 256 in BGRA and 172 in v210 (43 words of three
    // components), so the first four are too short. The last two are refused for their format,
    // whatever the row length.
    const struct {
        int rowBytes;
        PixelFormat format;
    } cases[] = {{100, PixelFormat::Yuv8Bit}, {127, PixelFormat::Yuv8Bit}, {200, PixelFormat::Bgra8Bit},
                 {160, PixelFormat::Yuv10Bit}, {256, PixelFormat(fourcc("r210"))}, {512, PixelFormat(fourcc("r210"))}};
    for (const auto& c : cases) {
        OddFrame frame(c.rowBytes, c.format);
        // Hands the frame in directly, past the clock and the simulated card, with no sound
        // packet.
        source->arrived(&frame, nullptr);
        EXPECT_EQ(frame.refs, 1) << "not kept";
    }
    EXPECT_EQ(pictures(), 0);
    // Six frames, two warnings: one for the first short row and one for the first unknown format.
    // Later frames of the same kind are dropped without a word, even with another row length.
    EXPECT_EQ(warnings.texts(),
              QStringList({"DeckLink: Cam: frames of 64x8 with 100 bytes a row are too short and are dropped",
                           "DeckLink: Cam: frames in the pixel format 'r210' are not shown"}))
        << "each said once";
    // 128 bytes is the exact minimum and must be accepted.
    OddFrame fits(128, PixelFormat::Yuv8Bit);
    source->arrived(&fits, nullptr);
    EXPECT_EQ(pictures(), 1);
    EXPECT_EQ(fits.refs, 2) << "the picture holds the frame";
    // Must happen before `fits` leaves its scope, as the picture still points into the frame's
    // memory.
    source.reset();
    EXPECT_EQ(fits.refs, 1) << "and lets it go with its last user";
}

// Before the first enumeration the GUI thread does not wait: the input
// shows its starting card and starts when the list is published.
TEST_F(DeckLinkCapture, StartWaitsForTheDeviceList)
{
    // The probe blocks on this promise, so the test decides when the first listing can finish. The
    // future is a shared one because std::function needs a callable that can be copied.
    std::promise<bool> release;
    std::shared_future<bool> probe = release.get_future().share();
    DeviceRegistry::Options options;
    options.probe = [probe] { return probe.get(); };
    // The thread running the test plays the GUI thread: its id is stored now and it alone is told
    // not to wait.
    options.callerMayWait = [gui = std::this_thread::get_id()] { return std::this_thread::get_id() != gui; };
    options.onPublished = [this] { publish(); };
    rig(json::array({camera("Cam")}), std::move(options));
    QElapsedTimer clock;
    clock.start();
    // With listFirst the fixture would ask for the devices itself, and start() would no longer be
    // the first to need the list.
    open(sourceOf("Cam"), false);
    EXPECT_LT(clock.elapsed(), 1000) << "start did not wait";
    EXPECT_TRUE(reports().empty());
    const FramePtr card = latest();
    ASSERT_TRUE(card);
    // The camera's pictures are 64 wide, so 1280 cannot be one of them.
    EXPECT_EQ(card->width, 1280) << "the starting card";

    release.set_value(true);
    clock.restart();
    // The notice is a queued call to this thread and arrives only while its events are processed.
    // The short slices let the loop notice the report and the limit of 20 seconds.
    while (reports().empty() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ(reports().front().width, kWidth) << "started once the list was there";
    frames(2);
    // The camera's picture has taken the place of the starting card in the feed.
    EXPECT_EQ(latest()->format, Uyvy);
}

TEST_F(DeckLinkCapture, HungDriverIsNotTouched)
{
    DeviceRegistry::Options options;
    // The failed probe alone marks the driver as not responding. The camera is on the rig and
    // could be opened, so the error shows that the source asked for the driver's state first.
    options.probe = [] { return false; };
    rig(json::array({camera("Cam")}), std::move(options));
    open(sourceOf("Cam"));
    EXPECT_EQ(lastError(), "The DeckLink driver is not responding (restart the computer)");
}

}  // namespace
}  // namespace kvn::decklink::test
