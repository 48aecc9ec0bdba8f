#pragma once
// The service's camera request: the limits it asks of our sending camera,
// read from its "fmtParams" text ("max-fs=3600;max-br=500;...").
#include <string>

namespace kvn::teams {

// The number after name + "=" anywhere in `fmt`; -1 when it is not there.
double fmtParamValue(const std::string& fmt, const std::string& name);

// What one request asks; 0 where it asks nothing.
struct CameraAsk {
    int framePixels = 0;  // max-fs is in 16x16 macroblocks
    int kbps = 0;         // max-br with headroom, at least 150
    int fps = 0;          // max-fps is in hundredths, clamped to 5..30
    bool keyFrame = false;
};
CameraAsk readCameraAsk(const std::string& fmt);

}  // namespace kvn::teams
