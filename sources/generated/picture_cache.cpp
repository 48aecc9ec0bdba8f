#include "sources/generated/picture_cache.h"

#include "sources/picture_reader.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <mutex>

namespace kvn::gen {
namespace {

constexpr int kLongestSide = 1024;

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
    // Decoded at most twice the size it is drawn at, where the reader can.
    QImage image = readPicture(path, QSize(kLongestSide * 2, kLongestSide * 2)).image;
    if (!image.isNull() && std::max(image.width(), image.height()) > kLongestSide)
        image = image.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    cache.entries[path] = {time, image};
    return image;
}

}  // namespace kvn::gen
