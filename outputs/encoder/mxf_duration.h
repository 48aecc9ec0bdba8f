#pragma once
// A growing MXF file states its length: FFmpeg's muxer writes the header
// partition open, with -1 for the duration of every track's sequence and of
// its pieces, and fills them in only when its trailer rewrites the header.
// Written into those places at every flush, a file cut before its trailer
// (a killed take) tells its readers how many frames it holds.
//
// Writer thread of the sink.
#include <cstdint>
#include <vector>

namespace kvn::enc {

// The offsets of the durations still unknown (8-byte edit-unit counts of -1)
// in the header metadata of `head`, a file's first bytes; empty when it
// holds none (not MXF, no header yet, or a header already complete).
std::vector<std::int64_t> mxfDurationSlots(const std::vector<unsigned char>& head);

// Writes `editUnits` into each slot of the file open at `fd`; false when
// one cannot be written.
bool stateMxfDuration(int fd, const std::vector<std::int64_t>& slots, std::int64_t editUnits);

}  // namespace kvn::enc
