#pragma once
// Small helpers shared by the source tests.
#include "model/input_state.h"
#include "sources/frame_feed.h"
#include "sources/source.h"

#include <QImage>
#include <string>

namespace kvn::test {

inline InputState makeInput(const std::string& type, const std::string& key = "input-1")
{
    InputState input;
    input.key = key;
    input.type = type;
    return input;
}

// The source's newest picture as an image (RgbaPremul and BgraPremul frames); null
// when it has none.
inline QImage pictureOf(const Source& source)
{
    const FramePtr frame = source.feed->latestFrame();
    if (!frame || (frame->format != PixFmt::RgbaPremul && frame->format != PixFmt::BgraPremul))
        return {};
    return QImage(frame->planes[0], frame->width, frame->height, frame->strides[0],
                  frame->format == PixFmt::RgbaPremul ? QImage::Format_RGBA8888_Premultiplied
                                                      : QImage::Format_ARGB32_Premultiplied)
        .copy();
}

// A frame whose first byte carries `tag`, to tell pictures apart.
inline FramePtr taggedFrame(int tag)
{
    auto frame = VideoFrame::allocate(PixFmt::Rgba, 2, 2);
    frame->planes[0][0] = std::uint8_t(tag);
    return frame;
}

inline int tagOf(const FramePtr& frame) { return frame ? frame->planes[0][0] : -1; }

}  // namespace kvn::test
