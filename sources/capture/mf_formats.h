#pragma once
// The portable rules of opening a camera through the system media framework:
// device-path keys, the subtype table, the scoring of a device's native
// types, the rate a type is set to, and the row copy of one sample.
#include "sources/video_frame.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

// What an opened camera delivers.
struct MfChosen {
    int width = 0;
    int height = 0;
    double fps = 0;
    std::string format;  // the device's native subtype name, "MJPG" even when decoded
    bool interlaced = false;
};

// Lower-cased, without the interface-class segment "#{...}": two links of
// one device under different interface classes give the same key.
std::string devicePathKey(const std::string& path);

// Subtypes by FourCC text ("NV12", "YUY2", "UYVY", "I420", "IYUV", "RGB32",
// "ARGB32", "MJPG", "H264", ...).
std::string mfSubtypeName(const std::string& subtype);
bool mfSubtypeMatches(const std::string& pixelFormat, const std::string& subtype);
bool mfSubtypeReadable(const std::string& subtype);
// The picture format of a readable subtype (Bgra for RGB32 and ARGB32).
PixFmt mfPixFmt(const std::string& subtype);

// One native media type of a device.
struct MfType {
    std::string subtype;
    int width = 0;
    int height = 0;
    double fps = 0;     // 0 when unknown
    double minFps = 0;  // 0 or less: fps
    double maxFps = 0;
    bool interlaced = false;
};

double mfTypeScore(const MfType& type, int width, int height, double fps, const std::string& pixelFormat);
// The best type (the first of equal scores), or -1 for an empty list.
int chooseMfType(const std::vector<MfType>& types, int width, int height, double fps, const std::string& pixelFormat);
// Whether a requested rate is set on the chosen type: r > 0, the type's rate
// is not within 0.05 and r lies in its range.
bool mfRateForced(const MfType& type, double fps);
// The frame rate written for a forced rate: n/1 near an integer n, else
// round(r) × 1000 / 1001.
struct Ratio {
    std::int64_t num = 0;
    std::int64_t den = 1;
};
Ratio mfFrameRate(double fps);

// A locked sample buffer: its memory and the top row with the step from row
// to row (negative for bottom-up rows).
struct MfLockedBuffer {
    const std::uint8_t* base = nullptr;
    std::size_t length = 0;
    const std::uint8_t* scan0 = nullptr;
    int pitch = 0;  // 0: the row length
};

// Copies one sample into a pooled picture; empty when a row it needs lies
// outside the buffer (a sample shorter than the format, as after a format
// change).
std::shared_ptr<VideoFrame> copyMfSample(const MfLockedBuffer& buffer, PixFmt format, int width, int height);

}  // namespace kvn
