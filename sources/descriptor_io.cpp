/*
 * Lets FFmpeg work on an already open descriptor through three callbacks for reading, writing and
 * seeking. Each context owns a Descriptor record with the descriptor and a position.
 * attachDescriptor shares the pb's record with the format, where openOwnFile finds the descriptor
 * and makes a second context with its own position. closeDescriptorIo frees the record, so the
 * format must not open its file again after that.
 */
#include "sources/descriptor_io.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

constexpr int kBufferBytes = 1 << 16;

struct Descriptor {
    int fd;
    std::int64_t at = 0;
};

int readPacket(void* opaque, std::uint8_t* data, int size)
{
    auto* file = static_cast<Descriptor*>(opaque);
    for (;;) {
        const ssize_t n = ::pread(file->fd, data, std::size_t(size), off_t(file->at));
        // A signal interrupted the call before it moved any data, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        // pread reports the end of the file as 0, while FFmpeg expects its own end code.
        if (n == 0)
            return AVERROR_EOF;
        file->at += n;
        return int(n);
    }
}

int writePacket(void* opaque, std::uint8_t* data, int size)
{
    auto* file = static_cast<Descriptor*>(opaque);
    int done = 0;
    // pwrite may take less than asked: if 40000 of 65536 bytes go out, the next round writes 25536
    // from data + 40000.
    while (done < size) {
        const ssize_t n = ::pwrite(file->fd, data + done, std::size_t(size - done), off_t(file->at));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written sets no errno, so EIO stands in; going on could loop forever.
        if (n <= 0)
            return AVERROR(n < 0 ? errno : EIO);
        file->at += n;
        done += int(n);
    }
    return size;
}

std::int64_t seekTo(void* opaque, std::int64_t offset, int whence)
{
    auto* file = static_cast<Descriptor*>(opaque);
    struct stat st {};
    // AVSEEK_FORCE is a flag added to the mode, so it is masked out first. AVSEEK_SIZE asks for
    // the length and moves nothing.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return ::fstat(file->fd, &st) == 0 ? std::int64_t(st.st_size) : AVERROR(errno);
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += file->at;
        break;
    case SEEK_END:
        if (::fstat(file->fd, &st) != 0)
            return AVERROR(errno);
        offset += st.st_size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // Tested before the position changes, so a refused seek leaves it alone. From the end of a
    // 1000-byte file, -100 gives 900 and -1001 is refused.
    if (offset < 0)
        return AVERROR(EINVAL);
    file->at = offset;
    return offset;
}

// The format's own file again (its url), read or written through the same
// descriptor; any other name is refused.
int openOwnFile(AVFormatContext* format, AVIOContext** io, const char* url, int flags, AVDictionary**)
{
    const int fd = format->opaque ? static_cast<Descriptor*>(format->opaque)->fd : -1;
    if (fd < 0 || !url || !format->url || std::strcmp(url, format->url) != 0)
        return AVERROR(EPERM);
    *io = descriptorIo(fd, (flags & AVIO_FLAG_WRITE) != 0);
    return *io ? 0 : AVERROR(ENOMEM);
}

void closeOwnFile(AVFormatContext*, AVIOContext* io) { closeDescriptorIo(&io); }

}  // namespace

AVIOContext* descriptorIo(int fd, bool write)
{
    // FFmpeg may free or replace this buffer itself, so it must come from its own allocator.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    auto* file = new Descriptor{fd};
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kBufferBytes, write ? 1 : 0, file, &readPacket,
                                                  write ? &writePacket : nullptr, &seekTo)
                             : nullptr;
    if (!io) {
        av_free(buffer);
        delete file;
        return nullptr;
    }
    io->seekable = AVIO_SEEKABLE_NORMAL;
    return io;
}

int closeDescriptorIo(AVIOContext** io)
{
    if (!io || !*io)
        return 0;
    // The flush calls writePacket, which needs the record deleted below. The error is read
    // afterwards, so a failure on the last buffered bytes counts too.
    if ((*io)->write_flag)
        avio_flush(*io);
    const int error = (*io)->error < 0 ? (*io)->error : 0;
    delete static_cast<Descriptor*>((*io)->opaque);
    // Freed through the context, whose buffer may no longer be the one first allocated;
    // avio_context_free does not free it.
    av_freep(&(*io)->buffer);
    avio_context_free(io);
    return error;
}

bool attachDescriptor(AVFormatContext* format, int fd, bool write)
{
    format->pb = descriptorIo(fd, write);
    if (!format->pb)
        return false;
    // The same descriptor for io_open: format->opaque is the pb's own record.
    format->opaque = format->pb->opaque;
    format->io_open = &openOwnFile;
    format->io_close = &closeOwnFile;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

}  // namespace kvn
