// The textures of the LUT and alpha-mask effects, made from their files once
// per path and kept for the compositor's life; a file that cannot be used is
// remembered as such (one warning) and never read again. The files are read
// and parsed on a reader: a large or slow one never holds a frame. Render
// thread, but for the reads.
#include "render/input_effects.h"

#include "model/beside_gui.h"
#include "model/bounded_file.h"
#include "render/cube_file.h"
#include "render/gpu.h"
#include "sources/picture_reader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace kvn {

namespace {

// A table file beyond this is no LUT a GPU could take; a mask larger than
// this is no picture worth its decode.
constexpr std::int64_t kMaxEffectFileBytes = std::int64_t(64) << 20;

QString localPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

struct InputEffects::Read {
    std::atomic<bool> done{false};
    // Set by the reader before `done`; read on the render thread after.
    std::optional<CubeTable> table;
    std::shared_ptr<const QImage> image;
    std::string why;
};

InputEffects::InputEffects(Canvas& canvas) : canvas_(canvas) {}

InputEffects::~InputEffects()
{
    for (auto& [path, entry] : luts_)
        releaseTexture(entry.texture);
    for (auto& [path, entry] : masks_)
        releaseTexture(entry.texture);
}

// A read that is done counts at once, before it is taken: so a view kept
// since it was drawn without the file is drawn again, and takes it.
std::uint64_t InputEffects::filesGeneration() const
{
    const auto done = std::count_if(reads_.begin(), reads_.end(),
                                    [](const std::shared_ptr<Read>& r) { return r->done.load(std::memory_order_acquire); });
    return filesGeneration_ + std::uint64_t(done);
}

std::shared_ptr<InputEffects::Read> InputEffects::finished(std::shared_ptr<Read>& reading)
{
    if (!reading || !reading->done.load(std::memory_order_acquire))
        return nullptr;
    ++filesGeneration_;
    std::erase(reads_, reading);
    return std::exchange(reading, nullptr);
}

GpuTex* InputEffects::lutTexture(const std::string& path, std::int32_t& size)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return nullptr;
    if (const auto it = luts_.find(path); it != luts_.end()) {
        LutEntry& entry = it->second;
        const std::shared_ptr<Read> read = finished(entry.reading);
        size = entry.size;  // 0 until it has a texture: a failure is remembered as size 0
        if (!read)
            return entry.texture;
        if (!read->table) {
            qWarning("LUT effect: \"%s\" is not usable (%s); the effect is skipped", path.c_str(), read->why.c_str());
            return nullptr;
        }
        const int n = read->table->size;
        GpuTex* texture = gpu->newTexture(n * n, n, TextureFormat::Rgba8, false);
        if (!texture) {
            qWarning("LUT effect: no texture for \"%s\"; the effect is skipped", path.c_str());
            return nullptr;
        }
        gpu->upload(texture, read->table->texels->data(), n * n * 4, read->table->texels);
        entry.texture = texture;
        entry.size = n;
        size = n;
        return texture;
    }
    // {none, 0} while it is read and after it failed.
    auto read = std::make_shared<Read>();
    luts_[path].reading = read;
    reads_.push_back(read);
    onReader([read, file = localPath(path), maxWidth = gpu->maxTextureSize()] {
        QString error;
        if (const std::optional<QByteArray> bytes = tryReadBoundedFile(file, kMaxEffectFileBytes, &error)) {
            QBuffer buffer;
            buffer.setData(*bytes);
            buffer.open(QIODevice::ReadOnly | QIODevice::Text);
            read->table = readCube(buffer, maxWidth, &read->why);
        } else {
            read->why = error.toStdString();
        }
        read->done.store(true, std::memory_order_release);
    });
    return nullptr;
}

GpuTex* InputEffects::maskTexture(const std::string& path)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return nullptr;
    if (const auto it = masks_.find(path); it != masks_.end()) {
        MaskEntry& entry = it->second;
        const std::shared_ptr<Read> read = finished(entry.reading);
        if (!read)
            return entry.texture;
        if (!read->image) {
            qWarning("Alpha mask effect: cannot read \"%s\" (%s); the effect is skipped", path.c_str(), read->why.c_str());
            return nullptr;
        }
        const std::shared_ptr<const QImage>& pixels = read->image;
        GpuTex* texture = gpu->newTexture(pixels->width(), pixels->height(), TextureFormat::Rgba8, false);
        if (!texture) {
            qWarning("Alpha mask effect: no texture for \"%s\"; the effect is skipped", path.c_str());
            return nullptr;
        }
        gpu->upload(texture, pixels->constBits(), int(pixels->bytesPerLine()), pixels);
        entry.texture = texture;
        return texture;
    }
    auto read = std::make_shared<Read>();
    masks_[path].reading = read;
    reads_.push_back(read);
    onReader([read, file = localPath(path)] {
        QString error;
        if (const std::optional<QByteArray> bytes = tryReadBoundedFile(file, kMaxEffectFileBytes, &error)) {
            const PictureRead picture = readPictureData(*bytes);
            if (!picture.refusal.empty())
                read->why = picture.refusal;
            else if (picture.image.isNull())
                read->why = "not a picture";
            else  // bottom line first, as every texture of the compositor
                read->image = std::make_shared<const QImage>(
                    picture.image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true));
        } else {
            read->why = error.toStdString();
        }
        read->done.store(true, std::memory_order_release);
    });
    return nullptr;
}

}  // namespace kvn
