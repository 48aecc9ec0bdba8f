/*
 * Lists a folder's pictures by file name pattern alone, without opening them or entering
 * subfolders; a folder that does not exist gives an empty list.
 */
#include "sources/list_images.h"

#include <QDir>
#include <QFileInfo>

namespace kvn {

QStringList listImages(const QString& folder)
{
    // QDir matches these without regard to case unless told otherwise, so A.JPG is listed too.
    static const QStringList patterns = {"*.jpg", "*.jpeg", "*.png", "*.bmp", "*.gif",
                                         "*.webp", "*.tif", "*.tiff", "*.tga"};
    QStringList paths;
    const QFileInfoList entries = QDir(folder).entryInfoList(patterns, QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries)
        paths << entry.absoluteFilePath();
    return paths;
}

}  // namespace kvn
