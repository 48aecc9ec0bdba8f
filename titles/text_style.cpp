/*
 * Turns the stored settings of a title field into the font, colour and lines that drawing uses.
 * buildFont() lays a field's overrides over the drawer's style, reading weight and colour through
 * fontWeight() and parseColour(), which return a fallback for text they cannot read. splitLines()
 * and then wrapLines() cut the text, the second measuring with the built font's metrics.
 */
#include "titles/text_style.h"

#include "model/text.h"
#include "model/title_state.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace kvn::titles {
namespace {

// The families titles are designed with are not on this system: they draw
// with the metric-compatible Liberation Sans.
void substituteFamilies()
{
    // The initialiser runs once even when several drawing threads arrive together; the others wait
    // until the substitutions are in place.
    static const bool done = [] {
        for (const char* family : {"Segoe UI", "Helvetica Neue", "Arial"})
            QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)done;
}

}  // namespace

QColor parseColour(const std::string& text, const QColor& fallback)
{
    if (text.empty())
        return fallback;
    QString t = QString::fromStdString(text).trimmed();
    const QString lower = t.toLower();
    if (lower.startsWith(QLatin1String("rgba(")) || lower.startsWith(QLatin1String("rgb("))) {
        const int open = t.indexOf(QLatin1Char('('));
        // Leaves out the last character, taken to be the ")": "rgb(1,2,3)" gives "1,2,3". A part
        // that is no number counts as 0, and fewer than three parts end in the fallback.
        const QStringList parts = t.mid(open + 1, t.size() - open - 2).split(QLatin1Char(','));
        if (parts.size() >= 3) {
            QColor c(std::clamp(parts[0].trimmed().toInt(), 0, 255), std::clamp(parts[1].trimmed().toInt(), 0, 255),
                     std::clamp(parts[2].trimmed().toInt(), 0, 255), 255);
            // Alpha runs from 0 to 1, unlike the channels: 0.5 is half transparent.
            if (parts.size() >= 4)
                c.setAlphaF(float(std::clamp(parts[3].trimmed().toDouble(), 0.0, 1.0)));
            return c;
        }
    }
    if (lower == QLatin1String("transparent"))
        return QColor(0, 0, 0, 0);
    // QColor reads eight digits as alpha first, so the last pair moves to the front: "#FF000080"
    // becomes "#80FF0000".
    if (t.size() == 9 && t.startsWith(QLatin1Char('#')))
        t = QLatin1Char('#') + t.mid(7, 2) + t.mid(1, 6);
    QColor c = QColor::fromString(t);
    return c.isValid() ? c : fallback;
}

int fontWeight(const std::string& text, int fallback)
{
    if (text.empty())
        return fallback;
    const std::string t = lower(trimmed(text));
    if (t == "bold" || t == "bolder")
        return 700;
    if (t == "normal" || t == "regular")
        return 400;
    if (t == "light" || t == "lighter")
        return 300;
    std::size_t i = 0;
    long value = 0;
    // The bound keeps value from overflowing: "1234567" stops at 123456, which buildFont() clamps
    // to 1000. Text after the digits is ignored.
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && value < 100000)
        value = value * 10 + (t[i++] - '0');
    return i > 0 && value > 0 ? int(value) : fallback;
}

TextFont buildFont(const DrawCtx& ctx, const std::string& fieldName, const TitleTextDefaults& style, double scale)
{
    substituteFamilies();
    const TitleField* f = ctx.field ? ctx.field(fieldName) : nullptr;
    // The first style asked for under a field name is kept; later layers do not replace it.
    if (ctx.defaults && !ctx.defaults->contains(fieldName))
        (*ctx.defaults)[fieldName] = style;
    TextFont out;
    const double size = f && f->fontSize ? *f->fontSize : style.size;
    // Stays fractional for line distance and bars, while the font takes whole pixels: size 37 at
    // scale 0.5 is 18.5 here and 19 in the font.
    out.pixelSize = std::max(scale * size, 1.0);
    QStringList families;
    if (f && f->font && !f->font->empty())
        families << QString::fromStdString(*f->font);
    else if (!style.font.empty())
        families << QString::fromStdString(style.font);
    families << QStringLiteral("Segoe UI") << QStringLiteral("Helvetica Neue") << QStringLiteral("Arial");
    out.font.setFamilies(families);
    out.font.setPixelSize(std::max(int(std::lround(out.pixelSize)), 1));
    const int weight = f && f->fontWeight ? fontWeight(*f->fontWeight, style.weight) : style.weight;
    out.font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    // Any style set on the field wins, so "Normal" switches off an italic default.
    if (f && f->fontStyle)
        out.font.setStyle(*f->fontStyle == "Italic"    ? QFont::StyleItalic
                          : *f->fontStyle == "Oblique" ? QFont::StyleOblique
                                                       : QFont::StyleNormal);
    else
        out.font.setItalic(style.italic);
    out.font.setKerning(true);
    out.font.setStyleStrategy(QFont::PreferAntialias);
    out.colour = parseColour(f && f->colour ? *f->colour : style.colour, Qt::white);
    out.lineSpacing = f && f->lineSpacing ? *f->lineSpacing : 1.0;
    out.underline = f && f->underline.value_or(false);
    out.strikethrough = f && f->strikethrough.value_or(false);
    return out;
}

QStringList wrapLines(const QStringList& lines, const QFontMetricsF& metrics, double maxWidth)
{
    QStringList out;
    for (const QString& line : lines) {
        QString current;
        bool first = true;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            if (first) {
                current = word;
                first = false;
                continue;
            }
            const QString longer = current + QLatin1Char(' ') + word;
            // With a maximum of 100, words of 40 and spaces of 10, two words fit at 90 and the
            // third, at 140, starts a new line. The empty test keeps leading spaces from producing
            // a blank line.
            if (!current.isEmpty() && metrics.horizontalAdvance(longer) > maxWidth) {
                out << current;
                current = word;
            } else {
                current = longer;
            }
        }
        // Runs for an empty line as well, so blank lines survive wrapping.
        out << current;
    }
    return out;
}

QStringList splitLines(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Empty text gives one empty line, and a final "\n" adds one, which counts in the height of
    // the block.
    return t.split(QLatin1Char('\n'));
}

}  // namespace kvn::titles
