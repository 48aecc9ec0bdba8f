#pragma once
// The time the workspace tools read: the system's, or one a test fixes
// and moves (the test hook "workspace.clock"), so that the history's
// timer, the freeze and still file names and the version names can be
// driven without waiting. GUI thread.
#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>

namespace kvn::workspace {

class WorkspaceClock {
public:
    // Milliseconds since the epoch.
    std::int64_t nowMs() const;
    // The same instant as local time.
    QDateTime now() const;

    // A fixed time instead of the system's; none goes back to the system's.
    void setFixed(std::optional<std::int64_t> ms) { fixedMs_ = ms; }
    // Moves a fixed time on (from the system's time when none is fixed).
    void advance(std::int64_t ms);

private:
    std::optional<std::int64_t> fixedMs_;
};

// The clock both workspace modules read, made on first use.
WorkspaceClock& workspaceClock();

// The test hook's step: "" the system clock again, "<ms>" fixed at that
// time, "+<ms>" moved on by that much. Answers the clock's time in
// milliseconds, or "bad time: <arg>" for any other text.
std::string clockHook(WorkspaceClock& clock, const std::string& arg);

}  // namespace kvn::workspace
