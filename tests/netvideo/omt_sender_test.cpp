// The OMT sender over the stand-in library, received as a program would:
// the picture's codec, flags, rate and time; straight alpha from
// premultiplied; the bandwidth from the second statistics call; the sound's
// blocks and their timestamps; a sender the library refuses.
#include "devices/netvideo/omt_sender.h"

#include "devices/netvideo/net_sender.h"
#include "devices/netvideo/omt_lib.h"
#include "outputs/clock.h"
#include "fake_taps.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace kvn::netout {
namespace {


class OmtSenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KVN_NETSIM_DIR", QFile::encodeName(test::freshFolder("omt-sender")).constData(), 1);
        lib = loader.load();
        // A fatal failure in SetUp skips the test body, so the tests use lib unchecked. TearDown
        // still runs, but receiver is then null and lib is not touched.
        ASSERT_TRUE(lib);
    }
    void TearDown() override
    {
        if (receiver)
            lib->receive_destroy(receiver);
        // Cleared here and not in the test that sets it, so that a test ended early by an
        // assertion does not leave the next one with a refusing library.
        unsetenv("KVN_NETSIM_FAIL");
        unsetenv("KVN_NETSIM_DIR");
    }

    // The bytes are copied out because frame.Data still points into the library's memory; look at
    // bytes, not at frame.Data, once receive() has returned.
    struct Received {
        omt::MediaFrame frame;
        std::vector<std::uint8_t> bytes;
    };
    // The first frame of `type` within 10 s; `picture` (when given) is
    // submitted before each wait: the first ones go before the receiver is
    // connected.
    Received receive(Sender* sender, const Frame* picture, int type)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            // The sound test passes null for both sender and picture: it only listens, since its
            // sender is fed through the tap.
            if (picture) {
                Frame copy;
                copy.pixels = picture->pixels;
                copy.width = picture->width;
                copy.height = picture->height;
                copy.format = picture->format;
                // Each copy gets a fresh time, so repeated submissions of one picture count as
                // successive pictures and not as the same moment again.
                copy.ptsUs = nowUs();
                sender->submit(copy);
            }
            // Waits 100 ms at most, so a picture is submitted again about ten times a second while
            // nothing comes. Null and frames of another type just lead to the next turn.
            const omt::MediaFrame* got = lib->receive(receiver, type, 100);
            if (got && got->Type == type) {
                const auto* data = static_cast<const std::uint8_t*>(got->Data);
                return {*got, std::vector<std::uint8_t>(data, data + got->DataLength)};
            }
        }
        // This failure is not fatal: the caller goes on with an empty frame, and its own
        // expectations then fail too.
        ADD_FAILURE() << "no frame of type " << type;
        return {};
    }
    void connect(const char* name) { receiver = lib->receive_create(name, 7, 1, 0); }
    static Frame picture(CaptureFormat format, int width, int height, std::vector<std::uint8_t> pixels)
    {
        Frame frame;
        frame.width = width;
        frame.height = height;
        frame.format = format;
        frame.pixels = std::move(pixels);
        return frame;
    }

    omt::Loader loader{[] { return std::vector<std::string>{QFileInfo(KVN_NETSIM_OMT).absolutePath().toStdString()}; }};
    const omt::Lib* lib = nullptr;
    omt::receive_t* receiver = nullptr;
};

