// The GUI thread held up on purpose, as a step of the program's own that
// runs that long would hold it: running, not asleep, serving no event.
//   kvn.hook("gui.stall", "<ms>")  holds it <ms> (at most 60 s) and answers
//                                  "<from> <to>": the held time's ends in
//                                  seconds of the system's monotonic clock
//                                  (CLOCK_MONOTONIC, a peer's
//                                  time.monotonic()), for a judge of what
//                                  answered meanwhile.
// kvn.blockGui(ms) holds it the same way.
#include "app/test_hooks.h"
#include "harness/harness_hooks.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kvn {

namespace {

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

void harness::holdGuiThread(int ms)
{
    const double until = monotonicSeconds() + std::clamp(ms, 0, 60'000) / 1000.0;
    while (monotonicSeconds() < until) {
    }
}

void harness::addGuiStall(TestHookRegistry& hooks)
{
    hooks.add({"gui.stall", [](const std::string& arg) {
                   bool ok = false;
                   const int ms = QString::fromStdString(arg).toInt(&ok);
                   if (!ok || ms < 0)
                       return std::string("wants <ms>");
                   const double from = monotonicSeconds();
                   holdGuiThread(ms);
                   const double to = monotonicSeconds();
                   char text[64];
                   std::snprintf(text, sizeof text, "%.6f %.6f", from, to);
                   return std::string(text);
               }});
}

}  // namespace kvn
