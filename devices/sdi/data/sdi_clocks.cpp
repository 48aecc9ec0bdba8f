/*
 * Each reader asks the function a test has installed first and falls back to the std::chrono clock
 * when that function is empty.
 */
#include "devices/sdi/data/sdi_clocks.h"

#include <chrono>

namespace kvn::sdi {

namespace {

TestClocks& testClocks()
{
    // Built on first use, so the clocks also work during another file's static initialisation.
    static TestClocks clocks;
    return clocks;
}

}  // namespace

double steadyNowMs()
{
    if (const auto& steady = testClocks().steadyMs)
        return steady();
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t wallNowUs()
{
    if (const auto& wall = testClocks().wallUs)
        return wall();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void setClocksForTests(TestClocks clocks) { testClocks() = std::move(clocks); }

}  // namespace kvn::sdi
