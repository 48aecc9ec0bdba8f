#pragma once
// Wrong answers to a secret (the web login, a call's password), counted by
// whatever the caller names as their source (an address, a call input, all
// of them): after a few wrong answers each further try of that source
// waits longer, doubling from 1 s to at most 30 s from its last wrong one,
// so a crowd of guesses takes years, not seconds. A try that comes before
// its wait is over is refused unjudged (it guesses nothing); the right
// answer, once the wait is over, clears the count. Tries judged side by side
// (a server's threads) are admitted so that no more pass than one after
// another would: each holds its turn until it is settled. A source quiet
// for 15 minutes is forgotten, and so is the oldest of too many. Times are
// the caller's, in milliseconds of a steady clock. One thread at a time.
#include <cstddef>
#include <map>
#include <string>

namespace kvn::net {

class GuessLimiter {
public:
    struct Limits {
        int free = 5;                 // wrong answers before any wait
        double firstWaitMs = 1000;    // after the first wrong answer past them
        double longestWaitMs = 30000;
        double forgetMs = 900000;     // a source that long without a wrong answer starts again
        std::size_t sources = 4096;   // kept at most; the quietest go first
    };

    GuessLimiter() = default;
    explicit GuessLimiter(const Limits& limits) : limits_(limits) {}

    // How long `source` must still wait before a try of it is judged; 0
    // when it may try now.
    double waitMs(const std::string& source, double nowMs) const;
    // A try of `source` that is judged while others may be: 0 when it may
    // be (it then holds a turn until settle()), else how long to wait.
    // Those that its free guesses leave room for pass together; past
    // them, one at a time once the wait is over.
    double admit(const std::string& source, double nowMs);
    // An admitted try was judged (and counted with wrong() or right()).
    void settle(const std::string& source);
    // A wrong answer of `source`: how many it has now given.
    int wrong(const std::string& source, double nowMs);
    // The right answer: the count of `source` goes.
    void right(const std::string& source);
    // The wait that follows `count` wrong answers.
    double waitAfter(int count) const;
    int freeGuesses() const { return limits_.free; }
    double longestWaitMs() const { return limits_.longestWaitMs; }

private:
    struct Count {
        int wrong = 0;
        int judging = 0;  // admitted, not settled
        double lastMs = 0;
    };
    void forgetOld(double nowMs);

    Limits limits_;
    std::map<std::string, Count> counts_;
};

// The steady clock wrong answers are counted on, in milliseconds; the test
// hook "logins.clock" holds it still and moves it on (model/held_clock.h).
// Any thread.
double guessClockMs();
// The hook's step: "hold", "+<ms>" or "" (HeldClock::command).
std::string guessClockCommand(const std::string& arg);

}  // namespace kvn::net
