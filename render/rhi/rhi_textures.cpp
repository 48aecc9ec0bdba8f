// Textures of the RHI device: creation with their two render targets,
// uploads queued for the next submit, and release.
#include "render/rhi/rhi_gpu.h"

#include <QtGlobal>
#include <QtGui/private/qrhi_p.h>
#include <algorithm>
#include <iterator>

namespace kvn {

namespace {

// Indexed by texture format.
constexpr QRhiTexture::Format kRhiFormats[] = {
    QRhiTexture::RGBA8, QRhiTexture::R8, QRhiTexture::RG8, QRhiTexture::R16, QRhiTexture::RG16,
};

QRhiTexture::Format rhiFormatOf(TextureFormat format)
{
    const auto index = std::size_t(format);
    return index < std::size(kRhiFormats) ? kRhiFormats[index] : kRhiFormats[0];
}

}  // namespace

// Formats outside the list are RGBA8: the cache keys stay few.
TextureFormat RhiGpu::knownFormat(TextureFormat format)
{
    return std::size_t(format) < std::size(kRhiFormats) ? format : TextureFormat::Rgba8;
}

GpuTex* RhiGpu::newTexture(int width, int height, TextureFormat format, bool renderTarget)
{
    if (!rhi_)
        return nullptr;
    width = std::max(width, 1);
    height = std::max(height, 1);
    const int limit = maxTextureSize();
    QRhiTexture::Flags flags = QRhiTexture::UsedAsTransferSource;
    if (renderTarget)
        flags |= QRhiTexture::RenderTarget;
    auto* tex = new RhiTex;
    tex->width = width;
    tex->height = height;
    tex->format = format;
    tex->renderTarget = renderTarget;
    tex->texture = rhi_->newTexture(rhiFormatOf(format), QSize(width, height), 1, flags);
    // Beyond the limit the driver would leave a texture that draws and reads
    // nothing; refuse it as the OpenGL device does.
    if (width > limit || height > limit || !tex->texture->create()) {
        qWarning("GPU: unable to create a %dx%d texture", width, height);
        delete tex;
        return nullptr;
    }
    if (!renderTarget)
        return tex;

    const QRhiColorAttachment attachment(tex->texture);
    tex->clearing = rhi_->newTextureRenderTarget(QRhiTextureRenderTargetDescription(attachment));
    tex->keeping = rhi_->newTextureRenderTarget(QRhiTextureRenderTargetDescription(attachment),
                                                QRhiTextureRenderTarget::PreserveColorContents);
    QRhiRenderPassDescriptor* descriptor = passDescriptor(format, tex->clearing);
    tex->clearing->setRenderPassDescriptor(descriptor);
    tex->keeping->setRenderPassDescriptor(descriptor);
    if (!tex->clearing->create() || !tex->keeping->create()) {
        qWarning("GPU: unable to create a %dx%d texture", width, height);
        delete tex;
        return nullptr;
    }
    newTargets_.push_back(tex);
    return tex;
}

// One descriptor per texture format, made from the first target of that format.
QRhiRenderPassDescriptor* RhiGpu::passDescriptor(TextureFormat format, QRhiTextureRenderTarget* from)
{
    const int key = int(knownFormat(format));
    auto found = passDescriptors_.find(key);
    if (found != passDescriptors_.end())
        return found->second;
    QRhiRenderPassDescriptor* descriptor = from->newCompatibleRenderPassDescriptor();
    passDescriptors_.emplace(key, descriptor);
    return descriptor;
}

void RhiGpu::releaseTexture(GpuTex*& texture)
{
    auto* tex = static_cast<RhiTex*>(texture);
    texture = nullptr;
    if (!tex)
        return;
    newTargets_.erase(std::remove(newTargets_.begin(), newTargets_.end(), tex), newTargets_.end());
    if (hasPendingWork()) {
        deferred_.push_back(tex);
        return;
    }
    dropTexture(tex);
}

void RhiGpu::dropTexture(RhiTex* tex)
{
    for (auto it = bindingSets_.begin(); it != bindingSets_.end();) {
        const auto& textures = std::get<1>(it->first);
        if (std::find(textures.begin(), textures.end(), tex->texture) != textures.end()) {
            delete it->second;
            it = bindingSets_.erase(it);
        } else {
            ++it;
        }
    }
    makeCurrent();
    delete tex;
}

void RhiGpu::freeDeferred()
{
    std::vector<RhiTex*> textures;
    textures.swap(deferred_);
    for (RhiTex* tex : textures)
        dropTexture(tex);
}

void RhiGpu::upload(GpuTex* texture, const void* data, int stride, std::shared_ptr<const void> keepAlive)
{
    if (!texture || !data || !rhi_)
        return;
    auto* tex = static_cast<RhiTex*>(texture);
    if (!pendingUploads_)
        pendingUploads_ = rhi_->nextResourceUpdateBatch();
    const int rowBytes = tex->width * gpuBytesPerPixel(tex->format);
    const int size = stride * (tex->height - 1) + rowBytes;
    // Pixels kept alive are read in place at the submit; the others are
    // copied now, as the caller may reuse them as soon as this returns.
    const auto* bytes = static_cast<const char*>(data);
    QRhiTextureSubresourceUploadDescription subresource(keepAlive ? QByteArray::fromRawData(bytes, size)
                                                                  : QByteArray(bytes, size));
    subresource.setDataStride(quint32(stride));
    pendingUploads_->uploadTexture(tex->texture, QRhiTextureUploadDescription({0, 0, subresource}));
    if (keepAlive)
        keepAlives_.push_back(std::move(keepAlive));
}

}  // namespace kvn
