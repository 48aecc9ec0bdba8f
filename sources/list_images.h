#pragma once
#include <QString>
#include <QStringList>

namespace kvn {

// The picture files of a folder (jpg, jpeg, png, bmp, gif, webp, tif, tiff,
// tga) as full paths in name order.
QStringList listImages(const QString& folder);

}  // namespace kvn
