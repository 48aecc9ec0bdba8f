/*
 * Counts each request from post() until take() or a refusal, with the mutex free while a request
 * runs, and keeps the results in a list that take() empties.
 */
#include "devices/netvideo/sender_maker.h"

#include "devices/netvideo/net_sender.h"

namespace kvn::netout {

SenderMaker::SenderMaker(std::function<void()> done) : done_(std::move(done)) {}

SenderMaker::~SenderMaker() { stop(); }

void SenderMaker::post(Make make)
{
    {
        std::lock_guard lock(mutex_);
        // Counted before the worker can run it, so a quick take() cannot subtract a request not
        // yet added.
        ++outstanding_;
    }
    const bool taken = worker_.post([this, make = std::move(make)]() mutable {
        Made made = make();
        make = nullptr;  // what the request held goes before it is told
        {
            std::lock_guard lock(mutex_);
            made_.push_back(std::move(made));
        }
        done_();
    });
    if (!taken) {
        std::lock_guard lock(mutex_);
        --outstanding_;
    }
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
    const std::size_t dropped = worker_.stop();
    std::lock_guard lock(mutex_);
    // Dropped requests never reach made_, so they leave the count here; finished ones stay counted
    // until taken.
    outstanding_ -= int(dropped);
}

bool SenderMaker::busy() const
{
    std::lock_guard lock(mutex_);
    return outstanding_ > 0;
}

}  // namespace kvn::netout
