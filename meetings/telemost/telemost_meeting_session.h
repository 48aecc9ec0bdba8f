#pragma once
// The Telemost session object (the Goloom) behind the meeting service's
// session seam.
#include "meetings/common/meeting_session.h"

#include <memory>

class QObject;

namespace kvn::telemost {

// A session whose Goloom is a child of `parent`.
std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent);

}  // namespace kvn::telemost
