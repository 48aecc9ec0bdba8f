#pragma once
// The openers a control calls to open another module's window: the module
// that owns the window installs its opener here at its init. Until one
// does, the caller shows "<title>: coming in the next build" (or passes
// over the step it would ask for). GUI thread.
#include "model/hook_registry.h"

#include <QString>

namespace kvn {

class WindowOpeners : public HookRegistry {};

// The Settings window on a page ("Display", "Recording", ...).
inline constexpr HookSlot<void(const QString& page)> kOpenSettingsPage{"settingsPage"};
// The Add Input dialog on a kind (empty: no kind chosen).
inline constexpr HookSlot<void(const QString& kind)> kOpenInputSelect{"inputSelect"};
// The Recording setup a first start asks for while the recording settings
// want no automatic setup: true when accepted.
inline constexpr HookSlot<bool()> kRecordingSetup{"recordingSetup"};

// The process-wide openers, created on first use; the program's context holds them.
WindowOpeners& windowOpeners();

}  // namespace kvn
