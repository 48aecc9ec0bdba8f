#pragma once
// The state the web and TCP servers answer reads from (/api, /statejson,
// the TCP API's XML, …; remote/state_snapshot.h): published by the GUI
// thread while a server reads it, once after each change of the show, the
// settings, the tally or the save failures (the frame clock announces the
// values it moves a few times a second), and again wherever a server hands
// back what it ran there (a named function), so that its caller's next read
// shows what the call did. A read takes the state last published and never
// waits for the GUI thread, however long that is busy: what the GUI thread
// changed in the event-loop turn it is still in shows once it is out. The
// same holds for the activators' values (their last publication) and the
// read routes' replies (remote/route_replies.h).
#include "remote/api_backend.h"

#include <memory>

namespace kvn::net {

class StateSnapshot;

// The state last published; null while no server reads it. Any thread.
std::shared_ptr<const StateSnapshot> publishedState();

// The activators' values of the engine's last publication; null while no
// server reads the state. Any thread.
std::shared_ptr<const ActivatorReader> publishedActivators();

// Publishes the state now, when anything moved since it was last published
// and a server reads it; else nothing. GUI thread.
void publishState();
// The same after a call a server ran on the GUI thread for its caller
// (a named function, a route's action), with the read routes' fresh replies
// made again at once: the caller's next read shows what the call did.
// GUI thread.
void publishAfterCall();

// Held by a server while it answers reads from the published state. While
// one is held, every change is published; the first publishes at once, the
// last one's end lets the state go. GUI thread.
class StateReader {
public:
    StateReader();
    ~StateReader();
    StateReader(const StateReader&) = delete;
    StateReader& operator=(const StateReader&) = delete;
};

// The API backend was replaced: the state of the new one is followed, and
// published at once while a server reads it. GUI thread.
void followNewBackend();

}  // namespace kvn::net
