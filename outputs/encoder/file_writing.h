#pragma once
// How a file sink writes so that a crash or a full disk keeps what was
// recorded up to the last flush: MP4 and MOV grow as fragments, each flush
// ending one, and once complete are rewritten as the regular file their
// options ask for; ASF grows as if sent to a pipe (a header that states no
// sizes) and is rewritten with its sizes and index; Matroska and MXF state
// the length flushed in their headers, as AVI does its sizes and frame
// counts and WAV its sizes. Every file is flushed at least every kFileFlushUs, so its data
// never waits in the muxer or in its I/O buffer longer than that.
//
// Writer thread of the sink.
#include <QString>
#include <cstdint>
#include <map>
#include <string>

namespace kvn {
class HeldFolder;
}

namespace kvn::enc {

inline constexpr std::int64_t kFileFlushUs = 100'000;

struct FileWriting {
    std::string format;                               // the muxer while the file grows
    std::map<std::string, std::string> muxerOptions;  // its options
    bool unseekable = false;    // the muxer is told it cannot go back to fill in sizes
    bool rewriteAtEnd = false;  // a complete file is rewritten with the sink's own format and options
    // A flush ends a fragment per track (MP4, MOV), or states the counts of
    // what the file holds (AVI), so the interleaver's queue goes first.
    // Elsewhere it stays: emptied, a packet coming later can precede one
    // already written, which ASF's muxer aborts the process on.
    bool drainBeforeFlush = false;
    // A picture key frame starts a new part of the file (a Matroska
    // cluster), which is flushed first.
    bool flushAtKeyframes = false;
    // Its header's durations are stated at each flush (mxf_duration.h).
    bool mxfDurations = false;
    // Its sizes and frame counts are stated at each flush (riff_length.h).
    bool aviLengths = false;
    // Its RIFF and sound sizes are stated at each flush (riff_length.h).
    bool wavLengths = false;
    // Packets go to the file as they come (not in fragments or clusters):
    // each picture leaves the I/O buffer at once, so that a killed file
    // ends on a whole one rather than on the part of one the buffer held.
    bool flushEachPicture = false;
};

// The writing of a file of `format` whose finished form has `options`.
FileWriting fileWriting(const std::string& format, const std::map<std::string, std::string>& options);

// Matroska, of the file open at `fd`: the offset of the room its header
// keeps for the segment's duration, which the trailer fills in; -1 when
// there is none.
std::int64_t matroskaDurationSlot(int fd);
// Writes `milliseconds` into that room while the file grows, so that a file
// cut before its trailer states how long it is, not a length guessed from
// its size; the trailer writes the final one. False when it cannot.
bool stateMatroskaDuration(int fd, std::int64_t slot, double milliseconds);

// What a rewrite gives the pictures: the take's rate, and where the last
// one ends on the file's timeline (0: where it says), past the packets
// when the encoder left the take's last frames out.
struct PictureTiming {
    int fpsNum = 0;  // 0: the rate the file states
    int fpsDen = 1;
    std::int64_t endUs = 0;
};

// Rewrites the complete file `name` of `folder`, open at `fd` (every packet
// copied, none decoded), as `format` with `options` and the pictures'
// timing: the copy goes to a temporary beside it in the same folder, which
// replaces it only once it is whole; otherwise the file stays as it was and
// `error` says why.
bool rewriteFile(const HeldFolder& folder, const QString& name, int fd, const std::string& format,
                 const std::map<std::string, std::string>& options, const PictureTiming& pictures,
                 std::string& error);

}  // namespace kvn::enc
