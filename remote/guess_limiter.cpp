/*
 * Keeps, for each source, its wrong answers and the tries now being judged, and derives from them
 * how long the next try waits. A caller that judges tries side by side calls admit(), then wrong()
 * or right(), then settle(); waitMs() only looks. Old entries are dropped whenever admit() or
 * wrong() runs, so no timer is needed.
 */
#include "remote/guess_limiter.h"

#include "model/held_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kvn::net {

namespace {

double steadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

HeldClock& guessClock()
{
    static HeldClock clock(&steadyMs);
    return clock;
}

}  // namespace

double guessClockMs() { return guessClock().nowMs(); }

std::string guessClockCommand(const std::string& arg) { return guessClock().command(arg); }

double GuessLimiter::waitAfter(int count) const
{
    if (count < limits_.free)
        return 0;
    // With the default limits 5 wrong answers give 1000 ms, 6 give 2000 and 9 give 16000; 10 would
    // give 32000 and are held to 30000. The cap of 30 keeps the power bounded however high the
    // count climbs.
    const int doublings = std::min(count - limits_.free, 30);
    return std::min(limits_.firstWaitMs * std::ldexp(1.0, doublings), limits_.longestWaitMs);
}

double GuessLimiter::waitMs(const std::string& source, double nowMs) const
{
    const auto found = counts_.find(source);
    if (found == counts_.end() || nowMs - found->second.lastMs >= limits_.forgetMs)
        return 0;
    // Time already passed counts: a 1000 ms wait from a wrong answer at 10000 leaves 600 at 10400.
    return std::max(0.0, found->second.lastMs + waitAfter(found->second.wrong) - nowMs);
}

double GuessLimiter::admit(const std::string& source, double nowMs)
{
    forgetOld(nowMs);
    Count& count = counts_[source];
    // forgetOld() spares entries with tries still being judged, so an expired count can survive it
    // and is reset here.
    if (count.wrong > 0 && nowMs - count.lastMs >= limits_.forgetMs)
        count.wrong = 0;
    const double wait = waitMs(source, nowMs);
    // Each try being judged is counted as if it were wrong. With 5 free, 3 wrong and 1 being
    // judged make 4, so one more passes; the next finds 5 and is held back.
    if (count.wrong + count.judging < limits_.free || (wait <= 0 && count.judging == 0)) {
        ++count.judging;
        return 0;
    }
    // Its turn comes once those being judged are, and their wait is over.
    return count.judging == 0 ? wait : std::max(wait, waitAfter(count.wrong + count.judging));
}

void GuessLimiter::settle(const std::string& source)
{
    // Looked up with find(), since settling a source without an entry must not create one.
    if (const auto found = counts_.find(source); found != counts_.end() && found->second.judging > 0)
        --found->second.judging;
}

int GuessLimiter::wrong(const std::string& source, double nowMs)
{
    forgetOld(nowMs);
    Count& count = counts_[source];
    if (count.wrong > 0 && nowMs - count.lastMs >= limits_.forgetMs)
        count.wrong = 0;
    ++count.wrong;
    count.lastMs = nowMs;
    return count.wrong;
}

void GuessLimiter::right(const std::string& source)
{
    const auto found = counts_.find(source);
    if (found == counts_.end())
        return;
    // Tries of that source still being judged keep their turns.
    if (found->second.judging > 0)
        found->second = {.judging = found->second.judging, .lastMs = found->second.lastMs};
    else
        counts_.erase(found);
}

void GuessLimiter::forgetOld(double nowMs)
{
    std::erase_if(counts_, [&](const auto& entry) {
        return entry.second.judging == 0 && nowMs - entry.second.lastMs >= limits_.forgetMs;
    });
    // Stops one below the limit because the caller may add an entry next: of 4096 at most 4095
    // stay.
    while (counts_.size() >= limits_.sources) {
        auto quietest = counts_.begin();
        for (auto it = counts_.begin(); it != counts_.end(); ++it)
            if (it->second.lastMs < quietest->second.lastMs)
                quietest = it;
        counts_.erase(quietest);
    }
}

}  // namespace kvn::net
