#pragma once
// Makes senders on a thread of its own, one at a time in the order asked.
// Making one opens the runtime's send instance (its name registered on the
// network, its sockets), which may take a while; the controller asks and is
// told later, so the GUI thread never waits for it. A stop drops the
// requests not begun: their outputs are going away.
#include "platform/serial_worker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::netout {

class Sender;

class SenderMaker {
public:
    // What one request made.
    struct Made {
        std::uint64_t ticket = 0;
        std::string key;
        std::shared_ptr<Sender> sender;  // ends on the reaper when let go; null: none made
        bool open = false;
        std::string error;
    };
    using Make = std::function<Made()>;

    // `done` runs on the maker's thread after each request; it only
    // schedules the owner's take().
    explicit SenderMaker(std::function<void()> done);
    // stop().
    ~SenderMaker();
    SenderMaker(const SenderMaker&) = delete;
    SenderMaker& operator=(const SenderMaker&) = delete;

    void post(Make make);
    // What was made since the last take, in order.
    std::vector<Made> take();
    // Drops what was not begun, waits for the request under way, ends the thread.
    void stop();
    // Requests posted and not yet taken.
    bool busy() const;

private:
    const std::function<void()> done_;
    mutable std::mutex mutex_;
    std::vector<Made> made_;
    int outstanding_ = 0;  // posted, not yet taken
    SerialWorker worker_{StopPolicy::DropQueued};  // last: its thread ends before the rest goes
};

}  // namespace kvn::netout
