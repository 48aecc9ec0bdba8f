// The Audio Visualizer's picture: the seven styles drawn from an analyser's
// state inside the placement area of a 1920 x 1080 design space.
#include "sources/generated/picture_cache.h"
#include "sources/generated/visualizer.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvn::gen {
namespace {

constexpr std::size_t kRing = VizAnalyser::kRing;

// What every style reads, taken once per picture.
struct Look {
    QRectF area;
    QColor c1, c2, peakColour;
    bool gradient, showPeaks, rounded;
    // The gap is the share of each band's slot left empty, 0 to 0.9, and the line width is in
    // design units, at least 1.
    double gap, lineWidth;
};

Look lookOf(const Params& params)
{
    Look look;
    // Width and height are held to at least 16 units, so a zero or negative setting still leaves
    // an area to divide up. The position is not limited, so the area may reach outside the
    // picture.
    look.area = QRectF(paramNumber(params, "x", 160), paramNumber(params, "y", 290),
                       std::max(paramNumber(params, "w", 1600), 16.0), std::max(paramNumber(params, "h", 500), 16.0));
    look.c1 = paramColour(params, "colour1", QColor(0x00, 0xE5, 0xFF));
    look.c2 = paramColour(params, "colour2", QColor(0x7C, 0x4D, 0xFF));
    look.peakColour = paramColour(params, "peakColour", Qt::white);
    look.gradient = paramBool(params, "gradient", true);
    look.showPeaks = paramBool(params, "peaks", true);
    look.rounded = paramBool(params, "rounded", true);
    look.gap = std::clamp(paramNumber(params, "gap", 0.25), 0.0, 0.9);
    look.lineWidth = std::max(paramNumber(params, "lineWidth", 4), 1.0);
    return look;
}

// Replaces the colour's alpha instead of scaling it, so a colour the user made transparent becomes
// visible at the given alpha. The copy passed by value leaves the caller's colour as it was.
QColor tinted(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

void drawOneBar(QPainter& p, const QRectF& bar, double radius)
{
    if (radius > 0) {
        // Half the height caps the radius, so the corners of a short bar stay circular: a bar 20
        // wide and 2 high gets radius 1, not 10.
        const double r = std::min(bar.height() / 2, radius);
        p.drawRoundedRect(bar, r, r);
    } else {
        p.drawRect(bar);
    }
}

// Draws one bar per band, rising from the bottom edge or, mirrored, growing both ways from the
// centre line. Levels are fractions of the area's height, and bandPeaks must hold an entry for
// each band.
void drawBars(const VizAnalyser& a, QPainter& p, const Look& look, bool mirrored)
{
    const QRectF& area = look.area;
    const std::size_t n = a.bands.size();
    // An area 1600 wide with 64 bands gives slots of 25; a gap of 0.25 then leaves bars 18.75
    // wide, set in by 3.125. With no bands the divisor becomes 1 and neither loop runs.
    const double slot = area.width() / double(std::max<std::size_t>(n, 1));
    // Where a slot is narrower than 1 unit the bar keeps that width, the offset turns negative,
    // and the bar overlaps its neighbours while staying centred on its slot.
    const double barWidth = std::max((1 - look.gap) * slot, 1.0);
    const double offset = (slot - barWidth) / 2;
    p.setPen(Qt::NoPen);
    if (!look.gradient) {
        p.setBrush(look.c1);
    } else if (!mirrored) {
        // The gradient spans the whole area, not each bar, so a colour stands for a level: a low
        // bar shows only shades near the first colour.
        QLinearGradient g(0, area.bottom(), 0, area.top());
        g.setColorAt(0, look.c1);
        g.setColorAt(1, look.c2);
        p.setBrush(g);
    } else {
        QLinearGradient g(0, area.top(), 0, area.bottom());
        g.setColorAt(0, look.c2);
        g.setColorAt(0.5, look.c1);
        g.setColorAt(1, look.c2);
        p.setBrush(g);
    }
    const double radius = look.rounded ? barWidth / 2 : 0;
    const double half = area.height() / 2;
    const double cy = area.center().y();
    for (std::size_t i = 0; i < n; ++i) {
        const double x = area.left() + double(i) * slot + offset;
        if (mirrored) {
            // A silent band keeps a half-length of half the bar's width, which shows as a dot when
            // rounded and as a square otherwise.
            const double k = std::max(a.bands[i] * half, barWidth / 2);
            drawOneBar(p, QRectF(x, cy - k, barWidth, 2 * k), radius);
        } else {
            const double h = std::max(area.height() * a.bands[i], 2.0);
            drawOneBar(p, QRectF(x, area.bottom() - h, barWidth, h), radius);
        }
    }
    if (!look.showPeaks)
        return;
    // The caps rely on the pen still being off from the bars above; only the brush changes.
    p.setBrush(look.peakColour);
    const double cap = std::max(area.height() * 0.012, 2.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double peak = a.bandPeaks[i];
        // Written as a negated comparison, so that a NaN peak is skipped along with the
        // near-silent ones.
        if (!(peak > 0.01))
            continue;
        const double x = area.left() + double(i) * slot + offset;
        if (mirrored) {
            p.drawRect(QRectF(x, cy - peak * half - cap, barWidth, cap));
            p.drawRect(QRectF(x, cy + peak * half, barWidth, cap));
        } else {
            // The cap floats 0.8 of its own height above the peak level. In an area 500 high the
            // cap is 6 high and spans 4.8 to 10.8 above the level, so at a full peak it lies above
            // the area's top edge.
            p.drawRect(QRectF(x, area.bottom() - area.height() * peak - 1.8 * cap, barWidth, cap));
        }
    }
}

void drawLineSpectrum(const VizAnalyser& a, QPainter& p, const Look& look)
{
    const QRectF& area = look.area;
    const std::size_t n = a.bands.size();
    if (n == 0)
        return;
    // Band i sits at the centre of its slot, so the curve starts and ends half a slot inside the
    // area's edges.
    const auto pointAt = [&](std::size_t i, float value) {
        return QPointF(area.left() + area.width() * (double(i) + 0.5) / double(n), area.bottom() - area.height() * value);
    };
    QPainterPath curve(pointAt(0, a.bands[0]));
    for (std::size_t i = 1; i < n; ++i) {
        const QPointF previous = pointAt(i - 1, a.bands[i - 1]);
        // Each band's point is the control point and the midpoint towards the next band is the
        // end, so neighbouring pieces meet without a corner. The curve therefore passes through
        // midpoints, not through the levels themselves: a lone band at 1 between bands at 0 is
        // drawn only 0.75 high.
        curve.quadTo(previous, (previous + pointAt(i, a.bands[i])) / 2);
    }
    // The last piece ended at a midpoint; this carries the curve on to the last band's own level.
    curve.lineTo(pointAt(n - 1, a.bands[n - 1]));

    QPainterPath fill = curve;
    // The outline drops to the bottom edge straight below the last and first points. It is a copy,
    // so the stroke drawn later does not follow these closing sides.
    fill.lineTo(pointAt(n - 1, 0).x(), area.bottom());
    fill.lineTo(pointAt(0, 0).x(), area.bottom());
    fill.closeSubpath();
    QLinearGradient fillGradient(0, area.top(), 0, area.bottom());
    fillGradient.setColorAt(0, tinted(look.gradient ? look.c2 : look.c1, 150));
    fillGradient.setColorAt(1, tinted(look.c1, 25));
    p.fillPath(fill, fillGradient);

    QLinearGradient lineGradient(0, area.bottom(), 0, area.top());
    lineGradient.setColorAt(0, look.c1);
    // Without the gradient setting both stops hold the same colour, so one pen serves both cases.
    lineGradient.setColorAt(1, look.gradient ? look.c2 : look.c1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(lineGradient), look.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve);

    if (!look.showPeaks)
        return;
    QPolygonF peaks;
    for (std::size_t i = 0; i < n; ++i)
        peaks << pointAt(i, a.bandPeaks[i]);
    p.setPen(QPen(tinted(look.peakColour, 140), std::max(look.lineWidth / 2, 1.0), Qt::DotLine, Qt::SquareCap,
                  Qt::BevelJoin));
    p.drawPolyline(peaks);
}

// The oldest of the newest 4096 frames where the channel sum rises through
// zero, so a steady tone stands still from picture to picture.
std::size_t triggerStart(const VizAnalyser& a)
{
    // The ring length is added before subtracting to keep the unsigned sum from passing below
    // zero: with writePos at 1000 the base is 13288.
    const std::size_t base = (a.writePos + kRing - 4096) % kRing;
    // Only the first half is searched, because a trace reads on from the start found. The latest
    // start is 2047 frames in and the last sample read lies 2046 further, at 4093, still inside
    // the newest 4096. Silence has no rising crossing and falls back to the base.
    for (std::size_t i = 0; i < 2048; ++i) {
        const std::size_t j = (base + i) % kRing;
        const std::size_t next = (j + 1) % kRing;
        if (a.left[j] + a.right[j] <= 0 && a.left[next] + a.right[next] > 0)
            return j;
    }
    return base;
}

// Holds references to the caller's objects, so it must not outlive the drawing call. Both stereo
// traces share one start, which keeps them aligned in time.
struct Scope {
    const VizAnalyser& analyser;
    QPainter& painter;
    const QRectF& area;
    double gain;
    std::size_t start;
    double lineWidth;
};

// Plots every second of 2048 frames as one polyline. Channel 0 is left, 1 is right, and any other
// value is the mean of both.
void drawScopeTrace(const Scope& s, int channel, const QColor& colour, double centreY, double amplitude)
{
    QPolygonF trace;
    trace.reserve(1024);
    for (std::size_t k = 0; k < 2048; k += 2) {
        const std::size_t slot = (s.start + k) % kRing;
        const float sample = channel == 0   ? s.analyser.left[slot]
                             : channel == 1 ? s.analyser.right[slot]
                                            : (s.analyser.left[slot] + s.analyser.right[slot]) / 2;
        // The gain may lift samples past full scale; clamping keeps the trace within its amplitude
        // around the centre line.
        const double v = std::clamp(sample * s.gain, -1.0, 1.0);
        trace << QPointF(s.area.left() + s.area.width() * double(k) / 2048, centreY - amplitude * v);
    }
    s.painter.setBrush(Qt::NoBrush);
    // A faint stroke three times as wide goes down first, then the solid line over it, which gives
    // the trace a glow.
    s.painter.setPen(QPen(tinted(colour, 60), 3 * s.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    s.painter.drawPolyline(trace);
    s.painter.setPen(QPen(colour, s.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    s.painter.drawPolyline(trace);
}

void drawOscilloscope(const VizAnalyser& a, QPainter& p, const Look& look, const Params& params)
{
    const QRectF& area = look.area;
    const std::string channel = paramText(params, "channel", "Mix");
    // The gain is in decibels of amplitude: 20 becomes a factor of 10, and -20 a factor of 0.1.
    // The trigger follows the sum of both channels even when only one is shown.
    const Scope scope{a, p, area, std::pow(10.0, paramNumber(params, "gain", 0) / 20), triggerStart(a), look.lineWidth};
    const QPen guide(tinted(look.c1, 50), 1);
    if (channel == "Stereo") {
        const double top = area.top() + 0.25 * area.height();
        const double bottom = area.top() + 0.75 * area.height();
        p.setPen(guide);
        p.drawLine(QPointF(area.left(), top), QPointF(area.right(), top));
        p.drawLine(QPointF(area.left(), bottom), QPointF(area.right(), bottom));
        // An amplitude of 0.24 around the quarter lines keeps the traces apart: the upper spans
        // 0.01 to 0.49 of the height, the lower 0.51 to 0.99.
        drawScopeTrace(scope, 0, look.c1, top, 0.24 * area.height());
        drawScopeTrace(scope, 1, look.gradient ? look.c2 : look.c1, bottom, 0.24 * area.height());
        return;
    }
    const double cy = area.center().y();
    p.setPen(guide);
    p.drawLine(QPointF(area.left(), cy), QPointF(area.right(), cy));
    // Any channel name other than Left, Right or Stereo draws the mix.
    drawScopeTrace(scope, channel == "Left" ? 0 : channel == "Right" ? 1 : 2, look.c1, cy, 0.48 * area.height());
}

// Mixes each component, alpha included, in a straight line: 0 gives the first colour, 1 the
// second. The fraction must stay within 0 to 1 for the result to be a valid colour.
QColor blendTowards(const QColor& from, const QColor& to, double v)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * v),
                            float(from.greenF() + (to.greenF() - from.greenF()) * v),
                            float(from.blueF() + (to.blueF() - from.blueF()) * v),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * v));
}

void drawCircular(const VizAnalyser& a, QPainter& p, const Look& look, const Params& params)
{
    const QRectF& area = look.area;
    const std::size_t n = a.bands.size();
    const QPointF centre = area.center();
    // The radii add up to R: bars start at 0.46 R, grow by up to 0.52 R, and the peak mark's outer
    // edge lies 0.02 R further out. An area of 1600 x 500 gives R 250, bars from 115 to 245 and
    // marks up to 250.
    const double R = std::min(area.width(), area.height()) / 2;
    const double inner = 0.46 * R;
    const double barMax = 0.52 * R;
    // The lowest eighth of the bands, at least one, drives the pulse. It enlarges the image and
    // ring by up to 6 percent, while the bars keep their fixed inner radius.
    const std::size_t m = std::max<std::size_t>(n / 8, 1);
    double bass = 0;
    for (std::size_t i = 0; i < std::min(m, n); ++i)
        bass += a.bands[i];
    const double pulse = 1 + 0.06 * (bass / double(m));

    const QImage image = loadCachedPicture(QString::fromStdString(paramText(params, "image", "")));
    if (!image.isNull()) {
        p.save();
        const double clipRadius = 0.92 * inner * pulse;
        QPainterPath circle;
        circle.addEllipse(centre, clipRadius, clipRadius);
        // Replaces whatever clip the painter had; the restore below brings the earlier one back.
        p.setClipPath(circle, Qt::ReplaceClip);
        const double side = 2 * inner * pulse;
        // Expanding makes the shorter side match the circle and lets the clip cut the longer one:
        // with a side of 230, an image of 400 x 200 is drawn at 460 x 230.
        const QSizeF size = QSizeF(image.size()).scaled(side, side, Qt::KeepAspectRatioByExpanding);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()),
                    image);
        p.restore();
    }
    const double ringWidth = std::max(0.012 * R, 2.0);
    p.setPen(QPen(look.c1, ringWidth));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 0.95 * inner * pulse, 0.95 * inner * pulse);

    const std::size_t count = 2 * n;
    // With no bands the image and ring still appear; leaving here avoids dividing by zero below.
    if (count == 0)
        return;
    const double barWidth = std::max(2 * std::numbers::pi * inner / double(count) * (1 - look.gap), 1.0);
    const double minLength = 0.6 * barWidth;
    for (std::size_t j = 0; j < count; ++j) {
        // Each band appears twice, mirrored about the vertical axis. With 64 bands, bars 0 and 127
        // show band 0 beside the top, and bars 63 and 64 show band 63 at the bottom.
        const std::size_t band = j < n ? j : count - 1 - j;
        const double v = a.bands[band];
        // Each bar is drawn pointing up in its own rotated frame; without the save and restore the
        // rotations would add up from bar to bar.
        p.save();
        p.translate(centre);
        p.rotate((double(j) + 0.5) * 360.0 / double(count));
        const double length = std::max(v * barMax, minLength);
        p.setPen(Qt::NoPen);
        p.setBrush(look.gradient ? blendTowards(look.c1, look.c2, v) : look.c1);
        const QRectF bar(-barWidth / 2, -(length + inner), barWidth, length);
        if (look.rounded)
            p.drawRoundedRect(bar, barWidth / 2, barWidth / 2);
        else
            p.drawRect(bar);
        const double peak = a.bandPeaks[band];
        if (look.showPeaks && peak > 0.01) {
            p.setBrush(look.peakColour);
            // Taking the longer of peak and bar keeps the mark outside a bar that is drawn at its
            // minimum length.
            p.drawRect(QRectF(-barWidth / 2, -(std::max(peak * barMax, length) + inner + 0.02 * R), barWidth, ringWidth));
        }
        p.restore();
    }
}

