// The read routes' kept replies: request-like threads answer, ask for
// passes and wait for a stale one to be made again while a GUI-like thread keeps, makes again, lets go and clears
// them, its makers running outside the lock. Built with ThreadSanitizer:
// any race fails the run; the program itself checks that every reply read
// is whole.
#include "remote/route_replies.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvn::net::RouteReplies;
using Clock = RouteReplies::Clock;

constexpr int kKeys = 80;  // past the bound: some are let go as others come
constexpr int kRounds = 300;

std::atomic<bool> running{true};
std::atomic<long> broken{0};

std::string keyOf(int i) { return "/route/" + std::to_string(i); }

// Each reply's body is its key's number, its type the round that made it.
kvn::HttpReply replyOf(int i, int round)
{
    return kvn::HttpReply{.status = 200, .contentType = std::to_string(round), .body = std::to_string(i)};
}

void readLoop(RouteReplies& replies)
{
    while (running.load())
        for (int i = 0; i < kKeys; ++i) {
            const kvn::net::KeptReply kept = replies.answer(keyOf(i), Clock::now());
            if (kept.reply && (kept.reply->body != std::to_string(i) || kept.reply->contentType.empty()))
                broken.fetch_add(1);
            // A stale one's reader waits for the pass, as the web server's does.
            if (kept.reply && kept.remake)
                if (const auto made = replies.madeSince(keyOf(i), kept.reply, Clock::now() + std::chrono::milliseconds(2)))
                    if (made->body != std::to_string(i))
                        broken.fetch_add(1);
        }
}

}  // namespace

int main()
{
    RouteReplies replies;
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back(readLoop, std::ref(replies));
    std::atomic<int> round{0};
    for (int r = 1; r <= kRounds; ++r) {
        round.store(r);
        for (int i = r % 7; i < kKeys; i += 7)
            replies.keep(keyOf(i), [i, &round] { return replyOf(i, round.load()); }, replyOf(i, r), Clock::now());
        if (r % 2)
            replies.called();
        replies.remake(Clock::now());
        if (r % 50 == 0)
            replies.clear();
    }
    running.store(false);
    for (std::thread& reader : readers)
        reader.join();
    if (broken.load() != 0 || replies.size() > RouteReplies::kMostKept) {
        std::fprintf(stderr, "%ld broken replies, %zu kept\n", broken.load(), replies.size());
        return 1;
    }
    std::puts("route replies: no race");
    return 0;
}
