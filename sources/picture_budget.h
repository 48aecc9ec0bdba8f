#pragma once
// The one budget of decoded pictures, which every reader of stills and
// animations from outside asks before it decodes (sources/picture_reader.h):
// a few kilobytes of PNG or GIF can name a picture of gigabytes. A picture
// counts 4 bytes a pixel, as the program holds it. Any thread.
#include <cstdint>
#include <string>

namespace kvn {

// What one still may take decoded (8192 x 8192 fits).
inline constexpr std::int64_t kPictureBudgetBytes = std::int64_t(256) << 20;
// What an animation holds of its frames at once: one that fits is held
// whole, a larger one is decoded as it plays, this much of it ahead.
inline constexpr std::int64_t kAnimationHeldBytes = std::int64_t(64) << 20;

// The bytes `frames` pictures of width x height take decoded.
std::int64_t decodedBytes(std::int64_t width, std::int64_t height, std::int64_t frames = 1);

// Empty when `frames` pictures of width x height fit the budget; else why
// not, as an input shows it: "the picture is 16000x16000 (977 MB decoded);
// Kavren decodes at most 256 MB of a picture". A reader whose pictures are
// only ever drawn small (a team's logo) may hold them to a smaller
// `budget`; a larger one counts as kPictureBudgetBytes.
std::string pastPictureBudget(std::int64_t width, std::int64_t height, std::int64_t frames = 1,
                              std::int64_t budget = kPictureBudgetBytes);

// The same for a decoder's own picture of width x height in `bytes` (its
// format's depth: 16-bit and float formats take more than 4 bytes a pixel).
std::string pastDecodingBudget(std::int64_t width, std::int64_t height, std::int64_t bytes);

// The budget in pixels, as FFmpeg's decoders count it (max_pixels).
std::int64_t budgetPixels();

}  // namespace kvn
