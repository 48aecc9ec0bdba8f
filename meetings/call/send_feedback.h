#pragma once
// What the peer reports about the video a call sends: the media layer's
// one SendFeedback (meetings/media/send_feedback.h), on the video track's
// chain. Written on the layer's thread, read by the return encoder (the
// loss of the report block about our SSRC) and the statistics line (REMB).
#include "meetings/media/send_feedback.h"

namespace kvn::call {

using SendFeedback = telemost::SendFeedback;

}  // namespace kvn::call
