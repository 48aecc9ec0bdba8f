// The Clock's picture on the 1920 x 1080 reference canvas: the progress bar,
// then the face in one of six styles, placed by anchor, margin and offsets.
// Measuring and drawing run the same code, so the measured face is the
// drawn one.
#include "sources/generated/clock.h"

#include <nlohmann/json.hpp>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace kvn::gen {
namespace {

// Sizes and positions in this code are in units of this canvas; drawClock scales the painter from
// it to the real output, so a 3840-wide output doubles them.
constexpr double kCanvasWidth = 1920;
constexpr double kCanvasHeight = 1080;

// One run of text with its style. It is built by position, as {text, font, colour, tabular}, so
// the order of the fields matters to the callers.
struct TextItem {
    QString text;
    QFont font;
    QColor colour;
    bool tabular = false;
};

// Digits in equal cells, so a running time never jitters.
QPainterPath tabularTextPath(const QString& text, const QFont& font, double* advance)
{
    const QFontMetricsF metrics(font);
    // A cell is as wide as the widest digit of this font, so the width of a time depends on how
    // many digits it has, not on which ones.
    double cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        cell = std::max(cell, metrics.horizontalAdvance(QLatin1Char(digit)));
    QPainterPath path;
    double x = 0;
    for (const QChar c : text) {
        const double own = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            // A narrow digit is centred in its cell: with a 60-wide cell and a 40-wide "1", the
            // glyph starts 10 in, and x still moves on by 60. Other characters, such as a colon,
            // keep their own advance.
            path.addText(x + (cell - own) / 2, 0, font, QString(c));
            x += cell;
        } else {
            path.addText(x, 0, font, QString(c));
            x += own;
        }
    }
    if (advance)
        *advance = x;
    return path;
}

// Has to choose between cells and plain text just as drawTextItem does, or centring and right
// alignment drift. The tabular case lays out the whole path and keeps its advance.
double textItemWidth(const TextItem& item)
{
    if (item.text.isEmpty())
        return 0;
    if (item.tabular) {
        double advance = 0;
        tabularTextPath(item.text, item.font, &advance);
        return advance;
    }
    return QFontMetricsF(item.font).horizontalAdvance(item.text);
}

// Layouts stack rows by cap height rather than by line height, so gaps are measured from the tops
// of capitals to the baseline above. Descenders are not counted.
double capHeight(const QFont& font) { return QFontMetricsF(font).capHeight(); }

// x is the left edge and y the baseline. A null painter or an empty text draws nothing, which lets
// the faces call this in the measuring pass and for a missing label or date without checks of
// their own.
void drawTextItem(QPainter* painter, const TextItem& item, double x, double y, bool shadow)
{
    if (!painter || item.text.isEmpty())
        return;
    // The shadow offset grows with the font, 4.2 at 120 pixels, and stays at 1.5 or more so that
    // small text still shows one.
    const double d = std::max(item.font.pixelSize() * 0.035, 1.5);
    if (item.tabular) {
        const QPainterPath path = tabularTextPath(item.text, item.font, nullptr).translated(x, y);
        // Two layers, the fainter at half the offset, soften the edge. They are filled before the
        // text, which has to end up on top; plain text gets a single layer.
        if (shadow) {
            painter->fillPath(path.translated(d, d), QColor(0, 0, 0, 120));
            painter->fillPath(path.translated(d / 2, d / 2), QColor(0, 0, 0, 70));
        }
        painter->fillPath(path, item.colour);
        return;
    }
    painter->setFont(item.font);
    if (shadow) {
        painter->setPen(QColor(0, 0, 0, 120));
        painter->drawText(QPointF(x + d, y + d), item.text);
    }
    painter->setPen(item.colour);
    painter->drawText(QPointF(x, y), item.text);
}

