/*
 * Both packers write the same bytes: the vector form does the bulk and leaves its tail to the
 * scalar one, so any pixel count works, zero included.
 */
#include "devices/vcam/bgr_pack.h"

#include <immintrin.h>

namespace kvn::vcam {

void packBgrScalar(const std::uint8_t* bgra, std::uint8_t* bgr, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i, bgra += 4, bgr += 3) {
        bgr[0] = bgra[0];
        bgr[1] = bgra[1];
        bgr[2] = bgra[2];
    }
}

__attribute__((target("ssse3"))) void packBgrSsse3(const std::uint8_t* bgra, std::uint8_t* bgr, std::size_t pixels)
{
    // Twelve colour bytes of four pixels to the front; the last four lanes
    // are overwritten by the next group's store.
    const __m128i shuffle = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::size_t i = 0;
    // Each store writes 16 bytes but advances 12, so six pixels (18 bytes) must remain. With 8
    // pixels only i = 0 passes, and the scalar call packs the last four.
    for (; i + 6 <= pixels; i += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgra + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 3 * i), _mm_shuffle_epi8(in, shuffle));
    }
    packBgrScalar(bgra + 4 * i, bgr + 3 * i, pixels - i);
}

bool hasSsse3()
{
    // Initialised on the first call only, which C++ makes thread-safe.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

void packBgr(const std::uint8_t* bgra, std::uint8_t* bgr, std::size_t pixels)
{
    if (hasSsse3())
        packBgrSsse3(bgra, bgr, pixels);
    else
        packBgrScalar(bgra, bgr, pixels);
}

}  // namespace kvn::vcam
