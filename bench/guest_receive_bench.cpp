// A guest's receive path per 720p30 picture, all of it but the decoder
// (FFmpeg's, measured beside ffmpeg by receive_path_bench.cpp): each RTP
// packet of ten seconds of 720p30 H.264 (bench/h264_rtp_stream.h) as the
// transport hands it on decrypted, through the connection's router, the
// video track's chain as a call builds it (the receive feedback with its
// NACKs, the NACK requester) and the call's receive queue; then the receive
// thread's ordering and assembly into coded pictures. CPU time per picture,
// the smaller of five rounds. The same source builds against an earlier
// tree (it picks each step's form by what the tree has), for the figure
// beside the code it replaced; that tree's transport read every header
// twice more, which is left out of its figure.
#include "bench/h264_rtp_stream.h"
#include "bench/keyframe_hooks.h"
#include "meetings/call/media_counters.h"
#include "meetings/call/nack_requester.h"
#include "meetings/call/video_receiver.h"
#include "meetings/media/frame_assembler.h"
#include "meetings/media/reorder_buffer.h"
#include "platform/rtc/impl/media_router.h"
#include "platform/rtc/impl/track_state.h"
#include "platform/rtc/rtc.h"
#include "smoke_run.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace {

using namespace kvn;

const int kSeconds = bench::smokeOr(10, 2);
const int kRounds = bench::smokeOr(5, 1);

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Where the track's sends go: nowhere (the bench's NACKs, reports).
class Nowhere : public rtc::detail::PacketSink {
public:
    bool sendPacket(const rtc::message_ptr&) override { return true; }
    void trackChanged() override {}
    size_t mtu() const override { return 1200; }
};

template <typename Session>
std::shared_ptr<Session> receiveFeedback()
{
    if constexpr (requires { typename Session::Settings; })
        return std::make_shared<Session>(typename Session::Settings{.nacks = true});
    else
        return std::make_shared<Session>();
}

template <typename Requester, typename Session>
std::shared_ptr<Requester> nackRequester(const std::shared_ptr<Session>& feedback)
{
    if constexpr (std::is_constructible_v<Requester, std::shared_ptr<const Session>, int>)
        return std::make_shared<Requester>(feedback, 0);
    else
        return std::make_shared<Requester>(0);
}

// What the receive thread does with a queued packet before decoding.
template <typename Order>
Order ordering(call::MediaCounters& counters, telemost::FrameAssembler& assembler)
{
    if constexpr (std::is_invocable_v<typename Order::HandOn, const telemost::RtpInfo&>)
        return Order("bench", counters, [&](const telemost::RtpInfo& h) { assembler.add(h, telemost::VideoCodec::H264); },
                     nullptr);
    else
        return Order(
            "bench", counters,
            [&](const std::vector<std::uint8_t>& bytes) {
                telemost::RtpInfo h;
                if (telemost::parseRtp(bytes.data(), bytes.size(), h))
                    assembler.add(h, telemost::VideoCodec::H264);
            },
            nullptr);
}

// The packet as the transport hands it on: with its header read (once) in
// a tree whose messages carry it.
template <typename Header>
auto recordOf(const Header& header, const std::uint8_t* data) -> decltype(rtpRecord(header, data))
{
    return rtpRecord(header, data);
}

template <typename Message>
void asDecrypted(Message& message)
{
    if constexpr (requires { message.rtp; }) {
        using Header = std::conditional_t<sizeof(Message) != 0, rtc::RtpHeader, void>;  // the tree's, when it has one
        Header header;
        const auto* data = reinterpret_cast<const std::uint8_t*>(message.data());
        if (rtc::readRtpHeader(data, message.size(), header) && rtc::rtpPaddingFits(data, message.size(), header.headerLength))
            message.rtp = recordOf(header, data);
    }
}

// The track's packets to the call's receive queue, kept for the receive
// thread's part: as the tree's track hands them on.
template <typename Track, typename Receiver>
void queueTo(Track& track, Receiver& receiver, std::vector<rtc::message_ptr>& kept)
{
    if constexpr (requires { track.onPacket(nullptr); })
        track.onPacket([&](const rtc::message_ptr& packet) {
            receiver.queueVideoPacket(packet);
            kept.push_back(packet);
        });
    else
        track.onMessage(
            [&](rtc::binary packet) {
                kept.push_back(rtc::make_message(packet.data(), packet.size()));
                receiver.queueVideoPacket(std::move(packet));
            },
            nullptr);
}

