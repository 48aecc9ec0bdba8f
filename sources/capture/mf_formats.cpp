/*
 * Decides which native type of a camera to open and at what rate, and copies its samples into
 * pictures. One subtype table answers the questions about names, readability and picture format,
 * so a new subtype needs a row there. Scoring adds penalties and bonuses for size, rate and
 * subtype, and the highest sum wins; a separate test then tells whether the requested rate must be
 * set on the winner. The functions keep no state between calls.
 */
#include "sources/capture/mf_formats.h"

#include "model/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvn {

namespace {

// `matches` lists the requested pixel formats a subtype satisfies, with null for an unused slot. A
// row that is not `readable` carries Rgba, which copyMfSample does not accept.
struct MfSubtypeRow {
    const char* subtype;
    const char* name;
    bool readable;
    const char* matches[2];
    PixFmt format;
};

constexpr MfSubtypeRow subtypeTable[] = {
    {"NV12", "NV12", true, {"NV12", nullptr}, PixFmt::Nv12},
    {"YUY2", "YUY2", true, {"YUY2", nullptr}, PixFmt::Yuy2},
    {"UYVY", "UYVY", true, {"UYVY", "HDYC"}, PixFmt::Uyvy},
    {"I420", "I420", true, {"I420", "YV12"}, PixFmt::I420},
    {"IYUV", "I420", true, {"I420", "YV12"}, PixFmt::I420},
    {"RGB32", "RGB32", true, {"RGB32", "ARGB32"}, PixFmt::Bgra},
    {"ARGB32", "ARGB32", true, {"RGB32", "ARGB32"}, PixFmt::Bgra},
    {"MJPG", "MJPG", false, {"MJPG", nullptr}, PixFmt::Rgba},
    {"H264", "H264", false, {nullptr, nullptr}, PixFmt::Rgba},
};

const MfSubtypeRow* mfRow(const std::string& subtype)
{
    for (const auto& r : subtypeTable) {
        if (subtype == r.subtype)
            return &r;
    }
    return nullptr;
}

double lowFps(const MfType& t) { return t.minFps > 0 ? t.minFps : t.fps; }
double highFps(const MfType& t) { return t.maxFps > 0 ? t.maxFps : t.fps; }

// The margin absorbs rounded rates: a type whose highest rate is 59.994 accepts a request for 60.
bool inRange(const MfType& t, double r) { return r >= lowFps(t) - 0.01 && r <= highFps(t) + 0.01; }

}  // namespace

std::string devicePathKey(const std::string& path)
{
    std::string key = lower(path);
    if (key.size() < 2)
        return key;
    const auto open = key.find("#{");
    if (open == std::string::npos)
        return key;
    const auto close = key.find('}', open);
    // "A#1#{X}tail" becomes "a#1tail"; without a closing brace everything from "#{" on is removed.
    key.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    return key;
}

std::string mfSubtypeName(const std::string& subtype)
{
    const MfSubtypeRow* r = mfRow(subtype);
    return r ? r->name : "other";
}

bool mfSubtypeMatches(const std::string& pixelFormat, const std::string& subtype)
{
    const MfSubtypeRow* r = mfRow(subtype);
    if (!r)
        return false;
    return std::any_of(std::begin(r->matches), std::end(r->matches),
                       [&](const char* m) { return m && pixelFormat == m; });
}

bool mfSubtypeReadable(const std::string& subtype)
{
    const MfSubtypeRow* r = mfRow(subtype);
    return r && r->readable;
}

PixFmt mfPixFmt(const std::string& subtype)
{
    const MfSubtypeRow* r = mfRow(subtype);
    return r ? r->format : PixFmt::Rgba;
}

double mfTypeScore(const MfType& t, int rw, int rh, double r, const std::string& n)
{
    double s = 0;
    // Without a requested width the larger picture wins, 1920x1080 scoring 2073.6 against 921.6
    // for 1280x720, and anything taller than 1080 is left as a last resort. With a request, each
    // pixel of height missed costs 200 and each of width 100, so 1280x720 scores -136,000 against
    // 1920x1080.
    if (rw <= 0)
        s = t.height > 1080 ? -1000000.0 : double(t.width) * double(t.height) / 1000.0;
    else
        s = -100.0 * (2.0 * std::abs(t.height - rh) + std::abs(t.width - rw));
    const bool matches = r <= 0 || std::abs(t.fps - r) < 0.05;
    // A rate the type can be set to costs little: for a request of 30, a 60 fps type ranging from
    // 5 to 60 loses 1, while a fixed 60 fps type loses 305.
    if (!matches)
        s -= inRange(t, r) && lowFps(t) < highFps(t) ? 1.0 : 10.0 * std::abs(t.fps - r) + 5.0;
    if (r <= 0)
        s += t.fps / 100.0;
    if (t.subtype == "MJPG")
        s -= 3;
    if (t.subtype == "RGB32" || t.subtype == "ARGB32")
        s -= 0.5;
    // The bonus outweighs the subtype penalties above, so a requested MJPG type still ends 1 point
    // ahead of an otherwise equal NV12 type.
    if (!n.empty() && n != "Default" && mfSubtypeMatches(n, t.subtype))
        s += 4;
    return s;
}

