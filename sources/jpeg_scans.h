#pragma once
// What a JPEG's markers say before any of it is decoded: its size, how many
// scans it is drawn in and what its decoder holds besides the picture. A
// decoder goes through every block of the picture again for each scan, so
// a file of 100 KB in 10,000 scans holds a processor for many seconds; and
// one drawn in more than one scan (progressive) keeps every block's
// coefficients, more than the picture itself at full resolution. The
// markers are walked through the entropy-coded data without decoding it.
// Any thread.
#include <cstdint>
#include <string>

class QIODevice;

namespace kvn {

struct JpegLayout {
    bool jpeg = false;  // it began as a JPEG does
    int width = 0;      // as its largest frame header names it; 0 when it names none
    int height = 0;
    int scans = 0;                      // to the end of the file, past its end markers
    std::int64_t coefficientBytes = 0;  // what its decoder holds of the blocks; 0 when it decodes as it reads
};

// The layout of the JPEG that `device` holds from its position on, read to
// its end in pieces; the position is left where the walk ended.
JpegLayout readJpegLayout(QIODevice& device);

// Empty when the JPEG may be decoded: its picture and coefficients within
// the picture budget, its scans within what its size allows; else why not,
// as an input shows it ("the picture is 4096x4096 in 10000 scans; Kavren
// decodes at most 256 scans of a picture that size").
std::string pastJpegBounds(const JpegLayout& layout);

}  // namespace kvn
