#pragma once
// 3D lookup tables in the ".cube" text format, laid out as the LUT effect
// samples them: n slices of n x n side by side (blue picks the slice, red
// the column, green the row), RGBA8 with alpha 255.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QIODevice;

namespace kvn {

struct CubeTable {
    int size = 0;                                        // n entries along each axis
    std::shared_ptr<const std::vector<std::uint8_t>> texels;  // n*n x n texels, rows of n*n*4 bytes
};

// Reads the table from a device opened in text mode. None, with the reason
// in `error`, when there is no usable size, a value is not a number ("value
// 12 of the LUT is not a number"), the values are too few or the table
// would be wider (n * n texels) than `maxWidth`. A size line naming
// such a table ends the read there, and no more values are kept than the
// widest table takes, so that a huge file costs no more than that table.
std::optional<CubeTable> readCube(QIODevice& device, int maxWidth, std::string* error = nullptr);

}  // namespace kvn
