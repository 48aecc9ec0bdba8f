#pragma once
// What a meeting's state document shows of a video receiver and of the
// video sender, the same figures under the same names wherever a client
// lists them in full. GUI thread (the figures are snapshots).
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "model/json.h"

namespace kvn::telemost {

// "codec", "width", "height", "packets", "bytes", "frames", "shown",
// "damaged", "plis", "recovered", "rtx".
Json receiverFigures(const VideoReceiver::Stats& stats);
// "frames", "bytes", "plis", "width", "height", "kbps", "loss", "encoder".
Json senderFigures(const VideoSender::Stats& stats);

}  // namespace kvn::telemost
