/*
 * Holds one frame reference per SSRC under a mutex, handing out further references, not the stored
 * ones.
 */
#include "harness/meetings/probe_pictures.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace kvn::telemost {

ProbePictures::~ProbePictures()
{
    for (auto& [ssrc, frame] : pictures_)
        av_frame_free(&frame);
}

void ProbePictures::keep(uint32_t ssrc, const AVFrame* frame)
{
    AVFrame* copy = av_frame_clone(frame);
    std::lock_guard lock(mutex_);
    // A new SSRC gets a null entry here, which av_frame_free accepts.
    av_frame_free(&pictures_[ssrc]);
    pictures_[ssrc] = copy;
    newest_ = ssrc;
}

AVFrame* ProbePictures::newest(uint32_t ssrc) const
{
    std::lock_guard lock(mutex_);
    const auto found = pictures_.find(ssrc != 0 ? ssrc : newest_);
    return found == pictures_.end() || !found->second ? nullptr : av_frame_clone(found->second);
}

}  // namespace kvn::telemost
