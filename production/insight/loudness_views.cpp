/*
 * Paints the level bars and the history graph of the loudness display with plain QPainter calls.
 * Both widgets work from copies of readings and settings held in their own fields, so painting
 * never asks the service for data. The bars receive theirs through update(), which also moves the
 * falling peak levels and the peak marks on, so their motion depends on how often it is called.
 * The history derives its whole picture from its fields on each paint. In both, later drawing
 * covers earlier drawing, so the order of the steps matters.
 */
#include "production/insight/loudness_views.h"

#include "production/insight/loudness_levels.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvn::insight {

namespace {

// Stands for "no value": comparisons treat it as lower than every real level, and the isfinite
// tests keep it from being drawn.
constexpr double kNoLevel = -std::numeric_limits<double>::infinity();

const QColor kBackground(0x0A, 0x0F, 0x14);
const QColor kScaleText(0x7C, 0x85, 0x8E);
const QColor kLabel(0xE6, 0xE8, 0xEA);
const QColor kBarBlue(0x1F, 0x6F, 0xB0);
const QColor kBarGreen(0x23, 0xA0, 0x43);
const QColor kBarRed(0xD6, 0x3A, 0x3A);
const QColor kBarYellow(0xD9, 0xB0, 0x21);

// The style can be overridden: the history also uses this for its solid curve and its dotted line.
QPen dashed(const QColor& colour, Qt::PenStyle style = Qt::DashLine, double width = 1)
{
    QPen pen(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

// Text of a scale mark relative to something: "+6", "0", "−3".
QString relativeText(double d, double above)
{
    // `above` is how far over zero a value must lie to get a plus sign. With 0.01, a difference of
    // 0.0000001 left by rounding is not shown as "+0".
    return d > above ? QStringLiteral("+") + QString::number(d, 'f', 0) : formatLevel(d, 0);
}

// A rise shows at once, while a fall takes at most 2 dB a call: from -10 towards -30 the level
// goes -12, -14 and so on. Silence makes it fall at the same pace, because the larger of the two
// is taken.
void fall(double v, double& level)
{
    level = std::isfinite(level) && v < level ? std::max(level - 2, v) : v;
}

// Keeps a peak for 1500 ms, then jumps to the current value. A mark of -3 set at 1000 survives a
// -10 at 2500 and gives way at 2501. An equal or higher value renews the time.
void hold(double v, double& mark, std::int64_t& since, std::int64_t now)
{
    if (std::isfinite(mark) && v < mark && now - since <= 1500)
        return;
    mark = v;
    since = now;
}

}  // namespace

LoudnessBars::LoudnessBars(QWidget* parent)
    : QWidget(parent),
      readings{kNoLevel, kNoLevel, kNoLevel, 0, kNoLevel, kNoLevel, kNoLevel, kNoLevel, kNoLevel, kNoLevel, 0},
      holdL(kNoLevel),
      holdR(kNoLevel),
      fallL(kNoLevel),
      fallR(kNoLevel)
{
    setObjectName(QStringLiteral("loudnessBars"));
    setMinimumSize(270, 260);
}

LoudnessBars::~LoudnessBars() = default;

// Expects `nowMs` from one clock that does not run backwards, since the marks are timed by
// differences.
void LoudnessBars::update(const loud::Readings& r, const LoudnessConfig& c, std::int64_t nowMs)
{
    readings = r;
    config = c;
    fall(r.truePeakL, fallL);
    fall(r.truePeakR, fallR);
    hold(r.truePeakL, holdL, holdTimeL, nowMs);
    hold(r.truePeakR, holdR, holdTimeR, nowMs);
    // The class name is needed because this method hides QWidget's own update(). The call only
    // asks for a repaint.
    QWidget::update();
}

void LoudnessBars::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    // 22 pixels stay free below for the letters and 14 above for the titles: at a height of 260
    // the bars run from 14 to 238.
    const int bottom = height() - 22;
    const int span = height() - 36;
    const MeterScale scale = meterScale(config);
    const double T = config.target, K = config.tolerance, P = config.tpLimit;
    // Maps a loudness to a pixel row and pins values outside the scale to its ends. With a scale
    // of -40 to -20 and a span of 200, -30 lies 100 pixels above the bottom. The scale must not be
    // empty, as its height is the divisor.
    auto y = [&](double v) {
        const double c = std::clamp((v - scale.lo) / (scale.hi - scale.lo), 0.0, 1.0);
        return bottom - int(std::lround(span * c));
    };
    // The peak scale is fixed, from -40 to +3, whatever the target is. At a span of 224, 0 lies
    // 208 pixels above the bottom.
    auto yt = [&](double v) {
        const double c = std::clamp((v + 40) / 43, 0.0, 1.0);
        return bottom - int(std::lround(span * c));
    };
    p.fillRect(rect(), kBackground);
    // The small extra keeps the top mark when repeated adding lands just above `hi`. The step must
    // be positive for the loop to end.
    for (double m = scale.lo; m <= scale.hi + 1e-6; m += scale.step) {
        p.setPen(QColor(0x2A, 0x32, 0x3A));
        p.drawLine(30, y(m), 135, y(m));
        p.setPen(kScaleText);
        p.drawText(QRect(0, y(m) - 7, 28, 14), Qt::AlignRight | Qt::AlignVCenter, formatLevel(m, 0));
        p.drawText(QRect(137, y(m) - 7, 26, 14), Qt::AlignLeft | Qt::AlignVCenter, relativeText(m - T, 0.01));
    }
    // Rows grow downwards, so the upper limit T + K gives the top edge. At least one pixel is
    // drawn, so a tolerance of 0 still shows. The bars' black backgrounds cover most of the band
    // and leave it visible in the gaps.
    p.fillRect(QRect(32, y(T + K), 102, std::max(1, y(T - K) - y(T + K))), QColor(47, 194, 79, 45));
    struct Bar {
        int x;
        double value, max;
        const char* letter;
    };
    // The integrated value has no maximum, so its bar gets no white mark.
    const Bar bars[] = {{35, readings.momentary, readings.maxMomentary, "M"},
                        {71, readings.shortTerm, readings.maxShortTerm, "S"},
                        {107, readings.integrated, kNoLevel, "I"}};
    // A segment from `base` up to min(top, v), when that lies above `base`.
    auto segment = [&p](int x, int w, int yBase, int yTop, const QColor& colour) {
        // Two levels that round to the same row draw nothing.
        if (yTop < yBase)
            p.fillRect(QRect(x, yTop, w, yBase - yTop), colour);
    };
    for (const Bar& bar : bars) {
        p.fillRect(QRect(bar.x - 1, 14, 26, span), Qt::black);
        const double v = bar.value;
        if (std::isfinite(v) && v > scale.lo) {
            // Each colour covers its own part of the bar. With a target of -23 and a tolerance of
            // 1, a value of -20 is blue up to -24, green up to -22 and red above; -23.5 ends
            // within the green.
            if (std::min(T - K, v) > scale.lo)
                segment(bar.x, 24, y(scale.lo), y(std::min(T - K, v)), kBarBlue);
            if (std::min(T + K, v) > T - K)
                segment(bar.x, 24, y(T - K), y(std::min(T + K, v)), kBarGreen);
            if (v > T + K)
                segment(bar.x, 24, y(T + K), y(v), kBarRed);
        }
        if (std::isfinite(bar.max) && bar.max > scale.lo)
            p.fillRect(QRect(bar.x, y(bar.max) - 1, 24, 2), Qt::white);
        p.setPen(kLabel);
        p.drawText(QRect(bar.x - 1, bottom + 4, 26, 14), Qt::AlignCenter, QString::fromLatin1(bar.letter));
    }
    // Drawn after the bars so that the target line stays visible across them.
    p.setPen(dashed(Qt::white));
    p.drawLine(32, y(T), 133, y(T));
    p.setPen(kScaleText);
    p.drawText(QRect(0, 0, 162, 12), Qt::AlignCenter, QStringLiteral("LUFS / LU"));
    for (const double v : {3.0, 0.0, -3.0, -6.0, -12.0, -20.0, -30.0, -40.0}) {
        p.setPen(QColor(0x2A, 0x32, 0x3A));
        p.drawLine(175, yt(v), 214, yt(v));
        p.setPen(kScaleText);
        p.drawText(QRect(216, yt(v) - 7, 30, 14), Qt::AlignLeft | Qt::AlignVCenter, relativeText(v, 0));
    }
    struct PeakBar {
        int x;
        double level, hold;
        const char* letter;
    };
    // The bars show the slowed levels, not the raw readings.
    for (const PeakBar& bar : {PeakBar{179, fallL, holdL, "L"}, PeakBar{199, fallR, holdR, "R"}}) {
        p.fillRect(QRect(bar.x - 1, 14, 16, span), Qt::black);
        const double v = bar.level;
        if (std::isfinite(v) && v > -40) {
            // Yellow is the last 6 dB below the limit. With a limit of -1, a peak of -3 is green
            // up to -7 and yellow from there.
            if (std::min(P - 6, v) > -40)
                segment(bar.x, 14, yt(-40), yt(std::min(P - 6, v)), kBarGreen);
            if (std::min(P, v) > P - 6)
                segment(bar.x, 14, yt(P - 6), yt(std::min(P, v)), kBarYellow);
            if (v > P)
                segment(bar.x, 14, yt(P), yt(v), kBarRed);
        }
        if (std::isfinite(bar.hold) && bar.hold > -40)
            p.fillRect(QRect(bar.x, yt(bar.hold) - 1, 14, 2), Qt::white);
        p.setPen(kLabel);
        p.drawText(QRect(bar.x - 1, bottom + 4, 16, 14), Qt::AlignCenter, QString::fromLatin1(bar.letter));
    }
    p.setPen(dashed(kLevelRed));
    p.drawLine(176, yt(P), 215, yt(P));
    p.setPen(kScaleText);
    p.drawText(QRect(168, 0, 72, 12), Qt::AlignCenter, QStringLiteral("dBTP"));
}

LoudnessHistory::LoudnessHistory(QWidget* parent) : QWidget(parent), integrated(kNoLevel)
{
    setObjectName(QStringLiteral("loudnessHistory"));
    setMinimumHeight(150);
}

LoudnessHistory::~LoudnessHistory() = default;

void LoudnessHistory::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    // The margins hold the labels: 40 pixels on the left and 10 on the right, 8 above and 18
    // below.
    const QRect R(40, 8, width() - 50, height() - 26);
    // A widget smaller than its margins has no plot area, and the width is a divisor further down.
    if (R.width() <= 0 || R.height() <= 0)
        return;
    const MeterScale scale = meterScale(config);
    const double T = config.target, K = config.tolerance;
    // The shown time in seconds: 5 minutes give 300. It must be above 0, since the time marks
    // divide by it.
    const double S = config.historyMin * 60.0;
    const QColor grid(0x20, 0x27, 0x2E);
    auto yh = [&](double v) {
        const double c = std::clamp((v - scale.lo) / (scale.hi - scale.lo), 0.0, 1.0);
        return R.bottom() - R.height() * c;
    };
    p.fillRect(rect(), kBackground);
    p.fillRect(R, Qt::black);
    p.fillRect(QRectF(R.left(), yh(T + K), R.width(), yh(T - K) - yh(T + K)), QColor(47, 194, 79, 50));
    for (double m = scale.lo; m <= scale.hi + 1e-6; m += scale.step) {
        p.setPen(grid);
        p.drawLine(QPointF(R.left(), yh(m)), QPointF(R.right(), yh(m)));
        p.setPen(kScaleText);
        p.drawText(QRectF(0, yh(m) - 7, 36, 14), Qt::AlignRight | Qt::AlignVCenter, formatLevel(m, 0));
    }
    // Longer spans get wider steps to keep the labels apart: 300 seconds are marked every 60, an
    // hour every 600.
    const double interval = S <= 60 ? 10 : S <= 300 ? 60 : S <= 900 ? 180 : S <= 1800 ? 300 : 600;
    for (double t = 0; t <= S + 1e-6; t += interval) {
        // Now is at the right edge and time runs back to the left.
        const double x = R.right() - R.width() * t / S;
        p.setPen(grid);
        p.drawLine(QPointF(x, R.top()), QPointF(x, R.bottom()));
        p.setPen(kScaleText);
        const int whole = int(t);
        const QString label = t == 0 ? QStringLiteral("now")
                                     : QStringLiteral("\u2212%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QChar('0'));
        p.drawText(QRectF(x - 30, R.bottom() + 3, 60, 14), Qt::AlignCenter, label);
    }
    p.setPen(dashed(Qt::white));
    p.drawLine(QPointF(R.left(), yh(T)), QPointF(R.right(), yh(T)));
    // Signed, because the index worked out below goes below zero where there is no history yet.
    const auto n = long(samples.size());
    if (n > 0) {
        // Samples for each pixel column, at ten samples a second: 300 seconds over 600 pixels give
        // 5. The samples must be oldest first, as the last one lands in the right-hand column.
        const double q = S * 10 / R.width();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(74, 144, 200, 120));
        QPainterPath shortTerm;
        bool broken = true;
        for (int i = 0; i < R.width(); ++i) {
            const double x = R.left() + i;
            // Counts back from the newest sample. With 3000 samples, 600 columns and 5 a column,
            // the last column covers 2995 to 2999 and the one before it 2990 to 2994, with no gap
            // or overlap.
            const long last = n - 1 - long(std::floor((R.width() - 1 - i) * q));
            if (last < 0)
                continue;
            // With less than one sample a column the start could pass `last`; the minimum keeps
            // one sample, so neighbouring columns then repeat it.
            const long first = std::max(0L, std::min(n - long(std::floor((R.width() - i) * q)), last));
            double lowest = std::numeric_limits<double>::infinity(), highest = kNoLevel;
            for (long k = first; k <= last; ++k) {
                const double m = samples[std::size_t(k)].momentary;
                if (std::isfinite(m)) {
                    lowest = std::min(lowest, m);
                    highest = std::max(highest, m);
                }
            }
            // If no sample in the column had a value, `highest` is still minus infinity and the
            // column stays empty.
            if (std::isfinite(highest) && highest > scale.lo)
                p.drawLine(QPointF(x, yh(lowest)), QPointF(x, yh(highest)));
            // The curve takes just the newest sample of the column, unlike the momentary range.
            const double s = samples[std::size_t(last)].shortTerm;
            if (std::isfinite(s) && s > -70) {
                // After a gap the curve starts afresh, so no line is drawn across the time without
                // a value.
                if (broken)
                    shortTerm.moveTo(x, yh(s));
                else
                    shortTerm.lineTo(x, yh(s));
                broken = false;
            } else {
                broken = true;
            }
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(dashed(QColor(0xF2, 0xC2, 0x30), Qt::SolidLine, 2));
        // Without a brush the path is only stroked; a brush would fill the area under the curve.
        p.setBrush(Qt::NoBrush);
        p.drawPath(shortTerm);
    }
    if (std::isfinite(integrated) && integrated > scale.lo) {
        const QColor colour(0x9B, 0xE3, 0xA9);
        p.setPen(dashed(colour, Qt::DotLine));
        p.drawLine(QPointF(R.left(), yh(integrated)), QPointF(R.right(), yh(integrated)));
        p.drawText(QRectF(R.left() + 4, yh(integrated) - 14, 120, 12), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("I ") + formatLevel(integrated, 1));
    }
    p.setPen(kScaleText);
    p.drawText(QRectF(R.right() - 220, R.top() + 2, 216, 12), Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
               QStringLiteral("Short-term (yellow) \u00B7 Momentary range (blue)"));
}

}  // namespace kvn::insight
