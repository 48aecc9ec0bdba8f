#pragma once
// The start timecode of a recording or MultiCorder file, which the outputs
// ask for through kvn::sdi::recordingTimecodeHook (app/output_probes.h)
// when they set one up. GUI thread; takes the settings and inputs mutexes
// one after the other.
#include <string>

namespace kvn::sdi {

// "hh:mm:ss:ff" (';' before the frames for drop-frame), or empty for none.
// With the setting recordingTimecode on: the recorded input's own fresh
// timecode carried forward to now when `inputKey` names one, else the
// output clock's text at `fps`; with the clock "Off", the time of day.
std::string recordingTimecode(const std::string& inputKey, double fps);

}  // namespace kvn::sdi
