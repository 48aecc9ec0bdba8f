// The WebRTC layer's echo path, packets a second: an SRTP video packet of
// 1,100 payload bytes decrypted and checked, routed to its track through
// the connection-wide handler, handed to the track's listener, its SSRC
// rewritten, sent back through the track's chain and encrypted again, as
// "rtc.echo" does. Beside it the floor: libsrtp2's unprotect and protect
// alone on the same packets (the copy each path makes included). The
// sockets are left out of both. Two profiles: AES_CM_128_HMAC_SHA1_80 (the
// one every peer offers; argument 1) and AEAD_AES_128_GCM (ours first; 7).
#include "platform/rtc/media_handler.h"
#include "platform/rtc/impl/media_router.h"
#include "platform/rtc/rtp_packets.h"
#include "platform/rtc/impl/srtp_session.h"
#include "platform/rtc/impl/track_state.h"

#include <benchmark/benchmark.h>
#include <srtp2/srtp.h>

#include <cstring>
#include <random>

namespace {

using kvn::rtc::detail::SrtpProfile;
using kvn::rtc::detail::SrtpSession;

constexpr size_t kPackets = 8192;
constexpr size_t kPayload = 1100;

std::vector<uint8_t> randomKey(std::mt19937& random, SrtpProfile profile)
{
    const auto lengths = kvn::rtc::detail::srtpKeyLengths(profile);
    std::vector<uint8_t> key(lengths.key + lengths.salt);
    for (auto& byte : key)
        byte = uint8_t(random());
    return key;
}

// What the peer sent: protected packets with the mid extension, sequence
// numbers counting up.
struct Wire {
    SrtpProfile profile;
    std::mt19937 random{1};
    std::vector<uint8_t> peerKey = randomKey(random, profile);
    std::vector<uint8_t> ourKey = randomKey(random, profile);
    std::vector<std::vector<uint8_t>> packets;

