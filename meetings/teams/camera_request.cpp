/*
 * Reads numbers out of a parameter text by name and turns them into camera limits, leaving a field
 * at 0 when its parameter is missing or not positive.
 */
#include "meetings/teams/camera_request.h"

#include <algorithm>
#include <cstdlib>

namespace kvn::teams {

double fmtParamValue(const std::string& fmt, const std::string& name)
{
    const size_t at = fmt.find(name + "=");
    if (at == std::string::npos)
        return -1;
    // strtod stops at the ";" and gives 0 when no number follows the "=".
    return std::strtod(fmt.c_str() + at + name.size() + 1, nullptr);
}

CameraAsk readCameraAsk(const std::string& fmt)
{
    CameraAsk ask;
    // max-fs=3600 gives 921600 pixels, which is 1280x720. The min comes before the cast because
    // converting a double too large for int is undefined.
    if (const double fs = fmtParamValue(fmt, "max-fs"); fs > 0)
        ask.framePixels = int(std::min(fs * 256, 1e9));
    // 500 becomes 600; 100 becomes 120 and is raised to 150.
    if (const double br = fmtParamValue(fmt, "max-br"); br > 0)
        ask.kbps = std::max(int(std::min(br * 1.2, 1e9)), 150);
    if (const double fps = fmtParamValue(fmt, "max-fps"); fps > 0)
        ask.fps = std::clamp(int(std::min(fps / 100, 1e9)), 5, 30);
    ask.keyFrame = fmtParamValue(fmt, "KeyFrame") > 0;
    return ask;
}

}  // namespace kvn::teams
