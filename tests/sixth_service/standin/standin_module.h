#pragma once
// The stand-in module ("standin", priority 62): the participants of a
// stand-in meeting as inputs of type "Standin", the meeting skeleton bound
// to a session that joins at once.
#include "meetings/common/input_binding.h"
#include "meetings/common/meeting_module.h"

namespace kvn::standin {

meeting::ModuleTable standinTable();
meeting::MeetingModule& standinModule();
using StandinSource = meeting::ModuleSource<standinModule>;

}  // namespace kvn::standin
