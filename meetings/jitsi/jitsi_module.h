#pragma once
// The Jitsi module ("jitsi", priority 59): Jitsi Meet and Kontur Talk
// participants as inputs of type "Jitsi". The meeting skeleton
// (meetings/common) bound to the Jitsi session object and link
// resolution: its table, its run-time module (setup, service, bindings,
// functions, the "jitsi" route) and the input's source.
#include "meetings/common/input_binding.h"
#include "meetings/common/meeting_module.h"

namespace kvn::jitsi {

// What is Jitsi's own: names, texts, brand, sound per participant or the
// mix, heights asked per stream, the Kontur Talk flag.
meeting::ModuleTable jitsiTable();
// The module for the program's life.
meeting::MeetingModule& jitsiModule();

// The source of an input of the module's type.
using JitsiSource = meeting::ModuleSource<jitsiModule>;

}  // namespace kvn::jitsi
