// The status card of a meeting input without a live picture.
#include "meetings/common/meeting_card.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace kvn::meeting {

namespace {

const QString kFamily = QStringLiteral("Liberation Sans");
constexpr int kTextWidth = 1200;
// A status under a name is small beside it. One alone speaks of the
// connection ("Reconnecting…"): large enough to read on an input's card in
// the list, a sixth of this picture's width, and shrunk only as far as a
// long one needs to fit the width, never below the size under a name.
constexpr int kStatusPixels = 36;
constexpr int kAloneStatusPixels = 72;
constexpr int kShrinkStep = 4;

QFont cardFont(int pixels, bool bold)
{
    QFont font(kFamily);
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

void drawLine(QPainter& painter, const QRect& box, const QString& text, const QFont& font, const QColor& colour,
              bool elide)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter,
                     elide ? QFontMetrics(font).elidedText(text, Qt::ElideRight, kTextWidth) : text);
}

// The first character of a word, a surrogate pair kept whole.
QString firstCharacter(const QString& word)
{
    return word.size() > 1 && word.at(0).isHighSurrogate() ? word.left(2) : word.left(1);
}

// The largest size from `most` down to `least` at which `text` fits the width.
int fittingPixels(const QString& text, int most, int least)
{
    for (int pixels = most; pixels > least; pixels -= kShrinkStep)
        if (QFontMetrics(cardFont(pixels, false)).horizontalAdvance(text) <= kTextWidth)
            return pixels;
    return least;
}

}  // namespace

QString initialsOf(const QString& name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString initials;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        initials += firstCharacter(words.at(i));
    return initials.toUpper();
}

QImage drawCard(const QString& name, const QString& status, bool notConnected, const QString& brand,
                const QColor& brandColour)
{
    return drawCard(name, status, notConnected, CardBrand{.text = brand, .colour = brandColour});
}

QImage drawCard(const QString& name, const QString& status, bool brandCard, const CardBrand& brand)
{
    QImage card(1280, 720, QImage::Format_ARGB32_Premultiplied);
    card.fill(QColor(31, 31, 34));
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (brandCard)
        drawLine(painter, brand.box, brand.text, cardFont(brand.pixels, true), brand.colour, false);
    if (!name.isEmpty() && !brandCard) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(58, 58, 64));
        painter.drawEllipse(QPoint(640, 290), 120, 120);
        drawLine(painter, QRect(520, 170, 240, 240), initialsOf(name), cardFont(96, true), QColor(232, 232, 236), false);
    }
    if (!name.isEmpty())
        drawLine(painter, QRect(40, 440, 1200, 80), name, cardFont(56, false), Qt::white, true);
    const QColor statusColour(176, 176, 184);
    if (!status.isEmpty() && name.isEmpty())
        drawLine(painter, QRect(40, 400, 1200, 100), status,
                 cardFont(fittingPixels(status, kAloneStatusPixels, kStatusPixels), false), statusColour, true);
    else if (!status.isEmpty())
        drawLine(painter, QRect(40, 530, 1200, 60), status, cardFont(kStatusPixels, false), statusColour, true);
    return card;
}

}  // namespace kvn::meeting
