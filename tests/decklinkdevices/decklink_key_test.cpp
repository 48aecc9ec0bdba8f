// A DeckLink input with a key device over the simulated rig: the fill and
// the key are two devices with clocks of their own, the key a luma pattern
// (white on the left half, black on the right); pairs on the hardware
// clocks, the key losing its signal and coming back, keys that do not fit
// the fill, a clock that fails, a fill that changes its format, a 10-bit
// fill, and the figures of an input without key.
#include "capture_fixture.h"

#include <cstring>

namespace kvn::decklink::test {
namespace {

// Writes a scripted rig of a fill and a key, opens a source on the fill whose keyDevice parameter
// names the key, lets frames pass, and then reads the latest picture, the status figures and the
// last error text. In a paired picture plane 0 holds the fill as UYVY and plane 1 one alpha byte
// per pixel made from the key's luma. The rig has to be in place before the source opens. Tests
// that loop over several rigs release the source and then the registry before the next round. The
// constant is in microseconds while the figures are in milliseconds, so 3000 is expected back as
// 3.0.
constexpr std::int64_t kKeySkewUs = 3000;

// A UYVY key: luma 235 on the left half, 16 on the right.
std::vector<std::uint8_t> keyFrame(int width, int height)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * 2 * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 2;
            // UYVY alternates chroma and luma, so a pixel's first byte is U or V, here the neutral
            // 128, and its second byte is luma. With width 64, x = 0..31 become white and x =
            // 32..63 black.
            bytes[at] = 128;
            bytes[at + 1] = x < width / 2 ? 235 : 16;
        }
    return bytes;
}

// Builders for the two devices and readers for the results. The JSON a test passes is laid over
// the defaults key by key, so a test names just what differs.
class DeckLinkKey : public DeckLinkCapture {
protected:
    json fill(json signal = json::object(), json extra = json::object())
    {
        // The fill's clock starts at 0.1 s and the key's at 7 s, 6.9 s apart or 345 frames at 50
        // fps, so raw timestamps of the two devices never come near each other.
        json s = {{"clockOffsetUs", 100000}};
        // A bare {} passed as the argument becomes a null JSON value, not an empty object, and
        // update() throws on anything but an object.
        if (signal.is_object())
            s.update(signal);
        return camera("Fill", s, extra);
    }
    json key(const std::string& name = "Key", json signal = json::object(), json extra = json::object(), int width = kWidth,
             int height = kHeight)
    {
        // The pattern file is named after the device and must have the size of the mode the device
        // runs, which is why the smaller key passes its own width and height.
        writeFile(name + ".2vuy", keyFrame(width, height));
        json s = {{"mode", "p50"}, {"video", name + ".2vuy"}, {"clockOffsetUs", 7000000}, {"skewUs", kKeySkewUs}};
        if (signal.is_object())
            s.update(signal);
        json device = camera(name, s, extra);
        return device;
    }
    DeckLinkSource& openKeyed(const std::string& keyName = "Key", json params = json::object())
    {
        // The device key is the display name plus a running number among devices of that name, and
        // "#1" is the first. The parameters are merged last, so a test can override the key device
        // as well.
        json p = {{"keyDevice", "name:" + keyName + "#1"}, {"keyLabel", keyName}};
        if (params.is_object())
            p.update(params);
        return open(sourceOf("Fill", p));
    }
    SourceStatus status()
    {
        SourceStatus out;
        // A source without figures fails the test here but does not end it; the caller then gets a
        // default status.
        EXPECT_TRUE(source->statusDetail(out));
        return out;
    }
    std::string statusLine()
    {
        // Walks backwards to the newest entry that set or cleared an error. A clearing entry gives
        // an empty text, and so does a list with no such entry, so "" means that no error stands,
        // not that none was ever shown.
        for (auto it = infos.rbegin(); it != infos.rend(); ++it)
            if (it->error || it->clearError)
                return it->error.value_or("");
        return {};
    }
};

TEST_F(DeckLinkKey, PairsFillAndKeyOnTheHardwareClocks)
{
    rig(json::array({fill(), key()}));
    openKeyed();
    frames(6);
    const FramePtr picture = latest();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format, UyvyAlpha);
    ASSERT_NE(picture->planes[1], nullptr);
    EXPECT_EQ(picture->strides[1], kWidth);
    // The key's video levels are stretched to full range: luma 235 becomes alpha 255 and luma 16
    // becomes 0.
    EXPECT_EQ(picture->planes[1][0], 255) << "white key on the left";
    EXPECT_EQ(picture->planes[1][kWidth - 1], 0) << "black key on the right";
    // The last white pixel of the bottom row: 64 * 35 + 31 = 2271. It proves that the whole height
    // was converted and that the edge lies exactly at half the width.
    EXPECT_EQ(picture->planes[1][kWidth * (kHeight - 1) + kWidth / 2 - 1], 255);
    EXPECT_EQ(picture->strides[0], kWidth * 2) << "the fill is the driver's frame";

    const SourceStatus s = status();
    EXPECT_EQ(s.keyFrom, "Key");
    EXPECT_EQ(s.state, "Paired");
    EXPECT_EQ(s.clock, "hardware");
    // Six frames less the one that may lose the race at the start.
    EXPECT_GE(s.pairs, 5);
    EXPECT_EQ(s.fillDropped, 0);
    // The two devices' first frames race: a fill before any key goes out
    // transparent, and then its key finds no fill.
    EXPECT_LE(s.withoutKey, 1);
    EXPECT_LE(s.keyDropped, 1);
    EXPECT_NEAR(s.skewMeanMs, kKeySkewUs / 1000.0, 0.01) << "the clocks' offset is measured away, the skew stays";
    EXPECT_NEAR(s.skewMaxMs, kKeySkewUs / 1000.0, 0.01);
    EXPECT_TRUE(s.keyAlive);
    EXPECT_EQ(source->sourceDropped(), s.fillDropped);
    EXPECT_EQ(statusLine(), "");

    source->resetStats();
    EXPECT_EQ(status().pairs, 0);
}

