#pragma once
// Factories that modules add at their init for input types, by exact type
// name: a registered factory is asked first, and when it gives null the
// maker of the input's kind follows (model/input_kinds.h). The facts of a
// kind stay in its descriptor; this only says who makes its source.
//
// GUI thread only: modules start after the engine, so these factories are
// kept apart from the descriptors, which the render thread reads and which
// never change while an engine runs.
#include "model/input_kinds.h"

#include <string>

namespace kvn {

using SourceFactory = SourceMaker;

class SourceRegistry {
public:
    // Inserts or replaces the factory of `type`.
    static void add(const std::string& type, SourceFactory factory);
    // The factory of `type`, or null; valid until the next add.
    static const SourceFactory* find(const std::string& type);
};

}  // namespace kvn
