// A thread adds and replaces entries of a locked registry, as module inits
// add web routes, while request-like threads look entries up, copy the list
// and call what they found. Built with ThreadSanitizer: any race fails the
// run; the program itself checks that every entry found is whole.
#include "model/registry.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Route {
    std::string name;
    std::function<int()> handle;
    int version = 0;
};

constexpr int kNames = 50;
constexpr int kRounds = 40;

std::atomic<bool> running{true};
std::atomic<long> brokenEntries{0};

std::string nameOf(int i) { return "route" + std::to_string(i); }

void readLoop(const kvn::LockedRegistry<Route>& routes)
{
    while (running.load()) {
        for (int i = 0; i < kNames; ++i) {
            const auto route = routes.find(nameOf(i));
            if (route && (route->name != nameOf(i) || !route->handle || route->handle() != route->version))
                brokenEntries.fetch_add(1);
            routes.contains(nameOf(i));
        }
        for (const Route& route : routes.entries())
            if (!route.handle || route.handle() != route.version)
                brokenEntries.fetch_add(1);
    }
}

}  // namespace

int main()
{
    kvn::LockedRegistry<Route> routes;
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back(readLoop, std::cref(routes));
    for (int round = 1; round <= kRounds; ++round)
        for (int i = 0; i < kNames; ++i)
            routes.add({nameOf(i), [round] { return round; }, round});
    routes.remove(nameOf(0));
    running.store(false);
    for (std::thread& reader : readers)
        reader.join();

    const bool whole = routes.size() == kNames - 1 && routes.find(nameOf(1))->version == kRounds;
    std::printf("%s, %ld broken entries\n", whole ? "complete" : "INCOMPLETE", brokenEntries.load());
    return whole && brokenEntries.load() == 0 ? 0 : 1;
}
