// The three passes of a teleprompter frame, in pixels of the frame scaled
// from a 1080-line design by the layout's scale.
#include "production/presenter/prompt_draw.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kvn::presenter {

namespace {

// Paints a teleprompter frame in layers: backdrop and reading band, then the text, then dimming,
// band edges, arrows and countdown. drawPrompter sets up the mirroring, finds which lines are
// visible and runs the three passes in that order, while a caller can also run the passes one by
// one. The passes share the geometry of readingLine, which keeps the band, its edges and the
// current text line together. Colours come from the parameters as text, with a fixed fallback for
// each that does not parse.
QColor colourOr(const std::string& text, const QColor& fallback)
{
    const QColor colour = QColor::fromString(QString::fromStdString(text));
    return colour.isValid() ? colour : fallback;
}

QColor withOpacity(QColor colour, double opacity)
{
    // Multiplies the colour's own alpha and does not replace it: a half-transparent marker at 0.14
    // ends at 0.07.
    colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * colour.alphaF()));
    return colour;
}

struct Colours {
    QColor text;
    QColor background;
    QColor marker;
    QColor heading;
};

Colours coloursOf(const PrompterParams& p)
{
    return {colourOr(p.textColour, Qt::white), colourOr(p.bgColour, Qt::black),
            colourOr(p.markerColour, QColor(0xFF, 0xD8, 0x00)), colourOr(p.headingColour, QColor(0x00, 0xB4, 0xFF))};
}

const QString kEndLabel = QStringLiteral("\u25A0  END  \u25A0");

