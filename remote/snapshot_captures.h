#pragma once
// Keeps the named captures that snapshot requests create few: at most a
// handful of captures live at once (the least recently used goes first), and one that nobody
// asked for during a few seconds is let go. So a client sweeping the width
// cannot make the compositor read back thousands of pictures every frame.
#include <cstddef>
#include <string>
#include <vector>

namespace kvn::net {

class SnapshotCaptureSet {
public:
    struct Limits {
        std::size_t maxCaptures = 6;
        double idleMs = 5000;
    };

    explicit SnapshotCaptureSet(Limits limits);

    // Notes a request for capture `name` at `nowMs`; returns the captures to
    // release so that no more than the limit stay.
    std::vector<std::string> use(const std::string& name, double nowMs);
    // Takes out and returns the captures idle for longer than the limit.
    std::vector<std::string> expire(double nowMs);
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        double lastUse = 0;
    };

    Limits limits_;
    std::vector<Entry> entries_;  // most recently used last
};

}  // namespace kvn::net