int chooseMfType(const std::vector<MfType>& types, int rw, int rh, double r, const std::string& n)
{
    int best = -1;
    double bestScore = -1e18;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const double s = mfTypeScore(types[i], rw, rh, r, n);
        // The first type is taken whatever its score, and the strict comparison keeps the earlier
        // of two equals.
        if (best < 0 || s > bestScore) {
            best = int(i);
            bestScore = s;
        }
    }
    return best;
}

bool mfRateForced(const MfType& t, double r)
{
    // A type without a range of its own is never forced: its range reaches just 0.01 around its
    // rate, which the 0.05 test already excludes.
    return r > 0 && std::abs(t.fps - r) >= 0.05 && inRange(t, r);
}

Ratio mfFrameRate(double r)
{
    const double n = std::round(r);
    // 25 gives 25/1; 59.94 lies 0.06 from 60 and gives 60000/1001.
    if (std::abs(r - n) <= 0.01)
        return {std::int64_t(n), 1};
    return {std::int64_t(std::llround(n * 1000)), 1001};
}

std::shared_ptr<VideoFrame> copyMfSample(const MfLockedBuffer& b, PixFmt format, int w, int h)
{
    if (!b.base || !b.scan0 || w <= 0 || h <= 0)
        return {};
    std::size_t rowLen = 0;
    switch (format) {
    case PixFmt::Nv12:
    case PixFmt::I420: rowLen = std::size_t(w); break;
    case PixFmt::Uyvy:
    // Two pixels share four bytes, so an odd width rounds up to a whole pair: 1279 pixels take
    // 2560 bytes.
    case PixFmt::Yuy2: rowLen = std::size_t(w + 1) / 2 * 4; break;
    case PixFmt::Bgra: rowLen = std::size_t(w) * 4; break;
    default: return {};
    }
    const std::ptrdiff_t pitch = b.pitch == 0 ? std::ptrdiff_t(rowLen) : b.pitch;
    const std::ptrdiff_t step = std::abs(pitch);
    const std::uint8_t* end = b.base + b.length;
    // Every row read must lie inside the buffer.
    auto fits = [&](const std::uint8_t* first, std::ptrdiff_t by, std::size_t rows, std::size_t len) {
        if (rows == 0)
            return true;
        const std::uint8_t* last = first + by * std::ptrdiff_t(rows - 1);
        const std::uint8_t* lo = std::min(first, last);
        const std::uint8_t* hi = std::max(first, last);
        return lo >= b.base && hi <= end && std::size_t(end - hi) >= len;
    };
    const std::size_t rows = std::size_t(h), ch = std::size_t(h + 1) / 2, cw = std::size_t(w + 1) / 2;
    auto frame = VideoFrame::allocate(format, w, h);
    // The shorter of the source and destination rows, so that neither side is overrun.
    const std::size_t lumaLen = std::min(rowLen, std::size_t(frame->strides[0]));
    if (!fits(b.scan0, pitch, rows, lumaLen))
        return {};
    // Chroma follows the luma rows at full pitch, padding included: 1080 rows at a pitch of 2048
    // put it 2,211,840 bytes after scan0.
    const std::uint8_t* chroma = b.scan0 + std::ptrdiff_t(rows) * step;
    if (format == PixFmt::Nv12) {
        if (!fits(chroma, step, ch, std::min(std::size_t(w), std::size_t(frame->strides[1]))))
            return {};
    } else if (format == PixFmt::I420) {
        // I420 chroma rows use half the luma pitch, and the third plane follows the second: at
        // pitch 1920 and height 1080 it starts 540 x 960 = 518,400 bytes later.
        const std::size_t len = std::min(cw, std::size_t(frame->strides[1]));
        if (!fits(chroma, step / 2, ch, len) || !fits(chroma + std::ptrdiff_t(ch) * (step / 2), step / 2, ch, len))
            return {};
    }
    // Copying starts only after every plane has passed its check, so a short sample never yields a
    // half-filled picture.
    for (std::size_t y = 0; y < rows; ++y)
        std::memcpy(frame->planes[0] + y * std::size_t(frame->strides[0]), b.scan0 + std::ptrdiff_t(y) * pitch,
                    lumaLen);
    if (format == PixFmt::Nv12) {
        const std::size_t len = std::min(std::size_t(w), std::size_t(frame->strides[1]));
        for (std::size_t y = 0; y < ch; ++y)
            std::memcpy(frame->planes[1] + y * std::size_t(frame->strides[1]), chroma + std::ptrdiff_t(y) * step, len);
    } else if (format == PixFmt::I420) {
        const std::size_t len = std::min(cw, std::size_t(frame->strides[1]));
        const std::ptrdiff_t half = step / 2;
        const std::uint8_t* v = chroma + std::ptrdiff_t(ch) * half;
        for (std::size_t y = 0; y < ch; ++y) {
            std::memcpy(frame->planes[1] + y * std::size_t(frame->strides[1]), chroma + std::ptrdiff_t(y) * half, len);
            std::memcpy(frame->planes[2] + y * std::size_t(frame->strides[2]), v + std::ptrdiff_t(y) * half, len);
        }
    }
    // Chosen by height alone: 576 rows give 601, 720 rows give 709.
    frame->colourSpace = h < 720 ? 601 : 709;
    return frame;
}

}  // namespace kvn
