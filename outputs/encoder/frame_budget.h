#pragma once
// Which frames an encoder that cannot encode every one still encodes: a
// steady lower rate, the frames it drops spread evenly rather than in
// runs, and never more than a gap of frames without a picture (the last
// one again when no new one came). Encode thread.
#include <cstdint>

namespace kvn::enc {

class FrameBudget {
public:
    // Frame `n` (frames are asked about in order), `sinceEncoded` frames
    // after the last one encoded: whether it is encoded. `fresh`: a new
    // picture lands on it (else it would show the last one again); `share`:
    // the part of the frames the encoder keeps up with, 1 or more when it
    // keeps up with all of them; `maxGap`: a frame is encoded at the latest
    // that many frames after the last one (at least 1).
    bool encodes(std::int64_t n, std::int64_t sinceEncoded, bool fresh, double share, int maxGap);

private:
    double credit_ = 1;  // a frame saved up: the take starts as it goes on
    std::int64_t asked_ = -1;
};

}  // namespace kvn::enc
