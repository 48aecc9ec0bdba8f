#pragma once
// Factories that modules add at their init for input types, by exact type
// name: a registered factory is asked first, and when it gives null the
// maker of the input's kind follows (model/input_kinds.h). The facts of a
// kind stay in its descriptor; this only says who makes its source. A module
// init adds through its context's `sources`.
//
// GUI thread only: modules start after the engine, so these factories are
// kept apart from the descriptors, which the render thread reads and which
// never change while an engine runs.
#include "model/input_kinds.h"
#include "model/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvn {

using SourceFactory = SourceMaker;

struct SourceFactoryEntry {
    std::string name;  // the input type, exact
    SourceFactory factory;
};

class SourceRegistry {
public:
    // Inserts or replaces the factory of `type`.
    void add(const std::string& type, SourceFactory factory);
    // The factory of `type`, or null; valid until the next add.
    const SourceFactory* find(std::string_view type) const;
    // Every factory in registration order.
    const std::vector<SourceFactoryEntry>& entries() const { return factories_.entries(); }

private:
    Registry<SourceFactoryEntry> factories_;
};

// The process-wide factories, created on first use; kvn::makeSource asks them.
SourceRegistry& sourceRegistry();

}  // namespace kvn