// The order of the tests is the priority: overtime beats blinking, and blinking beats a warning.
// The key and its fallback count when none of these states holds, so each caller passes the normal
// colour of its own part.
QColor stateColour(const Params& params, const ClockDisplay& display, const char* key, const char* fallback)
{
    if (display.overtime)
        return paramColour(params, "overColour", QColor(0xFF, 0x3B, 0x30));
    if (display.blinking)
        return paramColour(params, "blinkColour", QColor(0xFF, 0x3B, 0x30));
    if (display.warning)
        return paramColour(params, "warnColour", QColor(0xFF, 0xB3, 0x00));
    return paramColour(params, key, QColor(QString::fromLatin1(fallback)));
}

// Capitals and letter spacing of the labels of some styles.
QFont spaced(QFont font, double percent)
{
    // The font is a copy, so the caller's stays as it was. 100 percent is normal spacing; 112 adds
    // 12 percent of a character's width after it.
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::PercentageSpacing, percent);
    return font;
}

// Left edge of an item inside a block: column 0 is left, 1 centre, 2 right. An item 100 wide in a
// block of 300 starts at 0, 100 or 200. The block must be at least as wide as the item, which
// callers ensure by taking the widest row.
double alignedX(int column, double width, double itemWidth)
{
    return column == 1 ? (width - itemWidth) / 2 : column == 2 ? width - itemWidth : 0;
}

// Decides whether the analog dial makes room for a progress arc.
bool isCountdownFamily(const Params& params)
{
    const std::string mode = paramText(params, "mode", "Time of Day");
    return mode == "Countdown" || mode == "Countdown To";
}

// The parts every style shares.
struct Face {
    // The size setting, which is the pixel size of the time text. The faces express their
    // paddings, gaps and other font sizes as multiples of it, so one setting scales the whole
    // face.
    double S;
    bool shadow;
    TextItem time;
    TextItem suffix;
    QString label;
    QString date;
    // The configured colour, untouched by state. The time and the suffix carry the state colour in
    // their own items, so labels, dates and hands do not turn red in overtime.
    QColor textColour;
    QColor accent;
    QColor box;

    // The gap is a fraction of S, not a pixel count. Pass the same value to drawTime, or the
    // measured width no longer fits what is drawn; without a suffix the gap is dropped too.
    double timeWidth(double gap) const
    {
        return textItemWidth(time) + (suffix.text.isEmpty() ? 0 : gap * S + textItemWidth(suffix));
    }
    void drawTime(QPainter* painter, double x, double y, double gap, bool withShadow) const
    {
        drawTextItem(painter, time, x, y, withShadow);
        if (!suffix.text.isEmpty())
            drawTextItem(painter, suffix, x + textItemWidth(time) + gap * S, y, withShadow);
    }
};

Face makeFace(const Params& params, const ClockDisplay& display)
{
    Face face;
    face.S = paramNumber(params, "size", 120);
    face.shadow = paramBool(params, "shadow", true);
    face.textColour = paramColour(params, "textColour", Qt::white);
    face.accent = paramColour(params, "accent", QColor(0x00, 0xA8, 0xFF));
    face.box = paramColour(params, "box", QColor(0x0F, 0x13, 0x18, 0xD9));
    const QColor colour = stateColour(params, display, "textColour", "#FFFFFF");
    // The minus sign is part of the text, so it is measured and aligned with the digits. At S =
    // 120 the time is 120 pixels high and the suffix 43, from 43.2 rounded.
    face.time = {(display.overtime ? QStringLiteral("-") : QString()) + display.timeText,
                 clockFont(params, face.S, 700), colour, true};
    face.suffix = {display.suffix, clockFont(params, 0.36 * face.S, 700), colour, false};
    face.label = QString::fromStdString(paramText(params, "label", std::string()));
    face.date = display.dateText;
    return face;
}