void drawEndMarker(QPainter& painter, const PrompterParams& p, const PLayout& l, const QColor& colour, double top)
{
    const double s = l.scale;
    const QFont font = prompterFont(p, 0.7 * usableSize(p) * s, true);
    const double a = QFontMetricsF(font).horizontalAdvance(kEndLabel);
    // The pen is 3 design pixels wide but at least 1 real pixel, so the rules stay visible in
    // small frames.
    QPen pen(colour, std::max(3 * s, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    const double m = l.margin;
    const double centre = m + l.textWidth / 2.0;
    const double y = top + l.lineHeight / 2;
    // Two rules run from the text's edges towards the label and leave a gap of 24 design pixels on
    // both sides of it.
    painter.drawLine(QPointF(m, y), QPointF(centre - a / 2 - 24 * s, y));
    painter.drawLine(QPointF(centre + a / 2 + 24 * s, y), QPointF(m + l.textWidth, y));
    painter.setFont(font);
    // The box is 8 pixels wider than the measured label, so that rounding of the width does not
    // cut it.
    painter.drawText(QRectF(centre - a / 2 - 4, top, a + 8, l.lineHeight), Qt::AlignCenter, kEndLabel);
}

void drawCountdown(QPainter& painter, int width, int height, const PrompterParams& p, const QColor& marker,
                   double countdownMs)
{
    painter.fillRect(QRectF(0, 0, width, height), QColor(0, 0, 0, 150));
    // Rounds up to the seconds still to go: 2001 ms shows 3 and 2000 ms shows 2. The tiny
    // subtraction keeps a rounding error just above a whole second from showing the next number.
    const int n = int(std::ceil(countdownMs / 1000 - 1e-6));
    // The part of the current second that is left: 2250 ms gives 0.25, a quarter ring. A whole
    // second gives 0 and is drawn as a full ring, the start of its second.
    double f = std::fmod(countdownMs, 1000.0) / 1000;
    if (f == 0)
        f = 1;
    const double r = 0.2 * height;
    const QRectF circle(width / 2.0 - r, height / 2.0 - r, 2 * r, 2 * r);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 0.08 * r, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(0, 0, 0, 120));
    painter.drawEllipse(circle);
    painter.setPen(QPen(marker, 0.08 * r, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree from three o'clock, so 90 * 16 starts the arc at
    // the top. A quarter left spans 1440.
    painter.drawArc(circle, 90 * 16, int(std::lround(f * 360 * 16)));
    QFont font(QString::fromStdString(p.font.empty() ? std::string("Arial") : p.font));
    font.setPixelSize(std::max(8, int(1.1 * r)));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, QString::number(n));
}

}  // namespace

ReadingLine readingLine(const PrompterParams& params, const PLayout& layout, int frameHeight)
{
    // The marker position is a percentage of the frame height held within 5 to 95, so the line
    // cannot leave the frame: 33 in 1080 pixels gives 356.4. The band is at least a fifth of a
    // text line high.
    return {frameHeight * std::clamp(finiteOr(params.markerPos, 33), 5.0, 95.0) / 100,
            std::max(finiteOr(params.markerHeight, 1.2), 0.2) * layout.lineHeight};
}

double firstLineTop(const PrompterParams& params, const PLayout& layout, int frameHeight, double pos)
{
    return readingLine(params, layout, frameHeight).centre - layout.lineHeight / 2 - layout.lineHeight * pos;
}

void backgroundPass(QPainter& painter, int width, int height, const PrompterParams& p, const PLayout& l)
{
    const Colours colours = coloursOf(p);
    const double opacity = std::clamp(finiteOr(p.bgOpacity, 100), 0.0, 100.0) / 100;
    // At opacity 0 nothing is filled, and what the painter's target already holds stays.
    if (opacity > 0)
        painter.fillRect(QRectF(0, 0, width, height), withOpacity(colours.background, opacity));
    if (p.marker) {
        const ReadingLine line = readingLine(p, l, height);
        painter.fillRect(QRectF(0, line.centre - line.height / 2, width, line.height),
                         withOpacity(colours.marker, 0.14));
    }
}

void textPass(QPainter& painter, const PrompterParams& p, const PLayout& l, int first, int end, double yFirst)
{
    const Colours colours = coloursOf(p);
    const double s = l.scale;
    const QFont body = prompterFont(p, usableSize(p) * s, false);
    const QFont heading = prompterFont(p, usableSize(p) * s, true);
    const QFontMetricsF bodyMetrics(body);
    const QFontMetricsF headingMetrics(heading);
    const bool centred = p.align == "Center";
    const double m = l.margin;
    const double tw = l.textWidth;
    // `yFirst` is taken as the top of the line after this clamp, so a caller has to limit `first`
    // before working out `yFirst`, as drawPrompter does.
    first = std::max(first, 0);
    end = std::min(end, int(l.lines.size()));
    for (int k = first; k < end; ++k) {
        const PLine& line = l.lines[std::size_t(k)];
        const double top = yFirst + (k - first) * l.lineHeight;
        // Centres the body font in the line: with a line of 100, a font height of 80 and an ascent
        // of 60 the baseline is 70 below the top. Headings use the same baseline, so both kinds
        // sit alike.
        const double baseline = top + (l.lineHeight - bodyMetrics.height()) / 2 + l.ascent;
        switch (line.kind) {
        case ParagraphKind::Body:
            painter.setFont(body);
            painter.setPen(colours.text);
            painter.drawText(QPointF(centred ? m + (tw - bodyMetrics.horizontalAdvance(line.text)) / 2 : m, baseline),
                             line.text);
            break;
        case ParagraphKind::Heading: {
            // The band starts 22 design pixels left of the margin and ends at the text's right
            // edge, with 8% of the line free above and below, so the bands of adjacent headings do
            // not touch.
            const QRectF band(m - 22 * s, top + 0.08 * l.lineHeight, tw + 22 * s, 0.84 * l.lineHeight);
            painter.fillRect(band, withOpacity(colours.heading, 0.18));
            painter.fillRect(QRectF(band.x(), band.y(), 8 * s, band.height()), colours.heading);
            painter.setFont(heading);
            painter.setPen(colours.heading);
            const double x = centred ? m + (tw - headingMetrics.horizontalAdvance(line.text)) / 2 : m + 6 * s;
            painter.drawText(QPointF(x, baseline), line.text);
            break;
        }
        case ParagraphKind::End:
            drawEndMarker(painter, p, l, colours.marker, top);
            break;
        case ParagraphKind::Blank:
            break;
        }
    }
}

void overlayPass(QPainter& painter, int width, int height, const PrompterParams& p, const PLayout& l,
                 double countdownMs)
{
    const Colours colours = coloursOf(p);
    const ReadingLine line = readingLine(p, l, height);
    const double c = line.centre;
    const double h = line.height;
    if (p.marker && p.dimOutside) {
        // This is laid over the finished text, so it fades the lines outside the band towards the
        // background colour. With a nearly clear backdrop (1% or less) it is weaker.
        const QColor dim = withOpacity(colours.background, finiteOr(p.bgOpacity, 100) > 1 ? 0.45 : 0.3);
        painter.fillRect(QRectF(0, 0, width, c - h / 2), dim);
        painter.fillRect(QRectF(0, c + h / 2, width, height - c - h / 2), dim);
    }
    if (p.marker) {
        const double s = l.scale;
        const double e = std::max(2 * s, 1.0);
        const QColor edge = withOpacity(colours.marker, 0.55);
        // Both edges lie inside the band: the lower one starts its own thickness above the band's
        // end.
        painter.fillRect(QRectF(0, c - h / 2, width, e), edge);
        painter.fillRect(QRectF(0, c + h / 2 - e, width, e), edge);
        const double m = l.margin;
        // The arrow grows with the line height but is limited by the margin. The inner max keeps
        // the upper limit from falling below 10, which std::clamp requires.
        const double a = std::clamp(0.42 * l.lineHeight, 10.0, std::max(10.0, 0.8 * m + 10));
        // Puts the tip 30 design pixels before the text: margin 100, scale 1 and arrow 42 give 28,
        // with the tip at 70. In a narrow margin the arrow stops 4 pixels from the frame's edge.
        const double x0 = std::max(m - 30 * s - a, 4.0);
        QPainterPath arrows;
        arrows.moveTo(x0, c - 0.6 * a);
        arrows.lineTo(x0 + a, c);
        arrows.lineTo(x0, c + 0.6 * a);
        arrows.closeSubpath();
        // The right arrow is the left one reflected about the frame's middle, pointing inwards.
        arrows.moveTo(width - x0, c - 0.6 * a);
        arrows.lineTo(width - x0 - a, c);
        arrows.lineTo(width - x0, c + 0.6 * a);
        arrows.closeSubpath();
        painter.fillPath(arrows, colours.marker);
    }
    if (countdownMs > 0)
        drawCountdown(painter, width, height, p, colours.marker, countdownMs);
}

void drawPrompter(QPainter& painter, int width, int height, const PrompterParams& params, const PLayout& layout,
                  double pos, double countdownMs)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (params.mirrorH || params.mirrorV) {
        // Moving the origin to the far edge and then flipping the axis sends x to width - x, which
        // keeps the picture inside the frame. It is set before the passes, so band, arrows and
        // countdown are mirrored too.
        painter.translate(params.mirrorH ? width : 0, params.mirrorV ? height : 0);
        painter.scale(params.mirrorH ? -1 : 1, params.mirrorV ? -1 : 1);
    }
    backgroundPass(painter, width, height, params, layout);
    const double y0 = firstLineTop(params, layout, height, pos);
    // Only lines that can show are drawn, with one spare on both sides. With y0 at -250, lines of
    // 100 and a height of 1080, the range is 1 to 14.
    const int first = std::max(0, int(std::floor(-y0 / layout.lineHeight)) - 1);
    const int end = int(std::ceil((height - y0) / layout.lineHeight)) + 1;
    textPass(painter, params, layout, first, end, y0 + first * layout.lineHeight);
    overlayPass(painter, width, height, params, layout, countdownMs);
    painter.restore();
}

}  // namespace kvn::presenter
