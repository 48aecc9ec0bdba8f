#pragma once
// The MTS Link client behind the meeting service's session seam.
#include "meetings/common/meeting_session.h"

#include <memory>

class QObject;

namespace kvn::mtslink {

class MtsLink;

// A session whose MTS Link client is a child of `parent`.
std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent);
// The client behind a session this file made (tests).
MtsLink* clientOf(meeting::MeetingSession& session);

}  // namespace kvn::mtslink
