/*
 * Turns a moment into text by walking the pattern once from left to right and replacing the tokens
 * it meets. The names come from fixed English tables, so the system's language does not change a
 * result. formatDateTime only supplies the current local time to formatDateTimeAt.
 */
#include "model/date_time_format.h"

#include <QDateTime>
#include <array>

namespace kvn {
namespace {

constexpr std::array<const char*, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kDays{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Hours 0 and 12 both give 12, and 13 gives 1.
int hour12(int h) { return h % 12 == 0 ? 12 : h % 12; }

}  // namespace

// The sign is not counted in the width: -5 at width 2 gives "-05". Longer numbers are not cut, so
// 123 at width 2 stays "123".
std::string zeroPad(long long value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (int(digits.size()) < width)
        digits.insert(0, std::size_t(width) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::string formatDateTimeAt(const QDateTime& moment, std::string_view pattern)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    // An invalid date has month 0; the clamp keeps the index inside the table.
    const std::string month = kMonths[std::size_t(std::clamp(date.month(), 1, 12) - 1)];
    // Qt numbers Monday 1 to Sunday 7, while the table starts at Sunday: 7 % 7 gives index 0.
    const std::string day = kDays[std::size_t(date.dayOfWeek() % 7)];
    // The table in matching order: longer tokens before their prefixes.
    const std::array<std::pair<std::string_view, std::string>, 20> tokens{{
        {"yyyy", std::to_string(date.year())},
        {"yy", zeroPad(date.year() % 100, 2)},
        {"MMMM", month},
        {"MMM", month.substr(0, 3)},
        {"MM", zeroPad(date.month(), 2)},
        {"M", std::to_string(date.month())},
        {"dddd", day},
        {"ddd", day.substr(0, 3)},
        {"dd", zeroPad(date.day(), 2)},
        {"d", std::to_string(date.day())},
        {"HH", zeroPad(time.hour(), 2)},
        {"H", std::to_string(time.hour())},
        {"hh", zeroPad(hour12(time.hour()), 2)},
        {"h", std::to_string(hour12(time.hour()))},
        {"mm", zeroPad(time.minute(), 2)},
        {"m", std::to_string(time.minute())},
        {"ss", zeroPad(time.second(), 2)},
        {"s", std::to_string(time.second())},
        {"tt", time.hour() < 12 ? "AM" : "PM"},
        {"fff", zeroPad(time.msec(), 3)},
    }};
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        bool matched = false;
        // The first match wins, so "MMM" must stand before "MM" and "M". The value goes straight
        // to the output and is not scanned again, so the letters of a month's name are not taken
        // for tokens: on 5 March "d MMM" gives "5 Mar".
        for (const auto& [token, value] : tokens) {
            if (pattern.substr(i, token.size()) == token) {
                out += value;
                i += token.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += pattern[i++];
    }
    return out;
}

std::string formatDateTime(std::string_view pattern)
{
    return formatDateTimeAt(QDateTime::currentDateTime(), pattern);
}

}  // namespace kvn
