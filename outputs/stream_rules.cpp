/*
 * Pure calculations on settings, with no state kept between calls. The encoder key decides sharing
 * by plain text comparison, the rendition merges two stored destinations into a new one, and the
 * shape works out a centred crop in even pixel sizes. Neither stored destination is changed.
 */
#include "outputs/stream_rules.h"
#include "model/streaming_presets.h"
#include "model/streaming_settings.h"
#include "outputs/stream_targets.h"

#include <cmath>

namespace kvn {

std::string streamEncoderKey(const StreamQuality& quality, bool hardware, const StreamingQualitySettings& record,
                             const std::string& keyframe, const std::string& container)
{
    const std::string parts[] = {quality.name,
                                 std::to_string(quality.width) + "x" + std::to_string(quality.height),
                                 std::to_string(quality.videoKbps),
                                 quality.codec,
                                 quality.profile,
                                 hardware ? "hw" : "sw",
                                 record.source,
                                 record.channels,
                                 keyframe,
                                 record.preset,
                                 record.aspect,
                                 container};
    std::string key = parts[0];
    for (std::size_t i = 1; i < std::size(parts); ++i)
        key += "|" + parts[i];
    return key;
}

StreamingDestination streamRendition(const StreamingDestination& first, const StreamingDestination& own, int index)
{
    StreamingDestination rendition = own;
    const std::string number = std::to_string(index + 1);
    rendition.key = first.key;
    if (const std::size_t at = rendition.key.find("%i"); at != std::string::npos)
        rendition.key.replace(at, 2, number);
    else if (!rendition.key.empty())
        rendition.key += "_" + number;
    // The service's default address is resolved here from Stream 1, because the rendition keeps
    // its own service name and would otherwise look up the wrong one.
    rendition.url = first.url.empty() ? defaultServerUrl(first.destination) : first.url;
    rendition.username = first.username;
    rendition.password = first.password;
    rendition.userAgent = first.userAgent;
    // Cleared so that streamQuality() reads this stream's own quality.
    rendition.useStream1Quality = false;
    return rendition;
}

StreamShape streamShape(int width, int height, const std::string& aspect, int outputWidth, int outputHeight)
{
    StreamShape shape{width, height, 0, 0, 0};
    const bool square = aspect.starts_with("Square");
    const bool vertical = aspect.starts_with("Vertical") || width < height;
    if (!(square || vertical) || outputHeight <= 0)
        return shape;
    // Sizes and offset are rounded down to even numbers. A "Vertical" 1280x720 stream from a
    // 1920x1080 programme gets w = 405, then 404, a capture width of 1280 and cropX = 438.
    int w = square ? height : width >= height ? int(std::lround(height * 9.0 / 16.0)) : width;
    w &= ~1;
    const int h = height & ~1;
    int captureWidth = int(std::lround(double(h) * outputWidth / outputHeight)) & ~1;
    // Keeps the crop offset from going negative when the programme is narrower than the stream.
    if (captureWidth < w)
        captureWidth = w;
    shape.width = w;
    shape.height = h;
    shape.captureWidth = captureWidth;
    shape.captureHeight = h;
    shape.cropX = ((captureWidth - w) / 2) & ~1;
    return shape;
}

}  // namespace kvn
