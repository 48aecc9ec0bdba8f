#pragma once
// The Teams module ("teams", priority 60): the guests of a Teams meeting as
// inputs of type "Teams". The meeting skeleton (meetings/common) bound to
// the Teams client: its table, its run-time module (setup, service,
// bindings, functions, the "teams" route) and the input's source.
#include "meetings/common/input_binding.h"
#include "meetings/common/meeting_module.h"

namespace kvn::teams {

using Service = meeting::Service;
using MeetingSetup = meeting::MeetingSetup;

// What is Teams' own: names, texts, the lobby, the mix on every input,
// heights asked per stream.
meeting::ModuleTable teamsTable();
// The module for the program's life.
meeting::MeetingModule& teamsModule();

// The source of an input of the module's type.
using TeamsSource = meeting::ModuleSource<teamsModule>;

}  // namespace kvn::teams
