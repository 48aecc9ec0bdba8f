// The return picture under ThreadSanitizer: a render-like thread calls the
// feed's frame hook as fast as it can while a GUI-like thread switches it
// on and off, changes the asked size and hands it new blocks and pipes,
// and a peer reads what the note thread sends. Any race fails the run; the
// program checks that every notice the peer reads is a whole picture
// notice of stream 0.
#include "meetings/zoom/return_feed.h"
#include "meetings/zoom/zipc.h"
#include "platform/fake_local_pipe.h"
#include "platform/shared_block.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace kvn;

constexpr int kRounds = 150;

std::atomic<bool> running{true};
std::atomic<long> captured{0};

std::shared_ptr<zipc::Shm> block(int width, int height)
{
    auto shm = zipc::Shm::over(makeFakeSharedBlock(zipc::shmSizeFor(width, height)), "/kz-tsan-return");
    shm->init();
    return shm;
}

struct Peer {
    std::shared_ptr<FakeLocalPipe::Peer> far;
    std::shared_ptr<zipc::Pipe> pipe;
};

Peer connectedPipe()
{
    auto fake = std::make_unique<FakeLocalPipe>(2000);
    Peer peer{fake->peer(), nullptr};
    peer.pipe = zipc::Pipe::over(std::move(fake));
    peer.pipe->allowPeer(7);
    peer.far->connect(7);
    peer.pipe->accept(1000);
    return peer;
}

// Whole picture notices of stream 0 in `bytes`; -1 when one is not.
long notices(const std::vector<unsigned char>& bytes)
{
    long count = 0;
    for (std::size_t at = 0; at + 5 <= bytes.size(); ++count) {
        std::uint32_t length;
        std::memcpy(&length, bytes.data() + at, 4);
        std::uint32_t stream = 1;
        if (length != 17 || bytes[at + 4] != zipc::kPictureFrame || at + 21 > bytes.size())
            return -1;
        std::memcpy(&stream, bytes.data() + at + 5, 4);
        if (stream != 0)
            return -1;
        at += 21;
    }
    return count;
}

}  // namespace

int main()
{
    meeting::ReturnPorts capture;
    capture.pollCapture = [](const std::string&, const ViewKind&, int width, int height, std::vector<std::uint8_t>& nv12) {
        nv12.assign(std::size_t(width) * std::size_t(height) * 3 / 2, 0x80);
        captured.fetch_add(1);
        return true;
    };
    capture.outputSize = [] { return std::pair<int, int>(640, 360); };
    auto feed = std::make_shared<zoom::ReturnFeed>(capture);

    std::thread render([feed] {
        while (running.load()) {
            feed->onFrame(60);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });

    long bad = 0, seen = 0;
    const int sizes[][2] = {{1280, 720}, {640, 480}, {320, 180}, {1920, 1080}};
    for (int round = 0; round < kRounds; ++round) {
        const auto& size = sizes[round % 4];
        Peer peer = connectedPipe();
        const std::int64_t before = feed->sequence();
        feed->set(true, ViewKind{}, size[0], size[1], block(size[0], size[1]), peer.pipe);
        if (round % 3 == 0)
            feed->resetCredit();
        for (int wait = 0; wait < 200 && feed->sequence() == before; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (round % 5 == 4)
            feed->stop();
        std::vector<unsigned char> bytes;
        for (int wait = 0; wait < 50 && bytes.size() < 21; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto more = peer.far->take();
            bytes.insert(bytes.end(), more.begin(), more.end());
        }
        const long n = notices(bytes);
        if (n < 0)
            ++bad;
        else
            seen += n;
        peer.pipe->close();
    }
    feed->stop();
    running.store(false);
    render.join();
    std::printf("%ld pictures captured, %ld notices read, %ld broken\n", captured.load(), seen, bad);
    return bad == 0 && seen > 0 ? 0 : 1;
}
