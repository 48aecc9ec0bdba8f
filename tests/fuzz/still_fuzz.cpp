// Still pictures as an Image input opens them from any file: the bytes as a
// file named with one of the suffixes pictures come with (the first byte
// chooses), read by readStill, the program's one reader of pictures (Qt's
// readers, then libheif, then FFmpeg's bounded probe and decoders; SVG
// documents through the bounded inflate and the one XML reader; a JPEG's
// scans judged first). A picture read is premultiplied RGBA within the
// picture budget.
#include "fuzz_check.h"
#include "fuzz_files.h"
#include "sources/picture_budget.h"
#include "sources/picture_reader.h"

#include <QGuiApplication>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // An SVG's text is laid out in fonts, which want a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* kSuffixes[] = {"png", "jpg", "gif", "bmp", "webp", "tif", "heic", "tga", "exr", "dds", "svg", "svgz"};
    const QString name = QStringLiteral("still.") + QLatin1String(kSuffixes[data[0] % std::size(kSuffixes)]);
    const QString path = kvn::fuzz::inputFile(name, data + 1, size - 1);
    if (path.isEmpty())
        return 0;
    const QImage image = kvn::readStill(path);
    if (!image.isNull())
        kvn::fuzz::check(image.format() == QImage::Format_RGBA8888_Premultiplied &&
                         kvn::pastPictureBudget(image.width(), image.height()).empty());
    return 0;
}