TEST_F(DeckLinkKey, KeyLosesItsSignalAndComesBack)
{
    // At 50 fps a frame lasts 20 ms. The first 3 frames end at 0.06 s, before the loss at 0.1 s; 6
    // more end at 0.18 s, inside the gap; the last 6 end at 0.30 s, after the return at 0.2 s.
    rig(json::array({fill(), key("Key", {{"timeline", {{{"at", 0.1}, {"signal", false}}, {{"at", 0.2}, {"signal", true}}}}})}));
    openKeyed();
    frames(3);
    ASSERT_EQ(status().state, "Paired");
    frames(6);  // 0.06 .. 0.18 s
    EXPECT_EQ(status().state, "Key: No Signal");
    EXPECT_EQ(statusLine(), "Key: No Signal");
    // Kept for the comparison after the return: the pair count has to grow beyond this value,
    // which shows that pairing really resumed and not just the state text.
    const SourceStatus away = status();
    EXPECT_GT(away.withoutKey, 0);
    const FramePtr transparent = latest();
    ASSERT_TRUE(transparent);
    EXPECT_EQ(transparent->format, UyvyAlpha);
    EXPECT_EQ(transparent->planes[1][0], 0) << "a fill without its key is fully transparent";
    frames(6);
    const SourceStatus back = status();
    EXPECT_EQ(back.state, "Paired");
    EXPECT_GT(back.pairs, away.pairs);
    EXPECT_EQ(statusLine(), "");
    // The alpha comes from the key again, so the transparent picture was not a lasting fallback.
    EXPECT_EQ(latest()->planes[1][0], 255);
}

