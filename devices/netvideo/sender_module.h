#pragma once
// What the NDI and OMT modules share in making their sender controller: the
// controller over the engine's store, views, compositor and rate, whose
// availability test never waits for the library on the GUI thread (until
// its one load attempt is made, it is made aside and the controller asked
// again once done), and the statistics rows of its senders. GUI thread.
#include "devices/netvideo/sender_controller.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {

class Engine;
struct NetSenderStats;

namespace netout {

// A protocol's library as the availability test asks it.
struct LibraryProbe {
    bool (*tried)();                                // the one attempt is over; never waits
    void (*loadAside)(std::function<void()> done);  // makes the attempt on a thread of its own
    bool (*usable)(std::string* error);             // once tried: loaded, else why not
};

// The controller of `kind` ("ndi", "omt"), parented to the application.
OutputController* makeSenderController(Engine& engine, const std::string& kind, Proto proto,
                                       OutputController::Factory factory, LibraryProbe library);

// One row per live sender of `controller`, in key order; none without it.
std::vector<NetSenderStats> senderStatsOf(const OutputController* controller);

}  // namespace netout
}  // namespace kvn
