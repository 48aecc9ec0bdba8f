/*
 * Turns a decoded FFmpeg picture into a VideoFrame, copying pixels only where wrapping does not
 * fit. FrameConv::picture is the full path: a CUDA picture is offered to cudaFrame first; if that
 * gives nothing, or for other hardware formats, it is downloaded into transfer_, and then goes to
 * convertScaled when an output width is given, else to convert. Wrapped frames own a clone of the
 * AVFrame, so the decoder's buffers stay valid while the frame lives. The swscale contexts and
 * transfer_ are reused from call to call, which is why two threads must not share one FrameConv.
 */
#include "sources/frame_conv.h"

#include "sources/hw_devices.h"
#include "sources/release_thread.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
#if __has_include(<libavutil/hwcontext_cuda.h>) && __has_include(<cuda.h>)
#include <libavutil/hwcontext_cuda.h>
// Needs both headers at build time; without them cudaFrame always returns empty and CUDA pictures
// take the download path.
#define KVN_FRAME_CONV_CUDA 1
#endif
}

namespace kvn {

namespace {

// Giving a picture back to its decoder's pool takes the pool's lock, which
// the decoder's threads hold while they work: the thread that drops the last
// reference (the GUI or render thread) hands the release over instead.
void freeAvFrame(void* p)
{
    // The lambda holds its own copy of the pointer, and is mutable because av_frame_free takes the
    // pointer's address and nulls it.
    releaseLater([frame = static_cast<AVFrame*>(p)]() mutable { av_frame_free(&frame); });
}

// The decoder's picture kept alive by the frame that points into it.
std::shared_ptr<VideoFrame> wrapClone(const AVFrame& picture, PixFmt format, int planes)
{
    AVFrame* clone = av_frame_clone(&picture);
    if (!clone)
        return {};
    std::shared_ptr<VideoFrame> frame = VideoFrame::create();
    frame->format = format;
    frame->width = picture.width;
    frame->height = picture.height;
    frame->fullRange = frameFullRange(picture);
    frame->colourSpace = frameColourSpace(picture);
    // From here the frame owns the clone, so the plane pointers below must come from the clone and
    // not from the caller's picture, which may be unreferenced first.
    frame->owner = std::shared_ptr<void>(clone, freeAvFrame);
    for (int i = 0; i < planes; ++i) {
        frame->planes[i] = clone->data[i];
        frame->strides[i] = clone->linesize[i];
    }
    return frame;
}

// Formats the compositor takes as they come from the decoder.
struct DirectFormat {
    AVPixelFormat av;
    PixFmt format;
    int planes;
};
// YUVJ420P shares the I420 layout with YUV420P; its full range is not lost, since wrapClone
// records it through frameFullRange.
constexpr DirectFormat kDirectFormats[] = {
    {AV_PIX_FMT_YUV420P, I420, 3},  {AV_PIX_FMT_YUVJ420P, I420, 3}, {AV_PIX_FMT_YUYV422, Yuy2, 1},
    {AV_PIX_FMT_UYVY422, Uyvy, 1},  {AV_PIX_FMT_NV12, Nv12, 2},     {AV_PIX_FMT_RGBA, Rgba, 1},
    {AV_PIX_FMT_BGRA, Bgra, 1},
};

// Planar or semi-planar (U first) YUV of 8 to 16 bits, little-endian, no
// alpha: the generic YUV layouts. Returns the plane count, or 0.
int genericYuvPlanes(const AVPixFmtDescriptor* d)
{
    constexpr std::uint64_t otherFlags = AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                                         AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA |
                                         AV_PIX_FMT_FLAG_FLOAT;
    if (!d || !(d->flags & AV_PIX_FMT_FLAG_PLANAR) || (d->flags & otherFlags) || d->nb_components != 3)
        return 0;
    // Chroma may be full size or halved in each direction; coarser subsampling returns 0 and goes
    // through swscale.
    if (d->log2_chroma_w > 1 || d->log2_chroma_h > 1)
        return 0;
    const AVComponentDescriptor& y = d->comp[0];
    const AVComponentDescriptor& u = d->comp[1];
    const AVComponentDescriptor& v = d->comp[2];
    // Samples deeper than 8 bits must fill two bytes each, so 10-bit luma needs a step of 2.
    if (y.depth < 8 || y.depth > 16 || y.step != (y.depth == 8 ? 1 : 2))
        return 0;
    if (y.plane != 0 || u.plane != 1)
        return 0;
    if (v.plane == 2 && u.step == y.step)
        return 3;
    // Interleaved chroma with U first: for 8 bits U steps by 2 and V sits at offset 1, for P010
    // the step is 4 and the offset 2. NV21 has V first, fails the offset test and returns 0.
    if (v.plane == 1 && u.step == 2 * y.step && u.offset == 0 && v.offset == y.step)
        return 2;
    return 0;
}

bool hasAlpha(AVPixelFormat format)
{
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
}

// Swscale's fast YUV to RGB path is off by up to 3 levels; pictures with alpha
// and scaled pictures are rare enough to take the exact one.
constexpr int kRgbaScaling = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;

const int* coefficientsFor(int colourSpace)
{
    // Everything but 601 takes the BT.709 table, 2020 included.
    return sws_getCoefficients(colourSpace == 601 ? SWS_CS_ITU601 : SWS_CS_ITU709);
}

}  // namespace

int untaggedColourSpace(int height) { return height < 720 ? 601 : 709; }

int frameColourSpace(const AVFrame& picture)
{
    switch (picture.colorspace) {
    case AVCOL_SPC_BT709:
        return 709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return 601;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return 2020;
    default:
        // Untagged pictures and matrices not listed above are judged by height alone: 576 lines
        // give 601, 720 give 709.
        return untaggedColourSpace(picture.height);
    }
}

bool frameFullRange(const AVFrame& picture)
{
    const auto format = AVPixelFormat(picture.format);
    return picture.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
           format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

FramePtr cudaFrame(const AVFrame& picture)
{
#ifdef KVN_FRAME_CONV_CUDA
    // Both planes are needed, luma and interleaved chroma. hw_frames_ctx must be there too, as the
    // memory layout is read from it: the picture's own format says only that it is CUDA.
    if (!cudaInteropReady() || !picture.hw_frames_ctx || !picture.data[0] || !picture.data[1])
        return {};
    auto* frames = reinterpret_cast<AVHWFramesContext*>(picture.hw_frames_ctx->data);
    PixFmt format = Nv12;
    int depth = 8;
    bool msb = false;
    switch (frames->sw_format) {
    case AV_PIX_FMT_NV12:
        break;
    case AV_PIX_FMT_P010LE:
        // P010 keeps its 10 bits at the top of each 16-bit word, hence msbAligned; P016 below uses
        // all 16 bits, so there is nothing to shift.
        format = YuvSemiPlanar, depth = 10, msb = true;
        break;
    case AV_PIX_FMT_P016LE:
        format = YuvSemiPlanar, depth = 16;
        break;
    default:
        return {};
    }
    AVFrame* clone = av_frame_clone(&picture);
    if (!clone)
        return {};
    std::shared_ptr<VideoFrame> frame = VideoFrame::create();
    frame->format = format;
    frame->bitDepth = depth;
    frame->msbAligned = msb;
    frame->width = picture.width;
    frame->height = picture.height;
    frame->fullRange = picture.color_range == AVCOL_RANGE_JPEG;
    frame->colourSpace = frameColourSpace(picture);
    frame->owner = std::shared_ptr<void>(clone, freeAvFrame);
    for (int i = 0; i < 2; ++i) {
        frame->planes[i] = clone->data[i];
        frame->strides[i] = clone->linesize[i];
    }
    // The device pointers in planes mean something only in the CUDA context they were allocated
    // in, so it travels with the frame.
    frame->cudaContext = static_cast<AVCUDADeviceContext*>(frames->device_ctx->hwctx)->cuda_ctx;
    return frame;
#else
    (void)picture;
    return {};
#endif
}

FrameConv::FrameConv() : transfer_(av_frame_alloc()) {}

FrameConv::~FrameConv()
{
    sws_freeContext(main_);
    sws_freeContext(scaled_);
    av_frame_free(&transfer_);
}

std::shared_ptr<VideoFrame> FrameConv::convert(const AVFrame& picture)
{
    if (picture.width <= 0 || picture.height <= 0)
        return {};
    const auto source = AVPixelFormat(picture.format);
    // A negative stride means the rows are stored bottom up. Such a picture is never wrapped; it
    // goes on to swscale, which writes it into a newly allocated frame.
    if (picture.linesize[0] >= 0) {
        for (const DirectFormat& direct : kDirectFormats)
            if (direct.av == source)
                return wrapClone(picture, direct.format, direct.planes);
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(source);
        if (const int planes = genericYuvPlanes(d)) {
            std::shared_ptr<VideoFrame> frame = wrapClone(picture, planes == 3 ? YuvPlanar : YuvSemiPlanar, planes);
            if (!frame)
                return {};
            frame->bitDepth = d->comp[0].depth;
            // The component's shift tells where the bits sit: 6 for P010, whose value is at the
            // top of the word, 0 for YUV420P10LE, whose value is at the bottom.
            frame->msbAligned = d->comp[0].shift > 0;
            frame->chromaShiftX = d->log2_chroma_w;
            frame->chromaShiftY = d->log2_chroma_h;
            return frame;
        }
    }

    const AVPixelFormat target = hasAlpha(source) ? AV_PIX_FMT_RGBA : AV_PIX_FMT_NV12;
    const int colourSpace = frameColourSpace(picture);
    const bool fullRange = frameFullRange(picture);
    // The colour details belong to the context: a change of matrix or range
    // needs a new one just as a change of size or format does.
    if (!main_ || picture.width != mainWidth_ || picture.height != mainHeight_ || source != mainSource_ ||
        target != mainTarget_ || colourSpace != mainColourSpace_ || fullRange != mainFullRange_) {
        sws_freeContext(main_);
        main_ = sws_getContext(picture.width, picture.height, source, picture.width, picture.height, target,
                               target == AV_PIX_FMT_RGBA ? kRgbaScaling : SWS_BILINEAR, nullptr, nullptr, nullptr);
        // A failed setup leaves no source format on record, and the null main_ makes the next call
        // try again.
        mainSource_ = main_ ? source : -1;
        if (!main_)
            return {};
        mainWidth_ = picture.width;
        mainHeight_ = picture.height;
        mainTarget_ = target;
        mainColourSpace_ = colourSpace;
        mainFullRange_ = fullRange;
        if (target == AV_PIX_FMT_NV12) {
            const int* table = coefficientsFor(colourSpace);
            // Source and target get the same table and range, so this step changes layout and
            // depth but not the colour encoding. The range and matrix recorded on the frame below
            // therefore still describe its samples.
            sws_setColorspaceDetails(main_, table, fullRange, table, fullRange, 0, 1 << 16, 1 << 16);
        }
    }
    std::shared_ptr<VideoFrame> frame =
        VideoFrame::allocate(target == AV_PIX_FMT_NV12 ? Nv12 : Rgba, picture.width, picture.height);
    if (!frame || !frame->planes[0])
        return {};
    frame->fullRange = fullRange;
    frame->colourSpace = colourSpace;
    sws_scale(main_, picture.data, picture.linesize, 0, picture.height, frame->planes, frame->strides);
    return frame;
}

FramePtr FrameConv::convertScaled(const AVFrame& picture, int width, int height)
{
    const auto source = AVPixelFormat(picture.format);
    SwsContext* context = sws_getCachedContext(scaled_, picture.width, picture.height, source, width, height,
                                               AV_PIX_FMT_RGBA, kRgbaScaling, nullptr, nullptr, nullptr);
    if (!context) {
        scaled_ = nullptr;  // sws_getCachedContext freed the old one
        scaledSource_ = -1;
        return {};
    }
    if (context != scaled_ || source != scaledSource_) {
        const int* table = coefficientsFor(frameColourSpace(picture));
        // The fourth and fifth arguments describe the target: range 1 asks for full-range RGB
        // whatever the range of the source.
        sws_setColorspaceDetails(context, table, frameFullRange(picture), table, 1, 0, 1 << 16, 1 << 16);
    }
    scaled_ = context;
    scaledSource_ = source;
    std::shared_ptr<VideoFrame> frame = VideoFrame::allocate(Rgba, width, height);
    sws_scale(scaled_, picture.data, picture.linesize, 0, picture.height, frame->planes, frame->strides);
    return frame;
}

FramePtr FrameConv::picture(const AVFrame& decoded, HardwareFallback& fallback, int outWidth, int outHeight)
{
    const AVFrame* software = &decoded;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(decoded.format));
    if (d && (d->flags & AV_PIX_FMT_FLAG_HWACCEL)) {
        if (decoded.format == AV_PIX_FMT_CUDA)
            if (FramePtr frame = cudaFrame(decoded))
                return frame;
        // Frames wrapped from an earlier download may still reference its buffers. Dropping our
        // reference makes the transfer allocate new ones instead of writing over a picture in use.
        av_frame_unref(transfer_);
        if (av_hwframe_transfer_data(transfer_, &decoded, 0) < 0) {
            fallback.failed();
            return {};
        }
        fallback.succeeded();
        // frameColourSpace and frameFullRange read the tags from the picture they are given, so
        // the copy in memory must carry those of the hardware picture.
        av_frame_copy_props(transfer_, &decoded);
        software = transfer_;
    }
    if (outWidth > 0)
        return convertScaled(*software, outWidth, outHeight);
    return convert(*software);
}

}  // namespace kvn