// "Digital", "Minimal": label, time, date stacked and aligned in a column.
QSizeF stackedFace(QPainter* painter, const Face& face, int column, const TextItem& label, const TextItem& date,
                   double labelGap, double dateGap, double suffixGap, const TextItem& time, const TextItem& suffix)
{
    // A copy lets Minimal bring its own time and suffix fonts and still use timeWidth and
    // drawTime, while S and the shadow setting come from the face.
    Face f = face;
    f.time = time;
    f.suffix = suffix;
    const double S = face.S;
    const double Hc = capHeight(time.font);
    const double F = f.timeWidth(suffixGap);
    const double labelWidth = textItemWidth(label);
    const double dateWidth = textItemWidth(date);
    const double w = std::max({F, labelWidth, dateWidth});
    // A missing row takes its gap with it, so a lone time is exactly as high as its capitals.
    const double labelPart = label.text.isEmpty() ? 0 : labelGap * S + capHeight(label.font);
    const double datePart = date.text.isEmpty() ? 0 : dateGap * S + capHeight(date.font);
    // Baselines run downwards. With a label part of 55, a time cap height of 70 and a date part of
    // 50, the time sits at 125 and the date at 175, which is also the returned height.
    drawTextItem(painter, label, alignedX(column, w, labelWidth), capHeight(label.font), face.shadow);
    f.drawTime(painter, alignedX(column, w, F), labelPart + Hc, suffixGap, face.shadow);
    drawTextItem(painter, date, alignedX(column, w, dateWidth), labelPart + Hc + datePart, face.shadow);
    return {w, Hc + labelPart + datePart};
}

// A rounded panel with an accent stripe at its left edge. The column aligns the rows inside the
// panel.
QSizeF boxedFace(QPainter* painter, const Params& params, const Face& face, int column)
{
    const double S = face.S;
    const TextItem label{face.label, spaced(clockFont(params, 0.3 * S, 700), 112), face.accent, false};
    const TextItem date{face.date, clockFont(params, 0.28 * S, 400), face.textColour, false};
    const double stripe = 0.07 * S;
    const double pad = 0.38 * S;
    const double Hc = capHeight(face.time.font);
    const double F = face.timeWidth(0.12);
    const double labelWidth = textItemWidth(label);
    const double dateWidth = textItemWidth(date);
    const double w = std::max({F, labelWidth, dateWidth});
    // The padding is on both sides of the text, the stripe on the left alone: S = 100 and text 300
    // wide give 7 + 76 + 300 = 383.
    const double width = stripe + 2 * pad + w;
    const double v = 0.3 * S;
    const double labelPart = label.text.isEmpty() ? 0 : 0.22 * S + capHeight(label.font);
    const double datePart = date.text.isEmpty() ? 0 : 0.22 * S + capHeight(date.font);
    const double height = 2 * v + Hc + labelPart + datePart;
    // Direct painter calls need this guard because the measuring pass has no painter; the text
    // helpers below check for themselves.
    if (painter) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(0, 0, width, height), 0.12 * S, 0.12 * S);
        painter->fillPath(outline, face.box);
        painter->save();
        // The clip makes the stripe follow the rounded corners. Restoring the painter afterwards
        // lifts it again, before the text is drawn.
        painter->setClipPath(outline);
        painter->fillRect(QRectF(0, 0, stripe, height), face.accent);
        painter->restore();
    }
    const double left = stripe + pad;
    drawTextItem(painter, label, left + alignedX(column, w, labelWidth), v + capHeight(label.font), false);
    face.drawTime(painter, left + alignedX(column, w, F), v + labelPart + Hc, 0.12, false);
    drawTextItem(painter, date, left + alignedX(column, w, dateWidth), v + labelPart + Hc + datePart, false);
    return {width, height};
}

