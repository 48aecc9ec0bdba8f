#pragma once
// The rig the simulated driver runs: installed by a test in the process,
// or read once from the file KVN_DECKLINK_SIM names. It owns the devices'
// shared state, the capture epoch (the host time of the rig's first
// capture, from which signals count their frames and timelines their
// seconds) and the gate a hanging driver waits at.
#include "platform/decklink/sim/rig.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kvn::decklink::sim {

class DeviceState;

class Installed : public std::enable_shared_from_this<Installed> {
public:
    explicit Installed(Rig rig);
    ~Installed();
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

    const Rig& rig() const { return rig_; }
    const std::vector<std::shared_ptr<DeviceState>>& devices() const { return devices_; }

    // The epoch, fixed by the first call.
    std::int64_t startEpoch(std::int64_t nowUs);
    std::optional<std::int64_t> epoch();

    // Blocks the calling thread in a driver call of that kind when the rig
    // hangs there: until released, or (with hangWhile) while the file holds text.
    void hangIn(Hang kind);
    void releaseHangs();
    void shutDown();

private:
    Rig rig_;
    std::vector<std::shared_ptr<DeviceState>> devices_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool hangsReleased_ = false;
    std::optional<std::int64_t> epoch_;
};

// The rig in use; null when there is none (no driver installed).
std::shared_ptr<Installed> currentRig();

}  // namespace kvn::decklink::sim
