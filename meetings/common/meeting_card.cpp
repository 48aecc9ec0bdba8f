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
    if (!status.isEmpty())
        drawLine(painter, name.isEmpty() ? QRect(40, 400, 1200, 60) : QRect(40, 530, 1200, 60), status,
                 cardFont(36, false), QColor(176, 176, 184), true);
    return card;
}

}  // namespace kvn::meeting
