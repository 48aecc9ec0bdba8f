// The meeting service on a running engine: it stops its plug-in a hundred
// times while the return picture and sound flow (run under AddressSanitizer
// this shows no use of a feed, a block or a tap after it went), each stop
// joining the sound thread and leaving no thread but the one note thread;
// and a plug-in that stops reading holds neither the renderer nor the
// program, and is let go.
#include "meetings/zoom/zoom_service.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "render/compositor.h"
#include "fake_plugin.h"
#include "model/app_settings.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

int threadCount() { return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// A started engine on the process store with one simulated Zoom input.
class ZoomOnEngine : public testing::Test {
protected:
    void SetUp() override
    {
        qputenv("KVN_AUDIO_BACKEND", "null");
        qputenv("KVN_ZOOM_SIMULATE", "1");
        test::clearZoomInputs();
        const MeetingSetup setup = test::simulatedSetup();
        test::addZoomInput("z1", &setup);
        Store::instance().settings.display.outputSize = "640x360";
        engine = std::make_unique<Engine>(Store::instance());
        std::string error;
        ASSERT_TRUE(engine->start(error)) << error;
        test::spinFor(200);
    }
    void TearDown() override
    {
        engine->shutdown();
        engine.reset();
        test::clearZoomInputs();
        qunsetenv("KVN_ZOOM_SIMULATE");
    }
    // A fake plug-in on `service`, connected with the return feed running.
    std::shared_ptr<FakeLocalPipe::Peer> connect(Service& service)
    {
        auto fake = std::make_unique<FakeLocalPipe>(2000);
        auto peer = fake->peer();
        auto pipe = zipc::Pipe::over(std::move(fake));
        pipe->allowPeer(7);
        service.attachPipe(pipe);
        peer->connect(7);
        const auto say = [&](const std::string& json) {
            const auto bytes = test::frame(zipc::kJsonFrame, json);
            peer->push(bytes.data(), bytes.size());
        };
        say(R"({"t":"hello","protocol":1,"sim":true})");
        EXPECT_TRUE(test::spinUntil([&] { return service.ready(); }, 3000));
        service.join();
        say(R"({"t":"authed","ok":true})");
        say(R"({"t":"state","state":"connected"})");
        say(R"({"t":"users","list":[{"id":100,"name":"Kavren","me":true}]})");
        say(R"({"t":"perm","granted":true})");
        return peer;
    }
    // Waits until a return picture is written and a sound block reached the peer.
    static bool flowing(Service& service, FakeLocalPipe::Peer& peer)
    {
        const std::int64_t pictures = service.returnFeed().sequence();
        bool sound = false;
        std::vector<unsigned char> bytes;
        return test::spinUntil([&] {
            for (unsigned char b : peer.take())
                bytes.push_back(b);
            for (std::size_t at = 0; !sound && at + 5 <= bytes.size();) {
                std::uint32_t length;
                std::memcpy(&length, bytes.data() + at, 4);
                sound = bytes[at + 4] == zipc::kAudioFrame;
                at += 4 + length;
            }
            return sound && service.returnFeed().sequence() > pictures;
        }, 5000);
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(ZoomOnEngine, AHundredStopsWhilePicturesAndSoundFlow)
{
    const int before = threadCount();
    {
        Service service(test::quietTimes(), engine.get());
        for (int round = 0; round < 100; ++round) {
            const auto peer = connect(service);
            ASSERT_TRUE(flowing(service, *peer)) << "round " << round;
            service.quit();
            EXPECT_FALSE(service.returnSoundRunning()) << round;
        }
    }
    test::spinFor(100);
    EXPECT_LE(threadCount(), before + 1) << "the note thread lives on; nothing else";
}

TEST_F(ZoomOnEngine, APlugInThatStopsReadingHoldsNeitherTheRendererNorTheProgram)
{
    ServiceTimes times = test::quietTimes();
    times.stallMs = 400;
    Service service(times, engine.get());
    const auto peer = connect(service);
    ASSERT_TRUE(flowing(service, *peer));
    peer->setReading(false);
    const std::int64_t frames = engine->devices().compositor()->frameCounter();
    ASSERT_TRUE(test::spinUntil([&] { return service.status().state == "reconnecting"; }, 10000))
        << "the stalled pipe is closed and the plug-in let go";
    test::spinFor(300);
    EXPECT_GT(engine->devices().compositor()->frameCounter(), frames + 5) << "the renderer ran on";
    EXPECT_FALSE(service.returnSoundRunning());
}

}  // namespace
}  // namespace kvn::zoom
