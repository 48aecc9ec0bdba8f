#pragma once
// Every stored action a show or an import brings, marked with who brought
// it (model/stored_by.h). The show's: its inputs' triggers, the
// Scheduler's events, the rundown's segments and the local shortcuts and
// scripts it carries in `ext`; an import's: its shortcuts and scripts. A
// reader from elsewhere (the LAN's OpenPreset, another account's file) is
// the storer of all of them, whatever the file says; for this user, and a
// stored action of this user's, what the file says stands. Plain functions of the records, any thread.
#include <cstdint>
#include <vector>

namespace kvn {

struct Caller;
struct ProductionState;
struct Shortcut;
struct UserScript;

void markStoredActions(ProductionState& show, const Caller& reader);
// Whether any of the show's stored actions is marked as from elsewhere: a
// file of a format that cannot keep the mark (the vendor's) does not
// vouch for such a show (model/program_trust.h).
bool holdsActionsFromElsewhere(const ProductionState& show);

// Which entries of a list of shortcuts or scripts a file brought: all, the
// show's (`local`), or the machine's (a vendor settings file's).
enum class Entries : std::uint8_t { All, Local, Machine };
void markStoredActions(std::vector<Shortcut>& shortcuts, const Caller& reader, Entries which = Entries::All);
void markStoredActions(std::vector<UserScript>& scripts, const Caller& reader, Entries which = Entries::All);

}  // namespace kvn
