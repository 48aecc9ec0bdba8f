// The strict reader of countdown times.
#include "engine/time_text.h"

#include <cstddef>

namespace kvn {

namespace {
// Ten digits of hours are more than any show; longer texts are not times.
constexpr std::size_t kMaxTimeDigits = 10;
}  // namespace

bool readTimeText(std::string_view text, double& milliseconds)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty()) {
        milliseconds = 0;
        return true;
    }
    double total = 0;
    int fields = 0;
    std::size_t at = 0;
    while (true) {
        if (++fields > 3)
            return false;
        // Whole part: at least one digit.
        const std::size_t start = at;
        double whole = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            whole = whole * 10 + (text[at++] - '0');
        if (at == start || at - start > kMaxTimeDigits)
            return false;
        if (fields > 1 && whole >= 60)
            return false;
        if (at == text.size() || text[at] == '.') {
            // The last field, with an optional fraction.
            double fraction = 0;
            if (at < text.size()) {
                double scale = 0.1;
                const std::size_t first = ++at;
                for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < kMaxTimeDigits; ++at) {
                    fraction += (text[at] - '0') * scale;
                    scale /= 10;
                }
                if (at == first || at != text.size() || (fields > 1 && whole + fraction >= 60))
                    return false;
            }
            milliseconds = (total * 60 + whole + fraction) * 1000;
            return true;
        }
        if (text[at] != ':')
            return false;
        total = total * 60 + whole;
        ++at;
    }
}

}  // namespace kvn
