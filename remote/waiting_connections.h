#pragma once
// The connections of a server still sending their request (head or body),
// by client (an address, or a block of addresses), oldest first. A
// connection beyond its client's cap ends one of that client's waiting
// ones, and one beyond the cap of all one of the client that has the most
// waiting; so slow senders from one client, or from many, hold at most the
// caps while newer clients get in. Within a client that is a block, the
// one ended is the oldest of the address that has the most waiting there:
// a crowd of slow sockets from one address ends its own, never a guest of
// the same block with one connection. The web server counts by address,
// the call server by /24 and /64 (client_address.h). Any thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kvn::net {

class WaitingConnections {
public:
    // Ends one connection; runs with the lock held, so it only starts the
    // end (a shutdown, a queued close) and never calls back in.
    using End = std::function<void()>;

    WaitingConnections(std::size_t maxPerClient, std::size_t maxTotal)
        : maxPerClient_(maxPerClient), maxTotal_(maxTotal)
    {
    }

    // Registers a connection of `client` (from the address `member` of it,
    // when the client is a block); returns its ticket for leave.
    std::uint64_t enter(const std::string& client, End end, const std::string& member = {});
    // The same for a socket that ends by being shut down (its reader sees
    // the end and closes it).
    std::uint64_t enter(const std::string& client, int socket);
    // The connection has its request (or ends); a ticket already ended is ignored.
    void leave(const std::string& client, std::uint64_t ticket);
    std::size_t waiting(const std::string& client) const;
    std::size_t waiting() const;

private:
    struct Entry {
        std::uint64_t ticket;
        End end;
        std::string member;
    };
    // Ends the oldest of the busiest member of a client's queue; mutex held.
    void endOne(std::deque<Entry>& queue);

    std::size_t maxPerClient_;
    std::size_t maxTotal_;
    std::size_t total_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Entry>> byClient_;
    std::uint64_t next_ = 1;
};

}  // namespace kvn::net
