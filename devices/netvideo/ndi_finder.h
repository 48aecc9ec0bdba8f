#pragma once
// What NDI discovery found: the runtime's last source list (name and URL
// address), kept in one process-wide record that the finder thread writes
// and readers copy from under its mutex. Receivers ask it for a source's
// address; starting a receiver never starts discovery.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn::ndi {

struct FinderSource {
    std::string name;
    std::string url;  // empty when the runtime gave none
};

struct FinderState {
    std::mutex mutex;  // sources and started
    std::vector<FinderSource> sources;  // in the runtime's order
    std::thread thread;
    std::atomic<bool> stop{false};
    bool started = false;
};

// Made on first use, never destroyed.
FinderState& finderState();

// The URL address of the discovered source with exactly this name; empty
// when there is none.
std::string urlOf(const std::string& name);

}  // namespace kvn::ndi
