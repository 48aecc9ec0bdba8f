/*
 * Moves pixel rows between buffers whose rows may be padded; padding in the destination keeps its
 * old bytes, and the buffers must not overlap.
 */
#include "sources/copy_rows.h"

#include <cstring>

namespace kvn {

void copyRows(std::uint8_t* dst, std::size_t dstStride, const std::uint8_t* src, std::size_t srcStride,
              std::size_t rowBytes, std::size_t rows)
{
    if (dstStride == rowBytes && srcStride == rowBytes) {
        std::memcpy(dst, src, rowBytes * rows);
        return;
    }
    for (std::size_t y = 0; y < rows; ++y)
        std::memcpy(dst + y * dstStride, src + y * srcStride, rowBytes);
}

}  // namespace kvn
