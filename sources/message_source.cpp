/*
 * Paints a fixed-size card, with an optional title above a red band holding the message, and
 * delivers it as the source's picture from the constructor, so no thread or tick is involved.
 */
#include "sources/message_source.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace kvn {

QImage messageCard(const QString& title, const QString& message)
{
    QImage image(1280, 720, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor("#111418"));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("Segoe UI");
    font.setWeight(QFont::DemiBold);
    // An empty title leaves that area blank; the band does not move.
    if (!title.isEmpty()) {
        font.setPixelSize(40);
        p.setFont(font);
        p.setPen(QColor("#AEB4BA"));
        p.drawText(QRect(0, 180, 1280, 80), Qt::AlignCenter, title);
    }
    p.fillRect(QRect(128, 302, 1024, 116), QColor("#8B0000"));
    font.setPixelSize(30);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text box is 12 pixels narrower than the band on either side.
    p.drawText(QRect(140, 302, 1000, 116), Qt::AlignCenter | Qt::TextWordWrap, message);
    return image;
}

MessageSource::MessageSource(const InputState& input, const QString& title, const QString& message)
    : Source(input)
{
    deliverImage(messageCard(title, message));
}

}  // namespace kvn
