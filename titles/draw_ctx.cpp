/*
 * Supplies what title drawing shares: setting up a context, shielding the painter from a drawing
 * that fails, blurring a picture in place and telling the time. The clock is one running timer
 * plus an atomic offset, and setting it changes only the offset. The blur does rows and then
 * columns for each box size and reuses one scratch buffer for all lines.
 */
#include "titles/draw_ctx.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kvn::titles {
namespace {

// One running-sum box pass over `count` pixels `step` apart; outside samples are 0.
void boxLine(std::uint32_t* line, int count, int step, int k, std::vector<std::uint32_t>& scratch)
{
    scratch.resize(std::size_t(count));
    // The results overwrite the line while its old samples are still needed to leave the sum, so
    // the sums read from a copy.
    for (int i = 0; i < count; ++i)
        scratch[std::size_t(i)] = line[std::ptrdiff_t(i) * step];
    const std::uint32_t span = std::uint32_t(2 * k + 1);
    std::uint32_t sum[4] = {0, 0, 0, 0};
    auto add = [&](int i, int sign) {
        if (i < 0 || i >= count)
            return;
        const std::uint32_t p = scratch[std::size_t(i)];
        for (int c = 0; c < 4; ++c)
            sum[c] += std::uint32_t(sign) * ((p >> (8 * c)) & 0xFF);
    };
    // Loads samples -k to k - 1; the first add(i + k, 1) below completes the window around pixel
    // 0.
    for (int i = -k; i < k; ++i)
        add(i, 1);
    for (int i = 0; i < count; ++i) {
        add(i + k, 1);
        std::uint32_t out = 0;
        // The divisor stays the full width at the edges, which makes them fade: with k = 1 and a
        // constant value of 90, the first pixel gets (0 + 90 + 90) / 3 = 60.
        for (int c = 0; c < 4; ++c)
            out |= (sum[c] / span) << (8 * c);
        line[std::ptrdiff_t(i) * step] = out;
        add(i - k, -1);
    }
}

QElapsedTimer& clockTimer()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

std::atomic<double>& clockOffset()
{
    static std::atomic<double> offset{0};
    return offset;
}

}  // namespace

void blurImage(QImage& image, double radius)
{
    if (radius < 0.5 || image.isNull() || image.width() == 0 || image.height() == 0)
        return;
    const double r2 = radius * radius;
    const double ideal = std::sqrt(12 * r2 / 3 + 1);
    int wl = int(std::floor(ideal));
    // A box needs an odd width to be centred on its pixel.
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    // Counts the passes that use the narrower box. For radius 2 the ideal width is 4.12, so wl is
    // 3 and wu is 5, and m is -24 / -16 = 1.5, rounded to 2: two passes of width 3 and one of
    // width 5.
    const int m = int(std::lround((12 * r2 - 3.0 * wl * wl - 12.0 * wl - 9) / (-4.0 * wl - 4)));
    const int w = image.width(), h = image.height();
    // Rows can be padded, so stepping down a column uses the row length in memory, not the width.
    const int stride = int(image.bytesPerLine() / 4);
    auto* bits = reinterpret_cast<std::uint32_t*>(image.bits());
    std::vector<std::uint32_t> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        const int k = ((pass < m ? wl : wu) - 1) / 2;
        if (k <= 0)
            continue;
        for (int y = 0; y < h; ++y)
            boxLine(bits + std::ptrdiff_t(y) * stride, w, 1, k, scratch);
        for (int x = 0; x < w; ++x)
            boxLine(bits + x, h, stride, k, scratch);
    }
}

DrawCtx DrawCtx::begin(QPainter& painter, int width, int height, double timeMs, double progress, double seconds)
{
    DrawCtx ctx;
    ctx.painter = &painter;
    ctx.width = width;
    ctx.height = height;
    ctx.timeMs = timeMs;
    ctx.progress = std::clamp(progress, 0.0, 1.0);
    ctx.seconds = seconds < 0 ? timeMs / 1000 : seconds;
    return ctx;
}

void drawGuarded(QPainter& painter, const std::function<void()>& draw)
{
    // Saved before the hints are set, so that restore takes them back as well.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    try {
        draw();
    } catch (const std::exception&) {
    }
    painter.restore();
}

double clockMs()
{
    return double(clockTimer().nsecsElapsed()) / 1e6 + clockOffset().load();
}

void setClockMs(double ms)
{
    // With 5000 ms elapsed, setting 2000 stores -3000; 100 ms later clockMs gives 5100 - 3000 =
    // 2100.
    clockOffset().store(ms - double(clockTimer().nsecsElapsed()) / 1e6);
}

double easeInOut(double t)
{
    // Both halves give 0.5 at t = 0.5, so there is no jump; 0.75 gives 1 - 0.25 / 2 = 0.875.
    return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
}

}  // namespace kvn::titles
