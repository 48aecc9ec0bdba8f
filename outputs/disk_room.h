#pragma once
// Whether a folder's disk can take a new file: asked of the file system
// (statvfs, the space this user may fill) before a snapshot or a recording
// starts, while the caller can still be told. A disk that cannot be asked
// counts as having room; the writing then reports what fails.
#include <QtGlobal>

#include <string>

namespace kvn {

class HeldFolder;

// Room for a file's header and first pictures: less than this is full.
constexpr qint64 kLeastRoomBytes = 65536;

bool hasRoom(const HeldFolder& folder, qint64 bytes);

// What the operator can do once a file's disk filled ("; free some space on
// that disk or choose another folder"), for the `message` that says why a
// take ended: when it says the disk is full (or the user's quota spent),
// or the disk of the folder its file was opened in has no room now; empty
// otherwise. The message decides even where room came back meanwhile (a
// file beside it that failed and was removed).
std::string fullDiskAdvice(const HeldFolder& folder, const std::string& message);

// Throws kvn::ApiError "Unable to start <what>: <shown>: No space left on
// device" unless the folder's disk has kLeastRoomBytes free; `shown` names
// the folder as its caller does.
void requireRoomToRecord(const std::string& what, const HeldFolder& folder, const std::string& shown);

}  // namespace kvn
