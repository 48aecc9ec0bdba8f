#pragma once
// A broken invariant is a finding: the target stops there.
#include <cstdlib>

namespace kvn::fuzz {

inline void check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace kvn::fuzz
