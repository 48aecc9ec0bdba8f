#pragma once
// Large structures (an import's macros, a parsed document, a vendor
// preset's tree) freed on a reader a piece at a time. Freed at once, a
// million small blocks flood the allocator's arena, which the GUI thread
// may share: its next allocation then waits for the arena's clean-up, tens
// of milliseconds. A piece at a time with pauses between, the clean-up
// comes in small parts. Any thread.
#include "model/json.h"

#include <functional>
#include <memory>
#include <vector>

namespace kvn {

// Runs `freeOne` on a reader until it answers false, pausing every
// millisecond of work.
void freeGradually(std::function<bool()> freeOne);

// The items, one after another from the back.
template <class T> void freeBeside(std::vector<T> items)
{
    if (items.empty())
        return;
    auto held = std::make_shared<std::vector<T>>(std::move(items));
    freeGradually([held] {
        held->pop_back();
        return !held->empty();
    });
}

// A document, taken apart container by container.
void freeBeside(Json document);

// From now on a JsonValue (model/json.h) holding thousands of values that
// the GUI thread lets go last (the settings' ext replaced by an import, a
// module's large document) is freed beside it. Once, at start-up.
void freeLargeValuesBeside();

}  // namespace kvn
