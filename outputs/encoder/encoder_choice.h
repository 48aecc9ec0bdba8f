#pragma once
// Which video encoders a session tries, and which hardware encoders work on
// this machine.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvn::enc {

// The built-in encoders of a codec family that this FFmpeg build has: the
// hardware list first when `preferHardware`, else the software list first.
std::vector<std::string> defaultEncoders(const std::string& codec, bool preferHardware);
// By the name's suffix ("_nvenc", "_qsv", "_amf", "_mf", "_videotoolbox", "_vaapi", "_v4l2m2m").
bool isHardwareEncoder(const std::string& name);
// The FFmpeg build has an encoder of this name.
bool hasEncoder(const std::string& name);
// Opens a small test context of the encoder (never a VAAPI one).
bool canOpenEncoder(const std::string& name);

// The working hardware H.264 and HEVC encoders (either may be empty).
using HardwareEncoders = std::pair<std::string, std::string>;
// Runs the process-wide probe once, then answers from its cache. Any thread;
// callers wait while a probe runs.
HardwareEncoders probeHardwareEncoders();
// Whether the probe has run; copies its answer into `names` when given.
bool cachedHardwareEncoders(std::optional<HardwareEncoders>* names = nullptr);
// Tests: fills the cache as though the probe had found these (nullopt: not probed).
void seedHardwareProbe(std::optional<HardwareEncoders> names);

}  // namespace kvn::enc
