/*
 * Supplies pictures in host memory and reads them back. Pixel buffers come from a process-wide
 * pool keyed by exact byte size, and the deleter in each shared_ptr gives the buffer back when its
 * last holder lets go. That can happen on any thread, so the pool's lists and byte total are
 * touched only under its mutex. The image functions copy or wrap a QImage into a frame whose
 * `owner` keeps the pixels alive. In the other direction, toImage turns a frame into opaque RGB32,
 * with yuvMatrix and yuvToRgb doing the colour work.
 */
#include "sources/video_frame.h"

#include "sources/buffer_pool.h"
#include "sources/recycled_allocator.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/mman.h>

namespace kvn {

// ---- pool ----------------------------------------------------------------

struct BufferPool::Return {
    // The size asked of take, not a rounded one: it names the free list the buffer goes back to.
    std::size_t size;
    // Gives the buffer to the process-wide pool, whichever pool object it was taken from.
    void operator()(std::uint8_t* buffer) const { VideoFrame::bufferPool().giveBack(buffer, size); }
};

std::shared_ptr<std::uint8_t> BufferPool::take(std::size_t size)
{
    std::uint8_t* buffer = nullptr;
    {
        // The lock covers only the lists; a new buffer is allocated after it is released, so a
        // slow allocation holds up no other thread.
        std::lock_guard lock(mutex_);
        auto& list = free_[size];
        // Room for a full list is set aside here, so giveBack, which runs inside a deleter, need
        // not grow it unless releaseFree has dropped the list meanwhile.
        if (list.capacity() < kMaxFreePerSize)
            list.reserve(kMaxFreePerSize);
        if (!list.empty()) {
            buffer = list.back();
            list.pop_back();
            freeTotal_ -= size;
        }
    }
    // No free buffer of this size. Size 0 still allocates one byte, but the deleter files it under
    // 0, the key used above.
    if (!buffer)
        buffer = static_cast<std::uint8_t*>(::operator new(size == 0 ? 1 : size));
    // If the control block cannot be allocated, shared_ptr calls the deleter itself, so the buffer
    // returns to the pool and does not leak.
    return std::shared_ptr<std::uint8_t>(buffer, Return{size}, RecycledAllocator<std::uint8_t>());
}

// Keeps the buffer only while both the count for its size and the bytes of all free buffers stay
// within their limits; otherwise it is deleted once the lock is released.
void BufferPool::giveBack(std::uint8_t* buffer, std::size_t size)
{
    {
        std::lock_guard lock(mutex_);
        auto& list = free_[size];
        if (list.size() < kMaxFreePerSize && freeTotal_ + size <= kMaxFreeBytes) {
            list.push_back(buffer);
            freeTotal_ += size;
            return;
        }
    }
    ::operator delete(buffer);
}

std::size_t BufferPool::freeCount(std::size_t size) const
{
    // find, not operator[], so that asking about a size never adds an empty list.
    std::lock_guard lock(mutex_);
    const auto it = free_.find(size);
    return it == free_.end() ? 0 : it->second.size();
}

std::size_t BufferPool::freeBytes() const
{
    std::lock_guard lock(mutex_);
    return freeTotal_;
}

// Frees the buffers lying unused. Those still held by frames are untouched and come back to a new
// list later.
void BufferPool::releaseFree()
{
    std::unordered_map<std::size_t, std::vector<std::uint8_t*>> freed;
    {
        std::lock_guard lock(mutex_);
        // The lists are swapped out under the lock and freed after it, so other threads can take
        // and return buffers meanwhile.
        freed.swap(free_);
        freeTotal_ = 0;
    }
    for (const auto& [size, buffers] : freed)
        for (std::uint8_t* buffer : buffers)
            ::operator delete(buffer);
}

BufferPool& VideoFrame::bufferPool()
{
    // A frame let go while statics are destroyed at exit still returns its buffer through here, so
    // the pool must outlive them all.
    static BufferPool* pool = new BufferPool;  // never destroyed, see BufferPool
    return *pool;
}

// ---- frames --------------------------------------------------------------

std::shared_ptr<VideoFrame> VideoFrame::create()
{
    return std::allocate_shared<VideoFrame>(RecycledAllocator<VideoFrame>());
}

std::shared_ptr<std::uint8_t> VideoFrame::takeBuffer(std::size_t size)
{
    return bufferPool().take(size);
}

// Lays the planes one after another in a single pooled buffer. An I420 picture of 5x3 has w * h =
// 15, cw = 3 and ch = 2: U starts at 15, V at 21, and the size is 27. Negative sizes count as 0.
std::shared_ptr<VideoFrame> VideoFrame::allocate(PixFmt format, int width, int height)
{
    const std::size_t w = std::size_t(std::max(width, 0));
    const std::size_t h = std::size_t(std::max(height, 0));
    // Rounded up, so the last column or row of an odd-sized picture has chroma too: width 5 needs
    // 3 samples.
    const std::size_t cw = (w + 1) / 2;
    const std::size_t ch = (h + 1) / 2;

    // Offsets and strides of each plane, then the whole size.
    std::size_t size = 0;
    std::size_t offsets[3] = {0, 0, 0};
    std::size_t strides[3] = {0, 0, 0};
    switch (format) {
    case PixFmt::Nv12:
        size = w * h + 2 * cw * ch;
        strides[0] = w;
        offsets[1] = w * h;
        strides[1] = 2 * cw;
        break;
    case PixFmt::I420:
        size = w * h + 2 * cw * ch;
        strides[0] = w;
        offsets[1] = w * h;
        strides[1] = cw;
        offsets[2] = w * h + cw * ch;
        strides[2] = cw;
        break;
    // Four bytes hold two pixels, and an odd width still takes a whole pair: width 5 gives a
    // stride of 12.
    case PixFmt::Uyvy:
    case PixFmt::Yuy2:
        size = h * cw * 4;
        strides[0] = 4 * cw;
        break;
    case PixFmt::UyvyAlpha:
        size = h * (4 * cw + w);
        strides[0] = 4 * cw;
        // The alpha plane follows all the packed rows.
        offsets[1] = h * 4 * cw;
        strides[1] = w;
        break;
    default:
        size = w * h * 4;
        strides[0] = 4 * w;
        break;
    }

    auto frame = create();
    frame->format = format;
    frame->width = std::int32_t(w);
    frame->height = std::int32_t(h);
    auto buffer = takeBuffer(size);
    for (int i = 0; i < 3; ++i) {
        // A stride of 0 marks a plane the format lacks, whose pointer stays null. With width 0
        // this holds for every plane.
        if (strides[i] == 0)
            continue;
        frame->planes[i] = buffer.get() + offsets[i];
        frame->strides[i] = std::int32_t(strides[i]);
    }
    // Moved last, since the loop above takes its pointers from it.
    frame->owner = std::move(buffer);
    return frame;
}

FramePtr imageToFrame(const QImage& image)
{
    const QImage src = image.format() == QImage::Format_RGBA8888_Premultiplied
                           ? image
                           : image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    auto frame = VideoFrame::allocate(PixFmt::RgbaPremul, src.width(), src.height());
    const std::size_t rowBytes = std::size_t(src.width()) * 4;
    // An empty or null image gives a frame without pixels, not a null pointer.
    if (rowBytes == 0 || src.height() == 0)
        return frame;
    // One copy does when neither side pads its rows; otherwise each row is placed by its own
    // stride.
    if (std::size_t(frame->strides[0]) == rowBytes && std::size_t(src.bytesPerLine()) == rowBytes) {
        std::memcpy(frame->planes[0], src.constBits(), rowBytes * std::size_t(src.height()));
    } else {
        for (int y = 0; y < src.height(); ++y)
            std::memcpy(frame->planes[0] + std::size_t(y) * std::size_t(frame->strides[0]),
                        src.constScanLine(y), rowBytes);
    }
    return frame;
}

namespace {

// From this size a picture's pixels have a mapping of their own.
constexpr std::size_t kMapFromBytes = std::size_t(1) << 20;

// Pixels that go back to the system as their last holder lets go, whichever
// thread that is: the allocator keeps what a thread that has ended (a
// removed input's decoder) allocated until the main thread collects.
std::shared_ptr<std::uint8_t> mappedPixels(std::size_t bytes)
{
    void* pixels = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Null tells pictureFrame to hold the image itself instead.
    if (pixels == MAP_FAILED)
        return nullptr;
    return std::shared_ptr<std::uint8_t>(static_cast<std::uint8_t*>(pixels),
                                         [bytes](std::uint8_t* mapped) { ::munmap(mapped, bytes); });
}

}  // namespace

FramePtr pictureFrame(QImage image)
{
    if (image.isNull())
        return nullptr;
    // Opaque RGB32 is premultiplied ARGB32 already: its alpha bytes are all 0xFF.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const std::size_t rowBytes = std::size_t(image.width()) * 4;
    const std::size_t bytes = rowBytes * std::size_t(image.height());
    // At four bytes a pixel, 640x400 is 1,024,000 bytes and stays a QImage, while 640x480 is
    // 1,228,800 and gets a mapping.
    std::shared_ptr<std::uint8_t> pixels = bytes >= kMapFromBytes ? mappedPixels(bytes) : nullptr;
    if (!pixels) {
        // Only the format label changes: the pixels are premultiplied ARGB32 already, or RGB32
        // with the same layout.
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        return sharedImageFrame(std::make_shared<QImage>(std::move(image)));
    }
    // Row by row, because the mapping is packed tightly whatever line length the QImage has.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels.get() + std::size_t(y) * rowBytes, image.constScanLine(y), rowBytes);
    auto frame = VideoFrame::create();
    frame->format = BgraPremul;
    frame->width = image.width();
    frame->height = image.height();
    frame->planes[0] = pixels.get();
    frame->strides[0] = int(rowBytes);
    frame->owner = std::move(pixels);
    return frame;
}

std::shared_ptr<VideoFrame> sharedImageFrame(std::shared_ptr<QImage> image)
{
    auto frame = VideoFrame::create();
    frame->format = BgraPremul;
    frame->width = image->width();
    frame->height = image->height();
    // bits() detaches: if the pixels are shared with another QImage they are copied here, and the
    // pointer then belongs to this image alone. The image must not be changed or reassigned
    // afterwards, or the plane would dangle.
    frame->planes[0] = image->bits();
    frame->strides[0] = int(image->bytesPerLine());
    frame->owner = std::move(image);
    return frame;
}

// ---- colour --------------------------------------------------------------

YuvMatrix yuvMatrix(int colourSpace)
{
    // Green's weight is not stored, being what is left of 1: for 601 that is 1 - 0.299 - 0.114 =
    // 0.587.
    switch (colourSpace) {
    case 601: return {0.299, 0.114};
    case 2020: return {0.2627, 0.0593};
    default: return {0.2126, 0.0722};
    }
}

// Undoes the Y Cb Cr equations in floating point. In limited range, Y 235 with Cb and Cr 128 gives
// luma 219 * 1.16438 = 255 and no colour difference, so the result is 0xFFFFFFFF; Y 16 gives
// 0xFF000000.
std::uint32_t yuvToRgb(double kr, double kb, bool fullRange, int y, int cb, int cr)
{
    // Limited range puts luma in 16..235 and chroma in 16..240; the factors 255/219 and 255/224
    // stretch both to full range.
    const double luma = fullRange ? double(y) : (y - 16) * 1.1643835616438356;
    const double s = fullRange ? 1.0 : 1.1383928571428572;
    const double r = luma + (cr - 128) * s * 2 * (1 - kr);
    const double b = luma + (cb - 128) * s * 2 * (1 - kb);
    // Solves luma = kr * r + kg * g + kb * b for g. It needs r and b before they are clamped, or
    // out-of-range colours would shift the green.
    const double g = (luma - kr * r - kb * b) / (1 - kr - kb);
    const auto to8 = [](double v) { return std::uint32_t(std::clamp(std::round(v), 0.0, 255.0)); };
    return 0xFF000000u + to8(r) * 65536u + to8(g) * 256u + to8(b);
}

// ---- conversion to an image ------------------------------------------------

namespace {

// Reads one sample of a YUV plane as 8 bits.
struct SampleReader {
    int bytes;  // 1 or 2
    int shift;  // right shift of a 16-bit word down to 8 bits

