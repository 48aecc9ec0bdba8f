#pragma once
// The MTS Link client behind the meeting service's session seam.
#include "meetings/common/meeting_session.h"

#include <memory>

class QObject;

namespace kvn::telemost {
class MediaClock;
}

namespace kvn::mtslink {

class MtsLink;

// A session whose MTS Link client is a child of `parent`; `clock` for tests.
std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent,
                                                            std::shared_ptr<telemost::MediaClock> clock = nullptr);
// The client behind a session this file made (tests).
MtsLink* clientOf(meeting::MeetingSession& session);

}  // namespace kvn::mtslink