TEST_F(OmtSenderTest, PicturesGoWithTheirCodecFlagsRateAndTime)
{
    std::unique_ptr<Sender> sender = makeOmtSender(lib, {.key = "out0", .name = "Kavren - OMT Test", .quality = "High"}, nullptr);
    ASSERT_TRUE(sender->isOpen());
    connect("Kavren - OMT Test");
    ASSERT_TRUE(receiver);

    sender->setFrameRate(25, 2, false);
    // UYVY takes 2 bytes a pixel: 8 pixels make the stride of 16, and 4 lines make the 64 bytes.
    const Frame uyvy = picture(CaptureFormat::Uyvy, 8, 4, std::vector<std::uint8_t>(64, 0x80));
    const Received first = receive(sender.get(), &uyvy, omt::FrameVideo);
    EXPECT_EQ(std::tuple(first.frame.Codec, first.frame.Width, first.frame.Height, first.frame.Stride, first.frame.Flags),
              std::tuple(omt::codecs::UYVY, 8, 4, 16, 0));
    EXPECT_EQ(std::tuple(first.frame.FrameRateN, first.frame.FrameRateD, first.frame.ColorSpace), std::tuple(25, 2, 709));
    EXPECT_GT(first.frame.Timestamp, 0) << "in 100 ns since the sender was made";
    // 20 s in units of 100 ns, which leaves room for the 10 s that receive() may wait.
    EXPECT_LT(first.frame.Timestamp, 20 * 10000000LL);

    // Premultiplied BGRA with straight alpha: 100, 50, 25 at alpha 128
    // become 199, 99, 49; clear and opaque pixels stay.
    const std::vector<std::uint8_t> premultiplied{100, 50, 25, 128, 10, 20, 30, 0, 200, 100, 50, 255, 1, 2, 3, 4};
    sender->setFrameRate(30000, 1001, true);
    const Frame straight = picture(CaptureFormat::Bgra, 2, 2, premultiplied);
    Received second = receive(sender.get(), &straight, omt::FrameVideo);
    // UYVY pictures submitted earlier may still be on their way, so up to 20 more frames are taken
    // until the first BGRA one.
    for (int i = 0; i < 20 && second.frame.Codec != omt::codecs::BGRA; ++i)
        second = receive(sender.get(), &straight, omt::FrameVideo);
    EXPECT_EQ(std::tuple(second.frame.Flags, second.frame.Stride, second.frame.FrameRateN), std::tuple(2, 8, 30000));
    // The division cuts off and does not round: at alpha 128, 50 becomes 50 * 255 / 128 = 99.6, so
    // 99; at alpha 4, the values 1, 2, 3 become 63, 127, 191.
    EXPECT_EQ(second.bytes, (std::vector<std::uint8_t>{199, 99, 49, 128, 10, 20, 30, 0, 200, 100, 50, 255, 63, 127, 191, 4}));
    sender->setFrameRate(30000, 1001, false);
    Received third = receive(sender.get(), &straight, omt::FrameVideo);
    // Both kinds of picture are BGRA here, so the flags and not the codec tell when the first one
    // sent after the switch has arrived.
    for (int i = 0; i < 20 && third.frame.Flags != 6; ++i)
        third = receive(sender.get(), &straight, omt::FrameVideo);
    EXPECT_EQ(third.bytes, premultiplied) << "premultiplied pictures go as they are";

    Sender::Stats before = sender->stats();
    EXPECT_EQ(before.kbps, -1.0) << "the first call knows no bandwidth";
    // The receiver's second lane says what it wants on the runtime's own
    // threads, maybe after its pictures came on the first.
    for (int i = 0; i < 200 && before.connections != 1; ++i) {
        QThread::msleep(10);
        before.connections = sender->stats().connections;
    }
    EXPECT_EQ(before.connections, 1);
    // Sends at least one more picture after the polling above, so that there are new bytes for the
    // next bandwidth figure.
    receive(sender.get(), &uyvy, omt::FrameVideo);
    const Sender::Stats after = sender->stats();
    EXPECT_GT(after.kbps, 0.0) << "bytes x 8 over the microseconds since the first call";
    EXPECT_GE(after.frames, 3);
    EXPECT_GE(after.dropped, 0);
}

TEST_F(OmtSenderTest, SoundGoesInBlocksOfTenToAHundredMillisecondsStampedBySamples)
{
    test::FakeTaps taps;
    std::unique_ptr<Sender> sender =
        makeOmtSender(lib, {.key = "bus:M", .name = "Kavren - OMT Sound", .audioSource = "Master", .video = false}, &taps);
    ASSERT_TRUE(sender->isOpen() && taps.tap);
    EXPECT_FALSE(sender->hasVideo());
    connect("Kavren - OMT Sound");
    QElapsedTimer waited;
    waited.start();
    // Sound written before the receiver is connected could be missed, and the block sizes checked
    // below would no longer add up.
    while (sender->stats().connections < 1 && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    std::vector<float> samples(2 * 6000, 0.25f);
    // The ring counts frames of two floats: 300 frames at 48 kHz are 6.25 ms, short of the 480
    // that make 10 ms. The pause after it gives the sender time to send them too early, if it
    // would.
    taps.tap->ring.write(samples.data(), 300);  // below 10 ms: stays
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // With the 300 left waiting this makes 6000 frames: one full block of 4800 (100 ms), then the
    // remaining 1200 (25 ms).
    taps.tap->ring.write(samples.data(), 5700);
    const Received first = receive(nullptr, nullptr, omt::FrameAudio);
    const Received second = receive(nullptr, nullptr, omt::FrameAudio);
    EXPECT_EQ(std::tuple(first.frame.Codec, first.frame.SampleRate, first.frame.Channels), std::tuple(omt::codecs::FPA1, 48000, 2));
    EXPECT_EQ(std::pair(first.frame.SamplesPerChannel, second.frame.SamplesPerChannel), std::pair(4800, 1200));
    // 4800 samples are 100 ms, or 1000000 units of 100 ns. The distance must be exact, which holds
    // only when the stamps follow the sample count and not the time of sending.
    EXPECT_EQ(second.frame.Timestamp - first.frame.Timestamp, 4800LL * 10000000 / 48000);
    // The tap has to be given back by the sender's destruction, so the sender goes first, while
    // taps still lives.
    sender.reset();
    EXPECT_TRUE(taps.removedTap);
}

TEST_F(OmtSenderTest, ARefusedSenderIsClosedAndKnowsNothing)
{
    setenv("KVN_NETSIM_FAIL", "send_create", 1);
    // A refusal still gives an object, not null; isOpen() is what tells the caller.
    std::unique_ptr<Sender> sender = makeOmtSender(lib, {.key = "out0", .name = "Kavren - Refused"}, nullptr);
    EXPECT_FALSE(sender->isOpen());
    const Sender::Stats stats = sender->stats();
    // -1 stands for unknown in each figure, as distinct from a sender that is open and has sent 0
    // frames.
    EXPECT_EQ(std::tuple(stats.kbps, stats.frames, stats.dropped, stats.connections), std::tuple(-1.0, -1, -1, -1));
}

}  // namespace
}  // namespace kvn::netout
