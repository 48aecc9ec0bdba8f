/*
 * Turns a snapshot of a video receiver's counters into one flat JSON object, with one more count
 * taken from the receiver's feedback object.
 */
#include "harness/meetings/probe_stats.h"

#include "meetings/media/recv_feedback.h"
#include "meetings/media/video_receiver.h"

#include <nlohmann/json.hpp>

namespace kvn::telemost {

nlohmann::json videoReceiverJson(uint32_t ssrc, const VideoReceiver& receiver)
{
    const VideoReceiver::Stats s = receiver.stats();
    // The shared pointer keeps the feedback object alive while the row is built; a receiver
    // without one reports 0.
    const std::shared_ptr<RecvFeedback> feedback = receiver.feedback();
    return {{"ssrc", ssrc},         {"packets", s.packets}, {"frames", s.frames},       {"shown", s.shown},
            {"damaged", s.damaged}, {"plis", s.plis},       {"nacks", s.nacks},         {"recovered", s.recovered},
            {"rtx", s.rtx},         {"bytes", s.bytes},     {"width", s.width},         {"height", s.height},
            {"codec", s.codec},     {"nacked", feedback ? feedback->nacked() : 0}};
}

}  // namespace kvn::telemost
