/*
 * Decodes the primary picture of a HEIF file into a QImage, reading through an open descriptor.
 * The first bytes decide whether libheif is asked at all; then it pulls the data through four
 * callbacks that share one HeifFile. The picture's size is checked before the costly decode and
 * again on the decoded result. Each failure yields a null image, and only the picture budget also
 * gives a reason. Owning pointers free the libheif objects on every early return.
 */
#include "sources/heif_still.h"

#include "model/bounded_file.h"
#include "sources/picture_budget.h"

#include <QFile>

#include <libheif/heif.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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

// The file as libheif reads it: through the descriptor, at a position of
// its own, so that no name is opened again.
struct HeifFile {
    int fd;
    std::int64_t at = 0;
    std::int64_t size = 0;
};

std::int64_t positionOf(void* userdata) { return static_cast<HeifFile*>(userdata)->at; }

// Fills the whole request or reports failure, as a single pread may return fewer bytes than asked.
// Reaching the end of the file early counts as failure. The descriptor's own offset is never
// moved.
int readAt(void* data, size_t size, void* userdata)
{
    auto* file = static_cast<HeifFile*>(userdata);
    auto* into = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::pread(file->fd, into, size, off_t(file->at));
        // A signal interrupted the read before any data came, so the same read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return 1;
        into += got;
        size -= std::size_t(got);
        file->at += got;
    }
    return 0;
}

int seekTo(std::int64_t position, void* userdata)
{
    auto* file = static_cast<HeifFile*>(userdata);
    // The position just past the last byte is allowed; a read from there then fails.
    if (position < 0 || position > file->size)
        return 1;
    file->at = position;
    return 0;
}

heif_reader_grow_status sizeReached(std::int64_t size, void* userdata)
{
    // The size was taken once when reading began, so a request past it is answered at once instead
    // of waiting for the file to grow.
    return size <= static_cast<HeifFile*>(userdata)->size ? heif_reader_grow_status_size_reached
                                                            : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader kDescriptorReader = {1, &positionOf, &readAt, &seekTo, &sizeReached};

// libheif is asked only about files that say they are HEIF: its readers
// are not the place to learn what a PNG is.
bool namesHeif(int fd)
{
    std::uint8_t head[64];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    // The check gets the count actually read, since a file may be shorter than 64 bytes. Anything
    // but a clear yes, such as a maybe, counts as no.
    return got > 0 && heif_check_filetype(head, int(got)) == heif_filetype_yes_supported;
}

}  // namespace

QImage readHeifStill(int fd, int maxSide, std::string* refusal)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !namesHeif(fd))
        return {};
    HeifFile file{fd, 0, std::int64_t(info.st_size)};  // outlives the context, which reads it
    const std::unique_ptr<heif_context, ContextFreer> context(heif_context_alloc());
    if (!context)
        return {};
    heif_context_set_maximum_image_size_limit(context.get(), maxSide);
    if (heif_context_read_from_reader(context.get(), &kDescriptorReader, &file, nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok || !primary)
        return {};
    const std::unique_ptr<heif_image_handle, HandleReleaser> handle(primary);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return {};
    // Asked before decoding, because the decode is what allocates the pixels.
    if (std::string past = pastPictureBudget(width, height); !past.empty()) {
        if (refusal)
            *refusal = std::move(past);
        return {};
    }
    const std::unique_ptr<heif_decoding_options, OptionsFreer> options(heif_decoding_options_alloc());
    if (!options)
        return {};
    // Zero makes libheif apply the rotation and mirroring stored in the file.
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
    // The copy below takes four bytes per pixel from each row, so a shorter stride would make it
    // read past the row.
    if (!rows || w <= 0 || h <= 0 || w > maxSide || h > maxSide || stride < w * 4)
        return {};
    // The format states how the decoded alpha already is, so that the conversion at the end
    // multiplies only straight alpha.
    QImage image(w, h, heif_image_handle_is_premultiplied_alpha(handle.get()) ? QImage::Format_RGBA8888_Premultiplied
                                                                             : QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    // Copied row by row, because the two buffers may pad their rows differently.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), rows + std::size_t(y) * std::size_t(stride), std::size_t(w) * 4);
    image.convertTo(QImage::Format_RGBA8888_Premultiplied);
    return image;
}

QImage readHeifStill(const QString& path, int maxSide)
{
    QFile file;
    // The file closes on return; the image stays valid because its pixels were copied.
    return openPlainFile(file, path) ? readHeifStill(file.handle(), maxSide) : QImage();
}

}  // namespace kvn
