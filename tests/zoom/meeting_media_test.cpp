// The meeting's media: pictures copied out of a block (their colour space,
// and every notice or geometry that must be refused), the sound converter
// and its rebuilds, and the active speaker's input triggers.
#include "meetings/zoom/audio_converters.h"
#include "meetings/zoom/picture_blocks.h"

#include "engine/engine.h"
#include "fake_plugin.h"
#include "meetings/zoom/plugin_probe.h"
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/zipc.h"
#include "model/production_state.h"
#include "platform/shared_block.h"
#include "support/test_functions.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

// Fills all three planes with the one value `luma`, so a reader can check any byte of a copy
// against it. The slot is the one writeVideo chose, and callers must ask for that one.
std::uint64_t writePicture(zipc::Shm& block, int width, int height, std::uint64_t sequence, std::uint8_t luma = 80)
{
    std::vector<std::uint8_t> pixels(zipc::i420Size(width, height), luma);
    // Chroma sides round up, so an odd picture keeps its last column and row: 7 x 5 has chroma
    // planes of 4 x 3.
    const std::size_t cw = std::size_t(width + 1) / 2, ch = std::size_t(height + 1) / 2;
    std::uint8_t* y = pixels.data();
    // The planes lie back to back in `pixels`, which dies on return, so writeVideo has to be done
    // with these pointers when it returns.
    zipc::Picture p{width, height, {y, y + width * height, y + width * height + cw * ch},
                    {width, std::int32_t(cw), std::int32_t(cw)}, 0};
    std::uint32_t slot = 0;
    EXPECT_TRUE(block.writeVideo(p, sequence, slot));
    return slot;
}

// Descriptor fields of a slot, as a plug-in may write them.
void describe(zipc::Shm& block, std::uint32_t slot, std::uint64_t sequence, std::int32_t w, std::int32_t h,
              std::uint64_t offset)
{
    // The layout written here is the sequence at byte 0, width at 8, height at 12 and the pixels'
    // offset at 24. Bytes 16 to 23 and the pixels themselves stay as they were.
    std::uint8_t* d = block.base() + zipc::kDescriptorAt + slot * zipc::kDescriptorBytes;
    std::memcpy(d + 8, &w, 4);
    std::memcpy(d + 12, &h, 4);
    std::memcpy(d + 24, &offset, 8);
    // The sequence goes in after the fields it stands for. copySlotPicture compares it with the
    // one a notice names.
    std::memcpy(d, &sequence, 8);
}

// 720 lines already count as 709 while 718 still give 601, so the switch lies between those two
// heights. The width plays no part: both pictures are 1280 wide.
TEST(ZoomPictures, ACopyGetsItsColourSpaceFromItsHeight)
{
    const struct {
        int width, height, colourSpace;
    } cases[] = {{1280, 720, 709}, {1280, 718, 601}, {7, 5, 601}, {1920, 1080, 709}};
    for (const auto& c : cases) {
        auto block = test::memoryBlock(c.width, c.height);
        const std::uint32_t slot = std::uint32_t(writePicture(*block, c.width, c.height, 4, 77));
        const auto frame = copySlotPicture(*block, slot, 4);
        ASSERT_TRUE(frame) << c.height;
        EXPECT_EQ(frame->format, I420);
        EXPECT_EQ(frame->colourSpace, c.colourSpace) << c.height;
        EXPECT_FALSE(frame->fullRange);
        EXPECT_EQ(frame->width, c.width);
        // The last byte of a plane shows that the copy reached its end. For 7 x 5 that is luma
        // index 34 and, in the third plane, index 4 * 3 - 1 = 11. Both indexes count rows without
        // padding.
        EXPECT_EQ(frame->planes[0][c.width * c.height - 1], 77);
        EXPECT_EQ(frame->planes[2][(c.width + 1) / 2 * ((c.height + 1) / 2) - 1], 77);
    }
}