void drawVuMeters(const VizAnalyser& a, QPainter& p, const Look& look, const Params& params)
{
    const QRectF& area = look.area;
    // The lower limit of 10 keeps the divisions below valid. The scale marks line up with the
    // levels only if the analyser measured with the same range.
    const double range = std::max(paramNumber(params, "range", 60), 10.0);
    const double meterWidth = std::min(0.22 * area.height(), 0.3 * area.width());
    const double spacing = meterWidth / 2;
    const double x0 = area.center().x() - (2 * meterWidth + spacing) / 2;
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(std::max(int(0.04 * area.height()), 8));
    font.setWeight(QFont::Bold);
    p.setFont(font);
    const QColor label = tinted(look.c1, 170);

    // Ranges up to 60 dB are marked every 6 dB, wider ones every 10: a range of 60 gives 0 to -60
    // in eleven marks, and 90 gives ten.
    const int step = range > 60 ? 10 : 6;
    for (int d = 0; d >= -range; d -= step) {
        const double y = area.bottom() - area.height() * (d + range) / range;
        p.setPen(QPen(label, 1));
        p.drawLine(QPointF(x0 - 0.25 * meterWidth, y), QPointF(x0 - 0.08 * meterWidth, y));
        p.drawText(QRectF(x0 - 1.3 * meterWidth, y - 20, meterWidth, 40), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(d));
    }

    QLinearGradient level(0, area.bottom(), 0, area.top());
    if (look.gradient) {
        level.setColorAt(0, look.c1);
        level.setColorAt(1, look.c2);
    } else {
        const QColor green(0x2E, 0xCC, 0x40), yellow(0xFF, 0xDC, 0x00), red(0xFF, 0x41, 0x36);
        level.setColorAt(0, green);
        // Green holds up to -18 dB, turns to yellow at -9 and to red from -3; for a range of 60
        // those stops are 0.7, 0.85 and 0.95. The clamp matters for short ranges, since a gradient
        // stop must lie in 0 to 1: at a range of 10 the first would be -0.8.
        level.setColorAt(std::clamp((range - 18) / range, 0.0, 1.0), green);
        level.setColorAt(std::clamp((range - 9) / range, 0.0, 1.0), yellow);
        level.setColorAt(std::clamp((range - 3) / range, 0.0, 1.0), red);
        level.setColorAt(1, red);
    }
    const struct {
        double vu, peak, hold;
        const char* name;
    } meters[] = {{a.vuLeft, a.peakLeft, a.holdLeft, "L"}, {a.vuRight, a.peakRight, a.holdRight, "R"}};
    for (int i = 0; i < 2; ++i) {
        const auto& m = meters[i];
        const double x = x0 + i * (meterWidth + spacing);
        const double cr = look.rounded ? 0.12 * meterWidth : 0;
        // Set again for each meter, because the channel name at the end of the loop body switches
        // the pen on.
        p.setPen(Qt::NoPen);
        p.setBrush(tinted(look.c1, 35));
        p.drawRoundedRect(QRectF(x, area.top(), meterWidth, area.height()), cr, cr);
        // The peak level is drawn faintly behind the solid vu level. Opacity must return to 1
        // before the latter, or everything drawn afterwards would be faded too.
        p.setOpacity(0.45);
        p.setBrush(level);
        p.drawRoundedRect(QRectF(x, area.bottom() - area.height() * m.peak, meterWidth, area.height() * m.peak), cr, cr);
        p.setOpacity(1);
        p.drawRoundedRect(QRectF(x, area.bottom() - area.height() * m.vu, meterWidth, area.height() * m.vu), cr, cr);
        if (look.showPeaks && m.hold > 0.01) {
            p.setBrush(look.peakColour);
            p.drawRect(QRectF(x, area.bottom() - area.height() * m.hold - 3, meterWidth,
                              std::max(0.008 * area.height(), 3.0)));
        }
        p.setPen(label);
        p.drawText(QRectF(x, area.bottom() + 4, meterWidth, 0.08 * area.height()), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromLatin1(m.name));
    }
}

