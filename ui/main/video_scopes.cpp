/*
 * Turns a small read-back of the Preview view into a waveform, parade or vectorscope image and
 * paints it over the monitor. updateScopes polls the compositor, has renderScopes pick the drawing
 * for the mode and stores the result; paintScopeImage later draws whatever was stored last. Both
 * renderers count pixels into a table first and then turn the counts into brightness. The image,
 * the read-back buffer and the time of the last update live in one static state without a lock, so
 * all of this must stay on one thread.
 */
#include "ui/main/video_scopes.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "render/compositor.h"
#include "ui/kit/audio_controls.h"

#include <QPainter>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kvn {

namespace {

constexpr int kReadWidth = 320;
constexpr int kReadHeight = 180;
// 320 x 180 pixels of 4 bytes make 230400 bytes, the least that updateScopes accepts.
constexpr std::size_t kReadBytes = std::size_t(kReadWidth) * kReadHeight * 4;
constexpr int kWaveWidth = 320;
constexpr int kLevels = 256;

// The buffer is kept between updates, so a read-back can reuse its memory.
struct ScopeState {
    std::int64_t lastUpdate = 0;
    std::vector<std::uint8_t> buffer;
    QImage image;
};

ScopeState& scopeState()
{
    static ScopeState scopes;
    return scopes;
}

QImage blankScopeImage(int width)
{
    // Black with alpha has the same value premultiplied or not, so the plain colour fits this
    // format.
    QImage image(width, kLevels, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(0, 0, 0, 235));
    return image;
}

// One lit scope pixel: opaque, each channel at least 30.
QRgb litScopePixel(int r, int g, int b) { return qRgb(std::max(r, 30), std::max(g, 30), std::max(b, 30)); }

// Walks line by line using the stride, so padded lines work, and passes x with red, green and
// blue; alpha is skipped. The picture must have passed usablePicture.
template <class Visit>
void eachScopePixel(const RgbaPicture& picture, Visit&& visit)
{
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* p = picture.pixels + std::ptrdiff_t(y) * picture.stride;
        for (int x = 0; x < picture.width; ++x, p += 4)
            visit(x, p[0], p[1], p[2]);
    }
}

// A stride shorter than a line of pixels would make the lines overlap and the last one run past
// the data. The size of the buffer itself cannot be checked here and is up to the caller.
bool usablePicture(const RgbaPicture& picture)
{
    return picture.pixels && picture.width > 0 && picture.height > 0 && picture.stride >= picture.width * 4;
}

}  // namespace

QImage renderWaveform(const RgbaPicture& picture, WaveformKind kind)
{
    QImage image = blankScopeImage(kWaveWidth);
    if (!usablePicture(picture))
        return image;
    // Three tables of 256 rows (row 0 = level 255) by 320 columns.
    std::vector<std::uint16_t> tables(std::size_t(3) * kLevels * kWaveWidth, 0);
    auto count = [&](int table, int column, int level) {
        std::uint16_t& cell = tables[(std::size_t(table) * kLevels + std::size_t(255 - level)) * kWaveWidth +
                                     std::size_t(column)];
        // Stops at the largest 16-bit value; wrapping to 0 would turn the busiest cells dark.
        if (cell < 0xFFFF)
            ++cell;
    };
    const int w = picture.width;
    eachScopePixel(picture, [&](int x, int r, int g, int b) {
        switch (kind) {
        case WaveformKind::Luma:
            // The weights add up to 256, so after the shift white stays at 255 and the level never
            // leaves the table.
            count(0, x * kWaveWidth / w, (54 * r + 183 * g + 19 * b) >> 8);
            break;
        case WaveformKind::Rgb: {
            const int column = x * kWaveWidth / w;
            count(0, column, r);
            count(1, column, g);
            count(2, column, b);
            break;
        }
        case WaveformKind::Parade: {
            // Each channel gets a third of 106 columns, starting at 0, 106 and 212. The last
            // column used is 317, so two at the right edge stay empty.
            const int k = x * 106 / w;
            count(0, k, r);
            count(1, 106 + k, g);
            count(2, 212 + k, b);
            break;
        }
        }
    });
    // Scales counts by picture size, so that large pictures do not simply look brighter. For 320 x
    // 180 it is 81600 / 1440 = 56: a cell hit 4 times gets 224, one hit 5 times is full. The inner
    // minimum avoids dividing by zero below 40 pixels, the outer one keeps the gain from becoming
    // 0.
    const std::int64_t gain = std::max<std::int64_t>(81600 / std::max<std::int64_t>(std::int64_t(w) * picture.height / 40, 1), 1);
    const std::size_t plane = std::size_t(kLevels) * kWaveWidth;
    for (int row = 0; row < kLevels; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < kWaveWidth; ++column) {
            const std::size_t i = std::size_t(row) * kWaveWidth + std::size_t(column);
            const int r = int(std::min<std::int64_t>(gain * tables[i], 255));
            // Luma fills just the first table, so its value serves all three channels and the
            // trace is grey.
            const int g = kind == WaveformKind::Luma ? r : int(std::min<std::int64_t>(gain * tables[plane + i], 255));
            const int b = kind == WaveformKind::Luma ? r : int(std::min<std::int64_t>(gain * tables[2 * plane + i], 255));
            // Cells without a hit keep the translucent background.
            if (r > 0 || g > 0 || b > 0)
                line[column] = litScopePixel(r, g, b);
        }
    }
    QPainter painter(&image);
    painter.setPen(QColor(255, 255, 255, 60));
    for (int level : {0, 64, 128, 192, 255})
        painter.drawLine(0, 255 - level, kWaveWidth - 1, 255 - level);
    return image;
}

