/*
 * Translates the rig's formats into the structures that real drivers' formats arrive in, for both
 * capture back ends, and looks up rig devices by id.
 */
#include "sources/capture/rig_formats.h"

#include <cmath>

namespace kvn {

namespace {

// Frame time in units of 100 ns: 30 fps gives 333333. A rate of 0 or less gives 0 instead of a
// division by zero.
std::int64_t interval(double fps) { return fps > 0 ? std::llround(1e7 / fps) : 0; }

}  // namespace

MediaTypeDesc rigMediaType(const RigFormat& f)
{
    MediaTypeDesc mt;
    mt.subtype = f.subtype;
    mt.biWidth = f.width;
    // RGB bitmaps are bottom-up for a positive height; the rig marks those
    // with a negative one.
    const bool rgb = f.subtype == "RGB32" || f.subtype == "ARGB32" || f.subtype == "RGB24";
    mt.biHeight = rgb ? -f.height : f.height;
    if (f.interlaced) {
        mt.block = MediaTypeDesc::Block::VideoInfo2;
        mt.blockSize = 112;
        mt.interlaceFlags = 1;
    }
    mt.avgTimePerFrame = interval(f.fps);
    return mt;
}

std::vector<DsCapability> rigCapabilities(const RigDevice& device)
{
    std::vector<DsCapability> caps;
    // The highest rate goes first because it has the shortest interval: 60 and 15 fps give 166667
    // and 666667.
    for (const auto& f : device.formats)
        caps.push_back({rigMediaType(f), interval(f.maxFps), interval(f.minFps)});
    return caps;
}

std::vector<MfType> rigMfTypes(const RigDevice& device)
{
    std::vector<MfType> types;
    for (const auto& f : device.formats) {
        // A negative height is allowed and loses its sign below; only 0 is dropped.
        if (f.width <= 0 || f.height == 0 || !(mfSubtypeReadable(f.subtype) || f.subtype == "MJPG"))
            continue;
        types.push_back({f.subtype, f.width, std::abs(f.height), f.fps, f.minFps, f.maxFps, f.interlaced});
    }
    return types;
}

bool findRigDevice(const std::string& id, RigDevice* out)
{
    const std::string key = devicePathKey(id);
    for (const auto& d : rig::devices()) {
        // Devices without an id are skipped, so an empty key can't match them.
        if (!d.id.empty() && devicePathKey(d.id) == key) {
            if (out)
                *out = d;
            return true;
        }
    }
    return false;
}

}  // namespace kvn
