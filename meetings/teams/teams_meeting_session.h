#pragma once
// The Teams client behind the meeting service's session seam.
#include "meetings/common/meeting_session.h"

#include <memory>

class QObject;

namespace kvn::teams {

class Teams;

// A session whose Teams client is a child of `parent`.
std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent);
// The client behind a session this file made (tests).
Teams* clientOf(meeting::MeetingSession& session);

}  // namespace kvn::teams