// Two panels side by side, the label on the accent colour and the time with an optional date on
// the box colour. It takes no column, as its parts simply follow one another.
QSizeF lowerThirdFace(QPainter* painter, const Params& params, const Face& face)
{
    const double S = face.S;
    const TextItem label{face.label, spaced(clockFont(params, 0.34 * S, 700), 108), face.textColour, false};
    const TextItem date{face.date, clockFont(params, 0.3 * S, 400), face.textColour, false};
    const double Hc = capHeight(face.time.font);
    const double F = face.timeWidth(0.12);
    const double h = 0.6 * S + Hc;
    // Without a label the panel shrinks to a thin accent strip. With one it has 0.36 S of padding
    // on either side of the text.
    const double labelPanel = label.text.isEmpty() ? 0.12 * S : textItemWidth(label) + 0.72 * S;
    const double dateWidth = textItemWidth(date);
    // The time has 0.36 S on both sides; a date adds 0.216 S before and after itself. The offsets
    // used for drawing below must add up to this same total.
    const double timePanel = 0.72 * S + F + (date.text.isEmpty() ? 0 : 0.432 * S + dateWidth);
    if (painter) {
        painter->fillRect(QRectF(0, 0, labelPanel, h), face.accent);
        painter->fillRect(QRectF(labelPanel, 0, timePanel, h), face.box);
    }
    drawTextItem(painter, label, 0.36 * S, (h + capHeight(label.font)) / 2, false);
    // The shadow appears just when the box is nearly transparent, where the digits stand almost
    // directly on the picture.
    face.drawTime(painter, labelPanel + 0.36 * S, (h + Hc) / 2, 0.12, face.shadow && face.box.alpha() < 40);
    if (!date.text.isEmpty()) {
        const double x = labelPanel + 0.72 * S + F;
        if (painter) {
            QColor divider = face.textColour;
            divider.setAlpha(90);
            // The divider keeps a width of at least 1 unit, which matters for sizes below about
            // 67.
            painter->fillRect(QRectF(x, h / 4, std::max(0.015 * S, 1.0), h / 2), divider);
        }
        drawTextItem(painter, date, x + 0.216 * S, (h + capHeight(date.font)) / 2, false);
    }
    return {labelPanel + timePanel, h};
}

void drawHand(QPainter& painter, QPointF centre, double angleDegrees, double length, double tail, double width,
              const QColor& colour)
{
    // Angles run clockwise from twelve o'clock. Since y grows downwards, the cosine is negated: 0
    // degrees points to (0, -1) and 90 degrees to (1, 0). The tail extends the hand behind the
    // centre.
    const double a = qDegreesToRadians(angleDegrees);
    const QPointF direction(std::sin(a), -std::cos(a));
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre - direction * tail, centre + direction * length);
}

