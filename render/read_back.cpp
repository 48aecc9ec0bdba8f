// Synchronous read-backs of a view into an image: the caller waits while
// the render thread draws and reads it.
#include "render/compositor_impl.h"

#include "render/capture_drawing.h"
#include "render/input_views.h"

#include <QImage>

namespace kvn {

namespace {

// Opaque black wherever the read-back does not come, or comes short; null
// for no size.
QImage blackImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (!image.isNull())
        image.fill(Qt::black);
    return image;
}

}  // namespace

QImage Compositor::readImage(const ViewKind& view)
{
    QImage image;
    runAfterNewestPlan([&] {
        image = blackImage(impl_->renderer.productionWidth(), impl_->renderer.productionHeight());
        if (!image.isNull())
            impl_->renderer.captures().readView(view, image);
    });
    return image;
}

QImage Compositor::readSmall(const ViewKind& view, int width, int height)
{
    QImage image = blackImage(width, height);
    if (image.isNull())
        return {};
    runSync([&] { impl_->renderer.captures().readView(view, image); });
    return image;
}

QImage Compositor::delayFrame(const std::string& key, int n)
{
    QImage image;
    runSync([&] {
        FrameRenderer& renderer = impl_->renderer;
        if (const CompositorTarget* picture = renderer.inputViews().delayPicture(key, n))
            image = renderer.captures().readTarget(*picture);
    });
    return image;
}

int Compositor::delayFrameCount(const std::string& key)
{
    int count = 0;
    runSync([&] { count = impl_->renderer.inputViews().delayPictureCount(key); });
    return count;
}

}  // namespace kvn
