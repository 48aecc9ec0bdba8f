/*
 * Numbers configurations from one atomic counter, and starts each new one with its own number and
 * the master marked as used.
 */
#include "audio/mix_config.h"

#include <atomic>

namespace kvn {
namespace {

std::atomic<std::int64_t> lastMixSerial{0};

}  // namespace

std::int64_t nextMixSerial()
{
    return lastMixSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

MixConfig::MixConfig() : serial(nextMixSerial())
{
    buses[0].used = true;
}

}  // namespace kvn