QSizeF analogFace(QPainter* painter, const Params& params, const Face& face, const ClockDisplay& display)
{
    const double S = face.S;
    const double R = 1.6 * S;
    const TextItem label{face.label, clockFont(params, 0.3 * S, 600), face.textColour, false};
    const TextItem date{face.date, clockFont(params, 0.26 * S, 400), face.textColour, false};
    const double labelWidth = textItemWidth(label);
    const double dateWidth = textItemWidth(date);
    // A label or date wider than the dial widens the face, and the dial is then centred in it.
    const double w = std::max({2 * R, labelWidth, dateWidth});
    const double labelPart = label.text.isEmpty() ? 0 : 0.3 * S + capHeight(label.font);
    const double datePart = date.text.isEmpty() ? 0 : 0.22 * S + capHeight(date.font);
    if (painter) {
        const QPointF c(w / 2, R);
        const bool countdown = isCountdownFamily(params);
        painter->setPen(Qt::NoPen);
        if (face.shadow) {
            painter->setBrush(QColor(0, 0, 0, 70));
            painter->drawEllipse(c + QPointF(0.03 * R, 0.04 * R), R, R);
        }
        painter->setBrush(face.box);
        painter->setPen(QPen(face.textColour, 0.03 * R));
        // The outline is 0.03 R thick and centred on its radius, so 0.985 R plus half the pen ends
        // exactly at R.
        painter->drawEllipse(c, 0.985 * R, 0.985 * R);
        painter->setBrush(Qt::NoBrush);
        // A negative progress means there is none to show, so the arc is left out.
        if (countdown && display.progress >= 0) {
            painter->setPen(QPen(stateColour(params, display, "accent", "#00A8FF"), 0.05 * R, Qt::SolidLine, Qt::FlatCap));
            const double r = 0.92 * R;
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting
            // at 90 * 16 puts the start at twelve, and the minus sign runs it clockwise: a
            // progress of 0.25 spans -1440.
            painter->drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 * 16, -int(std::lround(display.progress * 360 * 16)));
        }
        // In the countdown modes the ticks move inwards, since the arc covers 0.895 R to 0.945 R.
        // The numerals below move in with them, from 0.66 R to 0.6 R.
        const double outer = (countdown ? 0.84 : 0.9) * R;
        for (int i = 0; i < 60; ++i) {
            const bool major = i % 5 == 0;
            const double a = qDegreesToRadians(i * 6.0);
            const QPointF d(std::sin(a), -std::cos(a));
            const double inner = outer - (major ? 0.11 : 0.05) * R;
            painter->setPen(QPen(face.textColour, (major ? 0.03 : 0.011) * R, Qt::SolidLine, Qt::FlatCap));
            painter->drawLine(c + d * inner, c + d * outer);
        }
        if (paramBool(params, "numerals", true)) {
            const QFont font = clockFont(params, 0.16 * R, 600);
            painter->setFont(font);
            painter->setPen(face.textColour);
            const QFontMetricsF metrics(font);
            const double radius = (countdown ? 0.6 : 0.66) * R;
            for (int n = 1; n <= 12; ++n) {
                const double a = qDegreesToRadians(n * 30.0);
                const QString text = QString::number(n);
                const QPointF at = c + QPointF(std::sin(a), -std::cos(a)) * radius;
                // drawText starts at the left end of the baseline, so half the width and half the
                // cap height are taken off to centre the number on its point.
                painter->drawText(QPointF(at.x() - metrics.horizontalAdvance(text) / 2, at.y() + metrics.capHeight() / 2), text);
            }
        }
        if (paramBool(params, "readout", false)) {
            QString text = (display.overtime ? QStringLiteral("-") : QString()) + display.timeText;
            if (!display.suffix.isEmpty())
                text += QLatin1Char(' ') + display.suffix;
            const TextItem readout{text, clockFont(params, 0.15 * R, 600), face.textColour, true};
            drawTextItem(painter, readout, c.x() - textItemWidth(readout) / 2, c.y() + 0.42 * R, false);
        }
        double p = display.shownSeconds;
        // Without smooth movement the hands step once a second. The small addition keeps a value
        // such as 41.9999999, meant as 42, from falling back to 41.
        if (!paramBool(params, "smooth", true))
            p = std::floor(p + 1e-6);
        // The hour hand also moves between the hours: 12600 seconds, or 3:30, gives 3.5 * 30 = 105
        // degrees, and the minute hand stands at 180.
        const double hourAngle = std::fmod(p / 3600, 12) * 30;
        const double minuteAngle = std::fmod(p / 60, 60) * 6;
        // Both shadows come before both hands, so the shadow of the minute hand cannot darken the
        // hour hand.
        if (face.shadow) {
            const QPointF shift(0.015 * R, 0.02 * R);
            drawHand(*painter, c + shift, hourAngle, 0.5 * R, 0.08 * R, 0.065 * R, QColor(0, 0, 0, 90));
            drawHand(*painter, c + shift, minuteAngle, 0.76 * R, 0.1 * R, 0.045 * R, QColor(0, 0, 0, 90));
        }
        drawHand(*painter, c, hourAngle, 0.5 * R, 0.08 * R, 0.065 * R, face.textColour);
        drawHand(*painter, c, minuteAngle, 0.76 * R, 0.1 * R, 0.045 * R, face.textColour);
        if (paramBool(params, "seconds", true))
            drawHand(*painter, c, std::fmod(p, 60) * 6, 0.86 * R, 0.2 * R, 0.016 * R, face.accent);
        // The hub is drawn last to cover the point where the hands cross.
        painter->setPen(Qt::NoPen);
        painter->setBrush(face.accent);
        painter->drawEllipse(c, 0.05 * R, 0.05 * R);
        // A fully transparent box colour would leave the inner dot invisible, so black takes its
        // place.
        painter->setBrush(face.box.alpha() == 0 ? QColor(Qt::black) : face.box);
        painter->drawEllipse(c, 0.02 * R, 0.02 * R);
    }
    // Here the label stands below the dial, with the date under it. These calls sit outside the
    // painter block because they handle a null painter themselves.
    drawTextItem(painter, label, (w - labelWidth) / 2, 2 * R + labelPart, face.shadow);
    drawTextItem(painter, date, (w - dateWidth) / 2, 2 * R + labelPart + datePart, face.shadow);
    return {w, 2 * R + labelPart + datePart};
}

