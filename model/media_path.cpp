#include "model/media_path.h"

#include <QDir>
#include <QFileInfo>

namespace kvn {

std::string anchoredMediaPath(const std::string& path, const QString& folder)
{
    const QString text = QString::fromStdString(path);
    const bool driveLetter = text.size() > 1 && text[1] == u':';
    if (text.isEmpty() || driveLetter || text.contains(QStringLiteral("://")) || !QDir::isRelativePath(text))
        return path;
    // A bare name with neither a folder nor an extension names no file but
    // one of the program's own (a title template such as "classic-Blue").
    if (!text.contains(u'/') && !text.contains(u'\\') && QFileInfo(text).suffix().isEmpty())
        return path;
    return QDir::cleanPath(folder + u'/' + text).toStdString();
}

}  // namespace kvn