TEST_F(DeckLinkKey, KeysThatCannotServeTheFill)
{
    // The small mode runs at the same 50 fps as the fill, so the size is the one thing that does
    // not fit.
    const json smaller = {modeJson("p50", kWidth, kHeight, "50"), modeJson("small", kWidth / 2, kHeight / 2, "50")};
    // In each row the text is expected twice, as the message shown and as the state in the
    // figures. The name in keyDevice decides which device serves as key; "Fill" names the fill
    // itself and "Gone" a device the rig does not have.
    const struct {
        const char* name;
        json rigDevices;
        std::string keyDevice;
        std::string status;
    } cases[] = {
        {"a key of another rate", json::array({fill(), key("Slow", {{"mode", "p25"}})}), "Slow",
         "Key: 25.00 fps, the fill is 50.00 fps"},
        {"a key of another size",
         json::array({fill(), key("Small", {{"mode", "small"}}, {{"modes", smaller}}, kWidth / 2, kHeight / 2)}), "Small",
         "Key: 32x18, the fill is 64x36"},
        {"the fill's own device", json::array({fill()}), "Fill", "Key: the key needs a connector of its own"},
        {"a device that is not there", json::array({fill()}), "Gone", "Key: DeckLink device not found: Gone"},
        {"a busy device", json::array({fill(), key("Busy", {}, {{"inUse", true}})}), "Busy",
         "Key: unable to open Busy (the device may be in use)"},
        {"a device without input", json::array({fill(), key("Out", {}, {{"refuse", {"IDeckLinkInput"}}})}), "Out",
         "Key: Out cannot capture"},
        {"a device without the fill's mode", json::array({fill(), key("Odd", {{"mode", "odd"}}, {{"modes", {modeJson("odd", 16, 16, "30")}}}, 16, 16)}),
         "Odd", "Key: Odd cannot capture p50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages gather across rounds, and statusLine() would otherwise find the previous
        // case's text when the current one reports nothing.
        infos.clear();
        rig(c.rigDevices);
        openKeyed(c.keyDevice);
        frames(8);
        EXPECT_EQ(statusLine(), c.status);
        const SourceStatus s = status();
        EXPECT_EQ(s.state, c.status);
        EXPECT_EQ(s.pairs, 0);
        ASSERT_TRUE(latest());
        // Plane 1 has to exist even though no key ever delivered: the picture keeps its alpha
        // format, and a key that cannot serve hides the fill instead of showing it opaque.
        EXPECT_EQ(latest()->planes[1][0], 0) << "the fill is shown transparent";
        // Both are released so that the next rig is opened afresh; the source goes first, as it
        // was opened after the registry's rig was set up.
        source.reset();
        registry.reset();
    }
}

TEST_F(DeckLinkKey, ClocksThatFailFallBackToHostTimes)
{
    // Two separate ways to lose the hardware clock: the input refuses the clock itself, or a frame
    // refuses its timestamp. Refusing either on the key alone has to move the pairing to host
    // times, though the fill's clock works.
    for (const char* refused : {"IDeckLinkInput::GetHardwareReferenceClock", "GetHardwareReferenceTimestamp"}) {
        SCOPED_TRACE(refused);
        infos.clear();
        rig(json::array({fill(), key("Key", {}, {{"refuse", {refused}}})}));
        openKeyed();
        frames(6);
        const SourceStatus s = status();
        EXPECT_EQ(s.clock, "host");
        EXPECT_EQ(s.state, "Paired");
        // The bound is looser than on the hardware clocks, 3 of 6 frames instead of 5.
        EXPECT_GE(s.pairs, 3);
        EXPECT_EQ(statusLine(), "") << "no message";
        source.reset();
        registry.reset();
    }
}

TEST_F(DeckLinkKey, AFillFormatChangeRestartsAKeyThatCannotDetect)
{
    // Both devices change to 25p at 0.1 s, but the key has format detection turned off and cannot
    // notice by itself; it has to be restarted in the mode the fill detected.
    const json change = {{{"at", 0.1}, {"mode", "p25"}}};
    rig(json::array({fill({{"timeline", change}}), key("Key", {{"timeline", change}}, {{"formatDetection", false}})}));
    openKeyed();
    // Four frames at 50 fps end at 0.08 s, still before the change, so the count read next belongs
    // to the old mode.
    frames(4);
    const std::int64_t before = status().pairs;
    ASSERT_GT(before, 0);
    frames(12);  // past 0.1 s: the fill detects 25p
    // Asks the key's driver object directly, because a "Paired" state alone would not tell which
    // mode the key's input was enabled in.
    const Ref<IDeckLinkStatus> keyStatus = port<IDeckLinkStatus>("Key");
    ASSERT_TRUE(keyStatus);
    std::int64_t mode = 0;
    ASSERT_EQ(keyStatus->GetInt(StatusId::CurrentVideoInputMode, &mode), S_OK);
    EXPECT_EQ(DisplayMode(mode), modeCode(port<IDeckLinkInput>("Key").get(), "p25")) << "the key follows the fill's mode";
    const SourceStatus s = status();
    EXPECT_GT(s.pairs, before) << "pairs again in the new mode";
    EXPECT_EQ(s.state, "Paired");
}

TEST_F(DeckLinkKey, ATenBitFillIsPairedAsUyvy)
{
    // A v210 line is padded to blocks of 48 pixels in 128 bytes. For width 64, (64 + 47) / 48 = 2
    // blocks give 256 bytes a line and 9216 bytes for 36 lines.
    std::vector<std::uint8_t> video(std::size_t((kWidth + 47) / 48 * 128) * kHeight);
    for (std::size_t i = 0; i < video.size(); i += 4) {
        // A v210 word packs three 10-bit samples, the first in the lowest bits. The first sample
        // of a line is Cb, here 0x3FC = 1020; dropping two bits gives 255, the 0xFF expected in
        // the first byte of the UYVY picture.
        const std::uint32_t word = (std::uint32_t(0x200) << 20) | (std::uint32_t(0x100) << 10) | 0x3FC;
        std::memcpy(&video[i], &word, 4);
    }
    writeFile("ten.v210", video);
    rig(json::array({fill({{"pixelFormat", "v210"}, {"video", "ten.v210"}}, {{"attributes", {{"vioY", true}}}}), key()}));
    openKeyed("Key", {{"sdiData", "Everything"}});
    frames(6);
    const FramePtr picture = latest();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format, UyvyAlpha);
    EXPECT_EQ(picture->planes[0][0], 0xFF) << "converted to 8 bits";
    EXPECT_EQ(picture->planes[1][0], 255);
    const SourceStatus s = status();
    EXPECT_GE(s.pairs, 5);
    EXPECT_LE(s.keyDropped, 1) << "its keys are paired, not dropped (but the first, which may come before any fill)";
}

TEST_F(DeckLinkKey, WithoutAKeyDeviceThereAreNoFigures)
{
    rig(json::array({fill()}));
    open(sourceOf("Fill"));
    frames(3);
    SourceStatus untouched;
    // A marker that must survive: without a key statusDetail() returns false and leaves the
    // caller's struct as it is.
    untouched.state = "as it was";
    EXPECT_FALSE(source->statusDetail(untouched));
    EXPECT_EQ(untouched.state, "as it was");
    // -1 says that there is no figure, as opposed to 0, which would claim that nothing was
    // dropped.
    EXPECT_EQ(source->sourceDropped(), -1);
    EXPECT_EQ(latest()->format, Uyvy);
}

}  // namespace
}  // namespace kvn::decklink::test