    explicit Wire(SrtpProfile profile) : profile(profile)
    {
        SrtpSession peer(profile, SrtpSession::Direction::Outbound, peerKey.data(), peerKey.size());
        for (size_t i = 0; i < kPackets; ++i) {
            std::vector<uint8_t> packet{0x90, 96, uint8_t(i >> 8), uint8_t(i), 0, 0, 1, 0, 0x12, 0x34, 0x56, 0x78,
                                        0xbe, 0xde, 0, 1, 0x10, '0', 0, 0};
            packet.resize(packet.size() + kPayload, uint8_t(i));
            size_t size = packet.size();
            packet.resize(size + SrtpSession::kMaxTrailer);
            peer.protectRtp(packet.data(), size);
            packet.resize(size);
            packets.push_back(std::move(packet));
        }
    }
    std::unique_ptr<SrtpSession> inbound() const
    {
        return std::make_unique<SrtpSession>(profile, SrtpSession::Direction::Inbound, peerKey.data(), peerKey.size());
    }
    std::unique_ptr<SrtpSession> outbound() const
    {
        return std::make_unique<SrtpSession>(profile, SrtpSession::Direction::Outbound, ourKey.data(), ourKey.size());
    }
};

const Wire& wire(int64_t profile)
{
    static const Wire cm(SrtpProfile::Aes128CmSha1_80);
    static const Wire gcm(SrtpProfile::AeadAes128Gcm);
    return profile == 7 ? gcm : cm;
}

// The transport's send side: protect, then what the socket would take.
class ProtectingSink : public kvn::rtc::detail::PacketSink {
public:
    explicit ProtectingSink(std::unique_ptr<SrtpSession> out) : out_(std::move(out)) {}
    void reset(std::unique_ptr<SrtpSession> out) { out_ = std::move(out); }
    bool sendPacket(const kvn::rtc::message_ptr& message) override
    {
        thread_local std::vector<uint8_t> buffer;
        buffer.resize(message->size() + SrtpSession::kMaxTrailer);
        std::memcpy(buffer.data(), message->data(), message->size());
        size_t size = message->size();
        const bool ok = out_->protectRtp(buffer.data(), size) == SrtpSession::Result::Ok;
        sent += ok;
        benchmark::DoNotOptimize(buffer.data());
        return ok;
    }
    void trackChanged() override {}
    size_t mtu() const override { return 1200; }
    uint64_t sent = 0;

private:
    std::unique_ptr<SrtpSession> out_;
};

void BM_EchoPath(benchmark::State& state)
{
    using namespace kvn::rtc;
    const Wire& w = wire(state.range(0));
    auto inbound = w.inbound();
    auto sink = std::make_shared<ProtectingSink>(w.outbound());
    Description::Video video("0", Description::Direction::SendRecv);
    video.addVP8Codec(96);
    video.addSSRC(0x9abcdef0, "kavren", "kavren", "kavren-video");
    auto track = detail::TrackAccess::make(video, std::weak_ptr<detail::PacketSink>(sink));
    detail::TrackAccess::open(*track);
    std::weak_ptr<Track> weakTrack = track;
    track->onMessage(
        [weakTrack](binary packet) {
            packet[8] = std::byte{0x9a};
            packet[9] = std::byte{0xbc};
            packet[10] = std::byte{0xde};
            packet[11] = std::byte{0xf0};
            if (auto self = weakTrack.lock())
                self->send(std::move(packet));
        },
        nullptr);
    track->setMediaHandler(std::make_shared<MediaHandler>());  // a chain of one that passes all
    detail::MediaRouter router;
    router.setTracks({track});
    router.setMidExtension(1);
    router.setHandler(std::make_shared<MediaHandler>());
    const message_callback send = [](message_ptr) {};
    size_t next = 0;
    for (auto _ : state) {
        if (next == kPackets) {
            state.PauseTiming();
            // The same packets again: fresh sessions, as a new call would have.
            inbound = w.inbound();
            sink->reset(w.outbound());
            next = 0;
            state.ResumeTiming();
        }
        const auto& datagram = w.packets[next++];
        auto message = make_message(reinterpret_cast<const std::byte*>(datagram.data()), datagram.size());
        size_t size = datagram.size();
        auto* bytes = reinterpret_cast<uint8_t*>(message->data());
        if (inbound->unprotectRtp(bytes, size) != SrtpSession::Result::Ok)
            state.SkipWithError("unprotect failed");
        message->resize(size);
        RtpHeader header;
        if (!readRtpHeader(bytes, size, header) || !rtpPaddingFits(bytes, size, header.headerLength))
            state.SkipWithError("bad packet");
        router.incoming(std::move(message), send);
    }
    if (sink->sent != uint64_t(state.iterations()))
        state.SkipWithError("not every packet came back");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EchoPath)->Arg(1)->Arg(7);

// libsrtp2 on its own: sessions made with its own calls, no lock, no checks.
srtp_t rawSession(SrtpProfile profile, const std::vector<uint8_t>& key, srtp_ssrc_type_t direction)
{
    srtp_policy_t policy;
    std::memset(&policy, 0, sizeof policy);
    if (profile == SrtpProfile::AeadAes128Gcm) {
        srtp_crypto_policy_set_aes_gcm_128_16_auth(&policy.rtp);
        srtp_crypto_policy_set_aes_gcm_128_16_auth(&policy.rtcp);
    } else {
        srtp_crypto_policy_set_rtp_default(&policy.rtp);
        srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
    }
    policy.ssrc.type = direction;
    policy.key = const_cast<unsigned char*>(key.data());
    policy.window_size = direction == ssrc_any_inbound ? 1024 : 2048;  // as the layer's
    policy.allow_repeat_tx = direction == ssrc_any_outbound;
    srtp_t session = nullptr;
    srtp_create(&session, &policy);
    return session;
}

void BM_LibsrtpFloor(benchmark::State& state)
{
    const Wire& w = wire(state.range(0));  // srtp_init done by its sessions
    srtp_t inbound = rawSession(w.profile, w.peerKey, ssrc_any_inbound);
    srtp_t outbound = rawSession(w.profile, w.ourKey, ssrc_any_outbound);
    std::vector<uint8_t> buffer;
    size_t next = 0;
    for (auto _ : state) {
        if (next == kPackets) {
            state.PauseTiming();
            srtp_dealloc(inbound);
            srtp_dealloc(outbound);
            inbound = rawSession(w.profile, w.peerKey, ssrc_any_inbound);
            outbound = rawSession(w.profile, w.ourKey, ssrc_any_outbound);
            next = 0;
            state.ResumeTiming();
        }
        const auto& datagram = w.packets[next++];
        buffer.assign(datagram.begin(), datagram.end());
        buffer.resize(datagram.size() + SRTP_MAX_TRAILER_LEN);
        int size = static_cast<int>(datagram.size());
        if (srtp_unprotect(inbound, buffer.data(), &size) != srtp_err_status_ok)
            state.SkipWithError("unprotect failed");
        buffer[8] = 0x9a;
        if (srtp_protect(outbound, buffer.data(), &size) != srtp_err_status_ok)
            state.SkipWithError("protect failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    srtp_dealloc(inbound);
    srtp_dealloc(outbound);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibsrtpFloor)->Arg(1)->Arg(7);

}  // namespace

BENCHMARK_MAIN();
