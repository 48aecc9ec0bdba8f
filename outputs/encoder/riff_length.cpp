#include "outputs/encoder/riff_length.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace kvn::enc {

namespace {

constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr std::size_t kChunkHead = 8;           // four-character code, 32-bit size
constexpr std::size_t kListHead = 12;           // and the list's own code
constexpr std::size_t kTotalFramesAt = 16;      // in 'avih'
constexpr std::size_t kLengthAt = 32;           // in 'strh'
constexpr std::size_t kSampleSizeAt = 44;       // in 'strh'
constexpr std::size_t kStreamHeaderSize = 48;   // what is read of 'strh'
constexpr int kMostRiffs = 4096;                // of 1 GB each

std::uint32_t littleEndian(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
           | std::uint32_t(bytes[3]) << 24;
}

bool is(const unsigned char* bytes, const char* code) { return std::memcmp(bytes, code, 4) == 0; }

// The chunks of [at, end): each one's code, where its data starts and its size.
template <typename Visit>
void eachChunk(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t end, Visit visit)
{
    while (at + kChunkHead <= end) {
        const std::uint32_t size = littleEndian(&bytes[at + 4]);
        if (!visit(&bytes[at], at, size))
            return;
        if (size == kUnknownSize)
            return;
        at += kChunkHead + std::size_t(size) + (size & 1);
    }
}

void readStreamList(const std::vector<unsigned char>& head, std::size_t at, std::size_t end, AviHeader& header)
{
    eachChunk(head, at, end, [&](const unsigned char* chunk, std::size_t offset, std::uint32_t size) {
        if (!is(chunk, "strh"))
            return true;
        if (size < kStreamHeaderSize || offset + kChunkHead + kStreamHeaderSize > end)
            return false;
        const unsigned char* data = chunk + kChunkHead;
        AviHeader::Stream stream;
        stream.video = is(data, "vids");
        stream.sampleSize = stream.video ? 0 : littleEndian(data + kSampleSizeAt);
        stream.length = std::int64_t(offset + kChunkHead + kLengthAt);
        header.streams.push_back(stream);
        return false;  // one stream header a list
    });
}

// A 32-bit size as it is, kUnknownSize too.
bool writeSize(int fd, std::int64_t at, std::uint64_t value)
{
    const auto word = std::uint32_t(std::min<std::uint64_t>(value, kUnknownSize));
    const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                    static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    return ::pwrite(fd, bytes, sizeof bytes, off_t(at)) == ssize_t(sizeof bytes);
}

// A size or count, at most one less than unknown.
bool writeWord(int fd, std::int64_t at, std::uint64_t value)
{
    return writeSize(fd, at, std::min<std::uint64_t>(value, kUnknownSize - 1));
}

bool riffAt(int fd, std::int64_t at, std::uint32_t& size)
{
    unsigned char chunk[kListHead];
    if (::pread(fd, chunk, sizeof chunk, off_t(at)) != ssize_t(sizeof chunk) || !is(chunk, "RIFF"))
        return false;
    size = littleEndian(chunk + 4);
    return true;
}

// The offset of the RIFF still open: the last of the chain. Where one
// ends (by the muxer's size, or the one stated at the last flush) a chunk
// begins, a RIFF only once the muxer has closed the one before it.
std::int64_t openRiff(int fd, std::int64_t end)
{
    std::int64_t at = 0;
    std::uint32_t size = 0;
    if (!riffAt(fd, at, size))
        return -1;
    for (int riffs = 0; riffs < kMostRiffs; ++riffs) {
        const std::int64_t next = at + std::int64_t(kChunkHead) + size + (size & 1);
        std::uint32_t nextSize = 0;
        if (size == kUnknownSize || next + std::int64_t(kListHead) > end || !riffAt(fd, next, nextSize))
            return at;
        at = next;
        size = nextSize;
    }
    return -1;
}

}  // namespace

