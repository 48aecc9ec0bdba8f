// The return encoder's decisions on injected times (the rate under loss,
// live changes and reopens, forced key frames), its options, and the real
// encoders of this FFmpeg build: H.264 after the hardware ones fail, Opus,
// and what the return sound takes from its tap.
#include "audio/audio_tap.h"
#include "audio/return_tap.h"
#include "meetings/call/return_audio.h"
#include "meetings/call/return_encoder.h"
#include "meetings/media/opus_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

namespace kvn::call {
namespace {

constexpr std::int64_t kSecond = 1000000;
// The controller works in whole percent: 52 * 100 / 256 is 20 after rounding down.
constexpr int kTwentyPercent = 52;  // of 256

// The call's rate on the media layer's controller: one picture at `now`
// with the call's rate and, when `report` moved, a new report.
struct CallRate {
    telemost::RateController rate{kCallRateRules};
    std::int64_t lastReport = 0;
    int step(std::int64_t now, int returnKbps, std::int64_t report, int fraction)
    {
        const bool reported = report != lastReport;
        lastReport = report;
        return rate.step(returnKbps, reported, fraction * 100 / 256, now);
    }
};

TEST(ReturnRate, LossLowersTheRateAndItClimbsBack)
{
    CallRate rate;
    std::int64_t now = 100 * kSecond;
    EXPECT_EQ(rate.step(now, 2000, 0, 0), 2000);
    EXPECT_TRUE(rate.rate.targetChanged());
    // A report of 20 % loss every 200 ms for 1.6 s, pictures in between.
    std::vector<int> targets;
    for (int report = 1; report <= 8; ++report) {
        now += 200000;
        // The first report cuts 2000 by a fifth to 1600. The next cut has to wait until more than
        // a second has passed: report 6 comes exactly 1.0 s after the first and changes nothing,
        // report 7 at 1.2 s gives 1280.
        targets.push_back(rate.step(now, 2000, now, kTwentyPercent));
        EXPECT_FALSE(rate.rate.targetChanged());
        rate.step(now + 33000, 2000, now, kTwentyPercent);  // the same report again changes nothing
    }
    EXPECT_EQ(targets, (std::vector<int>{1600, 1600, 1600, 1600, 1600, 1600, 1280, 1280}));
    // Without loss it climbs a tenth plus 1 every 4 s, up to the configured rate.
    std::vector<std::pair<int, std::int64_t>> climbs;
    const std::int64_t lossEnded = now;
    // 900 pictures are about 30 s, while the five climbs take about 20 s. The remaining time shows
    // that the rate stays at the configured 2000.
    for (int picture = 0; picture < 30 * 30; ++picture) {
        now += 33333;
        const int before = rate.rate.current();
        if (rate.step(now, 2000, lossEnded, kTwentyPercent) != before)
            climbs.push_back({rate.rate.current(), now});
    }
    ASSERT_EQ(climbs.size(), 5u);
    // Whole-number steps: 1280 + 128 + 1 = 1409, then 1550, 1706 and 1877. The last would be 1877
    // + 187 + 1 = 2065 and is capped at 2000.
    const int expected[] = {1409, 1550, 1706, 1877, 2000};
    for (std::size_t i = 0; i < climbs.size(); ++i) {
        EXPECT_EQ(climbs[i].first, expected[i]);
        // The first climb is timed from the last lossy report, not from the last cut, and each
        // later one from the climb before it.
        const std::int64_t since = climbs[i].second - (i == 0 ? lossEnded : climbs[i - 1].second);
        EXPECT_GT(since, 4 * kSecond);
        // The rate changes on a picture, so a climb can be late by up to one picture, 33.3 ms,
        // which the 40 ms allow for.
        EXPECT_LT(since, 4 * kSecond + 40000);
    }
}

TEST(ReturnRate, FloorHoldAndTheOperatorsRate)
{
    CallRate rate;
    std::int64_t now = 100 * kSecond;
    rate.step(now, 2000, 0, 0);
    for (int report = 1; report <= 30; ++report) {
        // 1.1 s between reports lets every one of them lower the rate, so 30 are ample to reach
        // the floor.
        now += 1100000;
        rate.step(now, 2000, now, 255);
    }
    EXPECT_EQ(rate.rate.current(), 333);  // configured / 6
    // The floor is not simply a sixth: 600 / 6 would be 100, but the rate stops at 150, the lowest
    // it goes for a small configured rate.
    rate.step(now, 600, now, 255);
    for (int report = 1; report <= 30; ++report) {
        now += 1100000;
        rate.step(now, 600, now, 255);
    }
    EXPECT_EQ(rate.rate.current(), 150);
    // 3 % to 10 % holds the rate: no climb while such reports come.
    for (int report = 1; report <= 10; ++report) {
        // Ten seconds would be enough for two climbs if these reports did not hold the rate.
        now += 1000000;
        rate.step(now, 600, now, 20);  // 7 %
    }
    EXPECT_EQ(rate.rate.current(), 150);
    // The operator's new rate wins at once.
    EXPECT_EQ(rate.step(now + 1, 3000, now, 20), 3000);
    EXPECT_TRUE(rate.rate.targetChanged());
}

TEST(ReturnEncoderManagement, LiveChangesAndReopens)
{
    using telemost::EncoderAction;
    using telemost::EncoderShape;
    const std::int64_t now = 100 * kSecond;
    const std::int64_t recent = now - kSecond;
    const std::int64_t longAgo = now - 4 * kSecond;
    // The second field marks an encoder whose rate cannot change while it is open, derived from
    // the name as the real encoders do it.
    const auto shape = [](const char* name, int kbps) {
        return EncoderShape{true, !takesLiveRate(name), 1280, 720, 30, kbps};
    };
    // An encoder that takes a live rate follows each change at once. A fixed one has to be
    // reopened, so it waits: 1200 to 1100 is too small a step even after 4 s, and 1200 to 960 is
    // large enough but refused 1 s after the last open. Two rows skip a limit: the operator's
    // change ignores the time, and 1877 to 2000 is a small step that still counts because it
    // restores the configured rate.
    const struct {
        const char* what;
        EncoderShape encoder;
        int width, fps, kbps, configured;
        bool operatorChanged;
        std::int64_t lastOpen;
        EncoderAction action;
    } cases[] = {
        {"none open", EncoderShape{}, 1280, 30, 1200, 1200, false, recent, EncoderAction::Reopen},
        {"same", shape("libx264", 1200), 1280, 30, 1200, 1200, false, recent, EncoderAction::Keep},
        {"x264 new rate", shape("libx264", 1200), 1280, 30, 960, 1200, false, recent, EncoderAction::LiveRate},
        {"nvenc new rate", shape("h264_nvenc", 1200), 1280, 30, 960, 1200, false, recent, EncoderAction::LiveRate},
        {"new size", shape("libx264", 1200), 1920, 30, 1200, 1200, false, recent, EncoderAction::Reopen},
        {"new fps", shape("libx264", 1200), 1280, 25, 1200, 1200, false, recent, EncoderAction::Reopen},
        {"operator", shape("h264_qsv", 1280), 1280, 30, 3000, 3000, true, recent, EncoderAction::Reopen},
        {"small step", shape("h264_qsv", 1200), 1280, 30, 1100, 1200, false, longAgo, EncoderAction::Keep},
        {"large step soon", shape("h264_qsv", 1200), 1280, 30, 960, 1200, false, recent, EncoderAction::Keep},
        {"large step", shape("h264_qsv", 1200), 1280, 30, 960, 2000, false, longAgo, EncoderAction::Reopen},
        {"back to configured", shape("h264_qsv", 1877), 1280, 30, 2000, 2000, false, longAgo, EncoderAction::Reopen},
    };
    for (const auto& c : cases)
        EXPECT_EQ(telemost::encoderAction(c.encoder, c.width, c.width * 9 / 16, c.fps, c.kbps, c.configured,
                                          c.operatorChanged, now, c.lastOpen),
                  c.action)
            << c.what;
}

TEST(ReturnEncoderManagement, ForcedKeyFramesAreAQuarterSecondApart)
{
    // Requests at 0 and 100 ms, pictures every 33 ms from 10 ms on.
    telemost::KeyframeGate gate(kCallKeySpacingUs);
    bool wanted = false;
    std::vector<std::int64_t> forced;
    for (std::int64_t t = 0; t < 600000; t += 1000) {
        const std::int64_t now = 10 * kSecond + t;
        if (t == 0 || t == 100000)
            wanted = true;
        // A request stays wanted until a picture may carry it. The first goes out with the picture
        // at 10 ms; the one made at 100 ms has to wait until 260 ms, and the next picture after
        // that is at 274 ms.
        if (t % 33000 == 10000 && gate.take(wanted, now)) {
            wanted = false;
            forced.push_back(t);
        }
    }
    EXPECT_EQ(forced, (std::vector<std::int64_t>{10000, 274000}));
}

TEST(ReturnEncoderOptions, EncodersAndTheirOptions)
{
    EXPECT_EQ(h264EncoderOptions("libx264", 1920, 1080).at("preset"), "superfast");
    EXPECT_EQ(h264EncoderOptions("libx264", 1280, 720).at("preset"), "veryfast");
    EXPECT_EQ(h264EncoderOptions("libx264", 1280, 720),
              (std::map<std::string, std::string>{
                  {"forced-idr", "1"}, {"preset", "veryfast"}, {"profile", "baseline"}, {"tune", "zerolatency"}}));
    // FFmpeg spells this option with an underscore for QSV and with a hyphen for libx264. Option
    // names are matched exactly, so the two must not be unified.
    EXPECT_EQ(h264EncoderOptions("h264_qsv", 1920, 1080).at("forced_idr"), "1");
    EXPECT_EQ(h264EncoderOptions("h264_nvenc", 1920, 1080).at("preset"), "p3");
    EXPECT_TRUE(h264EncoderOptions("mpeg4", 640, 360).empty());
    EXPECT_TRUE(takesLiveRate("libx264"));
    EXPECT_FALSE(takesLiveRate("h264_qsv"));
    // Hardware first, in the fixed order; this build has no AMF or Media Foundation.
    const std::vector<std::string> names = h264EncoderNames();
    ASSERT_FALSE(names.empty());
    // The software encoder comes last, as the fallback when no hardware encoder opens.
    EXPECT_EQ(names.back(), "libx264");
    if (names.size() > 1)
        EXPECT_EQ(names.front(), "h264_nvenc");
}

// The NAL unit types of an Annex B access unit.
std::vector<int> nalTypes(const std::uint8_t* data, int size)
{
    std::vector<int> types;
    // Looks for the start code 00 00 01, which also ends the four-byte form. The type is the low
    // five bits of the byte after it: 0x67 gives 7, a sequence parameter set, and 0x65 gives 5, an
    // IDR slice. The bound keeps that byte inside the data.
    for (int i = 0; i + 3 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            types.push_back(data[i + 3] & 0x1F);
            i += 3;
        }
    return types;
}

TEST(ReturnEncoder, OpensTheFirstThatWorksAndForcesAnIdr)
{
    EncoderState encoder;
    std::string error;
    ASSERT_TRUE(call::openH264Encoder(encoder, 640, 360, 30, 800, error)) << error;
    EXPECT_EQ(encoder.name, "libx264");  // the hardware encoders listed here do not open
    EXPECT_TRUE(encoder.nv12Input);
    EXPECT_FALSE(encoder.fixedRate);
    EXPECT_EQ(encoder.shape().kbps, 800);
    // Ten seconds at 30 pictures a second: regular key frames are rare, because a receiver that
    // needs one gets it forced.
    EXPECT_EQ(encoder.context->gop_size, 300);
    EXPECT_EQ(encoder.context->keyint_min, 30);

    ReturnPicture picture;
    picture.width = 640;
    picture.height = 360;
    // 8-bit 4:2:0 takes one and a half bytes per pixel, 345600 here. A picture with fewer must be
    // refused, or the copy would read past its end.
    picture.pixels.assign(640 * 360 * 3 / 2, 128);
    ASSERT_TRUE(telemost::fillEncoderFrame(encoder, picture));
    picture.pixels.resize(100);
    EXPECT_FALSE(telemost::fillEncoderFrame(encoder, picture));  // short
    picture.pixels.assign(640 * 360 * 3 / 2, 128);
    std::vector<std::vector<int>> units;
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(telemost::fillEncoderFrame(encoder, picture));
        encoder.frame->pts = n * 3000;
        encoder.frame->pict_type = n == 2 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        ASSERT_GE(avcodec_send_frame(encoder.context, encoder.frame), 0);
        // Runs until the encoder has nothing ready. With zerolatency each picture yields its
        // packet at once, so three units are there without a flush.
        while (avcodec_receive_packet(encoder.context, encoder.packet) >= 0) {
            units.push_back(nalTypes(encoder.packet->data, encoder.packet->size));
            av_packet_unref(encoder.packet);
        }
    }
    // Three access units, the first and the forced one IDRs with their parameter sets.
    const auto holds = [](const std::vector<int>& unit, int type) {
        return std::find(unit.begin(), unit.end(), type) != unit.end();
    };
    ASSERT_EQ(units.size(), 3u);
    EXPECT_TRUE(holds(units[0], 5) && holds(units[0], 7));
    EXPECT_FALSE(holds(units[1], 5));
    EXPECT_TRUE(holds(units[2], 5) && holds(units[2], 7));
    telemost::setLiveRate(encoder, 600);
    EXPECT_EQ(encoder.context->bit_rate, 600000);
    // The buffer follows the rate at half a second's worth, 300000 bits for 600 kbit/s; changing
    // the rate alone would leave the old buffer size in force.
    EXPECT_EQ(encoder.context->rc_buffer_size, 300000);
}

TEST(ReturnAudio, OpusAndWhatTheTapGives)
{
    telemost::OpusEncoder encoder;
    ASSERT_TRUE(encoder.open());
    EXPECT_EQ(encoder.name(), "libopus");
    EXPECT_EQ(encoder.frameSize(), 960);
    // 960 samples per channel are 20 ms at 48 kHz, and two interleaved channels make 1920 floats.
    std::vector<float> tone(960 * 2, 0.25f);
    int packets = 0;
    for (int n = 0; n < 4; ++n)
        encoder.encode(tone.data(), n * 960, [&](const std::uint8_t*, int size) { packets += size > 0; });
    // Three of four is enough, which leaves room for the encoder to hold a frame back.
    EXPECT_GE(packets, 3);

    AudioTap mono("mm:k:M", 1);
    std::vector<float> samples(12000);
    // A ramp, so that each value tells its own position and the test can see which part of the
    // ring was kept.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i);
    mono.ring.write(samples.data(), samples.size());
    std::vector<float> pending;
    const auto pass = makeReturnTapPass();
    drainReturnTap(mono, *pass, pending);  // 250 ms waiting: the newest 40 ms kept
    ASSERT_EQ(pending.size(), 1920u * 2);
    // 40 ms at 48 kHz are 1920 samples, so the kept part starts at 12000 - 1920 = 10080. The older
    // sound is thrown away to keep the delay short, and each mono sample is written to both left
    // and right.
    EXPECT_EQ(pending[0], 12000.0f - 1920);
    EXPECT_EQ(pending[1], pending[0]);
    EXPECT_EQ(pending.back(), 11999.0f);
    // Draining adds to `pending` and does not clear it: the size stays as it was when nothing new
    // has arrived, and the caller removes what it has used.
    drainReturnTap(mono, *pass, pending);
    EXPECT_EQ(pending.size(), 1920u * 2);  // nothing new

    AudioTap stereo("mm:k:A", 4);
    const float frame[] = {0.1f, 0.2f, 0.3f, 0.4f};
    // The count is in frames, so 1 writes all four values. Of a tap with more than two channels,
    // the first two become left and right and the others are left out, not mixed in.
    stereo.ring.write(frame, 1);
    pending.clear();
    drainReturnTap(stereo, *pass, pending);
    EXPECT_EQ(pending, (std::vector<float>{0.1f, 0.2f}));
}

}  // namespace
}  // namespace kvn::call
