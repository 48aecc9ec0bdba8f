#include "platform/end_watchdog.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace kvn {

void endProcessWithin(std::chrono::milliseconds limit, int code)
{
    // Detached: the process's own end takes it along. Only what is safe
    // while exit handlers run beside it: no log object, no Qt, no heap.
    std::thread([limit, code] {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
        timespec left{time_t(seconds.count()), long(std::chrono::nanoseconds(limit - seconds).count())};
        while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
        char line[160];
        const int n = std::snprintf(line, sizeof line,
                                    "Kavren ends without waiting for its libraries' clean-up: it had not ended "
                                    "%lld ms after its work was saved\n",
                                    static_cast<long long>(limit.count()));
        [[maybe_unused]] const ssize_t written = n > 0 ? ::write(STDERR_FILENO, line, std::size_t(n)) : 0;
        ::_exit(code);
    }).detach();
}

}  // namespace kvn
