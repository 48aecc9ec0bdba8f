#pragma once
// Who stored an action the program keeps and runs later (a macro, a
// shortcut, an input's trigger, a user script, a Scheduler event, a
// rundown segment): the caller past this user whose change it last was,
// kept with the action in memory and in the file that keeps it, or none
// for this user's own (Kavren's window, this user's own program, a stored
// action of this user's). Its steps run as that caller (storedActionCaller):
// the gate judges the files they read and write, and the writers the
// places they set, as if it had sent each step (app/call_gate.h), so that
// neither a restart nor a save makes the LAN's macro this user's.
#include "model/caller.h"
#include "model/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace kvn {

using StoredBy = std::optional<Caller>;

// What an action that `changer` stores or changes now keeps: none for
// this user; a stored action's step passes on its own storer; else the
// way in (HTTP, a web page, TCP, OSC, another account's file) and the peer.
StoredBy storerOf(const Caller& changer);

// The caller the steps of a stored action of `kind` (CallOrigin::Macro, …,
// CallOrigin::Trigger) run as: as today for this user's action, else
// judged as `storer`'s way in.
Caller storedActionCaller(CallOrigin kind, const StoredBy& storer);

// The storer of an action read from a file for `reader` (the file's
// opener or importer, model/caller.h fileSetter applied): a reader from
// elsewhere is its storer, whatever the file says; this user, and a stored
// action of this user's, keep what the file says (none: this user's, as a
// file without the field was read before).
StoredBy storerRead(const StoredBy& inFile, const Caller& reader);

// The storer of an action two changes made together (a recording's steps
// sent from the window and from the LAN): the one from elsewhere.
StoredBy joinedStorer(const StoredBy& kept, const StoredBy& added);

// Its form in a file, {"way": "TCP", "peer": "10.0.0.2"}: written only for
// a storer from elsewhere (StoredBy set). Read, anything but a known way
// (another type, an unknown name, "Kavren") is another account's file: a
// mark that cannot be read is never this user's.
KVN_DECLARE_RECORD(Caller);

// The mark as one line of text, where a file keeps it outside JSON (a
// vendor element's text, a CSV cell): empty for none. Read, an empty (or
// blank) text is none, and one that does not read another account's.
std::string storedByText(const StoredBy& storer);
StoredBy storedByFromText(std::string_view text);

// The member "storedBy" of an action kept as a JSON object (a macro, a
// Scheduler event, a segment): none when absent or null.
inline constexpr const char* kStoredByKey = "storedBy";
StoredBy storedByOf(const Json& action);
// Sets it, or removes it for none.
void putStoredBy(Json& action, const StoredBy& storer);

}  // namespace kvn
