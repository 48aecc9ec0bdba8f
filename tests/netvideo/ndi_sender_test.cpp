// The NDI sender over the stand-in runtime, received as a program would:
// the picture's layout, rate and alpha as sent, pictures shorter than their
// size skipped, a sender the runtime refuses; the audio pump's planar
// blocks; straight alpha from premultiplied.
#include "devices/netvideo/audio_pump.h"
#include "devices/netvideo/ndi_lib.h"
#include "devices/netvideo/ndi_sender.h"
#include "devices/netvideo/net_sender.h"

#include "fake_taps.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace kvn::netout {
namespace {

class NdiSenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before load(), so the folder is in place from the runtime's first call.
        setenv("KVN_NETSIM_DIR", QFile::encodeName(test::freshFolder("sender")).constData(), 1);
        lib = loader.load();
        ASSERT_TRUE(lib);
    }
    void TearDown() override
    {
        // Also clears what a test set to make the runtime fail. TearDown runs after a failed
        // assertion in the test too, so the setting cannot reach the next one.
        unsetenv("KVN_NETSIM_FAIL");
        unsetenv("KVN_NETSIM_DIR");
    }

    // The defaults are the answer for "nothing came": width 0 and frameFormat -1 match no expected
    // picture.
    struct Received {
        int width = 0, height = 0, stride = 0, rateN = 0, rateD = 0, frameFormat = -1;
        std::uint32_t fourcc = 0;
        std::vector<std::uint8_t> bytes;
    };
    // submit() takes a non-const Frame and is free to change it, so a copy is handed over and the
    // original stays good for the next round.
    static Frame copyOf(const Frame& picture)
    {
        Frame copy;
        copy.pixels = picture.pixels;
        copy.width = picture.width;
        copy.height = picture.height;
        copy.format = picture.format;
        return copy;
    }
    // The first picture of `fourcc` the receiver gets within 10 s; before
    // each wait `picture` is submitted again when `again` (the first ones
    // go before the receiver is connected).
    Received receive(Sender& sender, ndi::recv_instance_t receiver, const Frame& picture, std::uint32_t fourcc,
                     bool again = true)
    {
        QElapsedTimer waited;
        waited.start();
        for (bool first = true; waited.elapsed() < 10000; first = false) {
            if (again || first) {
                Frame copy = copyOf(picture);
                sender.submit(copy);
            }
            ndi::video_frame_v2_t video;
            ndi::audio_frame_v3_t audio;
            ndi::metadata_frame_t metadata;
            switch (lib->recv_capture_v3(receiver, &video, &audio, &metadata, 100)) {
            case ndi::frame_type_video: {
                // The bytes are copied before the frame goes back to the runtime. Stride times
                // height covers the packed layouts used here: 16 * 4 = 64 bytes for the 8x4 UYVY
                // picture.
                const Received got{video.xres, video.yres, video.line_stride_in_bytes, video.frame_rate_N,
                                   video.frame_rate_D, video.frame_format_type, video.FourCC,
                                   std::vector<std::uint8_t>(video.p_data,
                                                             video.p_data + video.line_stride_in_bytes * video.yres)};
                lib->recv_free_video_v2(receiver, &video);
                // Pictures in another layout are freed and passed over, because a second receive()
                // on the same receiver may still meet repeats of the earlier picture.
                if (got.fourcc == fourcc)
                    return got;
                break;
            }
            case ndi::frame_type_audio:
                lib->recv_free_audio_v3(receiver, &audio);
                break;
            case ndi::frame_type_metadata:
                lib->recv_free_metadata(receiver, &metadata);
                break;
            default:
                break;
            }
        }
        return {};
    }
    static Frame picture(CaptureFormat format, int width, int height, std::vector<std::uint8_t> pixels)
    {
        Frame frame;
        frame.width = width;
        frame.height = height;
        frame.format = format;
        frame.pixels = std::move(pixels);
        return frame;
    }
    ndi::recv_instance_t receiverOf(const char* name)
    {
        ndi::recv_create_v3_t settings;
        settings.source_to_connect_to.p_ndi_name = name;
        settings.p_ndi_recv_name = "Test";
        return lib->recv_create_v3(&settings);
    }

    ndi::Loader loader{[] { return std::vector<std::string>{KVN_NETSIM_NDI}; }};
    const ndi::Lib* lib = nullptr;
};

