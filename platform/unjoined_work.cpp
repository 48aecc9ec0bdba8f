/*
 * Keeps one atomic count of work in progress, raised and lowered by paired calls.
 */
#include "platform/unjoined_work.h"

#include <atomic>

namespace kvn {

namespace {

std::atomic<int> unjoinedCount{0};

}  // namespace

void beginUnjoinedWork() { ++unjoinedCount; }
void endUnjoinedWork() { --unjoinedCount; }
bool unjoinedWorkRunning() { return unjoinedCount.load() > 0; }

}  // namespace kvn
