/*
 * Serves one time source whose reading is the system's until a fixed time is set; every reading
 * goes through nowMs(), so a fixed or moved time shows in all of them.
 */
#include "ui/workspace/workspace_clock.h"

#include <charconv>

namespace kvn::workspace {

std::int64_t WorkspaceClock::nowMs() const { return fixedMs_ ? *fixedMs_ : QDateTime::currentMSecsSinceEpoch(); }

QDateTime WorkspaceClock::now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

// Leaves the clock fixed even when it ran on the system's time before.
void WorkspaceClock::advance(std::int64_t ms) { fixedMs_ = nowMs() + ms; }

WorkspaceClock& workspaceClock()
{
    static WorkspaceClock clock;
    return clock;
}

std::string clockHook(WorkspaceClock& clock, const std::string& arg)
{
    if (arg.empty()) {
        clock.setFixed(std::nullopt);
        return std::to_string(clock.nowMs());
    }
    // std::from_chars takes no leading plus, so it is skipped here; "+-500" moves the time back by
    // 500.
    const bool forward = arg.front() == '+';
    const char* begin = arg.data() + (forward ? 1 : 0);
    const char* end = arg.data() + arg.size();
    std::int64_t ms = 0;
    const auto [stop, error] = std::from_chars(begin, end, ms);
    if (error != std::errc() || stop != end || begin == end)
        return "bad time: " + arg;
    if (forward)
        clock.advance(ms);
    else
        clock.setFixed(ms);
    return std::to_string(clock.nowMs());
}

}  // namespace kvn::workspace
