#pragma once
// Waiting on one 32-bit atomic word with a deadline, without a lock: for a
// real-time thread that hands work to another and must not wait past its
// budget (the kernel's futex, CLOCK_MONOTONIC). Any thread.
#include <atomic>
#include <cstdint>

namespace kvn {

// Sleeps while `word` holds `expected`, at most until `deadlineNs` on the
// steady clock (a deadline in the past returns at once). Returns early on a
// wake or a signal: callers check the word again.
void futexWaitUntil(std::atomic<std::uint32_t>& word, std::uint32_t expected, std::int64_t deadlineNs);
// Sleeps while `word` holds `expected`, without a deadline.
void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected);
// Wakes every thread waiting on `word`.
void futexWake(std::atomic<std::uint32_t>& word);

// The steady clock (CLOCK_MONOTONIC) in nanoseconds.
std::int64_t steadyNowNs();

}  // namespace kvn
