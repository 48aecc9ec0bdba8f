/*
 * Paints a strip's level column from peaks it samples at paint time. Rendered frames only request
 * a repaint; paintEvent then loads the four peaks, asks the mute callback and hands each pair to
 * paintGroup. Bars and scale marks both place themselves by faderPosForGain over the same span, so
 * a level lines up with its mark at any widget height.
 */
#include "ui/audiomixer/meter_block.h"

#include "audio/strip_meters.h"
#include "engine/engine.h"
#include "ui/kit/level_scale.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace kvn {

namespace {

struct MeterColourBand {
    double fromDb;
    double toDb;
    QColor colour;
    QColor alternate;
};

// Built on first use and kept: the bars' colour by level.
const std::array<MeterColourBand, 5>& meterColourBands()
{
    // Each band starts where the one before ends, so a bar has no gaps between its colours.
    static const std::array<MeterColourBand, 5> bands = {{
        {-200, -36, QColor("#008000"), QColor("#008080")},
        {-36, -18, QColor("#00C000"), QColor("#00C0C0")},
        {-18, -6, QColor("#00FF00"), QColor("#00FFFF")},
        {-6, -1, QColor("#FFFF00"), QColor("#FAFF74")},
        {-1, 6, QColor("#FF0000"), QColor("#FF0000")},
    }};
    return bands;
}

constexpr int kMeterScaleMarks[] = {1, 3, 6, 9, 12, 18, 24, 36, 90};
constexpr int kMeterBarWidth = 14;

double meterAmplitude(double db)
{
    return std::pow(10.0, db / 20.0);
}

}  // namespace

MeterReadout meterReadout(float left, float right)
{
    const double v = std::max(left, right);
    // Written as a negation so that a NaN peak also ends here and does not reach log10.
    if (!(v > 0))
        return {QStringLiteral("-Inf"), Qt::white};
    const double db = 20.0 * std::log10(v);
    // A peak of 0.95 is about -0.45 dB and reads "-0.4" in red; 0.5 reads "-6.0" in white.
    return {QString::number(db, 'f', 1), db > -1.0 ? QColor("#FF4040") : QColor(Qt::white)};
}

MeterBlock::MeterBlock(std::shared_ptr<StripMeters> meters, std::function<bool()> muted, Engine* engine,
                       QWidget* parent)
    : QWidget(parent), meters_(std::move(meters)), muted_(std::move(muted))
{
    setFixedWidth(kWidth);
    if (engine)
        connect(engine, &Engine::frameRendered, this, [this] {
            if (isVisible())
                update();
        });
}

MeterBlock::~MeterBlock() = default;

int MeterBlock::rowOf(double amplitude) const
{
    const int bottom = height() - kMargin;
    const int span = height() - 2 * kMargin;
    // At a height of 244 the bars span 200 rows above row 222, so a fader position of 0.5 lands on
    // row 122.
    return bottom - int(span * faderPosForGain(amplitude));
}

void MeterBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor("#0A0F14"));
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);

    float values[4] = {0, 0, 0, 0};
    if (meters_) {
        // Relaxed loads suffice for a display: each value is whole, but the four may come from
        // different moments.
        values[0] = meters_->inputPeak[0].load(std::memory_order_relaxed);
        values[1] = meters_->inputPeak[1].load(std::memory_order_relaxed);
        values[2] = meters_->outputPeak[0].load(std::memory_order_relaxed);
        values[3] = meters_->outputPeak[1].load(std::memory_order_relaxed);
    }
    const bool muted = muted_ && muted_();
    // Pre keeps the alternate colours at all times; Post takes them only while the strip is muted.
    paintGroup(painter, 2, QStringLiteral("Pre"), values[0], values[1], true);
    paintGroup(painter, 46, QStringLiteral("Post"), values[2], values[3], muted);

    const int bottom = height() - kMargin;
    painter.setPen(QColor("#D8DADD"));
    for (const int mark : kMeterScaleMarks) {
        const int y = rowOf(meterAmplitude(-mark));
        painter.drawLine(92, y, 96, y);
        painter.drawText(QRect(98, y - 7, 24, 14), Qt::AlignLeft | Qt::AlignVCenter, QString::number(mark));
    }
    painter.drawText(QRect(92, bottom + 3, 44, 14), Qt::AlignLeft, QStringLiteral("dBFS"));
}

void MeterBlock::paintGroup(QPainter& painter, int x, const QString& label, float left, float right,
                            bool alternate) const
{
    painter.fillRect(QRect(x, 2, 40, 16), QColor("#00008B"));
    painter.setPen(Qt::white);
    painter.drawText(QRect(x, 2, 40, 16), Qt::AlignCenter, label);

    const int top = kMargin;
    const int bottom = height() - kMargin;
    const int span = height() - 2 * kMargin;
    const float levels[2] = {left, right};
    for (int channel = 0; channel < 2; ++channel) {
        const int x0 = x + 4 + channel * 18;
        painter.fillRect(QRect(x0, top, kMeterBarWidth, span), Qt::black);
        const int h = int(span * faderPosForGain(levels[channel]));
        for (const MeterColourBand& band : meterColourBands()) {
            // The outermost limits are replaced: the top band ends at amplitude 1 and the lowest
            // begins at 0, the foot of the bar.
            const int upper = rowOf(band.toDb > 0 ? 1.0 : meterAmplitude(band.toDb));
            const int lower = rowOf(band.fromDb < -150 ? 0.0 : meterAmplitude(band.fromDb));
            // Cuts the band at the bar's top. With bottom 222 and h 100 the bar starts at row 122,
            // so a band over rows 110 to 150 fills 122 to 150, and one lying wholly above is
            // skipped.
            const int start = std::max(upper, bottom - h);
            if (lower > start)
                painter.fillRect(QRect(x0, start, kMeterBarWidth, lower - start),
                                 alternate ? band.alternate : band.colour);
        }
    }
    const MeterReadout readout = meterReadout(left, right);
    painter.setPen(readout.colour);
    painter.drawText(QRect(x, bottom + 3, 40, 14), Qt::AlignCenter, readout.text);
}

}  // namespace kvn
