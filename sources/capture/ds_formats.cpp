/*
 * Turns a device's media types into comparable formats, labels them and orders them for opening.
 * Data runs one way: parseMediaType reads a single type, readPinFormats adds the rate limits,
 * listPinFormats marks interlaced DeckLink modes, and formatLabels and rankFormats work on the
 * result. Frame times are in units of 100 ns, so a rate is 1e7 divided by the time. Nothing is
 * kept between calls.
 */
#include "sources/capture/ds_formats.h"

#include "model/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace kvn {

namespace {

struct SubtypeRow {
    const char* subtype;
    DsPixelType type;
};

// Subtypes compared whole (case-sensitive FourCC texts).
constexpr SubtypeRow subtypes[] = {
    {"UYVY", DsPixelType::UYVY}, {"HDYC", DsPixelType::HDYC}, {"YUY2", DsPixelType::YUY2},
    {"YUYV", DsPixelType::YUY2}, {"NV12", DsPixelType::NV12}, {"I420", DsPixelType::I420},
    {"IYUV", DsPixelType::I420}, {"YV12", DsPixelType::YV12}, {"v210", DsPixelType::V210},
    {"RGB32", DsPixelType::RGB32}, {"ARGB32", DsPixelType::ARGB32},
};

// One requested name accepts up to two types: asking for UYVY also accepts HDYC, and I420 also
// accepts YV12. A name with a single type repeats it in both columns.
struct NameRow {
    const char* name;
    DsPixelType first;
    DsPixelType second;
};

constexpr NameRow pixelNames[] = {
    {"UYVY", DsPixelType::UYVY, DsPixelType::HDYC}, {"HDYC", DsPixelType::UYVY, DsPixelType::HDYC},
    {"YUY2", DsPixelType::YUY2, DsPixelType::YUY2}, {"NV12", DsPixelType::NV12, DsPixelType::NV12},
    {"I420", DsPixelType::I420, DsPixelType::YV12}, {"YV12", DsPixelType::I420, DsPixelType::YV12},
    {"RGB32", DsPixelType::RGB32, DsPixelType::ARGB32}, {"ARGB32", DsPixelType::RGB32, DsPixelType::ARGB32},
    {"v210", DsPixelType::V210, DsPixelType::V210},
};

bool near(double a, double b, double within) { return std::abs(a - b) < within; }

}  // namespace

DsPixelType pixelTypeOf(const std::string& subtype)
{
    for (const auto& row : subtypes) {
        if (subtype == row.subtype)
            return row.type;
    }
    // None marks a type that cannot be read; parseMediaType rejects the whole media type on it.
    return DsPixelType::None;
}

std::string pixelTypeName(DsPixelType type)
{
    switch (type) {
    case DsPixelType::UYVY: return "UYVY";
    case DsPixelType::HDYC: return "HDYC";
    case DsPixelType::YUY2: return "YUY2";
    case DsPixelType::NV12: return "NV12";
    case DsPixelType::I420: return "I420";
    case DsPixelType::YV12: return "YV12";
    case DsPixelType::V210: return "v210";
    case DsPixelType::RGB32: return "RGB32";
    case DsPixelType::ARGB32: return "ARGB32";
    case DsPixelType::None: break;
    }
    return "other";
}

bool pixelTypeMatches(const std::string& name, DsPixelType type)
{
    for (const auto& row : pixelNames) {
        if (name == row.name)
            return type == row.first || type == row.second;
    }
    return false;
}

// Bytes per row for bw pixels, of the first plane for planar types. The packed 4:2:2 types keep
// two pixels in 4 bytes, so an odd width rounds up. v210 rows are padded to groups of 48 pixels in
// 128 bytes: 1920 gives 40 groups or 5120 bytes, 1280 gives 27 groups or 3456.
std::int32_t pixelTypeStride(DsPixelType type, std::int32_t bw)
{
    switch (type) {
    case DsPixelType::UYVY:
    case DsPixelType::HDYC:
    case DsPixelType::YUY2: return ((bw + 1) / 2) * 4;
    case DsPixelType::NV12:
    case DsPixelType::I420:
    case DsPixelType::YV12: return (bw + 1) & ~1;
    case DsPixelType::V210: return ((bw + 47) / 48) * 128;
    case DsPixelType::RGB32:
    case DsPixelType::ARGB32: return bw * 4;
    case DsPixelType::None: break;
    }
    return 0;
}

