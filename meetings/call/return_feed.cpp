#include "meetings/call/return_feed.h"

#include <algorithm>

namespace kvn::call {

ReturnFeed::Counters ReturnFeed::forget(const std::string& inputKey)
{
    std::lock_guard lock(mutex);
    std::erase_if(entries, [&](const ReturnEntry& entry) { return entry.inputKey == inputKey; });
    Counters counters;
    if (const auto found = states.find(inputKey); found != states.end()) {
        counters = {found->second.frames, found->second.captureMisses};
        states.erase(found);
    }
    return counters;
}

}  // namespace kvn::call
