// The network receivers' calls (receiver_calls.h): GUI-like threads post
// numbered calls and set wanted values while a receive-like thread makes
// the waiting calls and tells the values each turn, as the receive loop
// does before each capture. Built with ThreadSanitizer: any race fails the
// run; the program checks that the calls of each poster ran once, in its
// order, that a full queue refused rather than lost a call, and that the
// last value wanted is the last told.
#include "devices/netvideo/receiver_calls.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kPosters = 2;
constexpr int kCallsEach = 20000;

}  // namespace

int main()
{
    kvn::ReceiverCalls calls;
    kvn::ToldValue tally;
    std::vector<int> ranUpTo(kPosters, -1);  // the receive thread's only
    std::atomic<long long> refused{0};
    std::atomic<bool> posting{true};
    bool outOfOrder = false;
    int lastTold = -1;

    std::thread receive([&] {
        for (;;) {
            const bool last = !posting.load();
            calls.runWaiting();
            int value = 0;
            if (tally.due(value))
                lastTold = value;
            if (last)
                break;
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&, p] {
            for (int i = 0; i < kCallsEach; ++i) {
                tally.want(i % 4);
                while (!calls.post([&, p, i] {
                    outOfOrder = outOfOrder || ranUpTo[std::size_t(p)] != i - 1;
                    ranUpTo[std::size_t(p)] = i;
                })) {
                    refused.fetch_add(1);  // full: asked again, as a caller would
                    std::this_thread::yield();
                }
            }
        });
    for (std::thread& poster : posters)
        poster.join();
    tally.want(3);
    posting.store(false);
    receive.join();

    bool allRan = true;
    for (const int upTo : ranUpTo)
        allRan = allRan && upTo == kCallsEach - 1;
    std::printf("receiver calls: %d posters x %d calls, %lld refused while full, last tally %d\n", kPosters,
                kCallsEach, refused.load(), lastTold);
    if (outOfOrder || !allRan || lastTold != 3) {
        std::fprintf(stderr, "receiver calls: %s\n",
                     outOfOrder ? "a call ran out of order" : !allRan ? "a call was lost" : "the last tally was not told");
        return 1;
    }
    return 0;
}
