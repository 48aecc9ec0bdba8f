#pragma once
// The status card a meeting input shows without a live picture, whichever
// service it belongs to: 1280 x 720 on dark grey (31, 31, 34), Liberation
// Sans, every text centred in its box. A brand card (about the connection)
// carries the service's brand; a card with a name carries the name, and
// unless it is a brand card an avatar of the name's initials; the status
// sits below the name (36 px at y 530) or alone (72 px, less where a long
// one needs it to fit, in 400 … 500: readable on the input list's cards).
// Names and texts are cut with an ellipsis at 1200 px. Any thread that may
// paint.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace kvn::meeting {

// How a service draws its brand: the text, its colour, a bold size in
// pixels and the box it is centred in.
struct CardBrand {
    QString text;
    QColor colour;
    int pixels = 104;
    QRect box{0, 180, 1280, 190};
};

QImage drawCard(const QString& name, const QString& status, bool brandCard, const CardBrand& brand);
// The meeting modules' card: the brand in 104 px bold in (0, 180, 1280, 190).
QImage drawCard(const QString& name, const QString& status, bool notConnected, const QString& brand,
                const QColor& brandColour);

// The avatar's letters: the first characters (a surrogate pair kept whole)
// of the first two words of the name, split at spaces with empty parts
// skipped, upper-cased.
QString initialsOf(const QString& name);

}  // namespace kvn::meeting
