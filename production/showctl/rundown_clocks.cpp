// The show and segment clocks, derived from the live members whenever a
// reader asks; holds freeze them at holdStart.
#include "production/showctl/rundown.h"

#include <algorithm>

namespace kvn::showctl {

const char* statusText(SegmentStatus status)
{
    constexpr const char* kTexts[] = {"pending", "done", "onair", "next"};
    return kTexts[int(status)];
}

const char* remainingColour(double ms, bool neutral)
{
    if (neutral)
        return "#D8DADD";
    if (ms < 0)
        return "#FF3B30";
    return ms <= 30000 ? "#FF9500" : "#3CDC5A";
}

int Rundown::liveIndex() const { return indexOf(liveId_); }

bool Rundown::isOpen() const
{
    const int live = liveIndex();
    return live >= 0 && data_.segments[std::size_t(live)].duration <= 0 && addedMs_ <= 0;
}

int Rundown::nextIndex() const
{
    const int count = int(data_.segments.size());
    if (count == 0 || ended_)
        return -1;
    if (const int live = liveIndex(); live >= 0)
        return live + 1 < count ? live + 1 : -1;
    if (!started_)
        return 0;
    for (int i = 0; i < count; ++i)
        if (!actualMs_.count(data_.segments[std::size_t(i)].id))
            return i;
    return -1;
}

double Rundown::segmentElapsed() const
{
    if (!started_ || liveIndex() < 0)
        return 0;
    return double((running_ ? now() : holdStart_) - segmentStart_);
}

double Rundown::plannedDuration(int index) const
{
    if (index < 0 || index >= int(data_.segments.size()))
        return 0;
    double ms = data_.segments[std::size_t(index)].duration * 1000;
    if (index == liveIndex())
        ms += addedMs_;
    return std::max(ms, 0.0);
}

double Rundown::segmentRemaining() const
{
    const int live = liveIndex();
    if (live < 0 || isOpen())
        return 0;
    return plannedDuration(live) - segmentElapsed();
}

double Rundown::showElapsed() const
{
    if (!started_)
        return 0;
    return double((running_ ? now() : holdStart_) - showStart_);
}

double Rundown::plannedTotal() const
{
    double total = 0;
    for (const Segment& s : data_.segments)
        total += s.duration * 1000;
    return total;
}

double Rundown::remainingTotal() const
{
    if (ended_)
        return 0;
    if (!started_)
        return plannedTotal();
    const int count = int(data_.segments.size());
    double total = 0;
    if (const int live = liveIndex(); live >= 0) {
        total = std::max(segmentRemaining(), 0.0);
        for (int i = live + 1; i < count; ++i)
            total += plannedDuration(i);
        return total;
    }
    for (int i = 0; i < count; ++i)
        if (!actualMs_.count(data_.segments[std::size_t(i)].id))
            total += plannedDuration(i);
    return total;
}

double Rundown::overUnder() const
{
    if (!started_)
        return 0;
    return double((running_ ? now() : holdStart_) - showStart_) + remainingTotal() - plannedTotal();
}

QDateTime Rundown::projectedEnd() const
{
    if (ended_ && endedAt_.isValid())
        return endedAt_;
    return QDateTime::currentDateTime().addMSecs(qint64(remainingTotal()));
}

double Rundown::actualDuration(int index) const
{
    if (index < 0 || index >= int(data_.segments.size()))
        return -1;
    const bool liveNow = index == liveIndex() && !ended_;
    const auto it = actualMs_.find(data_.segments[std::size_t(index)].id);
    if (it != actualMs_.end())
        return it->second + (liveNow ? segmentElapsed() : 0);
    return liveNow ? segmentElapsed() : -1;
}

QDateTime Rundown::segmentStart(int index) const
{
    const int count = int(data_.segments.size());
    if (index < 0 || index >= count)
        return {};
    const int live = liveIndex();
    const auto recorded = onAirAt_.find(data_.segments[std::size_t(index)].id);
    if (recorded != onAirAt_.end() && !(!ended_ && live >= 0 && index > live))
        return recorded->second;
    const QDateTime now = QDateTime::currentDateTime();
    qint64 ahead = 0;
    if (!started_) {
        for (int i = 0; i < index; ++i)
            ahead += qint64(plannedDuration(i));
        return now.addMSecs(ahead);
    }
    if (ended_)
        return {};
    if (live >= 0) {
        if (index < live)
            return {};
        ahead = qint64(std::max(segmentRemaining(), 0.0));
        for (int i = live + 1; i < index; ++i)
            ahead += qint64(plannedDuration(i));
        return now.addMSecs(ahead);
    }
    for (int i = 0; i < index; ++i)
        if (!actualMs_.count(data_.segments[std::size_t(i)].id))
            ahead += qint64(plannedDuration(i));
    return now.addMSecs(ahead);
}

SegmentStatus Rundown::status(int index) const
{
    if (index < 0 || index >= int(data_.segments.size()))
        return SegmentStatus::Pending;
    if (index == liveIndex() && !ended_)
        return SegmentStatus::OnAir;
    if (index == nextIndex())
        return SegmentStatus::Next;
    if (actualMs_.count(data_.segments[std::size_t(index)].id))
        return SegmentStatus::Done;
    return SegmentStatus::Pending;
}

}  // namespace kvn::showctl
