#pragma once
// Two peer connections of this process that talk to each other over real
// sockets on loopback: one offers a video section, the other answers it,
// each sends RTP under its own SSRC and counts what arrives.
#include "platform/rtc/impl/loop.h"
#include "platform/rtc/rtc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn::rtc::test {

// Waits for an event of the layer's thread (never to judge a duration).
inline bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Returns once everything the layer's thread had queued has run: a
// callback started before the caller reset it has ended.
inline void flushLoop()
{
    std::promise<void> done;
    detail::Loop::get()->post([&done] { done.set_value(); });
    done.get_future().wait();
}

inline Configuration loopback()
{
    Configuration config;
    config.bindAddress = "127.0.0.1";
    config.disableAutoNegotiation = true;
    return config;
}

struct Peer {
    explicit Peer(Configuration config, uint32_t ssrc) : pc(std::make_unique<PeerConnection>(std::move(config))), ssrc(ssrc)
    {
        pc->onStateChange([this](PeerConnection::State state) {
            std::lock_guard lock(mutex);
            states.push_back(state);
        });
    }

    ~Peer()
    {
        if (track)
            track->resetCallbacks();
        pc->resetCallbacks();
        pc->close();
        flushLoop();
    }

    void listen(const std::shared_ptr<Track>& t)
    {
        track = t;
        t->onMessage(
            [this](binary data) {
                if (data.size() < 12 || (uint8_t(data[1]) >= 192 && uint8_t(data[1]) <= 223))
                    return;
                std::lock_guard lock(mutex);
                ++received;
                senders.push_back(uint32_t(data[8]) << 24 | uint32_t(data[9]) << 16 | uint32_t(data[10]) << 8 |
                                  uint32_t(data[11]));
            },
            nullptr);
    }

    // One RTP packet of ours: VP8 payload type 96.
    bool sendRtp(uint16_t sequence)
    {
        binary packet(60, std::byte{0x44});
        const uint8_t header[12] = {0x80, 96, uint8_t(sequence >> 8), uint8_t(sequence), 0, 0, 0, 9,
                                    uint8_t(ssrc >> 24), uint8_t(ssrc >> 16), uint8_t(ssrc >> 8), uint8_t(ssrc)};
        for (int i = 0; i < 12; ++i)
            packet[i] = std::byte(header[i]);
        return track && track->send(std::move(packet));
    }

    int count() const
    {
        std::lock_guard lock(mutex);
        return received;
    }
    bool saw(PeerConnection::State state) const
    {
        std::lock_guard lock(mutex);
        return std::find(states.begin(), states.end(), state) != states.end();
    }
    std::string sdp() const { return pc->localDescription()->generateSdp(); }

    std::unique_ptr<PeerConnection> pc;
    uint32_t ssrc;
    std::shared_ptr<Track> track;
    mutable std::mutex mutex;
    int received = 0;
    std::vector<uint32_t> senders;
    std::vector<PeerConnection::State> states;
};

inline Description::Video videoSection(uint32_t ssrc)
{
    Description::Video video("video", Description::Direction::SendRecv);
    video.addVP8Codec(96);
    video.addExtMap({1, "urn:ietf:params:rtp-hdrext:sdes:mid", {}, Description::Direction::Unknown});
    video.addSSRC(ssrc, "test", "test", "test-video");
    return video;
}

// Offer from `offerer`, answer from `answerer`; `edit` may change the
// answer's text before the offerer reads it. Returns false when a
// description never completed its gathering.
inline bool negotiate(Peer& offerer, Peer& answerer, const std::function<void(std::string&)>& edit = nullptr)
{
    offerer.listen(offerer.pc->addTrack(videoSection(offerer.ssrc)));
    answerer.pc->onTrack([&answerer](std::shared_ptr<Track> track) {
        Description::Media media = track->description();
        media.addSSRC(answerer.ssrc, "test", "test", "test-video");
        track->setDescription(std::move(media));
        answerer.listen(track);
    });
    offerer.pc->setLocalDescription(Description::Type::Offer);
    if (!waitUntil([&] { return offerer.pc->gatheringState() == PeerConnection::GatheringState::Complete; }))
        return false;
    answerer.pc->setRemoteDescription(Description(offerer.sdp(), Description::Type::Offer));
    answerer.pc->setLocalDescription(Description::Type::Answer);
    if (!waitUntil([&] { return answerer.pc->gatheringState() == PeerConnection::GatheringState::Complete; }))
        return false;
    std::string answer = answerer.sdp();
    if (edit)
        edit(answer);
    offerer.pc->setRemoteDescription(Description(answer, Description::Type::Answer));
    return true;
}

inline bool connected(const Peer& a, const Peer& b)
{
    return waitUntil([&] {
        return a.pc->state() == PeerConnection::State::Connected && b.pc->state() == PeerConnection::State::Connected;
    });
}

// A free UDP port on loopback (bound and released).
uint16_t freeUdpPort();

}  // namespace kvn::rtc::test