// Returns false for a type that cannot be read and then leaves out untouched. A null out makes it
// a pure check.
bool parseMediaType(const MediaTypeDesc& mt, Fmt* out)
{
    if (!mt.video || mt.block == MediaTypeDesc::Block::None)
        return false;
    Fmt fmt;
    // A block smaller than its kind requires is refused, not read in part.
    if (mt.block == MediaTypeDesc::Block::VideoInfo && mt.blockSize >= 88) {
        fmt.interlaced = false;
    } else if (mt.block == MediaTypeDesc::Block::VideoInfo2 && mt.blockSize >= 112) {
        // Bit 0 must be set and bit 1 clear: flags of 1 count as interlaced, flags of 3, with one
        // field per sample, do not.
        fmt.interlaced = (mt.interlaceFlags & 3) == 1;
    } else {
        return false;
    }
    fmt.frameTime = mt.avgTimePerFrame;
    fmt.type = pixelTypeOf(mt.subtype);
    if (fmt.type == DsPixelType::None || mt.biWidth <= 0 || mt.biHeight == 0)
        return false;
    fmt.height = std::abs(mt.biHeight);
    fmt.width = mt.biWidth;
    // The source rectangle may narrow the picture but not widen it past the buffer: 0 to 1920 in a
    // biWidth of 1936 gives a width of 1920. The stride below still comes from biWidth, because
    // the rows keep their full length.
    if (mt.sourceRight > mt.sourceLeft)
        fmt.width = std::min(mt.sourceRight - mt.sourceLeft, mt.biWidth);
    // A positive height means rows stored from the bottom up for the RGB types only; for the YUV
    // types the sign carries no meaning.
    fmt.bottomUp = (fmt.type == DsPixelType::RGB32 || fmt.type == DsPixelType::ARGB32) && mt.biHeight > 0;
    fmt.stride = pixelTypeStride(fmt.type, mt.biWidth);
    if (out)
        *out = fmt;
    return true;
}

std::vector<DsFormat> readPinFormats(const std::vector<DsCapability>& capabilities)
{
    std::vector<DsFormat> formats;
    for (const auto& cap : capabilities) {
        DsFormat f;
        if (!parseMediaType(cap.mediaType, &f.fmt))
            continue;
        f.mediaType = cap.mediaType;
        double d = f.fmt.frameTime > 0 ? 1e7 / double(f.fmt.frameTime) : 0;
        // The shortest interval gives the highest rate: 166667 is about 60 fps. A missing limit
        // falls back to the type's own rate.
        const double hi = cap.minFrameInterval > 0 ? 1e7 / double(cap.minFrameInterval) : d;
        const double lo = cap.maxFrameInterval > 0 ? 1e7 / double(cap.maxFrameInterval) : d;
        // A type without a frame time takes the highest rate. The limits are then widened where
        // needed, so minFps <= fps <= maxFps holds for each format returned.
        if (d <= 0)
            d = hi;
        f.fps = d;
        f.maxFps = std::max(d, hi);
        f.minFps = lo > 0 ? std::min(d, lo) : d;
        formats.push_back(std::move(f));
    }
    return formats;
}

bool isDeckLinkName(const std::string& name)
{
    const std::string lowered = lower(name);
    return lowered.find("blackmagic") != std::string::npos || lowered.find("decklink") != std::string::npos;
}

bool isDeckLinkInterlacedFormat(const MediaTypeDesc& mt, const Fmt& fmt)
{
    // A VideoInfo block has no interlace flags, so the mode is inferred from frame rate and
    // height: 1080 lines at 25 count as interlaced, 1080 at 50 or 720 at 25 do not.
    if (mt.block != MediaTypeDesc::Block::VideoInfo || fmt.frameTime <= 0)
        return false;
    const double rate = 1e7 / double(fmt.frameTime);
    const bool rateFits = near(rate, 25, 0.05) || near(rate, 30000.0 / 1001, 0.05) || near(rate, 30, 0.05);
    const int h = fmt.height;
    return rateFits && (h == 480 || h == 486 || h == 576 || h == 1080);
}

