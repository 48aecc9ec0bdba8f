#include "sources/heif_still.h"

#include "model/bounded_file.h"

#include <QFile>
#include <QImageReader>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace kvn {

namespace {

struct ContextFreer {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleReleaser {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageReleaser {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFreer {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// libheif is asked only about files that say they are HEIF: its readers
// are not the place to learn what a PNG is.
bool namesHeif(const QString& path)
{
    // A plain file only, opened without waiting: libheif reads it by name
    // after this, and a pipe would hold both.
    QFile file;
    if (!openPlainFile(file, path))
        return false;
    const QByteArray head = file.read(64);
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const std::uint8_t*>(head.constData()), int(head.size()));
    return kind == heif_filetype_yes_supported;
}

}  // namespace

QImage readHeifStill(const QString& path, int maxSide)
{
    if (!namesHeif(path))
        return {};
    const std::unique_ptr<heif_context, ContextFreer> context(heif_context_alloc());
    if (!context)
        return {};
    heif_context_set_maximum_image_size_limit(context.get(), maxSide);
    const QByteArray file = QFile::encodeName(path);
    if (heif_context_read_from_file(context.get(), file.constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok || !primary)
        return {};
    const std::unique_ptr<heif_image_handle, HandleReleaser> handle(primary);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return {};
    // As Qt's readers refuse them: no picture past their allocation limit.
    const int limitMb = QImageReader::allocationLimit();
    if (limitMb > 0 && double(width) * double(height) * 4.0 > double(limitMb) * 1024.0 * 1024.0)
        return {};
    const std::unique_ptr<heif_decoding_options, OptionsFreer> options(heif_decoding_options_alloc());
    if (!options)
        return {};
    options->ignore_transformations = 0;
    heif_image* decoded = nullptr;
    if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get())
                .code != heif_error_Ok ||
        !decoded)
        return {};
    const std::unique_ptr<heif_image, ImageReleaser> picture(decoded);
    int stride = 0;
    const std::uint8_t* rows = heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
    // The decoded size, after rotation, may differ from the handle's.
    const int w = heif_image_get_width(picture.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(picture.get(), heif_channel_interleaved);
    if (!rows || w <= 0 || h <= 0 || w > maxSide || h > maxSide || stride < w * 4)
        return {};
    QImage image(w, h, heif_image_handle_is_premultiplied_alpha(handle.get()) ? QImage::Format_RGBA8888_Premultiplied
                                                                             : QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), rows + std::size_t(y) * std::size_t(stride), std::size_t(w) * 4);
    return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

}  // namespace kvn
