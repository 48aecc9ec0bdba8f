/*
 * Keeps capture names in order of use: a request moves its name to the back, and names pushed off
 * the front or idle too long are handed to the caller to release.
 */
#include "remote/snapshot_captures.h"

#include <algorithm>

namespace kvn::net {

SnapshotCaptureSet::SnapshotCaptureSet(Limits limits) : limits_(limits) {}

std::vector<std::string> SnapshotCaptureSet::use(const std::string& name, double nowMs)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    if (found != entries_.end())
        entries_.erase(found);
    entries_.push_back({name, nowMs});
    std::vector<std::string> released;
    while (entries_.size() > limits_.maxCaptures) {
        released.push_back(entries_.front().name);
        entries_.erase(entries_.begin());
    }
    return released;
}

std::vector<std::string> SnapshotCaptureSet::expire(double nowMs)
{
    std::vector<std::string> released;
    std::erase_if(entries_, [&](const Entry& e) {
        // Exactly idleMs still counts as in use: with 5000, an entry used at 1000 stays at 6000.
        if (nowMs - e.lastUse <= limits_.idleMs)
            return false;
        released.push_back(e.name);
        return true;
    });
    return released;
}

}  // namespace kvn::net
