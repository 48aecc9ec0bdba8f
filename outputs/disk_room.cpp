#include "outputs/disk_room.h"

#include "model/api_error.h"
#include "platform/held_folder.h"

namespace kvn {

bool hasRoom(const HeldFolder& folder, qint64 bytes)
{
    const qint64 free = folder.freeBytes();
    return free < 0 || free >= bytes;
}

std::string fullDiskAdvice(const HeldFolder& folder)
{
    // Asked once, as a take ends with an error, of the folder held since
    // its file was judged: whether its disk is full.
    return hasRoom(folder, kLeastRoomBytes) ? std::string() : "; free some space on that disk or choose another folder";
}

void requireRoomToRecord(const std::string& what, const HeldFolder& folder, const std::string& shown)
{
    if (!hasRoom(folder, kLeastRoomBytes))
        throw ApiError("Unable to start " + what + ": " + shown + ": No space left on device");
}

}  // namespace kvn
