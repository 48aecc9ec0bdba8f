// The MTS Link client's media under ThreadSanitizer: 50 joins and leaves,
// each making the main connection (twelve tracks, eight slot receivers,
// both senders, the channel) and tearing it down again, with the roster,
// slot messages, targets and send switches between, while receiver-like
// threads route pictures through the slots, render- and sound-like threads
// push the return feed and another reads the diagnostics' slot table. The
// program's threads and open files are back where the first round left
// them after the fiftieth.
#include "meetings/media/video_encoder.h"
#include "meetings/mtslink/mtslink_client.h"
#include "tests/support/serve_events.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sanitizer/common_interface_defs.h>
#include <thread>

namespace kvn::mtslink {

struct MtsLinkProbe {
    static void start(MtsLink& client)
    {
        client.state_ = "connecting";
        client.eventSessionId_ = "789";
        client.ownUserId_ = "me";
        client.buildTracks();
        client.mediaPeerId_ = "peer-1";
        client.state_ = "connected";
    }
    static void poll(MtsLink& client, const Json& conferences) { client.onPoll(conferences, Json::array()); }
    static void switchers(MtsLink& client, const Json& message) { client.onSwitchers(message); }
    static void route(MtsLink& client, std::uint64_t generation) { client.routePicture("3", generation, nullptr); }
};

}  // namespace kvn::mtslink

using namespace kvn;
using namespace kvn::mtslink;

namespace {

int entries(const char* folder) { return int(QDir(QString::fromLatin1(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

// What each open file is, for a failure's report.
std::string openFiles()
{
    std::string out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
        out += " " + entry.path().filename().string() + "=" + std::filesystem::read_symlink(entry.path(), error).string();
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("KVN_MTSLINK_BIND", "127.0.0.1");
    QCoreApplication app(argc, argv);
    // The route probes and dumps run on the shared pool, whose idle threads
    // (each with its event loop's files) would linger 30 s and move the
    // counts with the machine's load: they end once idle here.
    QThreadPool::globalInstance()->setExpiryTimeout(0);
    // clang's run time symbolizes a report, even a suppressed one, in a
    // child process on two pipes it starts at the first: started here, so
    // that its files are never counted as the client's.
    char frame[128];
    __sanitizer_symbolize_pc(__builtin_return_address(0), "%p %F", frame, sizeof frame);
    std::atomic<int> pictures{0};
    MtsLink::Callbacks callbacks;
    callbacks.onVideo = [&](const std::string&, bool, AVFrame*) { ++pictures; };
    MtsLink client(callbacks, nullptr);

    std::atomic<bool> done{false};
    std::thread render([&] {
        telemost::Nv12Picture picture;
        picture.width = 64;
        picture.height = 36;
        picture.pixels.assign(64 * 36 * 3 / 2, 0x80);
        while (!done) {
            client.pushVideo(picture);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread sound([&] {
        std::vector<float> block(960, 0.1f);
        while (!done) {
            client.pushAudio(block.data(), 480);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread receivers([&] {
        while (!done)
            for (std::uint64_t generation = 0; generation < 400 && !done; ++generation)
                MtsLinkProbe::route(client, generation);
    });

    const Json roster = Json::array(
        {{{"user", {{"id", "p1"}, {"nickname", "P1"}}}, {"publicKey", "k1"}, {"hasVideo", true}, {"hasAudio", true}},
         {{"user", {{"id", "p2"}, {"nickname", "P2"}}}, {"publicKey", "k2"}, {"hasVideo", true}}});
    int threadsAfterFirst = 0, filesAfterFirst = 0;
    for (int round = 0; round < 50; ++round) {
        MtsLinkProbe::start(client);
        MtsLinkProbe::poll(client, roster);
        client.setTargets({{"p1", 720}, {"p2", 360}});
        for (int seq = 1; seq <= 20; ++seq) {
            const std::string first = seq % 2 ? "k1" : "k2";
            MtsLinkProbe::switchers(client, Json{{"seq", seq},
                                                 {"switchers", Json::array({{{"name", first}, {"video", true}},
                                                                            {{"name", "k2"}, {"video", true}}})}});
            client.setSending(seq % 3 != 0, seq % 2 == 0);
            client.setVideoParams(800 + seq, 30);
            (void)client.stats();
            QCoreApplication::processEvents();
        }
        client.leave();
        QCoreApplication::processEvents();
        if (round == 0) {
            threadsAfterFirst = entries("/proc/self/task");
            filesAfterFirst = entries("/proc/self/fd");
            std::printf("open after the first round:%s\n", openFiles().c_str());
        }
    }
    done = true;
    render.join();
    sound.join();
    receivers.join();
    // The pool's threads and the last round's sockets end a moment after
    // their work (seconds on a loaded machine under the sanitizer): what is
    // left of them after 30 s is kept. A leak of a round leaves 49 of its
    // kind; a thread's event loop Qt makes once, in whichever round a busy
    // machine first needs one, leaves one more descriptor: two are allowed.
    constexpr int kMadeOnce = 2;
    QThreadPool::globalInstance()->waitForDone();
    int threads = 0, files = 0;
    test::serveUntil([&] {
        threads = entries("/proc/self/task");
        files = entries("/proc/self/fd");
        return threads <= threadsAfterFirst && files <= filesAfterFirst;
    }, 30000);
    std::printf("threads %d (after the first round %d), open files %d (%d), %d pictures routed\n", threads,
                threadsAfterFirst, files, filesAfterFirst, pictures.load());
    if (files > filesAfterFirst)
        std::printf("open at the end:%s\n", openFiles().c_str());
    // The three pushing threads ended since the first round.
    return threads <= threadsAfterFirst && files <= filesAfterFirst + kMadeOnce && pictures > 0 ? 0 : 1;
}
