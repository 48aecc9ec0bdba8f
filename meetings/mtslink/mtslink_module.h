#pragma once
// The MTS Link module ("mtslink", priority 61): the guests of an MTS Link
// meeting as inputs of type "MtsLink". The meeting skeleton
// (meetings/common) bound to the MTS Link client: its table, its run-time
// module (setup, service, bindings, functions, the "mtslink" route) and the
// input's source.
#include "meetings/common/input_binding.h"
#include "meetings/common/meeting_module.h"

namespace kvn::mtslink {

using Service = meeting::Service;
using MeetingSetup = meeting::MeetingSetup;

// What is MTS Link's own: names, texts, no lobby, the mix on every input,
// heights asked per stream.
meeting::ModuleTable mtsLinkTable();
// The module for the program's life.
meeting::MeetingModule& mtsLinkModule();

// The source of an input of the module's type.
using MtsLinkSource = meeting::ModuleSource<mtsLinkModule>;

}  // namespace kvn::mtslink