TEST(ZoomPictures, NoticesAndGeometriesThatDoNotFitAreRefused)
{
    const std::uint64_t size = zipc::shmSizeFor(64, 64);
    // The room behind the header is split among three slots, each rounded down to a multiple of
    // 64. The integer divisions must run in this order for the rounding to work.
    const std::uint64_t slotSize = (size - zipc::kHeaderBytes) / 3 / 64 * 64;
    // Most rows spoil one thing in a descriptor that would fit. The wrapping offset is 2^64 - 64:
    // adding the 384 bytes of a 16 x 16 picture gives 320, which a plain "end within the block"
    // test would accept. The largest sides overflow a 32-bit product in the same way, and `size -
    // 100` leaves 100 bytes for a picture of 6144.
    const struct {
        const char* what;
        std::int32_t w, h;
        std::uint64_t offset;  // of slot 1
        std::uint32_t slot;
        std::uint64_t asked;  // the notice's sequence; the slot holds 4
    } cases[] = {
        {"slot 3", 64, 64, 256 + slotSize, 3, 4},
        {"sequence 0", 64, 64, 256 + slotSize, 1, 0},
        {"a rewritten slot", 64, 64, 256 + slotSize, 1, 7},
        {"a width of 8193", 8193, 2, 256, 1, 4},
        {"a height of 8193", 2, 8193, 256, 1, 4},
        {"the largest sides", 0x7FFFFFFF, 0x7FFFFFFF, 256, 1, 4},
        {"a negative width", -64, 64, 256 + slotSize, 1, 4},
        {"an offset that wraps", 16, 16, ~std::uint64_t(0) - 63, 1, 4},
        {"an offset past the block", 16, 16, size + 64, 1, 4},
        {"a picture past the block's end", 64, 64, size - 100, 1, 4},
        {"8192 x 8192 in a small block", 8192, 8192, 256, 1, 4},
    };
    for (const auto& c : cases) {
        // A new block for each row, so no descriptor from an earlier row can decide the result.
        auto block = test::memoryBlock(64, 64);
        describe(*block, 1, 4, c.w, c.h, c.offset);
        EXPECT_FALSE(copySlotPicture(*block, c.slot, c.asked)) << c.what;
    }
    auto block = test::memoryBlock(64, 64);
    writePicture(*block, 64, 64, 4);
    // The picture was written properly beforehand; only the first byte of the header is altered.
    block->base()[0] = 'X';
    EXPECT_FALSE(copySlotPicture(*block, 1, 4)) << "another magic";
    auto tiny = zipc::Shm::over(makeFakeSharedBlock(100), "/kz-tiny");
    EXPECT_FALSE(copySlotPicture(*tiny, 0, 1)) << "no room for a header";
    // The counter-check: without one accepted descriptor, the table above would also pass if
    // copySlotPicture refused everything.
    auto fits = test::memoryBlock(64, 64);
    describe(*fits, 1, 4, 64, 64, 256 + slotSize);
    EXPECT_TRUE(copySlotPicture(*fits, 1, 4)) << "the same block with a fitting slot";
}

// Builds a header followed by interleaved 16-bit little-endian samples. The channels of a frame
// carry the same value, and `i / rate` is the time in seconds, so the pitch holds at any rate.
std::vector<std::uint8_t> toneBlock(std::uint32_t stream, std::uint32_t rate, std::uint16_t channels, int frames,
                                    double hz)
{
    std::vector<std::uint8_t> bytes = audioHeader(stream, rate, channels, 0);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const auto sample = std::int16_t(std::lround(8000 * std::sin(2 * M_PI * hz * i / rate)));
            bytes.push_back(std::uint8_t(sample & 0xFF));
            // The sample is made unsigned before the shift so that a negative one yields its plain
            // upper byte: -2 is 0xFFFE and goes out as FE, FF.
            bytes.push_back(std::uint8_t(std::uint16_t(sample) >> 8));
        }
    bytes.push_back(0x55);  // a byte that fills no frame: ignored
    return bytes;
}

TEST(ZoomSound, MonoAt16kHzComesOutAsStereoAt48kHzAndAChangeRebuilds)
{
    // One object takes all the blocks, because the counts below depend on what it keeps between
    // calls.
    AudioConverters converters;
    std::size_t frames = 0;
    double leftEnergy = 0, difference = 0;
    float peak = 0;
    for (int n = 0; n < 10; ++n) {
        const auto payload = toneBlock(3, 16000, 1, 320, 1000);
        const auto block = readAudioBlock(payload);
        ASSERT_TRUE(block);
        // The span does not own its samples, so they are all read before the next convert.
        const std::span<const float> out = converters.convert(*block);
        frames += out.size() / 2;
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            leftEnergy += out[i] * out[i];
            peak = std::max(peak, std::abs(out[i]));
            difference += std::abs(out[i] - out[i + 1]);
        }
    }
    // Ten blocks of 320 frames at 16 kHz are 3200 frames, and three times that is 9600. The margin
    // allows for frames a resampler holds back.
    EXPECT_NEAR(double(frames), 9600.0, 100.0) << "200 ms at 48 kHz";
    // Rules out silence, which would pass the comparison of the two channels. A sine of this level
    // sums to about 286.
    EXPECT_GT(leftEnergy, 1.0);
    // 8000 / 32768 is about 0.244. Spreading mono over two channels with a 3 dB cut would give
    // about 0.173 and fail here.
    EXPECT_NEAR(peak, 8000.0 / 32768, 0.005) << "the level is kept on both channels";
    EXPECT_EQ(difference, 0.0) << "both channels carry the mono sound";
    EXPECT_EQ(converters.resamplersMade(), 1) << "one for the stream";
    const auto stereo = toneBlock(3, 48000, 2, 960, 500);
    EXPECT_EQ(converters.convert(*readAudioBlock(stereo)).size(), 960u * 2) << "48 kHz stereo passes 1:1";
    EXPECT_EQ(converters.resamplersMade(), 2) << "made again for the new format";
    converters.convert(*readAudioBlock(stereo));
    const auto other = toneBlock(4, 48000, 2, 960, 500);
    converters.convert(*readAudioBlock(other));
    // The count runs on over the whole test: one for 16 kHz mono, one for stream 3's new format,
    // none for the repeated block and one for stream 4.
    EXPECT_EQ(converters.resamplersMade(), 3) << "the same format again keeps it; another stream has its own";
}

