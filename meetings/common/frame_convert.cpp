// Decoded pictures of the meeting receivers as the compositor's frames, by
// the one converter of decoded pictures (sources/frame_conv.h), one per
// delivering thread; stamped with their arrival.
#include "meetings/common/input_binding.h"

#include "sources/frame_conv.h"

#include <chrono>

namespace kvn::meeting {

namespace {

std::int64_t steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FramePtr toFrame(const AVFrame* frame)
{
    if (!frame)
        return nullptr;
    thread_local FrameConv conv;
    std::shared_ptr<VideoFrame> out = conv.convert(*frame);
    if (out)
        out->ptsUs = steadyUs();
    return out;
}

}  // namespace kvn::meeting