TEST_F(NdiSenderTest, PicturesArriveInTheirLayoutRateAndAlpha)
{
    const SenderPlan wanted{.key = "out0", .name = "Kavren - Sender Test"};
    std::unique_ptr<Sender> sender = makeNdiSender(lib, wanted, nullptr);
    ASSERT_TRUE(sender->isOpen());
    EXPECT_TRUE(sender->hasVideo());
    EXPECT_EQ(sender->name(), "Kavren - Sender Test");
    ndi::recv_instance_t receiver = receiverOf("Kavren - Sender Test");
    ASSERT_TRUE(receiver);

    // 12.5 pictures per second; a denominator other than 1 shows that both parts of the rate are
    // carried through.
    sender->setFrameRate(25, 2, false);
    const Received first =
        receive(*sender, receiver, picture(CaptureFormat::Uyvy, 8, 4, std::vector<std::uint8_t>(64, 0x80)),
                ndi::codes::UYVY);
    EXPECT_EQ(std::tuple(first.width, first.height, first.stride), std::tuple(8, 4, 16));
    EXPECT_EQ(std::pair(first.rateN, first.rateD), std::pair(25, 2));
    EXPECT_EQ(first.frameFormat, ndi::frame_format_type_progressive);

    // Premultiplied BGRA sent with straight alpha: half-transparent grey
    // 64 becomes 127; clear and opaque pixels stay as they are.
    sender->setFrameRate(30000, 1001, true);
    // The last pixel has colour 128 at alpha 128, so 128 * 255 / 128 gives the full 255.
    const Received second = receive(
        *sender, receiver,
        picture(CaptureFormat::Bgra, 2, 2, {64, 64, 64, 128, 10, 20, 30, 0, 200, 100, 50, 255, 128, 128, 128, 128}),
        ndi::codes::BGRA);
    EXPECT_EQ(std::tuple(second.width, second.stride, second.rateN), std::tuple(2, 8, 30000));
    EXPECT_EQ(second.bytes,
              (std::vector<std::uint8_t>{127, 127, 127, 128, 10, 20, 30, 0, 200, 100, 50, 255, 255, 255, 255, 128}));
    const Sender::Stats stats = sender->stats();
    // A lower bound, because receive() submits again until something arrives and the number of
    // rounds depends on timing.
    EXPECT_GE(stats.frames, 2);
    EXPECT_EQ(stats.connections, 1);
    EXPECT_EQ(stats.kbps, -1.0);
    lib->recv_destroy(receiver);
}

