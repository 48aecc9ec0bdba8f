// The Teams call under ThreadSanitizer: 30 main legs built from a service
// offer and left again, while a connection-like thread feeds RTP through
// each leg's demultiplexer to the slots' receivers, a return-feed-like
// thread pushes pictures and sound into the senders, and the GUI thread
// reassigns the slots (roster and wanted streams), changes the send
// switches and limits and reads the status document.
#include "tests/support/routed_batch.h"
#include "meetings/media/video_encoder.h"
#include "meetings/teams/teams_leg.h"
#include "service_offer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

namespace kvn {
// The program's harness switch: off here, so the built-in hosts stand.
bool harnessRunning() { return false; }
}  // namespace kvn

namespace {

using namespace kvn;

rtc::message_ptr rtp(std::uint32_t ssrc, std::uint16_t sequence, std::uint8_t payloadType)
{
    std::vector<std::uint8_t> bytes(200, 0x41);
    bytes[0] = 0x80;
    bytes[1] = payloadType;
    bytes[2] = std::uint8_t(sequence >> 8);
    bytes[3] = std::uint8_t(sequence);
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = std::uint8_t(ssrc >> (24 - 8 * i));
    bytes[12] = 0x65;  // an IDR slice header, then nonsense
    return rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
}

void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::atomic<int> pictures{0};
    teams::Teams::Callbacks callbacks;
    callbacks.onVideo = [&pictures](const std::string&, bool, AVFrame*) { ++pictures; };
    callbacks.onAudio = [](const float*, size_t) {};
    teams::Teams client(std::move(callbacks), nullptr);

    std::mutex demuxMutex;
    std::shared_ptr<teams::Teams::Demux> demux;
    std::atomic<bool> running{true};
    std::thread connection([&] {
        std::uint16_t sequence = 0;
        while (running) {
            std::shared_ptr<teams::Teams::Demux> current;
            {
                std::lock_guard lock(demuxMutex);
                current = demux;
            }
            if (current) {
                rtc::message_vector batch = {rtp(2000, sequence, 102), rtp(2011, sequence, 103),
                                             rtp(2020, sequence, 102), rtp(500, sequence, 111), rtp(9999, sequence, 102)};
                kvn::test::routeBatch(*current, batch);
                ++sequence;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread returnFeed([&] {
        telemost::Nv12Picture picture;
        picture.width = 64;
        picture.height = 36;
        picture.pixels.assign(std::size_t(64 * 36 * 3 / 2), 0x80);
        std::vector<float> sound(960, 0.1f);
        while (running) {
            client.sendVideo(picture);
            client.sendAudio(sound.data(), 480);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    const std::string offer = teams::test::serviceOffer({.cameras = 2, .shares = 1});
    const Json roster = Json::parse(R"({"participants": {
        "8:a": {"details": {"displayName": "A"}, "state": "active", "endpoints": {"e": {"call": {"mediaStreams": [
            {"type": "video", "direction": "sendrecv", "sourceId": 11}, {"type": "audio", "sourceId": 10}]}}}},
        "8:b": {"details": {"displayName": "B"}, "state": "active", "endpoints": {"e": {"call": {"mediaStreams": [
            {"type": "video", "direction": "sendrecv", "sourceId": 21},
            {"type": "applicationsharing-video", "direction": "sendonly", "sourceId": 22}]}}}}}})");
    for (int round = 0; round < 30; ++round) {
        client.setStatus("connecting", "");
        client.startAnsweringLeg(offer, QStringLiteral("https://127.0.0.1:9/answer"), "leg");
        {
            std::lock_guard lock(demuxMutex);
            demux = client.callMedia().main.demux;
        }
        client.applyRoster(roster);
        for (int step = 0; step < 6; ++step) {
            client.setWanted(step % 2 ? std::map<std::string, int>{{"8:a", 720}, {"8:b#share", 1080}}
                                      : std::map<std::string, int>{{"8:b", 360}});
            client.setSending(step % 3 != 0, step % 2 == 0);
            client.setSendLimits(800 + step * 100, 30);
            (void)client.statusJson();
            spin(5);
        }
        client.leave();
        spin(2);
    }
    running = false;
    connection.join();
    returnFeed.join();
    std::printf("teams call tsan: 30 legs, %d pictures\n", pictures.load());
    return 0;
}