// One queued packet through the ordering, with the header it came with
// where the tree keeps one.
template <typename Order, typename Message>
void order(Order& buffer, const Message& packet, std::int64_t at, const telemost::PayloadMap& payloads)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(packet.data());
    std::vector<std::uint8_t> bytes(data, data + packet.size());  // as the queue copied it
    if constexpr (requires { packet.rtp; })
        buffer.add(std::move(bytes), packet.rtp, at, payloads);
    else
        buffer.add(std::move(bytes), at, payloads);
}

// Thread CPU seconds of the network side (router to queue) and of the
// ordering and assembly, for every packet of the stream.
std::pair<double, double> onePass(const std::vector<std::vector<std::uint8_t>>& rtp, int& pictures)
{
    auto sink = std::make_shared<Nowhere>();
    rtc::Description::Video media("video", rtc::Description::Direction::RecvOnly);
    media.addH264Codec(102);
    const std::shared_ptr<rtc::Track> track = rtc::detail::TrackAccess::make(media, sink);
    auto feedback = receiveFeedback<rtc::RtcpReceivingSession>();
    track->setMediaHandler(feedback);
    track->chainMediaHandler(nackRequester<call::NackRequester>(feedback));
    rtc::detail::TrackAccess::open(*track);
    rtc::detail::MediaRouter router;
    router.setTracks({track});
    router.setRemoteSsrcs({{"video", {0x1234}}});

    call::MediaCounters counters;
    call::VideoReceiver::Hooks hooks;
    bench::answerKeyframeRequests(hooks);
    hooks.deliver = [](FramePtr) {};
    call::VideoReceiver receiver(counters, hooks);
    receiver.setPayloadType(102);
    std::vector<rtc::message_ptr> kept;  // what the queue holds, for the receive thread's part
    kept.reserve(rtp.size());
    queueTo(*track, receiver, kept);
    std::vector<rtc::message_ptr> messages;
    messages.reserve(rtp.size());
    for (const auto& packet : rtp) {
        messages.push_back(rtc::make_message(reinterpret_cast<const std::byte*>(packet.data()), packet.size()));
        asDecrypted(*messages.back());
    }
    const rtc::message_callback send = [](rtc::message_ptr) {};

    const double start = threadCpuSeconds();
    for (rtc::message_ptr& message : messages)
        router.incoming(std::move(message), send);
    const double network = threadCpuSeconds() - start;

    pictures = 0;
    telemost::FrameAssembler assembler([&](const telemost::FrameAssembler::Units&, bool, bool, std::uint32_t) {
        ++pictures;
    });
    auto buffer = ordering<telemost::ReorderBuffer>(counters, assembler);
    const telemost::PayloadMap payloads{{{102, "h264"}}, {}};
    std::int64_t t = 0;
    const double ordered = threadCpuSeconds();
    for (const rtc::message_ptr& packet : kept)
        order(buffer, *packet, t += 100, payloads);
    return {network, threadCpuSeconds() - ordered};
}

void GuestReceivePath720p30(benchmark::State& state)
{
    const bench::H264RtpStream& h264 = bench::h264RtpStream(kSeconds);
    if (h264.rtp.empty()) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    double network = 1e9, ordering = 1e9, total = 1e9;
    int pictures = 0;
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round) {
            const auto [n, o] = onePass(h264.rtp, pictures);
            network = std::min(network, n);
            ordering = std::min(ordering, o);
            total = std::min(total, n + o);
        }
    if (pictures == 0) {
        state.SkipWithError("no picture assembled");
        return;
    }
    state.counters["path_us_per_picture"] = total * 1e6 / pictures;
    state.counters["network_us_per_picture"] = network * 1e6 / pictures;
    state.counters["order_assemble_us_per_picture"] = ordering * 1e6 / pictures;
    state.counters["packets_per_picture"] = double(h264.rtp.size()) / pictures;
}
BENCHMARK(GuestReceivePath720p30)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
