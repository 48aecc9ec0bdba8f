#include "meetings/media/pacing.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstdlib>

namespace kvn::telemost {

int64_t PictureTimeline::ptsUs(uint32_t timestamp)
{
    extended_ = extended_ < 0 ? 0 : extended_ + int32_t(timestamp - last_);
    last_ = timestamp;
    return extended_ * 100 / 9;
}

int64_t PacingWindow::due(int64_t pts, int64_t now)
{
    if (!window_.empty() && std::llabs(pts - lastPts_) > 3000000)
        window_.clear();  // the stream jumped by more than 3 s
    const int64_t offset = now - pts;
    while (!window_.empty() && window_.back().offset >= offset)
        window_.pop_back();
    window_.push_back({pts, offset});
    while (window_.front().pts < pts - 5000000)
        window_.pop_front();
    const int64_t base = window_.front().offset;
    if (pts > 2000000)
        jitter_ = std::max(jitter_ - 0.02 * double(std::max<int64_t>(pts - lastPts_, 0)), double(offset - base));
    lastPts_ = pts;
    const int64_t delay = std::clamp<int64_t>(int64_t(jitter_) + 4000, 8000, 250000);
    playoutMs_ = int(delay / 1000);
    int64_t due = pts + base + delay;
    if (due > now + 400000) {
        window_.clear();
        due = now;
    }
    // In a burst each picture lowers the base and the delay: its due time
    // would fall below the one before it.
    due = std::max(due, lastDue_);
    lastDue_ = due;
    return due;
}

bool PacedQueue::insert(PacedPicture picture)
{
    const bool full = queue_.size() >= kMaxWaiting;
    if (full) {
        av_frame_free(&queue_.front().picture);
        queue_.pop_front();
    }
    auto after = std::upper_bound(queue_.begin(), queue_.end(), picture.dueUs,
                                  [](int64_t due, const PacedPicture& waiting) { return due < waiting.dueUs; });
    queue_.insert(after, picture);
    return full;
}

PacedPicture PacedQueue::takeFront()
{
    PacedPicture picture = queue_.front();
    queue_.pop_front();
    return picture;
}

void PacedQueue::clear()
{
    for (PacedPicture& picture : queue_)
        av_frame_free(&picture.picture);
    queue_.clear();
}

}  // namespace kvn::telemost
