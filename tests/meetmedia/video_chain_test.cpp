// The receive chain's decoder choice: a codec whose decoder is missing or
// does not open is tried once per generation and payload map, not for
// every packet, and is reported as not opened; the codecs that open are
// still switched to.
#include "meetings/media/video_chain.h"
#include "event_wait.h"
#include "rtp_builder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace kvn::telemost {
namespace {

using Attempt = std::pair<std::string, bool>;
using Attempts = std::vector<Attempt>;

class DecoderChoice : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        VideoChain::Calls calls;
        calls.decoderFor = [this](const std::string& codec, bool opened) {
            {
                std::lock_guard lock(mutex);
                attempts.emplace_back(codec, opened);
            }
            events.changed();
        };
        // H.264 has no decoder here ("missing"), or one that cannot open (an
        // encoder without a picture size, "unopenable"); VP8 and VP9 are FFmpeg's.
        const bool missing = std::string(GetParam()) == "missing";
        calls.findDecoder = [missing](const std::string& codec) -> const AVCodec* {
            if (codec == "h264")
                return missing ? nullptr : avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
            return avcodec_find_decoder(codec == "vp8" ? AV_CODEC_ID_VP8 : AV_CODEC_ID_VP9);
        };
        chain = std::make_unique<VideoChain>("cam", 1, counts, std::move(calls), steadyClock());
        chain->setPayloads(kMap);
        chain->reset(0, true);
        loop = std::thread([this] { chain->decodeLoop(stop); });
    }
    void TearDown() override
    {
        stop = true;
        chain->wake();
        loop.join();
    }
    // `count` packets of `type`, then one of `last`; what was tried for them.
    Attempts send(int type, int count, int last, const Attempt& lastAttempt)
    {
        for (int i = 0; i <= count; ++i, ++sequence) {
            const auto packet = test::rtpPacket({.payloadType = uint8_t(i < count ? type : last),
                                                 .marker = true,
                                                 .sequence = sequence,
                                                 .timestamp = uint32_t(3000 * sequence)},
                                                {0x10, 0x00, 0x9d, 0x01, 0x2a});
            chain->queuePacket(packet.data(), packet.size());
        }
        EXPECT_TRUE(events.waitFor([&] {
            std::lock_guard lock(mutex);
            return !attempts.empty() && attempts.back() == lastAttempt;
        })) << "no attempt for the last packet";
        std::lock_guard lock(mutex);
        return std::exchange(attempts, {});
    }

    const PayloadMap kMap{{{96, "h264"}, {98, "vp8"}, {99, "vp9"}}, {}};
    VideoCounts counts;
    std::unique_ptr<VideoChain> chain;
    std::atomic<bool> stop{false};
    std::thread loop;
    test::Events events;
    std::mutex mutex;
    Attempts attempts;
    uint16_t sequence = 1;
};

TEST_P(DecoderChoice, AFailedCodecIsTriedOncePerGenerationAndMap)
{
    EXPECT_EQ(send(96, 10, 98, {"vp8", true}), (Attempts{{"h264", false}, {"vp8", true}}))
        << "ten H.264 packets, one attempt reported as failed";
    EXPECT_EQ(send(96, 5, 99, {"vp9", true}), (Attempts{{"vp9", true}})) << "H.264 not tried again";

    PayloadMap more = kMap;
    more.codecs[100] = "h264";
    chain->setPayloads(more);
    EXPECT_EQ(send(96, 3, 98, {"vp8", true}), (Attempts{{"h264", false}, {"vp8", true}})) << "a new payload map";
    chain->setPayloads(more);
    EXPECT_EQ(send(96, 3, 99, {"vp9", true}), (Attempts{{"vp9", true}})) << "the same map again";

    chain->reset(1, true);
    EXPECT_EQ(send(96, 3, 98, {"vp8", true}), (Attempts{{"h264", false}, {"vp8", true}})) << "a new generation";
}

INSTANTIATE_TEST_SUITE_P(Decoders, DecoderChoice, ::testing::Values("missing", "unopenable"));

}  // namespace
}  // namespace kvn::telemost
