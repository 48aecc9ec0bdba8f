#pragma once
// The stand-in's session: the link is the way in, a join connects on the
// next turn of the event loop with one participant, and the return
// pictures it is handed are counted.
#include "meetings/common/meeting_session.h"

#include <memory>

class QObject;

namespace kvn::standin {

std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent);
// Return pictures handed to stand-in sessions so far.
long returnPictures();

}  // namespace kvn::standin
