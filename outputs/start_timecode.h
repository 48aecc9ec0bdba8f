#pragma once
// The start timecode a recording or MultiCorder file is written with: the
// answer of the recording-timecode hook another module installs
// (app/output_probes.h), asked with the recorded input's key (empty for the
// production) and the file's frame rate fpsNum / fpsDen. Empty without the
// hook. GUI thread.
#include <string>

namespace kvn {

class OutputProbes;

std::string startTimecode(const OutputProbes* probes, const std::string& inputKey, int fpsNum, int fpsDen);

}  // namespace kvn
