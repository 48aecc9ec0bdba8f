/*
 * Queues waiting connections by client and ends older ones to make room when a new one arrives at
 * a cap. Entering applies the client's own cap first, then the total, and only then adds the
 * connection and hands out its ticket. One mutex guards the queues, the ticket counter and total_,
 * which must equal the sum of the queue sizes.
 */
#include "remote/waiting_connections.h"

#include <algorithm>
#include <string_view>
#include <sys/socket.h>
#include <utility>

namespace kvn::net {

void WaitingConnections::endOne(std::deque<Entry>& queue)
{
    // The queue must not be empty, or there is no entry to end. With members A, B, B, A the most
    // is 2, and the first A goes, being the oldest among the tied members. The keys are views into
    // the entries, so they are not used after the erase.
    std::map<std::string_view, std::size_t> counts;
    std::size_t most = 0;
    for (const Entry& entry : queue)
        most = std::max(most, ++counts[entry.member]);
    const auto oldest = std::find_if(queue.begin(), queue.end(),
                                     [&](const Entry& entry) { return counts[entry.member] == most; });
    // Taken out first, so that the entry is gone and the total is right before the callback runs.
    const End end = std::move(oldest->end);
    queue.erase(oldest);
    --total_;
    if (end)
        end();
}

std::uint64_t WaitingConnections::enter(const std::string& client, End end, const std::string& member)
{
    std::lock_guard lock(mutex_);
    std::deque<Entry>& queue = byClient_[client];
    // A cap of 0 means no limit.
    while (maxPerClient_ > 0 && queue.size() >= maxPerClient_)
        endOne(queue);
    while (maxTotal_ > 0 && total_ >= maxTotal_) {
        const auto busiest = std::max_element(byClient_.begin(), byClient_.end(),
                                              [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
        endOne(busiest->second);
    }
    queue.push_back({next_, std::move(end), member});
    ++total_;
    return next_++;
}

std::uint64_t WaitingConnections::enter(const std::string& client, int socket)
{
    // The socket must stay open until leave, or its number could by then mean another connection.
    return enter(client, [socket] { ::shutdown(socket, SHUT_RDWR); });
}

void WaitingConnections::leave(const std::string& client, std::uint64_t ticket)
{
    std::lock_guard lock(mutex_);
    const auto it = byClient_.find(client);
    if (it == byClient_.end())
        return;
    // An already ended ticket removes nothing, yet this call still drops the client's queue if it
    // is empty.
    total_ -= std::erase_if(it->second, [ticket](const Entry& e) { return e.ticket == ticket; });
    if (it->second.empty())
        byClient_.erase(it);
}

std::size_t WaitingConnections::waiting() const
{
    std::lock_guard lock(mutex_);
    return total_;
}

std::size_t WaitingConnections::waiting(const std::string& client) const
{
    std::lock_guard lock(mutex_);
    const auto it = byClient_.find(client);
    return it == byClient_.end() ? 0 : it->second.size();
}

}  // namespace kvn::net
