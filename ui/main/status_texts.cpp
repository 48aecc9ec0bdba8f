#include "ui/main/status_texts.h"

#include "model/video_formats.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>
#include <cstdint>

namespace kvn {

QString elapsedText(double startMs, double nowMs)
{
    // A status field that was never stamped (0), or a clock that went back,
    // must not show hundreds of thousands of hours or a negative time.
    std::int64_t seconds = 0;
    if (std::isfinite(startMs) && std::isfinite(nowMs) && startMs > 0 && nowMs > startMs && nowMs - startMs < 9e18)
        seconds = static_cast<std::int64_t>(nowMs - startMs) / 1000;
    const auto field = [](std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return field(seconds / 3600) + QLatin1Char(':') + field(seconds / 60 % 60) + QLatin1Char(':') +
           field(seconds % 60);
}

QString elapsedText(double startMs)
{
    return elapsedText(startMs, static_cast<double>(QDateTime::currentMSecsSinceEpoch()));
}

QString videoFormatLabel(const std::string& outputSize, const std::string& frameRate)
{
    return QString::fromStdString(videoModeLabel(outputSize, frameRate));
}

QString listSetBits(const std::vector<bool>& bits)
{
    QStringList numbers;
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            numbers << QString::number(i + 1);
    return numbers.join(QStringLiteral(", "));
}

}  // namespace kvn