void drawSpectrogram(const VizAnalyser& a, QPainter& p, const Look& look)
{
    if (a.spectrogram.isNull())
        return;
    const QRectF& area = look.area;
    const int w = a.spectrogram.width(), h = a.spectrogram.height(), c = a.column;
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The picture is a ring of columns, so it is drawn in two parts to run from oldest to newest:
    // from the column written next to the end, then from 0 up to it. With 512 columns, column 128
    // and an area 1600 wide, the first part takes 1200 units and the second 400.
    const double w1 = double(w - c) / w * area.width();
    p.drawImage(QRectF(area.left(), area.top(), w1, area.height()), a.spectrogram, QRectF(c, 0, w - c, h));
    p.drawImage(QRectF(area.left() + w1, area.top(), area.width() - w1, area.height()), a.spectrogram,
                QRectF(0, 0, c, h));
}

}  // namespace

// The scale and render hints set here stay on the painter after the call.
void drawVisualizer(const VizAnalyser& analyser, QPainter& painter, int width, int height, const Params& params)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Everything after this uses design units. The two axes scale separately, so a picture that is
    // not 16:9 stretches circles into ellipses.
    painter.scale(width / 1920.0, height / 1080.0);
    const QColor background = paramColour(params, "background", QColor(0, 0, 0, 0));
    if (background.alpha() > 0)
        painter.fillRect(QRectF(0, 0, 1920, 1080), background);
    const Look look = lookOf(params);
    // Names must match exactly; an unknown style leaves just the background.
    const std::string style = paramText(params, "style", "Spectrum Bars");
    if (style == "Spectrum Bars" || style == "Mirrored Bars")
        drawBars(analyser, painter, look, style == "Mirrored Bars");
    else if (style == "Line Spectrum")
        drawLineSpectrum(analyser, painter, look);
    else if (style == "Oscilloscope")
        drawOscilloscope(analyser, painter, look, params);
    else if (style == "Circular Spectrum")
        drawCircular(analyser, painter, look, params);
    else if (style == "VU Meters")
        drawVuMeters(analyser, painter, look, params);
    else if (style == "Spectrogram")
        drawSpectrogram(analyser, painter, look);
}

}  // namespace kvn::gen
