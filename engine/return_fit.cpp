// The return picture's size: the production's shape fitted into the asked
// size (engine/return_view.h).
#include "engine/return_view.h"

#include <algorithm>
#include <cmath>

namespace kvn {

std::pair<int, int> fitCapture(int width, int height, int frameWidth, int frameHeight)
{
    const auto evenAtLeast2 = [](double value) { return std::max(2, int(std::lround(value)) / 2 * 2); };
    const double r = double(frameWidth < 2 ? 1 : frameWidth) / double(frameHeight < 2 ? 1 : frameHeight);
    const double shape = double(width) / double(height);
    if (shape > r + 0.01)
        return {evenAtLeast2(height * r), height};
    if (shape < r - 0.01)
        return {width, evenAtLeast2(width / r)};
    return {width, height};
}

}  // namespace kvn
