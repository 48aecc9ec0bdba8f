/*
 * Tracks the format of a running capture connection and passes its samples on. The connection and
 * the streaming thread both write the media type and its parsed form, always as a pair under one
 * mutex, so readers see them change together. A sample first passes the run and flush flags, then
 * may replace the format, and reaches the callback with its own copy of it.
 */
#include "sources/capture/ds_sink.h"

#include <cstdio>

namespace kvn {

bool DsSink::connect(const MediaTypeDesc& mediaType)
{
    Fmt fmt;
    if (!parseMediaType(mediaType, &fmt))
        return false;
    std::lock_guard lock(mutex_);
    mediaType_ = mediaType;
    fmt_ = fmt;
    return true;
}

Fmt DsSink::format() const
{
    std::lock_guard lock(mutex_);
    return fmt_;
}

MediaTypeDesc DsSink::connectionType() const
{
    std::lock_guard lock(mutex_);
    return mediaType_;
}

void DsSink::receive(const MediaTypeDesc* attached, const unsigned char* data, std::uint64_t size,
                     std::uint64_t bufferSize, std::int64_t time)
{
    if (flushing_ || !running_)
        return;
    Fmt fmt;
    {
        std::lock_guard lock(mutex_);
        Fmt changed;
        if (attached && parseMediaType(*attached, &changed)) {
            fmt_ = changed;
            mediaType_ = *attached;
            std::fprintf(stderr, "DirectShow: the format changed to %dx%d%s %.3f fps %s\n", changed.width,
                         changed.height, changed.interlaced ? " interlaced" : "",
                         changed.frameTime < 1 ? 0.0 : 1e7 / double(changed.frameTime),
                         pixelTypeName(changed.type).c_str());
        }
        fmt = fmt_;
    }
    // Checked after the format update, so a format attached to a sample without data still takes
    // effect.
    if (!data)
        return;
    if (size < 1)
        size = bufferSize;
    if (onSample)
        onSample(data, size, fmt, time);
}

}  // namespace kvn
