// The test hook "resetPeakMemory": the peak resident size (VmHWM in
// /proc/self/status) starts again from the current one, so that a script
// can read what one operation took at most.
//   kvn.hook("resetPeakMemory", "")  // "ok", or "failed"
#include "app/test_hooks.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kvn {

namespace {

const bool memoryProbeRegistered = registerTestHook("resetPeakMemory", [](const std::string&) {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    const bool reset = fd >= 0 && ::write(fd, "5", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return std::string(reset ? "ok" : "failed");
});

}  // namespace

}  // namespace kvn
