/*
 * Turns a UTC calendar date and time into Unix-epoch microseconds through timegm, which ignores
 * the local time zone, rounding fractional seconds.
 */
#include "sdi_fixture.h"

#include <ctime>
#include <nlohmann/json.hpp>

namespace kvn::sdi::test {

std::int64_t utcUs(int year, int month, int day, int hour, int minute, double second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return std::int64_t(timegm(&t)) * 1'000'000 + std::int64_t(second * 1e6 + 0.5);
}

}  // namespace kvn::sdi::test
