#pragma once
// What the windows ask of the outputs: whether a source or an input is
// being recorded, which display a full-screen output is set to, and the
// network senders' statistics. The outputs module (the sender statistics:
// the NDI and OMT modules) installs the probes at its init; without them
// nothing is recorded, no output has a display and no sender runs. And what
// the outputs ask of other modules: the start timecode of a recording (the
// SDI data module's). GUI thread; a probe must not block.
#include "model/hook_registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QScreen;

namespace kvn {

class OutputProbes : public HookRegistry {};

// Whether the source of that name ("Output", an input's key) is being recorded.
inline constexpr HookSlot<bool(const std::string& source)> kRecordingProbe{"recording"};
// Whether an input (by key) is being recorded on its own (an input
// recording, the MultiCorder).
inline constexpr HookSlot<bool(const std::string& inputKey)> kInputRecordingProbe{"inputRecording"};
// Whether this machine has a working hardware video encoder; none until
// the outputs have probed for one (beside the GUI thread, from start-up).
inline constexpr HookSlot<std::optional<bool>()> kHardwareEncoderProbe{"hardwareEncoder"};
// The display full-screen output `output` (0-3) is set to, or null.
inline constexpr HookSlot<QScreen*(int output)> kFullscreenScreen{"fullscreenScreen"};

// One network video sender as the Statistics window lists it; negative: not known.
struct NetSenderStats {
    std::string name;
    double kbps = -1.0;  // the bandwidth; OMT senders give megabits per second, NDI senders none
    std::int64_t frames = -1;
    std::int64_t dropped = -1;
    int connections = -1;
};
// The live NDI senders, and the live OMT senders, each in key order.
inline constexpr HookSlot<std::vector<NetSenderStats>()> kNdiSenderStats{"ndiSenderStats"};
inline constexpr HookSlot<std::vector<NetSenderStats>()> kOmtSenderStats{"omtSenderStats"};

namespace sdi {
// The start timecode ("hh:mm:ss:ff") of a recording or MultiCorder file,
// asked when it is set up, with the recorded input's key (empty for the
// production) and the file's frame rate; empty for none.
inline constexpr HookSlot<std::string(const std::string& inputKey, double fps)> recordingTimecodeHook{
    "recordingTimecode"};
}  // namespace sdi

// The process-wide probes, created on first use; the program's context holds them.
OutputProbes& outputProbes();

}  // namespace kvn
