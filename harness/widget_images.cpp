/*
 * Renders a widget onto a transparent image of its own size; an empty size gives a null image.
 */
#include "harness/widget_images.h"

#include <QWidget>

namespace kvn::harness {

QImage widgetImage(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

}  // namespace kvn::harness
