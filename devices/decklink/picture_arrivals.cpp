/*
 * Keeps the latest arrival time of each input id in one process-wide table, written and read under
 * its mutex.
 */
#include "devices/decklink/picture_arrivals.h"

#include <map>
#include <mutex>

namespace kvn::decklink {

namespace {

struct Arrivals {
    std::mutex mutex;
    std::map<std::string, double, std::less<>> latest;
};

Arrivals& arrivals()
{
    static Arrivals* table = new Arrivals;  // capture threads may note an arrival during exit
    return *table;
}

}  // namespace

void notePictureArrival(const std::string& inputId, double ms)
{
    Arrivals& table = arrivals();
    std::lock_guard lock(table.mutex);
    // A new time replaces the old one whatever its value, and entries are never removed: an input
    // that has gone keeps its last arrival.
    const auto found = table.latest.find(inputId);
    if (found != table.latest.end())
        found->second = ms;
    else
        table.latest.emplace(inputId, ms);
}

std::optional<double> pictureArrival(const std::string& inputId)
{
    Arrivals& table = arrivals();
    std::lock_guard lock(table.mutex);
    const auto found = table.latest.find(inputId);
    // The value is copied out while the lock is held.
    return found == table.latest.end() ? std::nullopt : std::optional<double>(found->second);
}

}  // namespace kvn::decklink
