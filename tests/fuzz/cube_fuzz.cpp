// ".cube" lookup tables as a user's file brings them.
#include "render/cube_file.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    // Text mode makes "\r\n" reach the reader as "\n".
    device.open(QIODevice::ReadOnly | QIODevice::Text);
    std::string error;
    const std::optional<kvn::CubeTable> table = kvn::readCube(device, 4096, &error);
    // No table passes; a returned one must hold four values for each of size cubed texels, so size
    // 2 needs exactly 32.
    if (table && (!table->texels || table->texels->size() != std::size_t(table->size) * table->size * table->size * 4))
        abort();
    return 0;
}