QImage renderVectorscope(const RgbaPicture& picture)
{
    QImage image = blankScopeImage(kLevels);
    if (!usablePicture(picture))
        return image;
    std::vector<std::uint16_t> table(std::size_t(kLevels) * kLevels, 0);
    eachScopePixel(picture, [&](int, int r, int g, int b) {
        // Arithmetic shifts round toward minus infinity, as the scale wants.
        const int u = ((128 * b - 99 * g - 29 * r) >> 8) + 128;
        const int v = 127 - ((128 * r - 116 * g - 12 * b) >> 8);
        // The clamps keep every index inside the 256 x 256 table.
        std::uint16_t& cell = table[std::size_t(std::clamp(v, 0, 255)) * kLevels + std::size_t(std::clamp(u, 0, 255))];
        if (cell < 0xFFFF)
            ++cell;
    });
    for (int row = 0; row < kLevels; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < kLevels; ++column) {
            const int n = table[std::size_t(row) * kLevels + std::size_t(column)];
            if (n == 0)
                continue;
            // A single hit is already clearly visible at 100; 4 hits give 220, and from 5 on the
            // green is full.
            const int b = n < 5 ? 60 + 40 * n : 255;
            line[column] = qRgb(b / 3, b, b / 3);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(255, 255, 255, 70));
    painter.drawEllipse(QPointF(128, 128), 120, 120);
    painter.drawLine(128, 0, 128, 255);
    painter.drawLine(0, 128, 255, 128);
    return image;
}

QImage renderScopes(const QString& mode, const RgbaPicture& picture)
{
    if (mode.isEmpty() || mode == QLatin1String("None"))
        return {};
    const bool vector = mode.contains(QLatin1String("Vectorscope"));
    // The combined mode must be tested before the plain vectorscope, which would match it too and
    // drop the waveform. The image is 256 + 8 + 320 = 584 wide, with a transparent gap.
    if (vector && mode.contains(QLatin1String("Waveform Y"))) {
        const QImage v = renderVectorscope(picture);
        const QImage l = renderWaveform(picture, WaveformKind::Luma);
        QImage both(v.width() + l.width() + 8, kLevels, QImage::Format_ARGB32_Premultiplied);
        both.fill(Qt::transparent);
        QPainter painter(&both);
        painter.drawImage(0, 0, v);
        painter.drawImage(v.width() + 8, 0, l);
        return both;
    }
    if (vector)
        return renderVectorscope(picture);
    const WaveformKind kind = mode.contains(QLatin1String("Parade")) ? WaveformKind::Parade
                              : mode.contains(QLatin1String("RGB")) ? WaveformKind::Rgb
                                                                     : WaveformKind::Luma;
    return renderWaveform(picture, kind);
}

QImage& scopeImage() { return scopeState().image; }

void updateScopes(const QString& mode, Engine& engine)
{
    ScopeState& scopes = scopeState();
    const std::int64_t now = wallClockMs();
    // If the clock is set back, `now` lies before the last update; the second condition lets that
    // through, or the scopes would freeze until the clock caught up.
    if (now - scopes.lastUpdate < 100 && now >= scopes.lastUpdate)
        return;
    // Set before the attempt, so a missing compositor or read-back is also retried only after 100
    // ms.
    scopes.lastUpdate = now;
    Compositor* compositor = engine.devices().compositor();
    if (!compositor)
        return;
    if (!compositor->pollCapture("scopes", ViewKind{ViewKind::Preview}, kReadWidth, kReadHeight, CaptureFormat::Rgba,
                                 scopes.buffer) ||
        scopes.buffer.size() < kReadBytes)
        return;  // nothing yet, or a short read-back: the previous image stays
    // The picture only points into the shared buffer, so the buffer must not change until
    // rendering is done.
    const RgbaPicture picture{scopes.buffer.data(), kReadWidth, kReadHeight, kReadWidth * 4};
    QImage image = renderScopes(mode, picture);
    if (!image.isNull())
        scopes.image = std::move(image);
}

void paintScopeImage(QPainter& painter, const QRect& picture, const QString& mode)
{
    // Without an image it returns before the black fill, so the picture below stays visible.
    const QImage& image = scopeImage();
    if (image.isNull())
        return;
    QRect target = picture;
    // The band starts at six tenths of the height: a picture 1080 high gets one from 648 that is
    // 432 high.
    if (mode.contains(QLatin1String("+ Preview")))
        target = QRect(picture.x(), picture.y() + picture.height() * 6 / 10, picture.width(), picture.height() * 4 / 10);
    else
        painter.fillRect(target, Qt::black);
    // Fits the image into the target and centres it. A 320 x 256 waveform in a 1920 x 432 band
    // becomes 540 x 432 and starts 690 from the left.
    const QSize fitted = image.size().scaled(target.size(), Qt::KeepAspectRatio);
    const QRect place(target.x() + (target.width() - fitted.width()) / 2,
                      target.y() + (target.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, image);
    painter.restore();
}

}  // namespace kvn
