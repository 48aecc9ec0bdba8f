#pragma once
// Decoded FFmpeg pictures as VideoFrame records the compositor uploads: the
// one converter of decoded pictures, for files, guest calls and meetings
// alike. A media thread owns one FrameConv: layouts the compositor takes
// are wrapped without copying (the frame keeps a reference to the decoder's
// picture); everything else goes through libswscale to Nv12, or Rgba when
// the picture has alpha. The colour rule is one too: the stream's tags when
// it has them; untagged, BT.709 at 720 lines or more and BT.601 below. Not
// thread-safe: one media thread only.
#include "sources/video_frame.h"

#include <memory>

struct AVFrame;
struct SwsContext;

namespace kvn {

class HardwareFallback;

// The colour of a picture that says nothing of it: BT.709 at 720 lines or
// more, BT.601 below. The one rule, whatever brings the picture.
int untaggedColourSpace(int height);
// 709, 601 or 2020 for a decoded picture: its tag, else the rule above.
int frameColourSpace(const AVFrame& picture);
// Full range: tagged so, or one of the YUVJ formats.
bool frameFullRange(const AVFrame& picture);

// A frame of CUDA device pointers, or empty unless the GPU takes them
// directly (cudaInteropReady) and the picture's format is Nv12, P010 or P016.
FramePtr cudaFrame(const AVFrame& picture);

class FrameConv {
public:
    FrameConv();
    ~FrameConv();
    FrameConv(const FrameConv&) = delete;
    FrameConv& operator=(const FrameConv&) = delete;

    // Empty when the scaler cannot be set up.
    std::shared_ptr<VideoFrame> convert(const AVFrame& picture);
    // Exactly width × height Rgba.
    FramePtr convertScaled(const AVFrame& picture, int width, int height);

    // The picture step: hardware pictures are handed on as CUDA frames or
    // brought to memory first (a failed transfer counts in `fallback`);
    // with outWidth > 0 every picture is scaled to outWidth × outHeight.
    FramePtr picture(const AVFrame& decoded, HardwareFallback& fallback, int outWidth, int outHeight);

private:
    SwsContext* main_ = nullptr;
    int mainWidth_ = 0;
    int mainHeight_ = 0;
    int mainSource_ = -1;
    int mainTarget_ = -1;
    int mainColourSpace_ = 0;
    bool mainFullRange_ = false;
    SwsContext* scaled_ = nullptr;
    int scaledSource_ = -1;
    AVFrame* transfer_ = nullptr;
};

}  // namespace kvn
