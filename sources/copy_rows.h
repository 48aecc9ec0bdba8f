#pragma once
// Copies a picture plane row by row between two strides. Any thread.
#include <cstddef>
#include <cstdint>

namespace kvn {

// `rows` rows of `rowBytes` from `src` (stride `srcStride`) to `dst` (stride
// `dstStride`); one copy when both strides equal the row length.
void copyRows(std::uint8_t* dst, std::size_t dstStride, const std::uint8_t* src, std::size_t srcStride,
              std::size_t rowBytes, std::size_t rows);

}  // namespace kvn
