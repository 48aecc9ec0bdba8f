/*
 * Sizes are turned into decoded bytes and compared with a limit; the answer is an empty string for
 * a fit or a sentence built from the same numbers.
 */
#include "sources/picture_budget.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {
constexpr std::int64_t kBytesPerPixel = 4;

std::string megabytes(std::int64_t bytes)
{
    // Rounded to the nearest: 1024000000 bytes are 976.56, shown as 977 MB.
    return std::to_string(std::llround(double(bytes) / double(1 << 20))) + " MB";
}

std::string refusal(std::int64_t width, std::int64_t height, std::int64_t frames, std::int64_t bytes,
                    std::int64_t budget)
{
    std::string what = "the picture is " + std::to_string(width) + "x" + std::to_string(height);
    if (frames > 1)
        what += " in " + std::to_string(frames) + " frames";
    return what + " (" + megabytes(bytes) + " decoded); Kavren decodes at most " + megabytes(budget) +
           " of a picture";
}
}  // namespace

std::int64_t decodedBytes(std::int64_t width, std::int64_t height, std::int64_t frames)
{
    // A size that is not positive counts as 0 bytes and so passes a budget of 0 or more; callers
    // check validity themselves.
    if (width <= 0 || height <= 0 || frames <= 0)
        return 0;
    // Each side is at most 32 bits wide in every format read: no overflow
    // below 2^63 until the frames multiply it, which saturates instead.
    const double bytes = double(width) * double(height) * double(frames) * double(kBytesPerPixel);
    // The limit lies just under 2^63, about 9.22e18, which leaves room for the rounding of the
    // double.
    return bytes >= 9.2e18 ? INT64_MAX : std::int64_t(width) * height * kBytesPerPixel * frames;
}

std::string pastPictureBudget(std::int64_t width, std::int64_t height, std::int64_t frames, std::int64_t budget)
{
    budget = std::min(budget, kPictureBudgetBytes);
    const std::int64_t bytes = decodedBytes(width, height, frames);
    // The limit itself still fits: 8192 x 8192 x 4 is exactly 268435456 bytes.
    return bytes <= budget ? std::string() : refusal(width, height, frames, bytes, budget);
}

std::string pastDecodingBudget(std::int64_t width, std::int64_t height, std::int64_t bytes)
{
    return bytes <= kPictureBudgetBytes ? std::string() : refusal(width, height, 1, bytes, kPictureBudgetBytes);
}

// 268435456 / 4 = 67108864 pixels.
std::int64_t budgetPixels() { return kPictureBudgetBytes / kBytesPerPixel; }

}  // namespace kvn
