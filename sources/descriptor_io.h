#pragma once
// FFmpeg's I/O on a file the program opened itself (a descriptor, made
// beneath a folder held since it was judged: platform/held_folder.h), so
// that no muxer or demuxer opens a path: the AVIOContext reads, writes and
// seeks the descriptor at a position of its own (pread, pwrite), and the
// format context's io_open gives out only the same file again (the MP4
// muxer reads its own output back to put its index in front) and refuses
// every other name. The descriptor stays the caller's: closing the
// context leaves it open. Any thread, one context at a time.
struct AVFormatContext;
struct AVIOContext;

namespace kvn {

// A context over `fd`, for writing (and reading back) or reading only;
// null when out of memory.
AVIOContext* descriptorIo(int fd, bool write);
// Frees a context descriptorIo made (flushing what it holds first); the
// error of its last write, 0 when none. `*io` becomes null.
int closeDescriptorIo(AVIOContext** io);

// Gives `format` its file through `fd`: a pb of descriptorIo (the context
// marked as the caller's own I/O, AVFMT_FLAG_CUSTOM_IO) and an io_open that
// opens only the context's own url again. False when out of memory. Free
// the pb with closeDescriptorIo before avformat_free_context, or open the
// input with it as avformat_open_input does (avformat_close_input leaves
// it: close it after).
bool attachDescriptor(AVFormatContext* format, int fd, bool write);

}  // namespace kvn
