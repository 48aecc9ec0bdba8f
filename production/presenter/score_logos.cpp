// Team logos: decoded once per file version, at most 512 px on each side,
// premultiplied; a file that is missing, unreadable or past the picture
// budget is remembered as no logo until it changes, so no frame reads a file.
#include "production/presenter/score_draw.h"

#include "sources/picture_reader.h"

#include <QFileInfo>
#include <QPainter>

#include <map>
#include <mutex>

namespace kvn::presenter {

namespace {

struct CachedLogo {
    qint64 modified = 0;
    QImage image;
};

std::mutex logoMutex;
std::map<std::string, CachedLogo>& logoCache()
{
    static std::map<std::string, CachedLogo> cache;
    return cache;
}

QImage decodeLogo(const QString& path)
{
    QImage image = readPicture(path, QSize(512, 512), kLogoBudgetBytes).image;
    if (image.isNull())
        return {};
    if (image.width() > 512 || image.height() > 512)
        image = image.scaled(512, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QImage loadLogo(const std::string& path)
{
    if (path.empty())
        return {};
    const QString file = QString::fromStdString(path);
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    std::lock_guard lock(logoMutex);
    auto& cache = logoCache();
    const auto found = cache.find(path);
    if (found != cache.end() && found->second.modified == modified)
        return found->second.image;
    CachedLogo& entry = cache[path];
    entry = {modified, decodeLogo(file)};
    return entry.image;
}

void drawLogo(QPainter& painter, const QRectF& rect, const QImage& image)
{
    if (image.isNull())
        return;
    QSizeF size = image.size();
    size.scale(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.drawImage(target, image);
}

}  // namespace kvn::presenter
