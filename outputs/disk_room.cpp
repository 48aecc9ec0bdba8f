#include "outputs/disk_room.h"

#include "model/api_error.h"
#include "platform/held_folder.h"

namespace kvn {

bool hasRoom(const HeldFolder& folder, qint64 bytes)
{
    const qint64 free = folder.freeBytes();
    return free < 0 || free >= bytes;
}

void requireRoomToRecord(const std::string& what, const HeldFolder& folder, const std::string& shown)
{
    if (!hasRoom(folder, kLeastRoomBytes))
        throw ApiError("Unable to start " + what + ": " + shown + ": No space left on device");
}

}  // namespace kvn
