#pragma once
// Ends senders on a thread of its own. Ending one joins its threads and
// closes its runtime's send instance, which may take a good part of a frame
// or more; a sender adopted here is handed to that thread by whichever
// holder lets go of it last, so the GUI thread never waits for it.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace kvn::netout {

class Sender;

class SenderReaper {
public:
    SenderReaper();
    // Ends what is still handed over, then its thread.
    ~SenderReaper();
    SenderReaper(const SenderReaper&) = delete;
    SenderReaper& operator=(const SenderReaper&) = delete;

    // The sender, shared: its last reference hands it to `reaper`.
    static std::shared_ptr<Sender> adopt(const std::shared_ptr<SenderReaper>& reaper, std::unique_ptr<Sender> sender);
    // Waits until every sender handed over has ended (at quit).
    void drain();
    // Senders ended so far.
    int ended() const;

private:
    void retire(Sender* sender);
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::unique_ptr<Sender>> waiting_;
    bool busy_ = false;
    bool stop_ = false;
    int ended_ = 0;
    std::thread thread_;
};

}  // namespace kvn::netout
