/*
 * Copies the statistics snapshots of the video receiver and the video sender into flat JSON
 * objects, one key for each figure, without converting or computing anything.
 */
#include "meetings/media/media_figures.h"

#include <nlohmann/json.hpp>

namespace kvn::telemost {

Json receiverFigures(const VideoReceiver::Stats& s)
{
    return {{"codec", s.codec},     {"width", s.width},   {"height", s.height}, {"packets", s.packets},
            {"bytes", s.bytes},     {"frames", s.frames}, {"shown", s.shown},   {"damaged", s.damaged},
            {"plis", s.plis},       {"recovered", s.recovered}, {"rtx", s.rtx}};
}

// Carries "offered" and "replaced" as well as the figures named at the declaration.
Json senderFigures(const VideoSender::Stats& s)
{
    return {{"offered", s.offered}, {"replaced", s.replaced},
            {"frames", s.frames}, {"bytes", s.bytes}, {"plis", s.plis}, {"width", s.width},
            {"height", s.height}, {"kbps", s.kbps},   {"loss", s.loss}, {"encoder", s.encoder}};
}

}  // namespace kvn::telemost
