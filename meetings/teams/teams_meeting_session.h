#pragma once
// The Teams client behind the meeting service's session seam.
#include "meetings/common/meeting_session.h"

#include <memory>

class QObject;

namespace kvn::telemost {
class MediaClock;
}

namespace kvn::teams {

class Teams;

// A session whose Teams client is a child of `parent`; `clock` for tests.
std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent,
                                                            std::shared_ptr<telemost::MediaClock> clock = nullptr);
// The client behind a session this file made (tests).
Teams* clientOf(meeting::MeetingSession& session);

}  // namespace kvn::teams
