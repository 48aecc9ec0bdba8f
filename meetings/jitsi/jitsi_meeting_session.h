#pragma once
// The Jitsi session object behind the meeting service's session seam.
#include "meetings/common/meeting_session.h"

#include <memory>

class QObject;

namespace kvn::jitsi {

// A session whose Jitsi object is a child of `parent`.
std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent);

}  // namespace kvn::jitsi
