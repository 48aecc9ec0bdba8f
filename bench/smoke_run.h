#pragma once
// The test build runs each benchmark program's first case once to show it
// still gets through (KVN_BENCH_SMOKE set); its figures are not read then.
// Cases and rigs that size their own work take a small size in that run.
#include <cstdlib>

namespace kvn::bench {

inline bool smokeRun() { return std::getenv("KVN_BENCH_SMOKE") != nullptr; }

// `full` in a measuring run, `smoke` in the test build's run.
inline int smokeOr(int full, int smoke) { return smokeRun() ? smoke : full; }

}  // namespace kvn::bench
