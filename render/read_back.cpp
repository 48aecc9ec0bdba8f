// Synchronous read-backs of a view into an image: the caller waits while
// the render thread draws and reads it.
#include "render/compositor_impl.h"

#include "render/gpu.h"

#include <QImage>
#include <algorithm>

namespace kvn {

QImage Compositor::readImage(const ViewKind& view)
{
    int width = 0;
    int height = 0;
    runSync([&] {
        width = impl_->renderer.productionWidth;
        height = impl_->renderer.productionHeight;
    });
    return readNow(view, width, height);
}

QImage Compositor::readSmall(const ViewKind& view, int width, int height) { return readNow(view, width, height); }

QImage Compositor::readNow(const ViewKind& view, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    // Opaque black wherever the read-back does not come, or comes short.
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::black);
    runSync([&] { impl_->renderer.readView(view, image); });
    return image;
}

QImage Compositor::delayFrame(const std::string& key, int n)
{
    QImage image;
    runSync([&] { image = impl_->renderer.delayFrame(key, n); });
    return image;
}

int Compositor::delayFrameCount(const std::string& key)
{
    int count = 0;
    runSync([&] { count = impl_->renderer.delayFrameCount(key); });
    return count;
}

void FrameRenderer::readView(const ViewKind& view, QImage& image)
{
    if (!Gpu::instance())
        return;
    GpuTex* texture = renderView(view);
    Target target;
    Gpu::makeTarget(target, image.width(), image.height(), TextureFormat::Rgba8);
    if (!target.texture)
        return;
    Gpu::beginTargetPass(target, true, {0, 0, 0, 1});
    if (texture)
        blitFlipped(texture, image.width(), image.height(), false);
    readBackInto(target.texture, image);
}

void FrameRenderer::readBackInto(GpuTex* texture, QImage& image)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu || !texture)
        return;
    gpu->readBack(texture, [&image](const QByteArray& pixels) {
        if (pixels.size() < image.sizeInBytes())
            return;  // short: the image keeps what it was filled with
        const int row = image.width() * 4;
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(pixels.constData() + qsizetype(y) * row, row, reinterpret_cast<char*>(image.scanLine(y)));
    });
    gpu->submit(true);
}

}  // namespace kvn
