#pragma once
// The web login against guessing: each client address gives 5 wrong
// passwords before its further tries wait longer (1 s doubling to 30 s);
// the whole LAN gives 20 before every address that has not logged in
// lately waits the same way, so many addresses guess no faster than one.
// A try that comes during its wait is answered 429 unjudged; the log names
// each address (and the crowd) as it begins to wait. Any thread (the web
// server's workers): a lock held for a few comparisons, never over a wait.
#include "remote/guess_limiter.h"

#include <mutex>
#include <set>
#include <string>

namespace kvn::net {

class WebLogins {
public:
    // A try from `address`: `waitMs` 0 when its password is to be judged
    // now (then judged() follows), else how long it must still wait. Tries
    // side by side pass no faster than one after another would.
    struct Try {
        double waitMs = 0;
        // It holds a turn of its address's and of the crowd's; one that
        // logged in lately holds none: its own pages' requests go side by
        // side, and a wrong answer ends that.
        bool turns = false;
    };
    Try admit(const std::string& address);
    // An admitted try's outcome: right clears the address's count and lets
    // it past the crowd's wait from then on.
    void judged(const std::string& address, const Try& admitted, bool right);

private:
    // An IPv6 client may hold a whole /64: it counts as one.
    static std::string sourceOf(const std::string& address);

    std::mutex mutex_;
    GuessLimiter bySource_;
    GuessLimiter inAll_{GuessLimiter::Limits{.free = 20}};
    std::set<std::string> loggedIn_;  // sources whose last judged try was right
};

// The answer of a try refused during its wait (429, with Retry-After).
std::string loginWaitText(double waitMs);

}  // namespace kvn::net
