#include "outputs/disk_room.h"

#include "model/api_error.h"
#include "platform/held_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kvn {

bool hasRoom(const HeldFolder& folder, qint64 bytes)
{
    const qint64 free = folder.freeBytes();
    return free < 0 || free >= bytes;
}

std::string fullDiskAdvice(const HeldFolder& folder, const std::string& message)
{
    // The system's own words for a full disk and a spent quota.
    static const std::string kFull[] = {std::strerror(ENOSPC), std::strerror(EDQUOT)};
    const bool saysFull = std::any_of(std::begin(kFull), std::end(kFull),
                                      [&](const std::string& words) { return message.find(words) != std::string::npos; });
    // Else asked once, as a take ends with an error, of the folder held
    // since its file was judged: whether its disk is full.
    return saysFull || !hasRoom(folder, kLeastRoomBytes) ? "; free some space on that disk or choose another folder"
                                                         : std::string();
}

void requireRoomToRecord(const std::string& what, const HeldFolder& folder, const std::string& shown)
{
    if (!hasRoom(folder, kLeastRoomBytes))
        throw ApiError("Unable to start " + what + ": " + shown + ": No space left on device");
}

}  // namespace kvn
