#pragma once
// NDI discovery: one finder thread per process, started by the first call
// of sourceNames() and stopped at quit, keeps the runtime's last source list
// (name and URL address) in one process-wide record that readers copy from
// under its mutex. The list is replaced whole after every wait of at most
// 500 ms and never cleared. Receivers ask it for a source's address;
// starting a receiver never starts discovery. A name that is not UTF-8 is
// repaired here, where it enters the program (validUtf8), so the show, its
// saves and the window hold the one repaired text; the runtime's own bytes
// are kept for connecting to it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn::ndi {

struct Lib;

struct FinderSource {
    std::string name;         // repaired: what the show holds
    std::string url;          // empty when the runtime gave none
    std::string runtimeName;  // as the runtime gave it
};

struct FinderState {
    std::mutex mutex;  // sources and started
    std::vector<FinderSource> sources;  // in the runtime's order
    std::thread thread;
    std::atomic<bool> stop{false};
    bool started = false;  // the thread was started and not stopped since
};

// Made on first use, never destroyed.
FinderState& finderState();

// The discovered names, sorted without regard to case (as QString texts).
// The first call starts the finder thread, which opens the runtime itself:
// the caller (the GUI thread) never waits for the runtime's file or its
// set-up. Without a runtime that thread ends at once and the list stays
// empty; so it does when the runtime refuses a finder. Either way nothing is
// tried again until stopFinder() ran. The first call usually answers an
// empty list: the thread has not reported yet.
std::vector<std::string> sourceNames();

// The finder thread's body over a loaded runtime: its finder, a wait of up
// to 500 ms and the current list, again and again until stop is set.
void finderLoop(const Lib* lib);

// Stops and joins the finder thread (never from that thread); the list
// stays as it was. Harmless when it never started.
void stopFinder();

// The URL address of the discovered source with exactly this name; empty
// when there is none.
std::string urlOf(const std::string& name);

// The runtime's own name of the discovered source shown as `name`; `name`
// itself when none is (a source named before it was discovered).
std::string runtimeNameOf(const std::string& name);

}  // namespace kvn::ndi
