/*
 * Turns replay settings and free disk space into the text shown to the operator. The frame size is
 * read from text, the rate per camera follows from quality, size and frame rate, and the free bits
 * divided by the rate of all cameras give the seconds left.
 */
#include "model/replay_storage_estimate.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

constexpr double kReferencePixelRate = 1920.0 * 1080.0 * 30.0;

struct FrameSize {
    int width = 1920;
    int height = 1080;
};

// "%dx%d"; a part that does not read keeps its default.
FrameSize readSize(const QString& text)
{
    FrameSize size;
    const QStringList parts = text.split(QLatin1Char('x'));
    bool ok = false;
    // Zero, negative and unreadable numbers are passed over, so "1280x" gives 1280x1080 and the
    // rate never becomes zero through the size.
    if (parts.size() >= 1 && parts[0].toInt(&ok) > 0 && ok)
        size.width = parts[0].toInt();
    if (parts.size() >= 2 && parts[1].toInt(&ok) > 0 && ok)
        size.height = parts[1].toInt();
    return size;
}

QString twoDigits(std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

double replayRatePerCamera(const QString& quality, double bitrate, int width, int height, double fps)
{
    if (quality == QStringLiteral("Custom"))
        return std::max(bitrate, 1.0);
    const double base = quality == QStringLiteral("HQ") ? 96 : quality == QStringLiteral("SQ") ? 64 : 40;
    // HQ at 1280x720 and 60 fps: 96 * 0.444 * 2 = 85.3 Mbit/s.
    return base * double(width) * double(height) * std::max(fps, 1.0) / kReferencePixelRate;
}

QString replayCapacityText(const StorageEstimate& estimate)
{
    const FrameSize size = readSize(estimate.size);
    const double rate = replayRatePerCamera(estimate.quality, estimate.bitrate, size.width, size.height, estimate.fps);
    const int cameras = std::max(estimate.cameras, 0);
    if (cameras == 0)
        return QString::fromLatin1(kNoReplayCameraText);
    // 10^12 free bytes with 4 cameras at 96 Mbit/s last 8 * 10^12 / (384 * 10^6) = 20833 s, shown
    // as 05:47:13 @ 384 Mbps.
    const std::int64_t seconds =
        cameras > 0 ? std::int64_t(double(estimate.freeBytes) * 8.0 / (rate * 1000000.0 * cameras)) : 0;
    return QStringLiteral("%1:%2:%3 recording time available for %4 cameras @ %5 Mbps")
        .arg(twoDigits(seconds / 3600), twoDigits(seconds / 60 % 60), twoDigits(seconds % 60))
        .arg(cameras)
        .arg(std::int64_t(std::floor(rate * cameras)));
}

QString replaySessionUseText(std::int64_t bytes)
{
    return QStringLiteral("%1 GB disk space used by this session").arg(double(bytes) / 1e9, 0, 'f', 1);
}

}  // namespace kvn
