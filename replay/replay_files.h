#pragma once
// The replay's files on disk: the fixed index records of the camera and
// audio recordings, the encoders a camera may record with, and the file
// steps the recorders share (64-bit positions throughout, checked copies,
// trims that free the blocks before the first kept byte). Every file is a
// name in the session's held folder (platform/held_folder.h), opened
// beneath it: no path is walked again once the folder was judged.
#include "platform/held_folder.h"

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

// Reads the whole index file `name` of `folder` (fixed-size records; a
// partial last record is ignored); empty when the file does not open.
std::vector<VideoIndexRecord> readVideoIndex(const HeldFolder& folder, const std::string& name);
std::vector<AudioIndexRecord> readAudioIndex(const HeldFolder& folder, const std::string& name);
// Writes the records as the whole file through a temporary file renamed
// over it; false (the old file untouched) on any write error.
bool writeVideoIndex(const HeldFolder& folder, const std::string& name, const std::vector<VideoIndexRecord>& records);
bool writeAudioIndex(const HeldFolder& folder, const std::string& name, const std::vector<AudioIndexRecord>& records);
// Cuts an index file to `records` records (drops a torn tail).
bool truncateIndex(const HeldFolder& folder, const std::string& name, std::int64_t records, std::int64_t recordSize);

// `name` opened beneath `folder` (no link followed): an append-only
// recording file made when missing, or the file to read. -1 with errno.
int openAppending(const HeldFolder& folder, const std::string& name);
int openReading(const HeldFolder& folder, const std::string& name);

// Writes all of `data` to a file descriptor; false on any error (EFBIG, ENOSPC).
bool writeFully(int fd, const void* data, std::size_t size);

// The size of a file, -1 when it does not exist; bytes allocated on disk.
std::int64_t fileSize(const HeldFolder& folder, const std::string& name);
std::int64_t allocatedBytes(const HeldFolder& folder, const std::string& name);

// Moves `source` over `target` (both in `folder`) with renameat(2), so that
// the target is either the old or the new file, never missing. `source` is
// removed in every case. True when target holds the new content.
bool replaceFile(const HeldFolder& folder, const std::string& source, const std::string& target);

// How a trim dropped the bytes before the first kept one.
enum class TrimResult : int {
    Failed = 0,   // nothing changed
    Punched = 1,  // blocks freed in place: offsets stay as they are
    Copied = 2,   // the tail copied to the start: offsets move down by the cut
};
// Frees the bytes of `name` before `keepFrom`: with a punched hole where the
// file system allows, else by a checked copy of the tail into name + ".trim"
// renamed over the file. On failure the file is as it was.
TrimResult dropFileHead(const HeldFolder& folder, const std::string& name, std::int64_t keepFrom);
// Tests: never punch, always take the copy.
void setTrimPunching(bool allowed);

}  // namespace kvn
