// The network senders' hand-off: a render-like thread exchanges pictures
// into the two-entry queues of the senders it finds in a shared item list,
// each sender's own thread takes them, a GUI-like thread reads the
// statistics and now and then swaps the item list for a new one, so that
// the old senders end on the reaper while pictures still come; the new ones
// are made on the senders' maker, which is stopped at the end with requests
// still waiting. Built with
// ThreadSanitizer: any race fails the run; the program checks that no
// picture is counted twice.
#include "devices/netvideo/net_sender.h"
#include "devices/netvideo/sender_maker.h"
#include "devices/netvideo/sender_reaper.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using kvn::netout::Frame;
using kvn::netout::FrameQueue;
using kvn::netout::Sender;
using kvn::netout::SenderMaker;
using kvn::netout::SenderReaper;

std::atomic<long long> pushed{0};
std::atomic<long long> taken{0};
std::atomic<long long> droppedTotal{0};

class QueueSender final : public Sender {
public:
    QueueSender() : thread_([this] { run(); }) {}
    ~QueueSender() override
    {
        queue_.close();
        thread_.join();
        std::lock_guard lock(queue_.mutex);
        droppedTotal += queue_.dropped;
    }
    bool isOpen() const override { return true; }
    bool hasVideo() const override { return true; }
    const std::string& name() const override { return name_; }
    void setFrameRate(int, int, bool straight) override { straight_.store(straight); }
    void submit(Frame& frame) override
    {
        queue_.push(frame);
        ++pushed;
    }
    Stats stats() const override
    {
        Stats stats;
        std::lock_guard lock(queue_.mutex);
        stats.dropped = queue_.dropped;
        return stats;
    }

private:
    void run()
    {
        Frame picture;
        for (;;) {
            {
                std::unique_lock lock(queue_.mutex);
                if (!queue_.waitFor(lock, 100))
                    continue;
                if (queue_.closed)
                    return;
                queue_.pop(picture);
            }
            picture.pixels.assign(picture.pixels.size(), 1);  // the runtime reads them
            ++taken;
        }
    }

    std::string name_ = "tsan";
    mutable FrameQueue queue_;
    std::atomic<bool> straight_{false};
    std::thread thread_;
};

struct Shared {
    std::mutex mutex;
    std::vector<std::shared_ptr<Sender>> items;
    std::vector<Frame> pictures = std::vector<Frame>(4);
};

}  // namespace

int main()
{
    auto reaper = std::make_shared<SenderReaper>();
    Shared shared;
    std::atomic<int> answers{0};
    SenderMaker maker([&answers] { ++answers; });
    const auto ask = [&] {
        maker.post([&reaper] {
            SenderMaker::Made made;
            made.sender = SenderReaper::adopt(reaper, std::make_unique<QueueSender>());
            made.open = true;
            return made;
        });
    };
    const auto fresh = [&] {
        for (int i = 0; i < 4; ++i)
            ask();
        std::vector<std::shared_ptr<Sender>> items;
        while (items.size() < 4) {
            for (SenderMaker::Made& made : maker.take())
                items.push_back(std::move(made.sender));
            std::this_thread::yield();
        }
        return items;
    };
    shared.items = fresh();
    std::atomic<bool> running{true};
    std::thread render([&] {
        while (running.load()) {
            std::lock_guard lock(shared.mutex);
            for (std::size_t i = 0; i < shared.items.size(); ++i) {
                Frame& picture = shared.pictures[i];
                if (picture.pixels.empty())
                    picture.pixels.resize(4096);
                shared.items[i]->setFrameRate(30000, 1001, i % 2 == 0);
                shared.items[i]->submit(picture);
            }
        }
    });
    for (int round = 0; round < 200; ++round) {
        std::vector<std::shared_ptr<Sender>> next = fresh();
        {
            std::lock_guard lock(shared.mutex);
            for (const auto& sender : shared.items)
                (void)sender->stats();
            next.swap(shared.items);
        }
        next.clear();  // the old senders end on the reaper
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    running.store(false);
    render.join();
    shared.items.clear();
    for (int i = 0; i < 8; ++i)
        ask();
    maker.stop();  // what was not begun is dropped
    const int late = int(maker.take().size());
    if (maker.busy() || late > 8)
        return 1;
    reaper->drain();
    const long long lost = pushed.load() - taken.load() - droppedTotal.load();
    std::printf("pushed %lld, taken %lld, dropped %lld, in flight at the end %lld, ended %d\n", pushed.load(),
                taken.load(), droppedTotal.load(), lost, reaper->ended());
    // Each queue may end holding two pictures nobody took.
    if (lost < 0 || lost > 2LL * reaper->ended() || reaper->ended() != 804 + late)
        return 1;
    return 0;
}
