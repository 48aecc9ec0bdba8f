/*
 * Matches each returned frame with the entry made when it was handed out, and reports what does
 * not fit. The entry owns the frame's memory until giveBack removes it. One mutex guards both
 * containers; giveBack and receiverDestroyed report their faults after releasing it, since
 * reporting writes to a file.
 */
#include "platform/netvideo_sim/ledger.h"

#include "platform/netvideo_sim/netsim_dir.h"

#include <string>

namespace kvn::netsim {

Ledger::~Ledger()
{
    if (!out_.empty())
        reportFault(std::to_string(out_.size()) + " frames never freed");
}

Ledger& Ledger::instance()
{
    static Ledger ledger;
    return ledger;
}

void Ledger::handOut(const void* key, std::int64_t stamp, const void* instance, std::uint64_t receiver,
                     const char* kind, std::shared_ptr<void> holder)
{
    std::lock_guard lock(mutex_);
    out_[key] = Entry{stamp, instance, receiver, kind, std::move(holder)};
}

void Ledger::giveBack(const void* key, std::int64_t stamp, const void* instance, const char* kind)
{
    std::shared_ptr<void> released;  // freed outside the lock
    std::string fault;
    {
        std::lock_guard lock(mutex_);
        const auto it = out_.find(key);
        // A mismatch leaves the entry in place, so a stale return cannot release a newer frame at
        // the same address.
        if (it == out_.end() || it->second.stamp != stamp || it->second.instance != instance) {
            fault = std::string(kind) + " frame freed twice, or never handed out by this receiver";
        } else {
            // A late return still releases the memory and removes the entry, so the ledger does
            // not count it again when it ends.
            if (destroyed_.count(it->second.receiver))
                fault = std::string(kind) + " frame freed after its receiver was destroyed";
            released = std::move(it->second.holder);
            out_.erase(it);
        }
    }
    if (!fault.empty())
        reportFault(fault);
}

void Ledger::receiverDestroyed(std::uint64_t receiver)
{
    int held = 0;
    {
        std::lock_guard lock(mutex_);
        // Serials stay in this set for good, so a later receiver must not reuse one.
        destroyed_.insert(receiver);
        for (const auto& [key, entry] : out_)
            held += entry.receiver == receiver ? 1 : 0;
    }
    if (held > 0)
        reportFault("receiver destroyed while " + std::to_string(held) + " of its frames were not freed");
}

}  // namespace kvn::netsim