QSizeF ringFace(QPainter* painter, const Params& params, const Face& face, const ClockDisplay& display)
{
    const double S = face.S;
    const double R = 1.7 * S;
    const double t = 0.14 * S;
    // The stroke reaches t / 2 beyond R, so this centre, used for x and y alike, puts its outer
    // edge at 0 and at 2 R + t.
    const double c = R + t / 2;
    TextItem time = face.time;
    TextItem suffix = face.suffix;
    // Captures by reference, so calling it again after the fonts have shrunk gives the new width.
    const auto width = [&] { return textItemWidth(time) + (suffix.text.isEmpty() ? 0 : textItemWidth(suffix) + 0.1 * S); };
    // The room for the time line: at S = 100, R is 170 and t is 14, which allows 2 * 156 * 0.86,
    // about 268.
    const double limit = 2 * (R - t) * 0.86;
    if (const double N = width(); N > limit) {
        const double scale = limit / N;
        // Both fonts shrink by the same factor to keep their proportion. The size is cut down to a
        // whole pixel and held at 1 or more, because Qt needs a positive pixel size.
        time.font.setPixelSize(std::max(1, int(time.font.pixelSize() * scale)));
        suffix.font.setPixelSize(std::max(1, int(suffix.font.pixelSize() * scale)));
    }
    if (painter) {
        QColor track = face.box;
        // With no box colour the track falls back to a faint version of the text colour, so the
        // ring stays visible.
        if (track.alpha() == 0) {
            track = face.textColour;
            track.setAlpha(46);
        }
        const QRectF circle(c - R, c - R, 2 * R, 2 * R);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(track, t, Qt::SolidLine, Qt::FlatCap));
        painter->drawEllipse(circle);
        // Round caps reach past the arc's ends by half the pen, so a minute remainder would still
        // show as a blob. The threshold also skips negative progress.
        if (display.progress > 0.0005) {
            painter->setPen(QPen(stateColour(params, display, "accent", "#00A8FF"), t, Qt::SolidLine, Qt::RoundCap));
            painter->drawArc(circle, 90 * 16, -int(std::lround(std::max(display.progress, 0.0) * 360 * 16)));
        }
        const double Hc = capHeight(time.font);
        const double line = width();
        drawTextItem(painter, time, c - line / 2, c + Hc / 2, face.shadow);
        if (!suffix.text.isEmpty())
            drawTextItem(painter, suffix, c - line / 2 + textItemWidth(time) + 0.1 * S, c + Hc / 2, face.shadow);
        const TextItem label{face.label, spaced(clockFont(params, 0.24 * S, 600), 115), face.textColour, false};
        const TextItem date{face.date, clockFont(params, 0.22 * S, 400), face.textColour, false};
        // Label and date hang off the time's actual cap height, so they move closer when the time
        // had to shrink.
        drawTextItem(painter, label, c - textItemWidth(label) / 2, c - Hc / 2 - 0.28 * S, face.shadow);
        drawTextItem(painter, date, c - textItemWidth(date) / 2, c + Hc / 2 + 0.28 * S + capHeight(date.font), face.shadow);
    }
    // The size follows from S alone; the widths of the label and the date do not enter into it.
    return {2 * R + t, 2 * R + t};
}

}  // namespace

