#pragma once
// Who a named function's call came from: the way in and, on the network's,
// the peer. The gate (app/call_gate.h) judges a call by it, and what a call
// sets that the program later writes or loads is kept with it
// (model/write_setters.h), so that the writer judges it as the setter was.
#include <cstdint>
#include <string>

namespace kvn {

enum class CallOrigin : std::uint8_t {
    Local,       // the main window, dialogs, the command palette, the test harness
    Http,        // the web function API (/api)
    WebPage,     // an action of a web page's route (deck, rundown, automation, presenter pages)
    Tcp,         // the TCP API
    Osc,         // OSC
    Macro,       // a playing macro's step
    Scheduler,   // a scheduler event
    Rundown,     // a rundown segment's actions
    Script,      // a user script's API.Function
    Deck,        // a button deck button
    Shortcut,    // keyboard, MIDI and controller shortcuts
    Automation,  // the signal monitor's actions
    Trigger,     // an input's trigger (OnTransitionIn, ...)
    // A file another account of this computer wrote (fileSetter): what it
    // carries into the settings or the show is that account's, whoever had
    // the file read. It calls no function itself.
    OthersFile,
};

struct Caller {
    CallOrigin origin = CallOrigin::Local;
    std::string peer = {};  // the client's address on a network way in; empty: not known
    bool loggedIn = true;   // on a way in with a login: the client passed it (or none was asked)
    // The way in's own list of senders names the peer (OSC's allowedSenders):
    // that list takes the place of the LAN rule.
    bool peerListed = false;
    // The peer is another program of this computer running as this
    // program's own user, checked on its socket (none of this process's
    // own: a Browser input's engine calls from in here): it may name this
    // user's private files.
    bool thisUser = false;
    // On a stored action's step (Macro, Scheduler, ... Trigger): the way in
    // of the caller past this user who last stored or changed the action
    // (model/stored_by.h), whose judgement of files the step meets; Local
    // for an action of this user's.
    CallOrigin storedFrom = CallOrigin::Local;

    bool operator==(const Caller&) const = default;
};

// The ways in of the actions the program keeps and runs later.
inline bool isStoredAction(CallOrigin origin) { return origin >= CallOrigin::Macro && origin <= CallOrigin::Trigger; }

// Whether a call may have come from past this user: anything but Kavren's
// own window (CallOrigin::Local) and this user's own program on this
// computer (Caller::thisUser); a stored action too, which a caller from
// elsewhere may have written. What such a call exports leaves passwords
// and sealed secrets out.
inline bool pastThisUser(const Caller& source) { return source.origin != CallOrigin::Local && !source.thisUser; }

// Who set what a file read for `reader` carries: the reader, unless the
// file is another account's (it belongs to another user, or any user may
// write it: model/bounded_file.h, othersFile), which no call of this user
// makes this user's, nor a stored action of this user's.
inline Caller fileSetter(const Caller& reader, bool othersFile)
{
    const bool thisUsersAction = isStoredAction(reader.origin) && reader.storedFrom == CallOrigin::Local;
    if (!othersFile || (pastThisUser(reader) && !thisUsersAction))
        return reader;
    return Caller{.origin = CallOrigin::OthersFile};
}

}  // namespace kvn
