// HEIC stills as a user's file brings them to an Image input.
#include "fuzz_files.h"
#include "sources/heif_still.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = kvn::fuzz::inputFile(QStringLiteral("still.heic"), data, size);
    if (path.isEmpty())
        return 0;
    // A small side keeps each run quick; the reader must refuse what exceeds it.
    const QImage image = kvn::readHeifStill(path, 512);
    if (!image.isNull() && (image.width() > 512 || image.height() > 512 ||
                            image.format() != QImage::Format_RGBA8888_Premultiplied))
        abort();
    return 0;
}
