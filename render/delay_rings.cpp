/*
 * Works out the size a frame delay keeps its pictures at and counts their bytes, both forecast for
 * a full ring and summed over the targets a ring holds now.
 */
#include "render/delay_rings.h"

#include "model/input_state.h"

#include <algorithm>
#include <cmath>

namespace kvn {

DelaySize frameDelaySize(int pictureWidth, int pictureHeight, int productionWidth, int productionHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || productionWidth <= 0 || productionHeight <= 0)
        return {};
    // The production's shape, no smaller than the picture on either side.
    const double scale = std::min(1.0, std::max(double(pictureWidth) / productionWidth,
                                                double(pictureHeight) / productionHeight));
    // The larger ratio wins: a 960 x 270 picture in a 1920 x 1080 production gives scale 0.5, so
    // 960 x 540.
    return {std::max(2, int(std::ceil(productionWidth * scale))), std::max(2, int(std::ceil(productionHeight * scale)))};
}

std::int64_t frameDelayBytes(int frames, DelaySize size, int productionWidth, int productionHeight)
{
    if (frames <= 0 || size.width <= 0 || size.height <= 0)
        return 0;
    const std::int64_t picture = std::int64_t(size.width) * size.height * 4;
    const bool smaller = size.width != productionWidth || size.height != productionHeight;
    // Two frames at 960 x 540 for 1920 x 1080: 3 x 2,073,600 + 8,294,400 = 14,515,200 bytes.
    return picture * (frames + 1) + (smaller ? std::int64_t(productionWidth) * productionHeight * 4 : 0);
}

bool drawsOtherInputs(const InputState& in)
{
    // A layer with no input, or one naming this input's own key, does not count.
    return std::any_of(in.layers.begin(), in.layers.end(),
                       [&](const LayerState& l) { return l.enabled && l.input && *l.input != in.key; });
}

std::int64_t FrameDelayRing::bytes() const
{
    std::int64_t total = 0;
    // Widened before multiplying, so that large targets cannot overflow int.
    for (const CompositorTarget& target : targets)
        total += std::int64_t(target.width) * target.height * 4;
    return total + std::int64_t(shown.width) * shown.height * 4;
}

}  // namespace kvn
