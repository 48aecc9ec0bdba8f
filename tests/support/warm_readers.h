#pragma once
// For tests that count the process's threads and files: the program's
// readers (beside_gui.h), which parse answers beside the GUI thread, start
// their threads on demand and keep them a while; this has them all started
// before a count is taken.
#include "model/beside_gui.h"

#include <latch>
#include <memory>

namespace kvn::test {

inline void warmReaders(int readers = 2)
{
    // Each reader holds a job until all of them and this thread are in.
    auto all = std::make_shared<std::latch>(readers + 1);
    for (int i = 0; i < readers; ++i)
        onReader([all] { all->arrive_and_wait(); });
    all->arrive_and_wait();
}

}  // namespace kvn::test
