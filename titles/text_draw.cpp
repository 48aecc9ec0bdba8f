// Text and ticker drawing of the title context.
#include "titles/draw_ctx.h"
#include "titles/text_style.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kvn::titles {
namespace {

// Sizes follow the font: at 48 pixels a bar is 3 thick, the underline starts 4.8 below the
// baseline and the strike 14.4 above it.
void drawBars(QPainter& p, const TextFont& tf, double left, double baseline, double advance)
{
    const double t = std::max(tf.pixelSize * 0.0625, 1.0);
    if (tf.underline)
        p.fillRect(QRectF(left, baseline + tf.pixelSize * 0.1, advance, t), tf.colour);
    if (tf.strikethrough)
        p.fillRect(QRectF(left, baseline - tf.pixelSize * 0.3, advance, t), tf.colour);
}

struct Line {
    QString text;
    double left = 0;
    double baseline = 0;
    double advance = 0;
};

}  // namespace

void DrawCtx::drawText(const std::string& fieldName, const std::string& text, double x, double y,
                       const TitleTextDefaults& style, double scale, const TextFx& fx)
{
    // Comes before the empty check because buildFont() also records the style in ctx.defaults, so
    // a field without text is recorded too.
    const TextFont tf = buildFont(*this, fieldName, style, scale);
    if (text.empty())
        return;
    const QFontMetricsF fm(tf.font);
    QStringList lines = splitLines(QString::fromStdString(text));
    if (fx.maxWidth > 0)
        lines = wrapLines(lines, fm, fx.maxWidth);
    // Distance between baselines: 40 pixels at spacing 1 give 46. With three lines, vAlign 1 lifts
    // the first by 46, putting the middle one at y; vAlign 3 lifts it by 92, putting the last one
    // there.
    const double L = tf.pixelSize * 1.15 * tf.lineSpacing;
    const int n = int(lines.size());
    if (n > 1 && vAlign == 1)
        y -= (n - 1) * L / 2;
    else if (n > 1 && vAlign == 3)
        y -= (n - 1) * L;
    // Turns y from an anchor into a baseline. With ascent 30 and descent 10, vAlign 1 adds 10 to
    // centre the line on y, 2 adds 30 to hang it below y, and 3 takes off 10 to stand it on y. For
    // other values y is the baseline.
    const double offset = vAlign == 1   ? (fm.ascent() - fm.descent()) / 2
                          : vAlign == 2 ? fm.ascent()
                          : vAlign == 3 ? -fm.descent()
                                        : 0.0;
    std::vector<Line> laid;
    for (int i = 0; i < n; ++i) {
        Line l{lines[i], x, y + i * L + offset, fm.horizontalAdvance(lines[i])};
        if (hAlign == 1)
            l.left = x - l.advance / 2;
        else if (hAlign == 2)
            l.left = x - l.advance;
        laid.push_back(l);
    }
    QPainter& p = *painter;
    if (fx.shadowColour.isValid() && fx.shadowColour.alpha() > 0) {
        QRectF bounds;
        for (const Line& l : laid)
            bounds |= QRectF(l.left, l.baseline - fm.ascent(), std::max(l.advance, 1.0), fm.ascent() + fm.descent());
        bounds.adjust(-fx.outline, -fx.outline, fx.outline, fx.outline);
        const double grow = fx.blur * 1.6 + 2;
        // From here the shadow is in device pixels. A blur of 10 grows the area by 18 on each side
        // to make room for the soft edge.
        QRect area = p.worldTransform().mapRect(bounds).adjusted(-grow, -grow, grow, grow).toAlignedRect();
        const QRect target(0, 0, p.device() ? p.device()->width() : 0, p.device() ? p.device()->height() : 0);
        const int gx = int(std::abs(fx.dx)) + 4, gy = int(std::abs(fx.dy)) + 4;
        // The image is later drawn moved by (dx, dy), so text just outside the target can still
        // cast into it: a dx of 6 keeps 10 pixels on either side.
        area &= target.adjusted(-gx, -gy, gx, gy);
        if (!area.isEmpty()) {
            QImage shadow(area.size(), QImage::Format_ARGB32_Premultiplied);
            shadow.fill(Qt::transparent);
            {
                QPainter sp(&shadow);
                sp.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                // The text's transform applies first and the shift second, which puts the area's
                // top left corner at the image's origin.
                sp.setWorldTransform(p.worldTransform() * QTransform::fromTranslate(-area.x(), -area.y()));
                QColor solid = fx.shadowColour;
                // Opaque, so that outline and fill do not add up where they overlap; the shadow's
                // alpha is applied once, as opacity, when the image is drawn.
                solid.setAlpha(255);
                for (const Line& l : laid) {
                    QPainterPath path;
                    path.addText(QPointF(l.left, l.baseline), tf.font, l.text);
                    if (fx.outline > 0)
                        sp.strokePath(path, QPen(solid, fx.outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                    sp.fillPath(path, solid);
                }
            }
            blurImage(shadow, fx.blur * 0.5);
            p.save();
            // The transform is already in the image and must not apply twice. dx and dy are
            // therefore device pixels at any scale.
            p.resetTransform();
            p.setOpacity(p.opacity() * fx.shadowColour.alphaF());
            p.drawImage(QPointF(area.x() + fx.dx, area.y() + fx.dy), shadow);
            p.restore();
        }
    }
    p.save();
    p.setFont(tf.font);
    for (const Line& l : laid) {
        if (fx.outline > 0) {
            QPainterPath path;
            path.addText(QPointF(l.left, l.baseline), tf.font, l.text);
            // The stroke is centred on the glyph edge and opaque text covers its inner half, so an
            // outline of 6 shows as 3.
            p.strokePath(path, QPen(fx.outlineColour, fx.outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        p.setPen(tf.colour);
        p.drawText(QPointF(l.left, l.baseline), l.text);
    }
    // A second pass, so that no later line's outline covers a bar.
    for (const Line& l : laid)
        drawBars(p, tf, l.left, l.baseline, l.advance);
    p.restore();
}

void DrawCtx::drawTicker(const std::string& fieldName, const std::string& text, double left, double centreY,
                         double width, double speed, double gap, const TitleTextDefaults& style, double scale)
{
    const TextFont tf = buildFont(*this, fieldName, style, scale);
    QString t = QString::fromStdString(text);
    // The pair goes first; the other order would leave a "\r" behind.
    t.replace(QLatin1String("\r\n"), QLatin1String("   "));
    t.replace(QLatin1Char('\n'), QLatin1String("   "));
    if (t.isEmpty())
        return;
    const QFontMetricsF fm(tf.font);
    const double a = fm.horizontalAdvance(t);
    const double period = a + gap;
    // The loop below advances by period, so at zero or less it would never reach the right edge.
    if (period <= 1)
        return;
    const double right = left + width;
    const double start = right - std::max(seconds, 0.0) * speed;
    // First copy that still reaches the left edge. With left 0, width 1000, text 300, gap 100 and
    // 2000 travelled, start is -1000 and k is 2: copies go at -200, 200 and 600. The floor of 0
    // means nothing runs ahead of the first copy.
    double k = std::max(std::ceil((left - a - start) / period), 0.0);
    const double baseline = centreY + (fm.ascent() - fm.descent()) / 2;
    QPainter& p = *painter;
    p.save();
    p.setFont(tf.font);
    p.setPen(tf.colour);
    for (; start + k * period < right; k += 1) {
        const double x = start + k * period;
        p.drawText(QPointF(x, baseline), t);
        drawBars(p, tf, x, baseline, a);
    }
    p.restore();
}

}  // namespace kvn::titles
