#pragma once
// OMT discovery: one thread per process, started by the first call of
// sourceNames() once the library is there and stopped at quit, asks the
// library for the sources it knows once a second and keeps the names, sorted
// without regard to case, in one process-wide record that readers copy from
// under its mutex. Without the library no thread runs. A name that is not
// UTF-8 is repaired here, where it enters the program (validUtf8), so the
// show, its saves and the window hold the one repaired text; the library's
// own address is kept for connecting to it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn::omt {

struct Lib;

struct Discovery {
    std::mutex mutex;  // names and started
    std::vector<std::string> names;  // repaired, sorted without case
    std::vector<std::string> runtimeNames;  // beside names: as the library gave them
    std::thread thread;
    std::atomic<bool> stop{false};
    bool started = false;  // the thread was started and not stopped since
};

// Made on first use, never destroyed.
Discovery& discovery();

// The names found last. The first call starts discovery, whose thread opens
// the library itself, so the caller (the GUI thread) never waits for the
// library's files; the thread ends at once when there is none, and once the
// library is known to be missing no thread is started at all. The first
// call usually answers an empty list.
std::vector<std::string> sourceNames();

// The library's own address of the source shown as `name`; `name` itself
// when none is (a source named before it was discovered).
std::string runtimeNameOf(const std::string& name);

// Whether the discovery thread polls the library now (tests, diagnostics).
bool discoveryRunning();

// The discovery thread's body over a loaded library: the list, then a
// second's wait in ten steps of 100 ms, until stop is set.
void discoveryLoop(const Lib* lib);

// Stops and joins the thread; the list stays, and a later sourceNames()
// starts discovery again. Harmless when it never started.
void stopDiscovery();

}  // namespace kvn::omt