QFont clockFont(const Params& params, double pixelSize, int defaultWeight)
{
    static const std::map<std::string, int> weights{
        {"Light", 300}, {"Regular", 400}, {"Medium", 500}, {"Bold", 700}, {"Black", 900}};
    QFont font(QString::fromStdString(paramText(params, "font", "Arial")));
    // Rounds to whole pixels and keeps at least 1, so small fractions of a small size still give a
    // valid font.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    // "Auto" is not in the table, so it takes the weight the style asks for, as does an unknown
    // name. A listed weight overrides that for all texts of the face.
    const auto weight = weights.find(paramText(params, "weight", "Auto"));
    font.setWeight(QFont::Weight(weight == weights.end() ? defaultWeight : weight->second));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Draws with the top left corner at the painter's origin and returns the size; a null painter
// measures only. The column matters to the boxed and stacked styles. An unknown style ends up as
// Digital.
QSizeF drawClockFace(QPainter* painter, const Params& params, const ClockDisplay& display, int column)
{
    const Face face = makeFace(params, display);
    const double S = face.S;
    const std::string style = paramText(params, "style", "Digital");
    if (style == "Boxed")
        return boxedFace(painter, params, face, column);
    if (style == "Lower Third")
        return lowerThirdFace(painter, params, face);
    if (style == "Analog")
        return analogFace(painter, params, face, display);
    if (style == "Progress Ring")
        return ringFace(painter, params, face, display);
    if (style == "Minimal") {
        QColor dateColour = face.textColour;
        dateColour.setAlpha(200);
        const TextItem label{face.label, spaced(clockFont(params, 0.22 * S, 600), 135), face.accent, false};
        const TextItem date{face.date, spaced(clockFont(params, 0.2 * S, 400), 120), dateColour, false};
        TextItem time = face.time;
        // Replacing just the font keeps the text, the state colour and the equal digit cells set
        // by makeFace.
        time.font = clockFont(params, 1.5 * S, 300);
        TextItem suffix = face.suffix;
        suffix.font = clockFont(params, 0.5 * S, 300);
        return stackedFace(painter, face, column, label, date, 0.4, 0.35, 0.15, time, suffix);
    }
    const TextItem label{face.label, clockFont(params, 0.34 * S, 600), face.accent, false};
    const TextItem date{face.date, clockFont(params, 0.3 * S, 400), face.textColour, false};
    return stackedFace(painter, face, column, label, date, 0.3, 0.3, 0.12, face.time, face.suffix);
}

void drawClockBar(QPainter& painter, const Params& params, const ClockDisplay& display)
{
    const std::string bar = paramText(params, "bar", "None");
    // Negative progress marks a display without any, so there is no bar, not even its track.
    if (bar == "None" || display.progress < 0)
        return;
    const bool vertical = bar == "Up" || bar == "Down";
    const bool atStart = paramText(params, "barEdge", "Bottom / Right") == "Top / Left";
    const double s = paramNumber(params, "barSize", 24);
    const double m = paramNumber(params, "barMargin", 40);
    // The length left after a margin at both ends, 1840 for a horizontal bar with a margin of 40.
    // Margins that use up the canvas leave nothing to draw.
    const double L = (vertical ? kCanvasHeight : kCanvasWidth) - 2 * m;
    if (L <= 0)
        return;
    const QRectF rect = vertical ? QRectF(atStart ? m : kCanvasWidth - m - s, m, s, L)
                                 : QRectF(m, atStart ? m : kCanvasHeight - m - s, L, s);
    const bool reverse = paramBool(params, "barReverse", false);
    double fill = std::clamp(display.progress, 0.0, 1.0);
    // Reversing shows the complement, so a progress of 0.25 fills three quarters.
    if (reverse)
        fill = 1 - fill;
    // Names the end the filled part is attached to: the left or top one here, otherwise the right
    // or bottom one.
    const bool fromStart = bar == "Left" || bar == "Up";
    const QColor fillColour = stateColour(params, display, "barColour", "#00A8FF");
    const QColor track = paramColour(params, "barTrack", QColor(0, 0, 0, 85));
    // A stretch along the bar, from its top or left end.
    const auto part = [&](double from, double length) {
        return vertical ? QRectF(rect.x(), rect.y() + from, s, length) : QRectF(rect.x() + from, rect.y(), length, s);
    };
    // Below 60 shown seconds the bar can split into one segment per second, provided the span is
    // known and the clock is not in overtime.
    if (display.progressSpan > 0 && paramBool(params, "barSeconds", true) && !display.overtime &&
        display.shownSeconds < 60) {
        // A span of 10 gives 10 segments, 10.4 gives 11, and 300 stops at 60. The small
        // subtraction keeps rounding noise just above 10 from adding an eleventh.
        const int count = int(std::ceil(std::min(60.0, display.progressSpan) - 1e-6));
        if (count >= 2) {
            // A second that has begun counts in full: 7.2 seconds light 8 segments. The clamp
            // keeps the number within the segments there are.
            int lit = std::clamp(int(std::ceil(display.shownSeconds - 1e-6)), 0, count);
            if (reverse)
                lit = count - lit;
            // The gap is a quarter of the pitch, at most 6. For L = 1840 and 60 segments it is 6,
            // and each segment is (1840 - 354) / 60, about 24.8, so segments and gaps fill the
            // length exactly.
            const double gap = std::min(L / count * 0.25, 6.0);
            const double segment = (L - (count - 1) * gap) / count;
            for (int j = 0; j < count; ++j) {
                const bool on = fromStart ? j < lit : j >= count - lit;
                painter.fillRect(part(j * (segment + gap), segment), on ? fillColour : track);
            }
            return;
        }
    }
    if (track.alpha() > 0)
        painter.fillRect(rect, track);
    // The track goes down first over the full length. A fill attached to the far end starts at (1
    // - fill) * L, so it still ends at the bar's end.
    painter.fillRect(fromStart ? part(0, fill * L) : part((1 - fill) * L, fill * L), fillColour);
}

void drawClock(QPainter& painter, int width, int height, const Params& values, const ClockDisplay& display)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (display.hidden)
        return;
    const Params params = parseParams(clockSchema(), values);
    // Width and height scale separately, so an output that is not 16:9 stretches the picture. The
    // scale and the later translation are still on the painter when this returns.
    painter.scale(width / kCanvasWidth, height / kCanvasHeight);
    const QColor background = paramColour(params, "background", Qt::transparent);
    if (background.alpha() > 0)
        painter.fillRect(QRectF(0, 0, kCanvasWidth, kCanvasHeight), background);
    // Comes before the blink test and the translation: the bar stays on while the face blinks off,
    // and its coordinates are those of the whole canvas.
    drawClockBar(painter, params, display);
    if (display.blinkOff)
        return;
    const std::string anchor = paramText(params, "anchor", "Center");
    // Takes the list as rows of three, so index 4 is column 1, the centre. An anchor that is not
    // found gives -1, which is raised to 0, the left column.
    const int column = std::max<int>(int(positionList().indexOf(QString::fromStdString(anchor))), 0) % 3;
    // The first pass only measures, because the anchor needs the size before the face can be
    // placed. The second must get the same parameters, display and column for that size to hold.
    const QSizeF size = drawClockFace(nullptr, params, display, column);
    const QPointF at = anchorPoint(anchor, size.width(), size.height(), kCanvasWidth, kCanvasHeight,
                                   paramNumber(params, "margin", 60), paramNumber(params, "offsetX", 0),
                                   paramNumber(params, "offsetY", 0));
    painter.translate(at);
    drawClockFace(&painter, params, display, column);
}

}  // namespace kvn::gen
