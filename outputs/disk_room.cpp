#include "outputs/disk_room.h"

#include "model/api_error.h"

#include <QStorageInfo>

namespace kvn {

bool hasRoom(const QString& folder, qint64 bytes)
{
    const QStorageInfo disk(folder);
    return !disk.isValid() || disk.bytesAvailable() >= bytes;
}

void requireRoomToRecord(const std::string& what, const std::string& folder)
{
    if (!hasRoom(QString::fromStdString(folder), kLeastRoomBytes))
        throw ApiError("Unable to start " + what + ": " + folder + ": No space left on device");
}

}  // namespace kvn
