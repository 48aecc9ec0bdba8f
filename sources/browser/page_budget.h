#pragma once
// What a page host's processes may hold of their own memory (their data,
// as the kernel counts it: RLIMIT_DATA, which refuses them more). Every
// process of the engine's under a host holds a page process's budget,
// soft and hard (kavren-page-process sets it before the engine runs, so
// none of them can raise it); one that holds more than the restart figure
// is ended by its host (page_host/page_memory.h) and its page started
// again. The host's own process, which composes its pages' pictures and
// runs the engine's network service, holds at most the host's.
#include <cstdint>

namespace kvn {

inline constexpr std::int64_t kPageProcessMostBytes = std::int64_t(2) << 30;
inline constexpr std::int64_t kPageProcessRestartBytes = std::int64_t(3) << 29;
inline constexpr std::int64_t kHostProcessMostBytes = std::int64_t(8) << 30;

}  // namespace kvn
