// The WebRTC layer under ThreadSanitizer: two connections on loopback, four
// threads sending RTP on one track while the layer's thread delivers the
// other side's packets, chains are swapped and callbacks reset, then one
// connection closes under the senders and the other under its listener.
#include "rtc_tsan_pair.h"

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


// The SSRC passed here has to match the one in the packets sent on the track: main passes 1 and
// its senders write 1 into the last SSRC byte.
Description::Video section(uint32_t ssrc)
{
    Description::Video video("video", Description::Direction::SendRecv);
    video.addVP8Codec(96);
    video.addSSRC(ssrc, "tsan");
    return video;
}

// Leaves the messages as they are, so packets still flow while handlers are swapped; the counts
// are atomic because more than one thread may add to them.
class Counter : public MediaHandler {
public:
    void incoming(message_vector& messages, const message_callback&) override { seen += messages.size(); }
    void outgoing(message_vector& messages, const message_callback&) override { sent += messages.size(); }
    std::atomic<size_t> seen{0}, sent{0};
};

}  // namespace

int main()
{
    Configuration config;
    config.bindAddress = "127.0.0.1";
    config.disableAutoNegotiation = true;
    PeerConnection a(config), b(config);
    std::atomic<int> received{0};
    std::shared_ptr<Track> sending = a.addTrack(section(1));
    std::shared_ptr<Track> listening;
    // Guards the listening pointer, which the track callback writes while main reads it.
    std::mutex listeningMutex;
    b.onTrack([&](std::shared_ptr<Track> track) {
        Description::Media media = track->description();
        media.addSSRC(2, "tsan");
        track->setDescription(media);
        track->onMessage([&](binary) { ++received; }, nullptr);
        std::lock_guard lock(listeningMutex);
        listening = track;
    });
    if (!negotiate(a, b))
        return 2;
    // Only the sending track is waited for, so each later use of listening checks it for null
    // first.
    if (!waitUntil([&] { return sending->isOpen(); }))
        return 3;

    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            for (uint16_t sequence = 0; !stop; ++sequence) {
                binary packet(200, std::byte{0});
                packet[0] = std::byte{0x80};
                packet[1] = std::byte{96};
                packet[2] = std::byte(t);
                // The cast keeps the low byte and the thread number is the high one: thread 2 at
                // sequence 300 writes 2 and 44, RTP sequence number 556.
                packet[3] = std::byte(sequence);
                packet[11] = std::byte{1};
                try {
                    sending->send(std::move(packet));
                } catch (const std::exception&) {
                    // An exception leaving the thread's function would end the whole program.
                    return;  // closed under us
                }
            }
        });
    for (int round = 0; round < 20; ++round) {
        auto counter = std::make_shared<Counter>();
        sending->setMediaHandler(counter);
        {
            std::lock_guard lock(listeningMutex);
            if (listening)
                listening->chainMediaHandler(std::make_shared<Counter>());
        }
        b.stats();
        a.remoteFingerprint();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Taken before the callbacks are reset and the connections closed, so it tells whether packets
    // arrived during normal running.
    const bool heard = received.load() > 0;
    {
        std::lock_guard lock(listeningMutex);
        if (listening)
            listening->resetCallbacks();
    }
    b.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    a.close();
    // Set only after both closes, so that a.close() meets senders still in their loops.
    stop = true;
    for (auto& sender : senders)
        sender.join();
    cleanup().wait();
    std::printf("received %d packets\n", received.load());
    // 2 means negotiation failed, 3 that the track never opened, 4 that nothing was received.
    return heard ? 0 : 4;
}
