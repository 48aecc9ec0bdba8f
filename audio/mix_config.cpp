#include "audio/mix_config.h"

#include <atomic>
#include <string_view>

namespace kvn {
namespace {

std::atomic<std::int64_t> lastMixSerial{0};
constexpr std::string_view kBusLetters = "MABCDEFG";

}  // namespace

std::int64_t nextMixSerial()
{
    return lastMixSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

MixConfig::MixConfig() : serial(nextMixSerial())
{
    buses[0].used = true;
}

bool busFlag(const BusRouting& buses, char letter)
{
    switch (letter) {
    case 'A': return buses.A;
    case 'B': return buses.B;
    case 'C': return buses.C;
    case 'D': return buses.D;
    case 'E': return buses.E;
    case 'F': return buses.F;
    case 'G': return buses.G;
    default: return buses.M;
    }
}

int busIndex(char letter)
{
    return letter >= 'A' && letter <= 'G' ? letter - 'A' : -1;
}

char busLetter(int index)
{
    return index >= 0 && index < int(kBusLetters.size()) ? kBusLetters[std::size_t(index)] : 'M';
}

}  // namespace kvn
