// The textures of the LUT and alpha-mask effects, made from their files once
// per path and kept for the compositor's life; a file that cannot be used is
// remembered as such (one warning) and never read again. Render thread.
#include "render/input_effects.h"

#include "render/cube_file.h"
#include "render/gpu.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtGlobal>

namespace kvn {

namespace {

QString localPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

InputEffects::InputEffects(Canvas& canvas) : canvas_(canvas) {}

InputEffects::~InputEffects()
{
    for (auto& [path, entry] : luts_)
        releaseTexture(entry.texture);
    for (auto& [path, texture] : masks_)
        releaseTexture(texture);
}

GpuTex* InputEffects::lutTexture(const std::string& path, std::int32_t& size)
{
    if (const auto it = luts_.find(path); it != luts_.end()) {
        size = it->second.size;
        return it->second.texture;
    }
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return nullptr;
    LutEntry& entry = luts_[path];  // {none, 0} until it succeeds: every failure below is remembered
    QFile file(localPath(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("LUT effect: cannot open \"%s\"; the effect is skipped", path.c_str());
        return nullptr;
    }
    std::string why;
    const std::optional<CubeTable> table = readCube(file, gpu->maxTextureSize(), &why);
    if (!table) {
        qWarning("LUT effect: \"%s\" is not usable (%s); the effect is skipped", path.c_str(), why.c_str());
        return nullptr;
    }
    const int n = table->size;
    GpuTex* texture = gpu->newTexture(n * n, n, TextureFormat::Rgba8, false);
    if (!texture) {
        qWarning("LUT effect: no texture for \"%s\"; the effect is skipped", path.c_str());
        return nullptr;
    }
    gpu->upload(texture, table->texels->data(), n * n * 4, table->texels);
    entry = {texture, n};
    size = n;
    return texture;
}

GpuTex* InputEffects::maskTexture(const std::string& path)
{
    if (const auto it = masks_.find(path); it != masks_.end())
        return it->second;
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return nullptr;
    GpuTex*& texture = masks_[path];
    QImageReader reader(localPath(path));
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning("Alpha mask effect: cannot read \"%s\" (%s); the effect is skipped", path.c_str(),
                 qPrintable(reader.errorString()));
        return nullptr;
    }
    // Bottom line first, as every texture of the compositor.
    auto pixels = std::make_shared<const QImage>(image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true));
    texture = gpu->newTexture(pixels->width(), pixels->height(), TextureFormat::Rgba8, false);
    if (!texture) {
        qWarning("Alpha mask effect: no texture for \"%s\"; the effect is skipped", path.c_str());
        return nullptr;
    }
    gpu->upload(texture, pixels->constBits(), int(pixels->bytesPerLine()), pixels);
    return texture;
}

}  // namespace kvn