    int at(const std::uint8_t* row, int index) const
    {
        if (bytes == 1)
            return row[index];
        // Low byte first, put together bytewise, so the row needs no 16-bit alignment.
        const int word = row[2 * index] | (row[2 * index + 1] << 8);
        return (word >> shift) & 0xFF;
    }
};

SampleReader sampleReader(const VideoFrame& f)
{
    const bool wide = (f.format == PixFmt::YuvPlanar || f.format == PixFmt::YuvSemiPlanar) && f.bitDepth > 8;
    if (!wide)
        return {1, 0};
    // Ten bits in the low end shift by 2 (1023 becomes 255); samples aligned to the top keep their
    // high byte.
    return {2, f.msbAligned ? 8 : std::clamp(f.bitDepth - 8, 0, 8)};
}

// With a CUDA context the planes are device addresses the CPU cannot read. Only plane 0 is tested;
// the others must be set as the format needs.
bool hasHostPixels(const VideoFrame& f)
{
    return !f.cudaContext && f.planes[0] && f.width > 0 && f.height > 0;
}

}  // namespace

QImage VideoFrame::toImage(const QRect& region, int step) const
{
    if (!hasHostPixels(*this))
        return {};
    step = std::max(step, 1);
    // The region is clipped to the picture, so no pixel outside the planes is read; one wholly
    // outside gives a null image.
    const QRect area = (region.isEmpty() ? QRect(0, 0, width, height) : region) & QRect(0, 0, width, height);
    if (area.isEmpty())
        return {};
    // Rounded up to count the first pixel of a last partial step: width 5 at step 2 reads columns
    // 0, 2 and 4, so 3.
    const int outW = (area.width() + step - 1) / step;
    const int outH = (area.height() + step - 1) / step;
    QImage image(outW, outH, QImage::Format_RGB32);

    const YuvMatrix m = yuvMatrix(colourSpace);
    const SampleReader sample = sampleReader(*this);
    const int sx = (format == PixFmt::YuvPlanar || format == PixFmt::YuvSemiPlanar) ? std::clamp(chromaShiftX, 0, 4) : 1;
    const int sy = (format == PixFmt::YuvPlanar || format == PixFmt::YuvSemiPlanar) ? std::clamp(chromaShiftY, 0, 4) : 1;
    // Bottom-up pictures store each plane's last row first.
    const int chromaRows = (height + (1 << sy) - 1) >> sy;
    // Callers pass rows counted from the top. In a bottom-up picture of height 1080, luma row 0 is
    // stored as row 1079 and 4:2:0 chroma row 0 as row 539.
    const auto row = [&](int plane, int y) {
        const int rows = plane == 0 ? height : chromaRows;
        const int memY = topDown ? y : rows - 1 - y;
        return planes[plane] + std::ptrdiff_t(memY) * strides[plane];
    };

    for (int oy = 0; oy < outH; ++oy) {
        const int y = area.y() + oy * step;
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(oy));
        for (int ox = 0; ox < outW; ++ox) {
            const int x = area.x() + ox * step;
            // Stays opaque black for a format the switch does not know.
            std::uint32_t px = 0xFF000000u;
            switch (format) {
            case PixFmt::Rgba:
            case PixFmt::RgbaPremul: {
                const std::uint8_t* p = row(0, y) + 4 * x;
                // Alpha is dropped and the colours are taken as stored, so a premultiplied picture
                // looks as if laid over black.
                px = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
                break;
            }
            case PixFmt::Bgra:
            case PixFmt::BgraPremul: {
                const std::uint8_t* p = row(0, y) + 4 * x;
                px = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
                break;
            }
            case PixFmt::Nv12: {
                const std::uint8_t* uv = row(1, y >> sy) + 2 * (x >> sx);
                px = yuvToRgb(m.kr, m.kb, fullRange, row(0, y)[x], uv[0], uv[1]);
                break;
            }
            case PixFmt::I420:
                px = yuvToRgb(m.kr, m.kb, fullRange, row(0, y)[x], row(1, y >> sy)[x >> sx], row(2, y >> sy)[x >> sx]);
                break;
            case PixFmt::Uyvy:
            case PixFmt::UyvyAlpha:
            case PixFmt::UyvyAlphaPremul: {
                // Pixel 5 lies in pair 2, which starts at byte 8; its luma is the pair's second,
                // at byte 11 here and byte 10 in Yuy2.
                const std::uint8_t* p = row(0, y) + 4 * (x / 2);
                px = yuvToRgb(m.kr, m.kb, fullRange, p[1 + 2 * (x & 1)], p[0], p[2]);
                break;
            }
            case PixFmt::Yuy2: {
                const std::uint8_t* p = row(0, y) + 4 * (x / 2);
                px = yuvToRgb(m.kr, m.kb, fullRange, p[2 * (x & 1)], p[1], p[3]);
                break;
            }
            case PixFmt::YuvPlanar: {
                const int cx = x >> sx, cy = y >> sy;
                px = yuvToRgb(m.kr, m.kb, fullRange, sample.at(row(0, y), x),
                              sample.at(row(1, cy), cx), sample.at(row(2, cy), cx));
                break;
            }
            case PixFmt::YuvSemiPlanar: {
                const int cx = x >> sx, cy = y >> sy;
                const std::uint8_t* uv = row(1, cy);
                px = yuvToRgb(m.kr, m.kb, fullRange, sample.at(row(0, y), x), sample.at(uv, 2 * cx),
                              sample.at(uv, 2 * cx + 1));
                break;
            }
            }
            out[ox] = px;
        }
    }
    return image;
}

}  // namespace kvn
