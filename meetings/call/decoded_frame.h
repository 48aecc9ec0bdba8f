#pragma once
// Decoded pictures as the call input's frames, by the one converter of
// decoded pictures (sources/frame_conv.h): the layouts the compositor takes
// wrapped without a copy (the decoder's picture lives as long as the
// frame), every other one converted, the colour as the stream tags it and
// untagged by its height (BT.709 from 720 lines, BT.601 below).
#include "sources/source.h"

#include <memory>

struct AVFrame;

namespace kvn::call {

class ScalerCache;

// The picture as a frame; empty when it cannot be had.
FramePtr toFrame(const AVFrame* picture, ScalerCache& scalers);

// The converter of one presentation thread.
class ScalerCache {
public:
    ScalerCache();
    ~ScalerCache();
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace kvn::call
