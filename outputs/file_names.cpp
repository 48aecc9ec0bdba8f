#include "outputs/file_names.h"

#include <array>
#include <string_view>

namespace kvn {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",
                                                      "May",     "June",     "July",      "August",
                                                      "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
// Longest first where one token begins another: the first that matches wins.
constexpr std::array<std::string_view, 20> kTokens = {"yyyy", "yy", "MMMM", "MMM", "MM", "M",  "dddd",
                                                      "ddd",  "dd", "d",    "HH",  "H",  "hh", "h",
                                                      "mm",   "m",  "ss",   "s",   "tt", "fff"};

std::string tokenValue(std::string_view token, const QDateTime& at)
{
    const QDate date = at.date();
    const QTime time = at.time();
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const std::string_view month = kMonths[std::size_t(date.month() - 1)];
    const std::string_view day = kDays[std::size_t(date.dayOfWeek() % 7)];  // Qt: 7 is Sunday
    if (token == "yyyy")
        return std::to_string(date.year());
    if (token == "yy")
        return zeroPad(date.year() % 100, 2);
    if (token == "MMMM")
        return std::string(month);
    if (token == "MMM")
        return std::string(month.substr(0, 3));
    if (token == "MM" || token == "M")
        return zeroPad(date.month(), int(token.size()));
    if (token == "dddd")
        return std::string(day);
    if (token == "ddd")
        return std::string(day.substr(0, 3));
    if (token == "dd" || token == "d")
        return zeroPad(date.day(), int(token.size()));
    if (token == "HH" || token == "H")
        return zeroPad(time.hour(), int(token.size()));
    if (token == "hh" || token == "h")
        return zeroPad(hour12, int(token.size()));
    if (token == "mm" || token == "m")
        return zeroPad(time.minute(), int(token.size()));
    if (token == "ss" || token == "s")
        return zeroPad(time.second(), int(token.size()));
    if (token == "tt")
        return time.hour() < 12 ? "AM" : "PM";
    return zeroPad(time.msec(), 3);  // fff
}

}  // namespace

std::string zeroPad(int value, int width)
{
    std::string text = std::to_string(value);
    if (int(text.size()) < width)
        text.insert(0, std::size_t(width) - text.size(), '0');
    return text;
}

std::string formatDateTime(const std::string& pattern, const QDateTime& at)
{
    const QDateTime when = at.isValid() ? at : QDateTime::currentDateTime();
    std::string out;
    const std::string_view text(pattern);
    for (std::size_t i = 0; i < text.size();) {
        std::string_view match;
        for (const std::string_view token : kTokens)
            if (text.substr(i).starts_with(token)) {
                match = token;
                break;
            }
        if (match.empty()) {
            out += text[i++];
            continue;
        }
        out += tokenValue(match, when);
        i += match.size();
    }
    return out;
}

std::string sanitizeFileName(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '-';
    return out;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

std::string expandDateFields(const std::string& text, const QDateTime& at)
{
    std::string out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = text.find("{1:", from);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find('}', open + 3);
        if (close == std::string::npos)
            break;
        if (close == open + 3) {  // "{1:}" is no field
            out += text.substr(from, close + 1 - from);
            from = close + 1;
            continue;
        }
        out += text.substr(from, open - from);
        out += formatDateTime(text.substr(open + 3, close - open - 3), at);
        from = close + 1;
    }
    return out + text.substr(from);
}

std::optional<std::string> freePath(const std::string& path, const std::function<bool(const std::string&)>& taken)
{
    if (!taken(path))
        return path;
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    for (int n = 2; n <= 999; ++n) {
        std::string candidate = stem + " " + std::to_string(n) + extension;
        if (!taken(candidate))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace kvn