std::vector<DsFormat> listPinFormats(const std::vector<DsCapability>& capabilities, const std::string& deviceName)
{
    auto formats = readPinFormats(capabilities);
    if (isDeckLinkName(deviceName)) {
        for (auto& f : formats) {
            if (isDeckLinkInterlacedFormat(f.mediaType, f.fmt))
                f.fmt.interlaced = true;
        }
    }
    return formats;
}

std::string formatLabel(const DsFormat& f)
{
    const bool i = f.fmt.interlaced;
    // Interlaced formats are labelled by field rate: 1920x1080 at 25 reads "1920x1080i 50.00fps".
    // A rate of 35 or more is shown unchanged.
    const double rate = i && f.fps < 35 ? f.fps * 2 : f.fps;
    char text[64];
    std::snprintf(text, sizeof text, "%dx%d%s %.2ffps", f.fmt.width, f.fmt.height, i ? "i" : "", rate);
    return text;
}

std::vector<std::string> formatLabels(const std::vector<DsFormat>& formats)
{
    std::vector<std::string> labels;
    for (const auto& f : formats) {
        std::string label = formatLabel(f);
        if (std::find(labels.begin(), labels.end(), label) == labels.end())
            labels.push_back(std::move(label));
    }
    return labels;
}

// Higher is better. With a size given, each pixel of difference in width costs 100 and in height
// 200, so 1280x720 against a wanted 1920x1080 scores -136000. A rate of 30 where 60 is wanted
// costs 305 if it cannot be set, so a large size mismatch outweighs it.
double formatScore(const DsFormat& f, int width, int height, double fps, const std::string& pixelFormat)
{
    double s = 0;
    if (width > 0)
        s = -100.0 * double(std::abs(f.fmt.width - width) + 2 * std::abs(f.fmt.height - height));
    else
        s = f.fmt.height > 1080 ? -1000000.0 : double(f.fmt.width) * double(f.fmt.height) / 1000.0;
    const double d = f.fps;
    // Interlaced formats may match by frame or field rate, so 25 interlaced satisfies a wish for
    // 25 or 50.
    const double g = f.fmt.interlaced && d < 35 ? d * 2 : d;
    if (fps > 0 && !near(d, fps, 0.05) && !near(g, fps, 0.05)) {
        // A rate within the limits costs only 1, because runGraphIn can force it. For a wanted 25,
        // a format at 30 with limits 5 to 30 loses 1, a fixed 30 loses 55.
        const bool settable = !f.fmt.interlaced && fps >= f.minFps - 0.01 && fps <= f.maxFps + 0.01 &&
                              f.maxFps > f.minFps + 0.01;
        s -= settable ? 1.0 : 10.0 * std::min(std::abs(g - fps), std::abs(d - fps)) + 5.0;
    }
    if (fps <= 0)
        s += g / 100.0;
    // These small amounts decide between formats of equal size and rate. The bonus of 4 for the
    // requested pixel format exceeds either deduction.
    if (f.fmt.type == DsPixelType::V210)
        s -= 2;
    if (f.fmt.type == DsPixelType::RGB32 || f.fmt.type == DsPixelType::ARGB32)
        s -= 0.5;
    if (!pixelFormat.empty() && pixelFormat != "Default" && pixelTypeMatches(pixelFormat, f.fmt.type))
        s += 4;
    return s;
}

std::vector<int> rankFormats(const std::vector<DsFormat>& formats, int width, int height, double fps,
                             const std::string& pixelFormat)
{
    std::vector<double> scores;
    for (const auto& f : formats)
        scores.push_back(formatScore(f, width, height, fps, pixelFormat));
    std::vector<int> order(formats.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort moves indices into formats, not the formats. Being stable, it keeps the device's
    // own order among equal scores.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[a] > scores[b]; });
    return order;
}

std::string hresultHex(std::uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(code));
    return text;
}

}  // namespace kvn
