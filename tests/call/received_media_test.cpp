// A call's received media step by step, with the call's values: RTP
// headers, the reorder buffer's loss wait on an injected clock, H.264
// depacketizing, playout, Opus.
#include "meetings/call/rtp_header.h"
#include "meetings/call/video_receiver.h"
#include "meetings/media/frame_assembler.h"
#include "meetings/media/opus_decoder.h"
#include "meetings/media/pacing.h"
#include "meetings/media/reorder_buffer.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace kvn::call {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes rtp(std::uint16_t sequence, std::uint32_t timestamp, bool marker, Bytes payload, int payloadType = 102)
{
    Bytes out = {0x80, static_cast<std::uint8_t>((marker ? 0x80 : 0) | payloadType),
                 static_cast<std::uint8_t>(sequence >> 8), static_cast<std::uint8_t>(sequence),
                 static_cast<std::uint8_t>(timestamp >> 24), static_cast<std::uint8_t>(timestamp >> 16),
                 static_cast<std::uint8_t>(timestamp >> 8), static_cast<std::uint8_t>(timestamp), 1, 2, 3, 4};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TEST(CallRtpHeader, LengthsMustHold)
{
    const struct {
        Bytes packet;
        bool accepted;
        std::size_t payloadAt, payloadSize;
    } cases[] = {
        {rtp(1, 2, true, {9, 9}), true, 12, 2},
        {Bytes(11, 0x80), false, 0, 0},
        {[] { Bytes p = rtp(1, 2, false, {9}); p[0] = 0x40; return p; }(), false, 0, 0},  // version 1
        // Two CSRCs, then the payload.
        {[] { Bytes p = rtp(1, 2, false, {1, 1, 1, 1, 2, 2, 2, 2, 7}); p[0] |= 2; return p; }(), true, 20, 1},
        {[] { Bytes p = rtp(1, 2, false, {1, 1, 1}); p[0] |= 2; return p; }(), false, 0, 0},  // CSRCs past the end
        // An extension of one word.
        {[] { Bytes p = rtp(1, 2, false, {0xBE, 0xDE, 0, 1, 5, 5, 5, 5, 8}); p[0] |= 0x10; return p; }(), true, 20, 1},
        {[] { Bytes p = rtp(1, 2, false, {0xBE, 0xDE, 0, 9, 5}); p[0] |= 0x10; return p; }(), false, 0, 0},
        {[] { Bytes p = rtp(1, 2, false, {0xBE, 0xDE}); p[0] |= 0x10; return p; }(), false, 0, 0},
        // Padding of 2, and padding that claims more than the packet.
        {[] { Bytes p = rtp(1, 2, false, {7, 7, 0, 2}); p[0] |= 0x20; return p; }(), true, 12, 2},
        {[] { Bytes p = rtp(1, 2, false, {7, 200}); p[0] |= 0x20; return p; }(), false, 0, 0},
        {[] { Bytes p = rtp(1, 2, false, {7, 7, 7, 5}); p[0] |= 0x20; return p; }(), false, 0, 0},  // into the header
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const auto header = parseRtpHeader(c.packet.data(), c.packet.size());
        ASSERT_EQ(header.has_value(), c.accepted) << "case " << i;
        if (!header)
            continue;
        EXPECT_EQ(header->payload - c.packet.data(), std::ptrdiff_t(c.payloadAt)) << "case " << i;
        EXPECT_EQ(header->payloadLength, c.payloadSize) << "case " << i;
    }
    const Bytes marked = rtp(0xABCD, 0x01020304, true, {1}, 111);
    const auto header = parseRtpHeader(marked.data(), marked.size());
    EXPECT_TRUE(header->marker);
    EXPECT_EQ(header->payloadType, 111);
    EXPECT_EQ(header->sequence, 0xABCD);
    EXPECT_EQ(header->timestamp, 0x01020304u);
}

// The call's one payload type of H.264, its decode thread started at 0.
struct Ordered {
    Ordered() { buffer.beginRound(0); }
    MediaCounters counters;
    std::vector<std::uint16_t> out;
    const telemost::PayloadMap payloads{{{102, "h264"}}, {}};
    telemost::ReorderBuffer buffer{
        "call", counters, [this](const RtpHeader& packet) { out.push_back(packet.sequence); },
        nullptr};
    void push(std::uint16_t sequence, std::int64_t atUs) { buffer.add(rtp(sequence, 0, false, {1}), atUs, payloads); }
};

TEST(CallReorder, WrapAndHolesWaitedFor)
{
    Ordered o;
    for (const std::uint16_t s : {65534, 65535, 0, 1})
        o.push(s, 0);
    EXPECT_EQ(o.out, (std::vector<std::uint16_t>{65534, 65535, 0, 1}));
    // A hole: what follows waits; the missing packet fills it and all go.
    o.push(3, 1000);
    o.push(4, 2000);
    EXPECT_EQ(o.out.size(), 4u);
    o.push(2, 30000);
    EXPECT_EQ(o.out, (std::vector<std::uint16_t>{65534, 65535, 0, 1, 2, 3, 4}));
    EXPECT_EQ(o.counters.recoveredPackets, 1u);
    EXPECT_EQ(o.buffer.lateWaitUs(), 80000);  // 29 ms open: under the estimate
    // Arriving after its place was given up: too late.
    o.push(6, 40000);
    o.buffer.drain(40000 + 300000);
    EXPECT_EQ(o.counters.gapsGivenUp, 1u);
    o.push(5, 400000);
    EXPECT_EQ(o.counters.tooLatePackets, 1u);
    o.push(6, 400001);  // a repeat
    EXPECT_EQ(o.out.back(), 6);
}

TEST(CallReorder, TheLossWaitStaysWithin90And300Ms)
{
    Ordered o;
    EXPECT_EQ(o.buffer.gapLimitUs(), 150000);  // 30 + 1.5 x 80
    // Decays by 10 ms a second down to 40 ms: 90 ms.
    o.buffer.beginRound(60000000);
    EXPECT_EQ(o.buffer.gapLimitUs(), 90000);
    o.push(10, 60000000);
    o.push(12, 60000000);
    o.buffer.drain(60000000 + 89999);
    EXPECT_EQ(o.counters.gapsGivenUp, 0u);
    o.buffer.drain(60000000 + 90000);
    EXPECT_EQ(o.counters.gapsGivenUp, 1u);
    // A hole that stayed open 500 ms before its packet came: 300 ms at most.
    o.push(14, 61000000);
    o.push(13, 61500000);
    EXPECT_EQ(o.buffer.gapLimitUs(), 300000);
    // 3000 waiting: given up at once.
    Ordered full;
    full.push(0, 0);
    for (int s = 2; s <= 3001; ++s)
        full.push(static_cast<std::uint16_t>(s), 1);
    EXPECT_EQ(full.counters.gapsGivenUp, 1u);
    EXPECT_EQ(full.out.size(), 3001u);
}

// Access units as the call's receive chain assembles them from its one
// codec.
struct Units {
    struct Unit {
        Bytes bytes;
        bool damaged = false;
        bool key = false;
    };
    std::vector<Unit> out;
    telemost::FrameAssembler assembler{
        [this](const telemost::FrameAssembler::Units& units, bool damaged, bool keyframe, std::uint32_t) {
            Unit unit{{}, damaged, keyframe};
            for (const auto& part : units)
                unit.bytes.insert(unit.bytes.end(), part.begin(), part.end());
            out.push_back(std::move(unit));
        }};
    void push(const Bytes& packet)
    {
        const auto header = parseRtpHeader(packet.data(), packet.size());
        ASSERT_TRUE(header);
        assembler.add(*header, telemost::VideoCodec::H264);
    }
};

TEST(CallDepacketizer, UnitsAndDamage)
{
    {
        // One unit over three packets: a single NAL, then an IDR in FU-A.
        Units u;
        u.push(rtp(1, 100, false, {0x67, 0x42}));
        u.push(rtp(2, 100, false, {0x7C, 0x85, 0xAA}));
        u.push(rtp(3, 100, true, {0x7C, 0x45, 0xBB}));
        ASSERT_EQ(u.out.size(), 1u);
        EXPECT_EQ(u.out[0].bytes, (Bytes{0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x65, 0xAA, 0xBB}));
        EXPECT_TRUE(u.out[0].key);
        EXPECT_FALSE(u.out[0].damaged);
    }
    {
        // STAP-A with two units, then one whose size runs past the end.
        Units u;
        u.push(rtp(1, 100, true, {0x78, 0, 2, 0x68, 1, 0, 1, 0x06}));
        u.push(rtp(2, 200, true, {0x78, 0, 2, 0x68, 1, 0, 9, 0x06}));
        ASSERT_EQ(u.out.size(), 2u);
        EXPECT_EQ(u.out[0].bytes, (Bytes{0, 0, 0, 1, 0x68, 1, 0, 0, 0, 1, 0x06}));
        EXPECT_FALSE(u.out[0].damaged);
        EXPECT_TRUE(u.out[1].damaged);
    }
    const struct {
        const char* what;
        std::vector<Bytes> packets;
        std::size_t units;
        bool damaged;
    } damaged[] = {
        {"FU-A without its start", {rtp(1, 1, true, {0x7C, 0x45, 0xBB})}, 1, true},
        {"a lost packet inside", {rtp(1, 1, false, {0x61}), rtp(3, 1, true, {0x61})}, 1, true},
        {"a timestamp change without a marker", {rtp(1, 1, false, {0x61}), rtp(2, 2, true, {0x61})}, 2, true},
        {"an unknown NAL type", {rtp(1, 1, true, {0x1E, 0})}, 1, true},
        {"a fragment run cut by the marker", {rtp(1, 1, true, {0x7C, 0x85, 0xAA})}, 1, true},
        {"FU-A shorter than 2 bytes", {rtp(1, 1, true, {0x7C})}, 1, true},
    };
    for (const auto& c : damaged) {
        Units u;
        for (const Bytes& p : c.packets)
            u.push(p);
        ASSERT_EQ(u.out.size(), c.units) << c.what;
        EXPECT_EQ(u.out.front().damaged, c.damaged) << c.what;
    }
    // Padding-only packets between units, on the last timestamp: no unit, no damage.
    {
        Units p;
        p.push(rtp(1, 10, true, {0x65, 1}));
        p.push(rtp(2, 10, false, {}));
        p.push(rtp(3, 10, false, {}));
        p.push(rtp(4, 20, true, {0x61, 2}));
        ASSERT_EQ(p.out.size(), 2u);
        EXPECT_FALSE(p.out[1].damaged);
    }
    // A packet lost before the padding: the next unit may have lost its
    // start, so it is damaged (and a key frame asked for).
    {
        Units p;
        p.push(rtp(1, 10, true, {0x65, 1}));
        p.push(rtp(3, 10, false, {}));
        p.push(rtp(4, 20, true, {0x61, 2}));
        ASSERT_EQ(p.out.size(), 2u);
        EXPECT_TRUE(p.out[1].damaged);
    }
    // The depacketizer alone: an aggregate whose second size runs past it.
    {
        telemost::CodedPicture picture;
        H264Depacketizer depacketizer;
        const Bytes stap = {0x78, 0, 2, 0x67, 1, 0, 9, 0x68};
        depacketizer.add(stap.data(), stap.size(), picture);
        ASSERT_EQ(picture.units().size(), 1u);
        EXPECT_EQ(picture.units()[0], (Bytes{0, 0, 0, 1, 0x67, 1}));
        EXPECT_TRUE(picture.damaged);
    }
    // Two packets of one timestamp, the second with the marker: one whole unit.
    Units u;
    u.push(rtp(5, 9, false, {0x61, 1}));
    u.push(rtp(6, 9, true, {0x61, 2}));
    ASSERT_EQ(u.out.size(), 1u);
    EXPECT_FALSE(u.out[0].damaged);
}

TEST(CallPlayout, ScheduleAndTheThirtyFirstPicture)
{
    telemost::PacingWindow scheduler;
    // Steady transit: the 20 ms of jitter it starts with decays after 2 s
    // of media to the smallest delay, 8 ms.
    const std::int64_t transit = 5000000;
    EXPECT_EQ(scheduler.due(0, transit), transit + 24000);
    std::int64_t due = 0;
    for (int i = 1; i < 100; ++i)
        due = scheduler.due(i * 33333, i * 33333 + transit);
    EXPECT_EQ(due, 99 * 33333 + transit + 8000);
    EXPECT_EQ(scheduler.playoutMs(), 8);
    // One late picture raises the delay by its extra transit.
    due = scheduler.due(100 * 33333, 100 * 33333 + transit + 30000);
    EXPECT_EQ(scheduler.playoutMs(), 34);
    EXPECT_EQ(due, 100 * 33333 + transit + 34000);
    // A clock jump of hours: the window starts again from this picture.
    const std::int64_t now = 200 * 33333 + transit;
    EXPECT_EQ(scheduler.due(3600000000LL * 5, now), now + 8000);

    telemost::PacedQueue queue;
    int dropped = 0;
    for (int i = 0; i < 31; ++i)
        dropped += queue.insert({1000 - i, 0, nullptr}) ? 1 : 0;
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(queue.size(), 30u);
    EXPECT_EQ(queue.front().dueUs, 970);  // sorted by due time
}

TEST(CallOpus, MonoArrivesAsStereoGarbageGivesNothing)
{
    // One 20 ms mono Opus packet from FFmpeg's encoder.
    const AVCodec* codec = avcodec_find_encoder_by_name("libopus");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_OPUS);
    ASSERT_NE(codec, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->sample_rate = 48000;
    av_channel_layout_default(&encoder->ch_layout, 1);
    encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    encoder->bit_rate = 64000;
    encoder->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    ASSERT_EQ(avcodec_open2(encoder, codec, nullptr), 0);
    AVFrame* frame = av_frame_alloc();
    frame->nb_samples = encoder->frame_size > 0 ? encoder->frame_size : 960;
    frame->format = encoder->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    telemost::OpusDecoder decoder;
    int frames = 0;
    bool stereo = true;
    AVPacket* packet = av_packet_alloc();
    for (int round = 0; round < 10; ++round) {
        av_frame_make_writable(frame);
        for (int i = 0; i < frame->nb_samples; ++i) {
            const float v = 0.5f * std::sin(2 * 3.14159265f * 1000.0f * float(round * frame->nb_samples + i) / 48000.0f);
            if (frame->format == AV_SAMPLE_FMT_FLT)
                reinterpret_cast<float*>(frame->data[0])[i] = v;
            else
                reinterpret_cast<std::int16_t*>(frame->data[0])[i] = std::int16_t(v * 32767);
        }
        frame->pts = round * frame->nb_samples;
        ASSERT_EQ(avcodec_send_frame(encoder, frame), 0);
        while (avcodec_receive_packet(encoder, packet) == 0) {
            decoder.decode(packet->data, std::size_t(packet->size), [&](const float* samples, std::size_t count) {
                frames += int(count);
                for (std::size_t i = 0; i < count; ++i)
                    stereo = stereo && samples[2 * i] == samples[2 * i + 1];
            });
            av_packet_unref(packet);
        }
    }
    EXPECT_GT(frames, 4800);
    EXPECT_TRUE(stereo);
    const std::uint8_t garbage[] = {0xFF, 0xFF, 0xFF, 0x00, 0x13};
    int after = 0;
    decoder.decode(garbage, sizeof garbage, [&](const float*, std::size_t count) { after += int(count); });
    decoder.decode(garbage, 0, [&](const float*, std::size_t count) { after += int(count); });
    EXPECT_LE(after, 960 * 2);  // a lost-looking packet may conceal; never a crash
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
}

}  // namespace
}  // namespace kvn::call

