#pragma once
// Reading a meeting out of an invite: the link on the meeting service's web
// host (kZoomHost) or the invitation text's "Meeting ID" and "Passcode"
// lines. Any thread.
#include <QString>

namespace kvn::zoom {

// True when a meeting ID was found. `meetingId` and `passcode` are written
// only when found: the link's ID wins over a "Meeting ID" line, a written
// "Passcode"/"Password" over the link's "pwd=".
bool parseInviteLink(const QString& text, QString& meetingId, QString& passcode);

}  // namespace kvn::zoom
