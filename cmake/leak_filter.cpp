// The sanitizer build's leak check at exit, run through judgeLeakReport so
// that blocks of the GL driver's generated code do not fail every GL program
// (see leak_report.h). LeakSanitizer's own check at exit is off
// (sanitizer_defaults.cpp); this one runs in its place: it captures the
// report, and exits as LeakSanitizer would when anything else leaked.
#include "leak_report.h"

#include <sanitizer/lsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int kLeakExitCode = 1;  // what AddressSanitizer's own check exits with

void writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

std::string readAll(int fd)
{
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    return text;
}

void checkLeaksAtExit()
{
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int capture = ::memfd_create("kvn-leak-report", MFD_CLOEXEC);
    if (saved < 0 || capture < 0 || ::dup2(capture, 2) < 0) {
        // Nowhere to capture the report: an unfiltered check.
        if (__lsan_do_recoverable_leak_check())
            ::_exit(kLeakExitCode);
        return;
    }
    const int leaked = __lsan_do_recoverable_leak_check();
    ::dup2(saved, 2);
    ::close(saved);
    const std::string text = readAll(capture);
    ::close(capture);
    if (!leaked) {
        writeAll(2, text);
        return;
    }
    kvn::sanitizer::LeakVerdict v;
    try {
        v = kvn::sanitizer::judgeLeakReport(text);
    } catch (...) {
        v.fails = true;
    }
    if (v.fails) {
        writeAll(2, text);
        ::_exit(kLeakExitCode);
    }
    if (v.rest.find_first_not_of(" \n") != std::string::npos)
        writeAll(2, v.rest);
    writeAll(2, "LeakSanitizer: left out " + std::to_string(v.ignoredRecords) + " leak record(s) of "
                    + std::to_string(v.ignoredBytes)
                    + " byte(s) allocated by code generated at run time (the GL driver's shaders)\n");
}

// Registered before the program's own static objects, so it runs after
// their destructors.
__attribute__((constructor(101))) void installLeakCheck() { std::atexit(checkLeaksAtExit); }

}  // namespace
