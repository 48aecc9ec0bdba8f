#pragma once
// The prompter display: one Teleprompter input's live picture full screen
// and frameless on a chosen screen, optionally mirrored for beam-splitter
// glass, driven by the prompter keys. At most one is open; it outlives the
// Teleprompter window. GUI thread.
#include <string>

namespace kvn {
class Engine;
}

namespace kvn::presenter {

// Closes any open display, then opens one of the input on the screen of
// that index (clamped into the system's screens); nothing opens without a
// screen or with an empty key.
void showPrompterDisplay(Engine& engine, const std::string& inputKey, int screenIndex, bool mirrored);
void closePrompterDisplay();
bool prompterDisplayOpen();

}  // namespace kvn::presenter