namespace kvn::call {
namespace {

// A burst of 10,000 packets (lying headers, foreign payload types, size
// fields past their ends among them) on the real receiver's threads:
// the queue keeps its bound and nothing is shown or broken.
TEST(CallVideoReceiver, ABurstOfGarbageIsBoundedAndHarmless)
{
    MediaCounters counters;
    std::atomic<int> shown{0};
    VideoReceiver::Hooks hooks;
    hooks.requestKeyframe = [] { return false; };
    hooks.deliver = [&](FramePtr) { ++shown; };
    VideoReceiver receiver(counters, hooks);
    receiver.setPayloadType(102);
    for (int i = 0; i < 10000; ++i) {
        Bytes packet = rtp(static_cast<std::uint16_t>(i * 7919), std::uint32_t(i) * 3000, i % 3 == 0,
                           {0x78, 0xFF, 0xFF, std::uint8_t(i), 0x7C, 0x05}, i % 5 == 0 ? 96 : 102);
        if (i % 11 == 0)
            packet[0] |= 0x0F;  // CSRCs past the end
        receiver.queueVideoPacket(rtc::binary(reinterpret_cast<const std::byte*>(packet.data()),
                                         reinterpret_cast<const std::byte*>(packet.data() + packet.size())));
    }
    std::atomic<bool> closed{false};
    std::thread decode([&] { receiver.videoDecodeLoop(closed); });
    std::thread present([&] { receiver.presentLoop(closed); });
    // One pass takes the whole queue: once anything was counted, it all was.
    for (int i = 0; i < 2000 && counters.videoPackets.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    closed = true;
    receiver.wake();
    decode.join();
    present.join();
    EXPECT_GT(counters.videoPackets.load(), 0u);
    EXPECT_LE(counters.videoPackets.load(), VideoReceiver::kMaxQueuedPackets + 1);
    EXPECT_EQ(shown.load(), 0);
    EXPECT_EQ(counters.framesDecoded.load(), 0u);
}

}  // namespace
}  // namespace kvn::call
