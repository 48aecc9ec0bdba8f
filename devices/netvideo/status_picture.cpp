/*
 * Paints a fixed 1280 x 720 picture with a centred title, a smaller message below it and a colour
 * bar along the bottom edge.
 */
#include "devices/netvideo/status_picture.h"

#include <QFont>
#include <QPainter>

namespace kvn {

QImage networkStatusPicture(const QString& protocol, const QColor& bar, const QString& message)
{
    QImage image(1280, 720, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor("#14181D"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 712, 1280, 8), bar);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(52);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 270, 1280, 70), Qt::AlignCenter, protocol);
    font.setPixelSize(24);
    font.setWeight(QFont::Normal);
    // The painter holds its own copy of the font, so the changed one must be set again.
    painter.setFont(font);
    painter.setPen(QColor("#AEB4BA"));
    // Margins of 40 pixels at both sides; long messages wrap.
    painter.drawText(QRect(40, 355, 1200, 60), Qt::AlignCenter | Qt::TextWordWrap, message);
    return image;
}

}  // namespace kvn
