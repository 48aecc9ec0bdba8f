#pragma once
// The strict runtime's account of every frame it handed out: a frame given
// back twice, or after its receiver was destroyed, a receiver destroyed
// while it still had frames out, and frames never given back at all (told
// when the ledger ends, with the process) are faults (netsim_dir.h).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace kvn::netsim {

class Ledger {
public:
    ~Ledger();

    // `key` is the frame's data pointer, `stamp` a field that tells frames at
    // a reused address apart, `instance` the receiver's handle as the caller
    // holds it (compared, never followed) and `receiver` its serial;
    // `holder` keeps the frame's memory until it comes back.
    void handOut(const void* key, std::int64_t stamp, const void* instance, std::uint64_t receiver, const char* kind,
                 std::shared_ptr<void> holder);
    // A frame coming back from the caller through `instance`, which may be
    // destroyed by now.
    void giveBack(const void* key, std::int64_t stamp, const void* instance, const char* kind);
    // The receiver is destroyed: its frames still out stay accounted for.
    void receiverDestroyed(std::uint64_t receiver);

    // The process-wide ledger of this runtime library.
    static Ledger& instance();

private:
    struct Entry {
        std::int64_t stamp;
        const void* instance;
        std::uint64_t receiver;
        const char* kind;
        std::shared_ptr<void> holder;
    };
    std::mutex mutex_;
    std::map<const void*, Entry> out_;
    std::set<std::uint64_t> destroyed_;
};

}  // namespace kvn::netsim
