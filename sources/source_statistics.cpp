/*
 * Takes a snapshot of one source's figures as JSON, reading the source's own measurements and then
 * its feed's latest frame.
 */
#include "sources/source_statistics.h"

#include "sources/frame_feed.h"
#include "sources/source.h"

#include <nlohmann/json.hpp>

namespace kvn {

Json sourceStatistics(const Source* source)
{
    Json stats = Json::object();
    if (!source)
        return stats;
    const double fps = source->measuredRate();
    stats["fps"] = fps;
    // Without a measured rate the jitter is reported as 0, not as the last stored value.
    stats["jitterMs"] = fps > 0 ? source->jitterMs.load() : 0.0;
    stats["serial"] = source->feed->serial.load();
    if (const FramePtr frame = source->feed->latestFrame()) {
        stats["width"] = frame->width;
        stats["height"] = frame->height;
        stats["fmt"] = static_cast<int>(frame->format);
        stats["pixelBuffer"] = frame->pixelBuffer != nullptr;
    }
    return stats;
}

}  // namespace kvn
