/*
 * Delivers one small black picture during construction: 1920 by 1080 gives 64 by 36, 300 by 200
 * gives 16 by 9.
 */
#include "sources/black_source.h"

#include <QImage>
#include <algorithm>

namespace kvn {

BlackSource::BlackSource(const InputState& input, int width, int height) : Source(input)
{
    QImage image(std::max(width / 30, 16), std::max(height / 30, 9), QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::black);
    deliverImage(image);
}

}  // namespace kvn
