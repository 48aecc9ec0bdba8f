#pragma once
// What the windows ask of the outputs: whether a source or an input is
// being recorded, and which display a full-screen output is set to. The
// outputs module installs the probes at its init; without them nothing is
// recorded and no output has a display. GUI thread; a probe must not block.
#include "model/hook_registry.h"

#include <string>

class QScreen;

namespace kvn {

class OutputProbes : public HookRegistry {};

// Whether the source of that name ("Output", an input's key) is being recorded.
inline constexpr HookSlot<bool(const std::string& source)> kRecordingProbe{"recording"};
// Whether an input (by key) is being recorded on its own (an input
// recording, the MultiCorder).
inline constexpr HookSlot<bool(const std::string& inputKey)> kInputRecordingProbe{"inputRecording"};
// The display full-screen output `output` (0-3) is set to, or null.
inline constexpr HookSlot<QScreen*(int output)> kFullscreenScreen{"fullscreenScreen"};

// The process-wide probes, created on first use; the program's context holds them.
OutputProbes& outputProbes();

}  // namespace kvn
