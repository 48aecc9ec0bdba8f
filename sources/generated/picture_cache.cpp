#include "sources/generated/picture_cache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <map>
#include <mutex>

namespace kvn::gen {
namespace {

constexpr int kLongestSide = 1024;
constexpr qint64 kPixelLimit = 12000LL * 12000LL;
constexpr int kDecodeLimitMb = 600;

struct PictureCache {
    std::mutex mutex;
    std::map<QString, std::pair<qint64, QImage>> entries;  // path: modification time, picture
};

PictureCache& pictureCache()
{
    static PictureCache cache;
    return cache;
}

}  // namespace

QImage loadCachedPicture(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    const qint64 time = info.lastModified().toMSecsSinceEpoch();
    PictureCache& cache = pictureCache();
    std::lock_guard lock(cache.mutex);
    if (const auto found = cache.entries.find(path); found != cache.entries.end() && found->second.first == time)
        return found->second.second;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Refuse absurd sizes before decoding: a header may promise gigapixels.
    const QSize promised = reader.size();
    reader.setAllocationLimit(kDecodeLimitMb);
    QImage image;
    if (!promised.isValid() || qint64(promised.width()) * promised.height() <= kPixelLimit) {
        if (promised.isValid() && std::max(promised.width(), promised.height()) > kLongestSide * 2)
            reader.setScaledSize(promised.scaled(kLongestSide * 2, kLongestSide * 2, Qt::KeepAspectRatio));
        image = reader.read();
    }
    if (!image.isNull() && std::max(image.width(), image.height()) > kLongestSide)
        image = image.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    cache.entries[path] = {time, image};
    return image;
}

}  // namespace kvn::gen
