#include "outputs/disk_room.h"

#include "model/api_error.h"
#include "platform/held_folder.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace kvn {

bool hasRoom(const HeldFolder& folder, qint64 bytes)
{
    const qint64 free = folder.freeBytes();
    return free < 0 || free >= bytes;
}

std::string fullDiskAdvice(const std::string& file)
{
    // Asked once, as a take ends with an error: whether its disk is full.
    const QStorageInfo disk(QFileInfo(QString::fromStdString(file)).absolutePath());
    if (!disk.isValid() || disk.bytesAvailable() >= kLeastRoomBytes)
        return {};
    return "; free some space on that disk or choose another folder";
}

void requireRoomToRecord(const std::string& what, const HeldFolder& folder, const std::string& shown)
{
    if (!hasRoom(folder, kLeastRoomBytes))
        throw ApiError("Unable to start " + what + ": " + shown + ": No space left on device");
}

}  // namespace kvn
