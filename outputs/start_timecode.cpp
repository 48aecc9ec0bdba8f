/*
 * Looks up the timecode hook and passes it the rate as one number, counting a denominator below 1
 * as 1.
 */
#include "outputs/start_timecode.h"
#include "app/output_probes.h"

#include <algorithm>

namespace kvn {

std::string startTimecode(const OutputProbes* probes, const std::string& inputKey, int fpsNum, int fpsDen)
{
    const auto& hook = hookOf(probes, sdi::recordingTimecodeHook);
    if (!hook)
        return {};
    return hook(inputKey, double(fpsNum) / std::max(fpsDen, 1));
}

}  // namespace kvn
