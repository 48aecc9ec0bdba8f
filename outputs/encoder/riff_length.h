#pragma once
// A growing RIFF file states its length. FFmpeg's AVI muxer writes its RIFF
// and 'movi' sizes as -1 and its frame counts (the main header's total
// frames, each stream header's length) as 0, and fills them in with its
// trailer. A reader takes a RIFF that claims more than the file holds for a
// cut file and scales its length down by as much (4 GB claimed of 90 MB:
// 0.4 s of 20), and with no counts it finds no length at all. Its WAV muxer
// likewise writes its RIFF and 'data' sizes as -1, which a reader that
// trusts the header takes for six hours of sound. Written at every flush,
// a file cut before its trailer states its frames and length.
//
// Writer thread of the sink.
#include <cstdint>
#include <vector>

namespace kvn::enc {

// Where an AVI file's first bytes keep what its trailer fills in.
struct AviHeader {
    std::int64_t totalFrames = -1;  // the main header's total frames
    std::int64_t movi = -1;         // the first RIFF's 'movi' list
    struct Stream {
        std::int64_t length = -1;     // its header's length: frames, or blocks of sampleSize bytes
        std::uint32_t sampleSize = 0;  // 0: one frame a packet (pictures, packets of sound)
        bool video = false;
    };
    std::vector<Stream> streams;  // in the file's order
};

// The header of `head`, a file's first bytes; none (no streams) when they
// are not an AVI header as FFmpeg's muxer writes it.
AviHeader aviHeader(const std::vector<unsigned char>& head);

// What one stream holds so far: its packets and their bytes.
struct AviStreamWritten {
    std::int64_t packets = 0;
    std::int64_t bytes = 0;
};

// Writes into the file open at `fd`, whose bytes end at `end`, the sizes of
// the RIFF still open and its 'movi' list (the first, or the last AVIX of
// an OpenDML file past 1 GB, whose earlier ones the muxer closed) and each
// stream's length (of the pictures, `frames` as their times span or their
// packets, whichever is more; of the others, what they hold); the total frames while the first RIFF is
// open, as the muxer's trailer writes it then. False when one cannot be.
bool stateAviLength(int fd, const AviHeader& header, std::int64_t end, std::int64_t frames,
                    const std::vector<AviStreamWritten>& written);

// Where a WAV file's first bytes keep the sizes its trailer fills in.
struct WavHeader {
    std::int64_t data = -1;  // the 'data' chunk's start; -1: none found
};

// The header of `head`, a file's first bytes; none (data -1) when they are
// not a WAV header with its 'data' chunk begun.
WavHeader wavHeader(const std::vector<unsigned char>& head);

// Writes into the WAV file open at `fd`, whose bytes end at `end`, its RIFF
// size and its 'data' chunk's; one past what 32 bits count is -1 again,
// unknown, as the muxer wrote it. False when one cannot be.
bool stateWavLength(int fd, const WavHeader& header, std::int64_t end);

}  // namespace kvn::enc