// The active speaker's triggers on the process engine's inputs.
class ZoomSpeaker : public testing::Test {
protected:
    void SetUp() override
    {
        // The store is shared by the whole process, so inputs left by another test would fire
        // triggers too.
        Store::instance().state.inputs.clear();
        // Both variables must be set before the engine and the plug-in are created further down.
        qputenv("KVN_ZOOM_SIMULATE", "1");
        qputenv("KVN_ZOOM_PLUGIN", KVN_ZOOM_STANDIN);
        const MeetingSetup setup = test::simulatedSetup();
        test::addZoomInput("z1", &setup);
        test::addZoomInput("z2");
        test::addZoomInput("z3");
        Json params{{"participant", "Ben"}};
        // Only z3 is tied to a participant by name, so Ben's turn to speak is expected there
        // alone.
        Store::instance().inputByKey("z3")->source.params = JsonValue(params);
        // Three inputs with three events each make nine triggers. The value names input and event,
        // so a note tells exactly which trigger ran.
        for (const char* key : {"z1", "z2", "z3"})
            for (const char* event : {"OnZoomActiveSpeaker", "OnZoomActiveSpeakerWhileInOutput",
                                      "OnZoomActiveSpeakerSelf"})
                Store::instance().inputByKey(key)->triggers.push_back(
                    InputTrigger{.trigger = event, .function = "Note", .value = std::string(key) + " " + event});
        // With z2 in the output, the "WhileInOutput" event can be told apart from the plain one.
        Store::instance().state.active = "z2";
        engine = std::make_unique<Engine>(Store::instance());
        plugin = std::make_unique<test::FakePlugin>(engine.get());
        // The plug-in has to be reported as installed before connect; the assertion ends the
        // set-up if that takes over 10 seconds.
        ASSERT_TRUE(test::spinUntil([&] { return plugin->service().status().installed; }, 10000));
        plugin->connect(R"([{"id":100,"name":"Kavren","me":true},{"id":101,"name":"Anna","video":true},)"
                        R"({"id":102,"name":"Ben","video":true}])");
    }
    void TearDown() override
    {
        // The plug-in goes first because it was given a pointer to the engine.
        plugin.reset();
        engine.reset();
        Store::instance().state.inputs.clear();
        Store::instance().state.active.reset();
        forgetPluginCaps();
        qunsetenv("KVN_ZOOM_SIMULATE");
        qunsetenv("KVN_ZOOM_PLUGIN");
    }
    // Hands over the notes and leaves the list empty, so each step compares only what it caused
    // itself.
    std::vector<std::string> heard()
    {
        std::vector<std::string> out;
        out.swap(notes);
        return out;
    }
    void speaker(int id) { plugin->say(R"({"t":"speaker","ids":[)" + std::to_string(id) + "]}"); }

    // Declared before the function and the engine: members are destroyed in reverse order, so the
    // list outlives the callback that appends to it.
    std::vector<std::string> notes;
    kvn::test::ScopedFunctions function{{{.name = "Note",
                                          .params = {FunctionParam::Input, FunctionParam::Value},
                                          .runCall = [this](const FunctionCall& call) {
                                              notes.push_back(call.value());
                                          }}}};
    std::unique_ptr<Engine> engine;
    std::unique_ptr<test::FakePlugin> plugin;
};

TEST_F(ZoomSpeaker, EachChangeFiresOnceOnTheInputsThatShowTheSpeaker)
{
    // The steps build on each other. The second 101 is no change and fires nothing, nor does 0.
    // 100 is the member marked "me" and fires only the "Self" event, on all three inputs; 555 is
    // not in the member list.
    const struct {
        int id;
        std::vector<std::string> fired;
    } steps[] = {
        {101, {"z1 OnZoomActiveSpeaker", "z2 OnZoomActiveSpeaker", "z2 OnZoomActiveSpeakerWhileInOutput"}},
        {101, {}},
        {0, {}},
        {102, {"z3 OnZoomActiveSpeaker"}},
        {100, {"z1 OnZoomActiveSpeakerSelf", "z2 OnZoomActiveSpeakerSelf", "z3 OnZoomActiveSpeakerSelf"}},
        {555, {}},
    };
    for (const auto& step : steps) {
        speaker(step.id);
        // Waiting a fixed time, not for the first note, also lets an unwanted second one arrive.
        test::spinFor(20);
        EXPECT_EQ(heard(), step.fired) << step.id;
        // The reported speaker follows the notice even when no trigger fires, as with 0 and 555.
        EXPECT_EQ(plugin->service().activeSpeaker(), step.id);
    }
}

}  // namespace
}  // namespace kvn::zoom