TEST_F(NdiSenderTest, APictureShorterThanItsSizeIsNotSent)
{
    std::unique_ptr<Sender> sender = makeNdiSender(lib, {.key = "out1", .name = "Kavren - Short"}, nullptr);
    ndi::recv_instance_t receiver = receiverOf("Kavren - Short");
    ASSERT_TRUE(sender->isOpen() && receiver);
    QElapsedTimer waited;
    waited.start();
    // The pictures below are submitted once, so the receiver has to be connected first or they
    // could be lost.
    while (sender->stats().connections < 1 && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(sender->stats().connections, 1);
    // A 4x2 UYVY picture needs 4 * 2 * 2 = 16 bytes; this one has 15.
    Frame shorter = picture(CaptureFormat::Uyvy, 4, 2, std::vector<std::uint8_t>(15, 2));
    sender->submit(shorter);
    // The queue is worked in order: once this one arrives, the short one was seen.
    const Received after = receive(*sender, receiver, picture(CaptureFormat::Bgra, 2, 2, std::vector<std::uint8_t>(16, 3)),
                                   ndi::codes::BGRA, false);
    EXPECT_EQ(after.width, 2);
    EXPECT_EQ(sender->stats().frames, 1) << "the short picture was not counted";
    lib->recv_destroy(receiver);
}

TEST_F(NdiSenderTest, ARefusedSenderIsClosedAndKnowsNothing)
{
    // Has to be set before the sender is made. makeNdiSender still returns an object then, whose
    // isOpen() is false.
    setenv("KVN_NETSIM_FAIL", "send_create", 1);
    std::unique_ptr<Sender> sender = makeNdiSender(lib, {.key = "out0", .name = "Kavren - Refused"}, nullptr);
    EXPECT_FALSE(sender->isOpen());
    const Sender::Stats stats = sender->stats();
    // -1 stands for "not known" in these four values, as distinct from a true count of 0.
    EXPECT_EQ(std::tuple(stats.kbps, stats.frames, stats.dropped, stats.connections), std::tuple(-1.0, -1, -1, -1));
}


TEST(AudioPump, HandsOnPlanarBlocksTimesTheGain)
{
    test::FakeTaps taps;
    // Guards blocks and planarOk, which the pump's callback writes while the loop below looks at
    // the count.
    std::mutex mutex;
    std::vector<std::pair<int, int>> blocks;  // channels, frames
    bool planarOk = true;
    {
        AudioPump pump(taps, "MA", 10.0f, [&](const float* planar, int channels, int frames) {
            std::lock_guard lock(mutex);
            blocks.emplace_back(channels, frames);
            // Channel c was fed the constant c + 1, so after the gain of 10 the four planes hold
            // 10, 20, 30 and 40. A sample left interleaved or put in the wrong plane clears
            // planarOk.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    planarOk = planarOk && planar[c * frames + i] == float(c + 1) * 10.0f;
        });
        ASSERT_TRUE(taps.tap);
        EXPECT_EQ(taps.tap->channels, 4) << "M and A: two stereo pairs";
        std::vector<float> block(4 * 100);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = float(i % 4 + 1);
        QElapsedTimer waited;
        waited.start();
        // The mix thread's 10 ms blocks, until the pump has handed on some.
        while (waited.elapsed() < 10000) {
            {
                std::lock_guard lock(mutex);
                if (blocks.size() >= 3)
                    break;
            }
            // 100 frames go in per write, so a block of at least 480 frames needs five writes, and
            // three blocks need fifteen.
            taps.tap->ring.write(block.data(), 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The scope above has ended and destroyed the pump, which must have removed its tap by now.
    // From here on the results are read without the lock.
    EXPECT_TRUE(taps.removedTap);
    ASSERT_GE(blocks.size(), 3u);
    for (const auto& [channels, frames] : blocks) {
        EXPECT_EQ(channels, 4);
        EXPECT_GE(frames, 480);
        EXPECT_LE(frames, 4800);
    }
    EXPECT_TRUE(planarOk) << "channel after channel, each sample times 10";
}

TEST(StraightAlpha, OnlyPartlyTransparentPixelsChange)
{
    // 100 * 255 / 200 = 127.5 becomes 127 and 50 * 255 / 200 = 63.75 becomes 63, so fractions are
    // cut off. Colour 255 at alpha 1 would give 65025 and is held at 255. Alpha 0 has no quotient,
    // so that pixel is left alone.
    std::vector<std::uint8_t> pixels{64, 64, 64, 128, 255, 255, 255, 1, 9, 9, 9, 0, 9, 9, 9, 255, 100, 50, 0, 200};
    // Works in place, and the length is in bytes: 20 for these five pixels.
    unpremultiplyBgra(pixels.data(), pixels.size());
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{127, 127, 127, 128, 255, 255, 255, 1, 9, 9, 9, 0, 9, 9, 9, 255, 127,
                                                 63, 0, 200}));
}

}  // namespace
}  // namespace kvn::netout
