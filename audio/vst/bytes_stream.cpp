/*
 * Implements a seekable byte stream in memory, with one cursor shared by reads and writes. Seeking
 * never changes the bytes; only a write or a size change does. The overflow mark outlives the
 * refused call and stays set until clear(), so it can be checked once after a series of writes.
 */
#include "audio/vst/bytes_stream.h"

#include "model/audio_processing.h"

#include <algorithm>
#include <cstring>

namespace kvn::vst {

using namespace vst3;

namespace {
constexpr int64 kMostBytes = int64(kMostPluginStateBytes);
}  // namespace

Ref<BytesStream> BytesStream::make(const char* data, std::size_t size)
{
    Ref<BytesStream> stream = Ref<BytesStream>::adopt(new BytesStream);
    if (data && size)
        stream->bytes_.assign(data, data + size);
    return stream;
}

void BytesStream::clear()
{
    bytes_.clear();
    cursor_ = 0;
    overflowed_ = false;
}

tresult BytesStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytes < 0 || !buffer)
        return kInvalidArgument;
    const int64 size = int64(bytes_.size());
    // Reading at or past the end succeeds with 0 bytes. With 10 bytes and the cursor at 8, a
    // request for 5 delivers 2.
    const int64 n = cursor_ >= size ? 0 : std::min<int64>(numBytes, size - cursor_);
    if (n > 0)
        std::memcpy(buffer, bytes_.data() + cursor_, std::size_t(n));
    cursor_ += n;
    if (numBytesRead)
        *numBytesRead = int32(n);
    return kResultOk;
}

tresult BytesStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0 || !buffer)
        return kInvalidArgument;
    // Seeking is not capped, so the cursor may already lie beyond the limit. Subtracting avoids
    // the overflow that cursor_ + numBytes could cause. An oversized write is refused whole,
    // leaving bytes and cursor as they were.
    if (cursor_ > kMostBytes || numBytes > kMostBytes - cursor_) {
        overflowed_ = true;
        return kResultFalse;
    }
    const int64 end = cursor_ + numBytes;
    // With 4 bytes and the cursor at 10, writing 2 grows the vector to 12 and leaves zeros at 4 to
    // 9.
    if (int64(bytes_.size()) < end)
        bytes_.resize(std::size_t(end), 0);
    if (numBytes > 0)
        std::memcpy(bytes_.data() + cursor_, buffer, std::size_t(numBytes));
    cursor_ = end;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult BytesStream::seek(int64 pos, int32 mode, int64* result)
{
    // Every mode other than set and current counts from the end: -2 on 10 bytes leads to 8.
    const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? cursor_ : int64(bytes_.size());
    int64 target = 0;
    if (__builtin_add_overflow(base, pos, &target) || target < 0)
        return kInvalidArgument;
    cursor_ = target;
    if (result)
        *result = cursor_;
    return kResultOk;
}

tresult BytesStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = cursor_;
    return kResultOk;
}

tresult BytesStream::getStreamSize(int64& size)
{
    size = int64(bytes_.size());
    return kResultOk;
}

tresult BytesStream::setStreamSize(int64 size)
{
    if (size < 0)
        return kInvalidArgument;
    if (size > kMostBytes) {
        overflowed_ = true;
        return kResultFalse;
    }
    // The cursor is not moved, so after shrinking it may lie past the end.
    bytes_.resize(std::size_t(size), 0);
    return kResultOk;
}

}  // namespace kvn::vst