AviHeader aviHeader(const std::vector<unsigned char>& head)
{
    AviHeader header;
    if (head.size() < kListHead || !is(&head[0], "RIFF") || !is(&head[8], "AVI "))
        return header;
    eachChunk(head, kListHead, head.size(), [&](const unsigned char* chunk, std::size_t offset, std::uint32_t size) {
        const bool list = is(chunk, "LIST") && offset + kListHead <= head.size();
        if (list && is(chunk + kChunkHead, "movi")) {
            header.movi = std::int64_t(offset);
            return false;
        }
        if (!list || !is(chunk + kChunkHead, "hdrl") || size == kUnknownSize)
            return true;
        const std::size_t end = std::min(head.size(), offset + kChunkHead + size);
        eachChunk(head, offset + kListHead, end, [&](const unsigned char* inner, std::size_t at, std::uint32_t) {
            if (is(inner, "avih") && at + kChunkHead + kTotalFramesAt + 4 <= end)
                header.totalFrames = std::int64_t(at + kChunkHead + kTotalFramesAt);
            else if (is(inner, "LIST") && at + kListHead <= end && is(inner + kChunkHead, "strl"))
                readStreamList(head, at + kListHead, std::min(end, at + kChunkHead + littleEndian(inner + 4)), header);
            return true;
        });
        return true;
    });
    if (header.movi < 0 || header.totalFrames < 0)
        header.streams.clear();
    return header;
}

bool stateAviLength(int fd, const AviHeader& header, std::int64_t end, std::int64_t frames,
                    const std::vector<AviStreamWritten>& written)
{
    if (fd < 0 || header.streams.empty() || written.size() != header.streams.size())
        return false;
    const std::int64_t riff = openRiff(fd, end);
    if (riff < 0)
        return false;
    // The first RIFF's list is where the header found it; an AVIX begins
    // with its own.
    std::int64_t movi = header.movi;
    if (riff > 0) {
        unsigned char list[kListHead];
        movi = riff + std::int64_t(kListHead);
        if (::pread(fd, list, sizeof list, off_t(movi)) != ssize_t(sizeof list) || !is(list, "LIST")
            || !is(list + kChunkHead, "movi"))
            return false;
    }
    bool ok = writeWord(fd, riff + 4, std::uint64_t(end - riff) - kChunkHead)
              && writeWord(fd, movi + 4, std::uint64_t(end - movi) - kChunkHead);
    for (std::size_t i = 0; i < header.streams.size() && ok; ++i) {
        const AviHeader::Stream& stream = header.streams[i];
        const std::int64_t length = stream.video        ? std::max(frames, written[i].packets)
                                    : stream.sampleSize ? written[i].bytes / stream.sampleSize
                                                        : written[i].packets;
        ok = writeWord(fd, stream.length, std::uint64_t(std::max<std::int64_t>(length, 0)));
    }
    if (ok && riff == 0)
        ok = writeWord(fd, header.totalFrames, std::uint64_t(std::max<std::int64_t>(frames, 0)));
    return ok;
}

WavHeader wavHeader(const std::vector<unsigned char>& head)
{
    WavHeader header;
    if (head.size() < kListHead || !is(&head[0], "RIFF") || !is(&head[8], "WAVE"))
        return header;
    eachChunk(head, kListHead, head.size(), [&](const unsigned char* chunk, std::size_t offset, std::uint32_t) {
        if (!is(chunk, "data"))
            return true;
        header.data = std::int64_t(offset);
        return false;
    });
    return header;
}

bool stateWavLength(int fd, const WavHeader& header, std::int64_t end)
{
    const std::int64_t samples = header.data + std::int64_t(kChunkHead);
    if (fd < 0 || header.data < 0 || end < samples)
        return false;
    // Past what 32 bits count the sizes are unknown again, as the muxer
    // left them: a reader then takes the sound to the file's end.
    const auto size = [](std::int64_t bytes) {
        return bytes < std::int64_t(kUnknownSize) ? std::uint64_t(bytes) : std::uint64_t(kUnknownSize);
    };
    return writeSize(fd, 4, size(end - std::int64_t(kChunkHead))) && writeSize(fd, header.data + 4, size(end - samples));
}

}  // namespace kvn::enc
