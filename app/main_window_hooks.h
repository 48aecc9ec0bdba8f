#pragma once
// What modules plug into the main window: extensions, each called once, in
// registration order, with the window at the end of its construction (one
// added after that is never called), and the single hooks the window's
// parts call for what other modules supply. GUI thread only.
#include "model/hook_registry.h"
#include "model/registry.h"

#include <functional>
#include <string>

class QMainWindow;
class QWidget;

namespace kvn {

struct MainWindowExtension {
    std::string name;
    std::function<void(QMainWindow*)> extend;
};

// A later extension of a name replaces the earlier one.
class MainWindowExtensions : public Registry<MainWindowExtension> {};

class MainWindowHooks : public HookRegistry {};

// A widget placed after an input's card in the input list (`parent`: the
// list's container), or null for none.
inline constexpr HookSlot<QWidget*(const std::string& inputKey, QWidget* parent)> kCardCompanion{"cardCompanion"};
// The Audio Mixer panel; `detached`: in a window of its own, without its
// detach button. `preferredWidth` (may be empty) hears the width the panel
// needs to show all its strips in one row, now and whenever it changes.
// Without it the mixer's place shows its name.
inline constexpr HookSlot<QWidget*(bool detached, QWidget* parent, const std::function<void(int)>& preferredWidth)>
    kAudioMixerPanel{"audioMixerPanel"};
// The docked Instant Replay controller of the bottom panel's Replay page.
// Without it the bottom panel has no Replay page.
inline constexpr HookSlot<QWidget*(QWidget* parent)> kReplayPanel{"replayPanel"};
// Whether the instant replay records its cameras now, for the quit
// question; without it, never.
inline constexpr HookSlot<bool()> kReplayRecording{"replayRecording"};
// Asked before the program quits while the window is visible; true lets it
// quit. Without it the program quits unasked.
inline constexpr HookSlot<bool()> kQuitGuard{"quitGuard"};

// The process-wide registries, created on first use; the program's context holds them.
MainWindowExtensions& mainWindowExtensions();
MainWindowHooks& mainWindowHooks();

}  // namespace kvn
