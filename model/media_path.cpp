#include "model/media_path.h"

#include <QDir>

namespace kvn {

std::string anchoredMediaPath(const std::string& path, const QString& folder)
{
    const QString text = QString::fromStdString(path);
    const bool driveLetter = text.size() > 1 && text[1] == u':';
    if (text.isEmpty() || driveLetter || text.contains(QStringLiteral("://")) || !QDir::isRelativePath(text))
        return path;
    return QDir::cleanPath(folder + u'/' + text).toStdString();
}

}  // namespace kvn
