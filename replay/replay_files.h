#pragma once
// The replay's files on disk: the fixed index records of the camera and
// audio recordings, the encoders a camera may record with, and the file
// steps the recorders share (64-bit positions throughout, checked copies,
// trims that free the blocks before the first kept byte).
#include <cstdint>
#include <string>
#include <vector>

namespace kvn {

// One packet of a camera's data file: 24 bytes, little-endian.
struct VideoIndexRecord {
    double time = 0;          // ms since the epoch
    std::int64_t offset = 0;  // the data file's size just before the packet was appended
    std::uint32_t length = 0;
    std::uint32_t reserved = 0;
};
static_assert(sizeof(VideoIndexRecord) == 24);

// One span of an audio recording: 16 bytes, little-endian.
struct AudioIndexRecord {
    double time = 0;              // ms since the epoch of the frame at frameIndex
    std::int64_t frameIndex = 0;  // in 4-byte stereo frames of the .pcm
};
static_assert(sizeof(AudioIndexRecord) == 16);

// The two picture codecs of a camera recording.
enum class ReplayCodec : int { MotionJpeg = 0, ProRes = 1 };

// The encoder and file names of a codec (one row each).
struct ReplayCodecRow {
    ReplayCodec codec;
    std::string encoder;   // FFmpeg encoder name
    const char* dataExt;   // ".mjpg" or ".prores"
    const char* indexExt;  // ".idx" or ".pidx"
};
// The table; tests replace a row's encoder (ProRes with "prores_ks").
std::vector<ReplayCodecRow>& replayCodecTable();
const ReplayCodecRow& replayCodec(ReplayCodec codec);

// Reads a whole index file of fixed-size records (a partial last record is
// ignored); empty when the file does not open.
std::vector<VideoIndexRecord> readVideoIndex(const std::string& path);
std::vector<AudioIndexRecord> readAudioIndex(const std::string& path);
// Writes the records as the whole file through a temporary file renamed
// over it; false (the old file untouched) on any write error.
bool writeVideoIndex(const std::string& path, const std::vector<VideoIndexRecord>& records);
bool writeAudioIndex(const std::string& path, const std::vector<AudioIndexRecord>& records);
// Cuts an index file to `records` records (drops a torn tail).
bool truncateIndex(const std::string& path, std::int64_t records, std::int64_t recordSize);

// Writes all of `data` to a file descriptor; false on any error (EFBIG, ENOSPC).
bool writeFully(int fd, const void* data, std::size_t size);

// The size of a file, -1 when it does not exist; bytes allocated on disk.
std::int64_t fileSize(const std::string& path);
std::int64_t allocatedBytes(const std::string& path);

// Moves `source` over `target` with rename(2), so that the target is either
// the old or the new file, never missing; copies (checked) when renaming
// fails. `source` is removed in every case. True when target holds the new
// content.
bool replaceFile(const std::string& source, const std::string& target);

// How a trim dropped the bytes before the first kept one.
enum class TrimResult : int {
    Failed = 0,   // nothing changed
    Punched = 1,  // blocks freed in place: offsets stay as they are
    Copied = 2,   // the tail copied to the start: offsets move down by the cut
};
// Frees `path`'s bytes before `keepFrom`: with a punched hole where the file
// system allows, else by a checked copy of the tail into path + ".trim"
// renamed over the file. On failure the file is as it was.
TrimResult dropFileHead(const std::string& path, std::int64_t keepFrom);
// Tests: never punch, always take the copy.
void setTrimPunching(bool allowed);

}  // namespace kvn
