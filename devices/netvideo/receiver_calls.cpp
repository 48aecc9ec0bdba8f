/*
 * Hands work to the receive thread through a locked queue and an atomic value.
 */
#include "devices/netvideo/receiver_calls.h"

namespace kvn {

bool ReceiverCalls::post(Call call)
{
    std::lock_guard lock(mutex_);
    if (waiting_.size() >= kLimit)
        return false;
    waiting_.push_back(std::move(call));
    return true;
}

void ReceiverCalls::runWaiting()
{
    std::deque<Call> calls;
    {
        std::lock_guard lock(mutex_);
        // Swapping the queue out lets a running call post again; that one waits for the next
        // round.
        calls.swap(waiting_);
    }
    for (Call& call : calls)
        call();
}

bool ToldValue::due(int& value)
{
    value = wanted_.load();
    if (value < 0 || value == told_)
        return false;
    told_ = value;
    return true;
}

}  // namespace kvn
