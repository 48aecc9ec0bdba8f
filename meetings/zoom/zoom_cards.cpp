#include "meetings/zoom/zoom_cards.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace kvn::zoom {

namespace {

const QString kFamily = QStringLiteral("Liberation Sans");
constexpr int kCardWidth = 1280;
constexpr int kCardHeight = 720;
constexpr int kTextWidth = 1200;

const QColor kBackground(31, 31, 34);
const QColor kWordmark(45, 140, 255);
const QColor kAvatar(58, 58, 64);
const QColor kInitials(232, 232, 236);
const QColor kName(255, 255, 255);
const QColor kText(176, 176, 184);

QFont cardFont(int pixels, bool bold)
{
    QFont font(kFamily);
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// `text` centred in `box`, cut with an ellipsis to the card's text width.
void drawLine(QPainter& painter, const QRect& box, const QString& text, const QFont& font, const QColor& colour,
              bool elide)
{
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = elide ? QFontMetrics(font).elidedText(text, Qt::ElideRight, kTextWidth) : text;
    painter.drawText(box, Qt::AlignCenter, shown);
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

QImage makeCard(const QString& name, const QString& text, bool serviceCard)
{
    QImage card(kCardWidth, kCardHeight, QImage::Format_ARGB32_Premultiplied);
    card.fill(kBackground);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (serviceCard)
        drawLine(painter, QRect(0, 170, 1280, 200), QStringLiteral("zoom"), cardFont(120, true), kWordmark, false);
    if (!name.isEmpty()) {
        if (!serviceCard) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kAvatar);
            painter.drawEllipse(QPoint(640, 290), 120, 120);
            drawLine(painter, QRect(520, 170, 240, 240), initialsOf(name), cardFont(96, true), kInitials, false);
        }
        drawLine(painter, QRect(40, 440, 1200, 80), name, cardFont(56, false), kName, true);
    }
    if (!text.isEmpty()) {
        const QRect box = name.isEmpty() ? QRect(40, 400, 1200, 60) : QRect(40, 530, 1200, 60);
        drawLine(painter, box, text, cardFont(36, false), kText, true);
    }
    return card;
}

}  // namespace kvn::zoom
