#include "outputs/disk_room.h"

#include "model/api_error.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace kvn {

bool hasRoom(const QString& folder, qint64 bytes)
{
    const QStorageInfo disk(folder);
    return !disk.isValid() || disk.bytesAvailable() >= bytes;
}

std::string fullDiskAdvice(const std::string& file)
{
    if (hasRoom(QFileInfo(QString::fromStdString(file)).absolutePath(), kLeastRoomBytes))
        return {};
    return "; free some space on that disk or choose another folder";
}

void requireRoomToRecord(const std::string& what, const std::string& folder)
{
    if (!hasRoom(QString::fromStdString(folder), kLeastRoomBytes))
        throw ApiError("Unable to start " + what + ": " + folder + ": No space left on device");
}

}  // namespace kvn
