// Data channels and the RTCP handlers under ThreadSanitizer: messages
// handed over from the layer's thread (where SCTP runs) to callbacks that
// other threads read, sends from three threads, channels opened from
// another thread and by the peer, callbacks reset and channels closed
// while messages flow; beside them frames sent through a packetizer, the
// sender-report generator and the NACK responder from two threads while
// the peer's NACKs reach the responder on the layer's thread.
#include "rtc_tsan_pair.h"

#include "platform/rtc/rtcp_packets.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace kvn::rtc;
using kvn::rtc::tsan::negotiate;
using kvn::rtc::tsan::waitUntil;

namespace {


// What the peer's channels delivered, read by the main thread.
struct Heard {
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<std::shared_ptr<DataChannel>> channels;
    size_t bytes = 0;
};

}  // namespace

int main()
{
    Configuration config;
    config.bindAddress = "127.0.0.1";
    config.disableAutoNegotiation = true;
    PeerConnection a(config), b(config);
    Heard heard;
    b.onDataChannel([&](std::shared_ptr<DataChannel> channel) {
        std::weak_ptr<DataChannel> weak = channel;
        channel->onMessage(
            [&, weak](binary data) {
                std::lock_guard lock(heard.mutex);
                heard.bytes += data.size();
            },
            [&](std::string text) {
                std::lock_guard lock(heard.mutex);
                heard.texts.push_back(std::move(text));
            });
        std::lock_guard lock(heard.mutex);
        heard.channels.push_back(std::move(channel));
    });
    auto first = a.createDataChannel("first");
    std::atomic<int> opened{0};
    first->onOpen([&] { ++opened; });

    Description::Video video("video", Description::Direction::SendRecv);
    video.addH264Codec(96);
    video.addSSRC(7, "tsan");
    auto sending = a.addTrack(video);
    auto rtpConfig = std::make_shared<RtpPacketizationConfig>(7, "tsan", 96, 90000);
    rtpConfig->sequenceNumber = 0;  // where the peer's NACKs below sweep from
    auto nack = std::make_shared<RtcpNackResponder>(256);
    sending->setMediaHandler(std::make_shared<H264RtpPacketizer>(H264RtpPacketizer::Separator::StartSequence, rtpConfig));
    sending->chainMediaHandler(std::make_shared<RtcpSrReporter>(rtpConfig));
    sending->chainMediaHandler(nack);
    std::shared_ptr<Track> receiving;
    std::mutex receivingMutex;
    b.onTrack([&](std::shared_ptr<Track> track) {
        Description::Media media = track->description();
        media.addSSRC(8, "tsan");
        track->setDescription(media);
        track->setMediaHandler(std::make_shared<RtcpReceivingSession>());
        std::lock_guard lock(receivingMutex);
        receiving = track;
    });

    if (!negotiate(a, b))
        return 2;
    if (!waitUntil([&] { return first->isOpen() && sending->isOpen(); }))
        return 3;

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    // Three threads on one channel.
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; !stop && i < 2000; ++i) {
                try {
                    if (i % 3)
                        first->send("t" + std::to_string(t) + "-" + std::to_string(i));
                    else
                        first->send(binary(100 + i, std::byte(t)));
                } catch (const std::exception&) {
                    return;
                }
            }
        });
    // Channels made and closed from another thread while the others send.
    threads.emplace_back([&] {
        for (int i = 0; !stop && i < 20; ++i) {
            try {
                auto channel = a.createDataChannel("more" + std::to_string(i));
                waitUntil([&] { return channel->isOpen() || channel->isClosed(); });
                channel->send(std::string("hello"));
                channel->close();
            } catch (const std::exception&) {
                return;  // the connection closed under us
            }
        }
    });
    // Frames through the packetizer from two threads.
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            const binary frame = [] {
                binary out(3000, std::byte{0x11});
                const uint8_t start[5] = {0, 0, 0, 1, 0x65};
                std::copy(start, start + 5, reinterpret_cast<uint8_t*>(out.data()));
                return out;
            }();
            for (uint32_t i = 0; !stop && i < 300; ++i) {
                try {
                    sending->sendFrame(frame, FrameInfo(i * 3000 + uint32_t(t)));
                } catch (const std::exception&) {
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    // The peer's NACKs, through its track, for whatever was sent.
    threads.emplace_back([&] {
        for (uint16_t i = 0; !stop && i < 200; ++i) {
            std::shared_ptr<Track> track;
            {
                std::lock_guard lock(receivingMutex);
                track = receiving;
            }
            if (track && track->isOpen()) {
                // Seventeen packets a time, sweeping every sequence number.
                binary nackPacket = kvn::rtc::writeNack(8, 7, {{uint16_t(i * 17), 0xffff}});
                try {
                    track->send(make_message(std::move(nackPacket), Message::Control));
                    track->requestKeyframe();
                } catch (const std::exception&) {
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Meanwhile: read what arrived, and reset callbacks of channels made so far.
    for (int round = 0; round < 40; ++round) {
        {
            std::lock_guard lock(heard.mutex);
            if (round == 30)
                for (const auto& channel : heard.channels)
                    if (channel->label().rfind("more", 0) == 0)
                        channel->resetCallbacks();
        }
        a.stats();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool arrived = waitUntil([&] {
        std::lock_guard lock(heard.mutex);
        return !heard.texts.empty() && heard.bytes > 0;
    });
    first->close();
    b.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    a.close();
    stop = true;
    for (auto& thread : threads)
        thread.join();
    {
        std::lock_guard lock(heard.mutex);
        for (const auto& channel : heard.channels)
            channel->resetCallbacks();
        std::printf("heard %zu texts and %zu bytes; %llu packets resent\n", heard.texts.size(), heard.bytes,
                    (unsigned long long)nack->resent());
    }
    cleanup().wait();
    return arrived ? 0 : 4;
}
