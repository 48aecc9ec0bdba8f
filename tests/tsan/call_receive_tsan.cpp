// ThreadSanitizer program for a call's received media: a network-like
// thread queues the RTP of a real H.264 stream (ffmpeg's, made at start)
// into a receiver whose decode and presentation threads deliver into the
// guest registry, an audio-like thread writes sound, and a GUI-like thread
// binds, unbinds and remakes the input's source meanwhile; the receiver
// closes under all of it.
#include "meetings/call/guest_source.h"
#include "meetings/call/media_counters.h"
#include "meetings/call/video_receiver.h"
#include "model/input_state.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace kvn;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Annex B units of a small stream, split at each start code.
std::vector<Bytes> nalUnits()
{
    std::vector<Bytes> out;
    FILE* pipe = popen("ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=160x90:rate=30 -frames:v 90 "
                       "-c:v libx264 -profile:v baseline -pix_fmt yuv420p -g 15 -bf 0 -f h264 -", "r");
    if (!pipe)
        return out;
    Bytes stream;
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        stream.insert(stream.end(), buffer, buffer + got);
    pclose(pipe);
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 3 < stream.size(); ++i)
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1)
            starts.push_back(i + 3);
    for (std::size_t n = 0; n < starts.size(); ++n) {
        std::size_t end = n + 1 < starts.size() ? starts[n + 1] - 3 : stream.size();
        while (end > starts[n] && stream[end - 1] == 0)
            --end;
        out.emplace_back(stream.begin() + std::ptrdiff_t(starts[n]), stream.begin() + std::ptrdiff_t(end));
    }
    return out;
}

// Each NAL unit in one packet or in FU-A fragments of 200 bytes; a new
// timestamp at every slice of a new picture (first_mb 0: its second byte's top bit).
std::vector<rtc::binary> packets(const std::vector<Bytes>& units)
{
    std::vector<rtc::binary> out;
    std::uint16_t sequence = 1;
    std::uint32_t timestamp = 0;
    const auto add = [&](const Bytes& payload, bool marker) {
        Bytes p = {0x80, std::uint8_t((marker ? 0x80 : 0) | 102), std::uint8_t(sequence >> 8), std::uint8_t(sequence),
                   std::uint8_t(timestamp >> 24), std::uint8_t(timestamp >> 16), std::uint8_t(timestamp >> 8),
                   std::uint8_t(timestamp), 0, 0, 0, 1};
        p.insert(p.end(), payload.begin(), payload.end());
        out.emplace_back(reinterpret_cast<const std::byte*>(p.data()), reinterpret_cast<const std::byte*>(p.data() + p.size()));
        ++sequence;
    };
    for (std::size_t n = 0; n < units.size(); ++n) {
        const Bytes& unit = units[n];
        const int type = unit[0] & 0x1F;
        const bool slice = type == 1 || type == 5;
        const bool last = slice;  // one slice a picture here
        if (unit.size() <= 200) {
            add(unit, last);
        } else {
            for (std::size_t at = 1; at < unit.size(); at += 200) {
                const bool first = at == 1, end = at + 200 >= unit.size();
                Bytes fu = {std::uint8_t((unit[0] & 0xE0) | 28),
                            std::uint8_t((first ? 0x80 : 0) | (end ? 0x40 : 0) | type)};
                fu.insert(fu.end(), unit.begin() + std::ptrdiff_t(at),
                          unit.begin() + std::ptrdiff_t(std::min(unit.size(), at + 200)));
                add(fu, end && last);
            }
        }
        if (slice)
            timestamp += 3000;
    }
    return out;
}

InputState callInput()
{
    InputState input;
    input.key = "guest";
    input.type = "VideoCall";
    input.source.call = CallSource{};
    return input;
}

}  // namespace

int main()
{
    const std::vector<rtc::binary> stream = packets(nalUnits());
    if (stream.empty()) {
        std::fprintf(stderr, "no stream from ffmpeg\n");
        return 1;
    }
    call::MediaCounters counters;
    call::VideoReceiver::Hooks hooks;
    hooks.requestKeyframe = [] { return true; };
    hooks.deliver = [](FramePtr picture) { call::deliverGuestPicture("guest", 7, std::move(picture)); };
    hooks.onVideoSize = [](int, int) {};
    auto receiver = std::make_unique<call::VideoReceiver>(counters, hooks);
    receiver->setPayloadType(102);
    std::atomic<bool> closed{false};
    std::atomic<bool> done{false};
    auto source = std::make_unique<call::GuestSource>(callInput());
    call::bindGuestInput("guest", 7, false);

    std::thread decode([&] { receiver->videoDecodeLoop(closed); });
    std::thread present([&] { receiver->presentLoop(closed); });
    std::thread network([&] {
        // Four rounds of the stream, numbered and stamped on from the last.
        for (int round = 0; round < 4; ++round)
            for (const rtc::binary& original : stream) {
                rtc::binary packet = original;
                const auto sequence = std::uint16_t((std::uint16_t(packet[2]) << 8 | std::uint16_t(packet[3])) +
                                                    round * stream.size());
                packet[2] = std::byte(sequence >> 8);
                packet[3] = std::byte(sequence);
                const std::uint32_t timestamp = (std::uint32_t(packet[4]) << 24 | std::uint32_t(packet[5]) << 16 |
                                                 std::uint32_t(packet[6]) << 8 | std::uint32_t(packet[7])) +
                                                std::uint32_t(round) * 90 * 3000;
                for (int i = 0; i < 4; ++i)
                    packet[4 + i] = std::byte(timestamp >> (24 - 8 * i));
                receiver->queueVideoPacket(std::move(packet));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        done = true;
    });
    std::thread audio([&] {
        std::vector<float> block(960 * 2, 0.25f);
        while (!done) {
            call::writeGuestAudio("guest", 7, block.data(), 960);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // The GUI thread: the source made again, the call unbound and bound again.
    for (int i = 0; !done; ++i) {
        if (i % 3 == 0)
            source = std::make_unique<call::GuestSource>(callInput());
        call::bindGuestInput("guest", i % 4 == 0 ? 0 : 7, i % 2 == 0);
        std::int64_t pictures = 0, frames = 0;
        call::guestCounters("guest", &pictures, &frames);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    call::bindGuestInput("guest", 7, false);
    closed = true;
    receiver->wake();
    network.join();
    audio.join();
    decode.join();
    present.join();
    source.reset();
    call::bindGuestInput("guest", 0, false);
    std::printf("packets %llu decoded %llu shown %llu\n", (unsigned long long)counters.videoPackets.load(),
                (unsigned long long)counters.framesDecoded.load(), (unsigned long long)counters.framesShown.load());
    return counters.framesDecoded.load() > 0 ? 0 : 2;
}
