#pragma once
// Decoded pictures as the call input's frames: 4:2:0 planar and NV12
// wrapped without a copy (the decoder's picture lives as long as the
// frame), every other format through a cached scaler into NV12.
#include "sources/source.h"

#include <memory>

struct AVFrame;

namespace kvn::call {

class ScalerCache;

// The picture as a frame; empty when it cannot be had.
FramePtr toFrame(const AVFrame* picture, ScalerCache& scalers);

class ScalerCache {
public:
    ScalerCache();
    ~ScalerCache();
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace kvn::call
