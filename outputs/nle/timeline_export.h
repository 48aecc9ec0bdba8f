#pragma once
// Writing a take's editing timelines into its folder: "<take> Multicam.fcpxml"
// and "<take> Multicam (Premiere).xml", after a stop once the recordings
// are closed, or on demand through "MultiCorderExportTimeline". GUI thread;
// after a stop the files are probed and written on a pool thread.
#include "outputs/nle/take.h"

#include <memory>
#include <string>
#include <vector>

namespace kvn {
struct FunctionCall;
}

namespace kvn::nle {

inline constexpr const char* kNoTakeYet = "No MultiCorder recording to export yet";
inline constexpr const char* kExportFunction = "MultiCorderExportTimeline";

// The paths written: none when the FCPXML failed (no Premiere attempt),
// only the FCPXML when the Premiere file failed; `error` says why.
std::vector<std::string> writeTimelines(const Take& take, std::string& error);
// Exports once `ready` (or, without it, every video file measurable) holds,
// or after the last check (240 with `ready`, 20 without), and reports it in
// the host's log and a toast. `ready` runs on the GUI thread; the probes of
// the files and the writing run on a pool thread.
void exportWhenReady(std::shared_ptr<const Take> take, ReadyCheck ready, int attempt, const ExportHost& host);
// "MultiCorderExportTimeline": the last take, now. Throws kvn::ApiError.
bool handleFunction(const std::string& name, const FunctionCall& call);

}  // namespace kvn::nle
