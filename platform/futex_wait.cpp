/*
 * Wraps the futex system call so that a thread can sleep on an atomic word. The kernel compares
 * the word with the expected value as it puts the thread to sleep, so a waker must store the new
 * value before calling futexWake; a waiter arriving late then returns at once.
 */
#include "platform/futex_wait.h"

#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvn {

// The kernel is handed the atomic's address as a plain 32-bit word, which needs the same size and
// no hidden lock.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

namespace {
// FUTEX_WAIT_BITSET takes an absolute time on CLOCK_MONOTONIC (no
// FUTEX_CLOCK_REALTIME), so a wall-clock jump never stretches a wait.
void wait(std::atomic<std::uint32_t>& word, std::uint32_t expected, const timespec* deadline)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_BITSET_PRIVATE, expected, deadline,
            nullptr, FUTEX_BITSET_MATCH_ANY);
}
}  // namespace

void futexWaitUntil(std::atomic<std::uint32_t>& word, std::uint32_t expected, std::int64_t deadlineNs)
{
    if (deadlineNs <= steadyNowNs())
        return;
    // 2500000000 becomes 2 s and 500000000 ns.
    const timespec deadline{time_t(deadlineNs / 1000000000), long(deadlineNs % 1000000000)};
    wait(word, expected, &deadline);
}

void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected) { wait(word, expected, nullptr); }

void futexWake(std::atomic<std::uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

std::int64_t steadyNowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace kvn
