#include "devices/netvideo/sender_maker.h"

#include "devices/netvideo/net_sender.h"

namespace kvn::netout {

SenderMaker::SenderMaker(std::function<void()> done) : done_(std::move(done)), thread_([this] { run(); }) {}

SenderMaker::~SenderMaker() { stop(); }

void SenderMaker::post(Make make)
{
    {
        std::lock_guard lock(mutex_);
        if (stop_)
            return;
        waiting_.push_back(std::move(make));
        ++outstanding_;
    }
    wake_.notify_one();
}

std::vector<SenderMaker::Made> SenderMaker::take()
{
    std::vector<Made> out;
    std::lock_guard lock(mutex_);
    out.swap(made_);
    outstanding_ -= int(out.size());
    return out;
}

void SenderMaker::stop()
{
    std::deque<Make> dropped;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        dropped.swap(waiting_);
        outstanding_ -= int(dropped.size());
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool SenderMaker::busy() const
{
    std::lock_guard lock(mutex_);
    return outstanding_ > 0;
}

void SenderMaker::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        if (stop_)
            return;
        Make make = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        Made made = make();
        make = nullptr;
        lock.lock();
        made_.push_back(std::move(made));
        lock.unlock();
        done_();
        lock.lock();
    }
}

}  // namespace kvn::netout
