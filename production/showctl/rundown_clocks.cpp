// The show and segment clocks, derived from the live members whenever a
// reader asks; holds freeze them at holdStart.
#include "production/showctl/rundown.h"

#include <algorithm>
#include <optional>

namespace kvn::showctl {

// The table is indexed by the enum's number, so its order must follow SegmentStatus; a new status
// needs its text at the same position.
const char* statusText(SegmentStatus status)
{
    constexpr const char* kTexts[] = {"pending", "done", "onair", "next"};
    return kTexts[int(status)];
}

// Neutral is tested first and wins over any time. Exactly 0 and exactly 30000 are still orange;
// 30001 is green.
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
    // Added time gives an open segment an end: with duration 0 and 60000 ms added it is no longer
    // open, and its planned duration is 60000.
    return live >= 0 && data_.segments[std::size_t(live)].duration <= 0 && addedMs_ <= 0;
}

int Rundown::nextIndex() const
{
    const int count = int(data_.segments.size());
    if (count == 0 || ended_)
        return -1;
    // With a segment on air the next one is simply the one below it, even if it has aired before.
    // After the last there is none; the list does not wrap.
    if (const int live = liveIndex(); live >= 0)
        return live + 1 < count ? live + 1 : -1;
    if (!started_)
        return 0;
    // Started but nothing on air: the first segment without a recorded duration is next.
    for (int i = 0; i < count; ++i)
        if (!actualMs_.count(data_.segments[std::size_t(i)].id))
            return i;
    return -1;
}

double Rundown::segmentElapsed() const
{
    if (!started_ || liveIndex() < 0)
        return 0;
    // During a hold, holdStart_ stands in for the current time: with a start at 1000 and a hold at
    // 6000 the reading stays 5000.
    return double((running_ ? now() : holdStart_) - segmentStart_);
}

double Rundown::plannedDuration(int index) const { return plannedDuration(index, liveIndex()); }

// Added time applies to the live segment alone. The clamp comes after the addition, so 60 s with
// -90000 ms added gives 0, not -30000. Taking `live` as a parameter spares loops a search per
// segment.
double Rundown::plannedDuration(int index, int live) const
{
    if (index < 0 || index >= int(data_.segments.size()))
        return 0;
    double ms = data_.segments[std::size_t(index)].duration * 1000;
    if (index == live)
        ms += addedMs_;
    return std::max(ms, 0.0);
}

double Rundown::segmentRemaining() const
{
    const int live = liveIndex();
    if (live < 0 || isOpen())
        return 0;
    // Goes negative on an overrun: 60000 planned and 75000 elapsed give -15000. The 0 returned
    // above also stands for "nothing on air" and "open", so callers that must tell these apart ask
    // isOpen or liveIndex.
    return plannedDuration(live) - segmentElapsed();
}

double Rundown::showElapsed() const
{
    if (!started_)
        return 0;
    return double((running_ ? now() : holdStart_) - showStart_);
}

// Leaves added time out, which keeps it a fixed baseline for overUnder.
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
        // An overrun counts as 0, so it does not shorten the segments that follow: -15000 here and
        // 120000 after it give 120000.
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
    // Positive means over. With two segments of 60 s and the first at 75 s: 75000 elapsed + 60000
    // remaining - 120000 planned = 15000. At 30 s the sum is 30000 + 90000 - 120000 = 0.
    return double((running_ ? now() : holdStart_) - showStart_) + remainingTotal() - plannedTotal();
}

QDateTime Rundown::projectedEnd() const
{
    if (ended_ && endedAt_.isValid())
        return endedAt_;
    // During a hold the remaining total stands still while the wall clock moves on, so the
    // projected end slides later.
    return QDateTime::currentDateTime().addMSecs(qint64(remainingTotal()));
}

double Rundown::actualDuration(int index) const { return actualDuration(index, liveIndex()); }

double Rundown::actualDuration(int index, int live) const
{
    if (index < 0 || index >= int(data_.segments.size()))
        return -1;
    const bool liveNow = index == live && !ended_;
    const auto it = actualMs_.find(data_.segments[std::size_t(index)].id);
    // A segment on air again adds to its recorded time: 40000 recorded and 5000 elapsed read
    // 45000. -1 means it has not aired.
    if (it != actualMs_.end())
        return it->second + (liveNow ? segmentElapsed() : 0);
    return liveNow ? segmentElapsed() : -1;
}

QDateTime Rundown::segmentStart(int index) const
{
    if (index < 0 || index >= int(data_.segments.size()))
        return {};
    const std::optional<qint64> ms = segmentStartsMs()[std::size_t(index)];
    return ms ? QDateTime::fromMSecsSinceEpoch(*ms) : QDateTime();
}

// Every segment's on-air time in one pass: the recorded one, unless it is
// from an earlier pass (after the segment on air), else a projection from now.
std::vector<std::optional<qint64>> Rundown::segmentStartsMs() const
{
    const int count = int(data_.segments.size());
    const int live = liveIndex();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<std::optional<qint64>> starts(static_cast<std::size_t>(count));
    // Time from now until the next projected start. An overrun segment contributes 0, so the one
    // after it is projected for now.
    qint64 ahead = live >= 0 ? qint64(std::max(segmentRemaining(), 0.0)) : 0;
    for (int i = 0; i < count; ++i) {
        const Segment& s = data_.segments[std::size_t(i)];
        const auto recorded = onAirAt_.find(s.id);
        const bool projected = !started_ || (!ended_ && (live < 0 || i >= live));
        if (recorded != onAirAt_.end() && !(!ended_ && live >= 0 && i > live))
            starts[std::size_t(i)] = recorded->second.toMSecsSinceEpoch();
        else if (projected)
            starts[std::size_t(i)] = now + ahead;
        // What the segments after this one wait for.
        const bool counts = !started_ || (live >= 0 ? i > live : !actualMs_.count(s.id));
        // Added after this segment's own start is set, so it delays the later ones only. With 20 s
        // left on air and then segments of 60 s and 30 s, those start at now + 20000 and now +
        // 80000. The live segment is not counted again, as `ahead` began with its remainder.
        if (counts)
            ahead += qint64(plannedDuration(i, live));
    }
    return starts;
}

SegmentStatus Rundown::status(int index) const { return status(index, liveIndex(), nextIndex()); }

std::vector<Rundown::SegmentReading> Rundown::readings() const
{
    const int live = liveIndex();
    const int next = nextIndex();
    const auto starts = segmentStartsMs();
    std::vector<SegmentReading> out(data_.segments.size());
    for (int i = 0; i < int(out.size()); ++i) {
        SegmentReading& r = out[std::size_t(i)];
        r.status = status(i, live, next);
        if (const std::optional<qint64> ms = starts[std::size_t(i)])
            r.start = QDateTime::fromMSecsSinceEpoch(*ms);
        r.actual = actualDuration(i, live);
    }
    return out;
}

// The order of the tests matters: Next comes before Done, so after a jump back the following
// segment reads Next although it has a recorded time. Once the show has ended nothing is OnAir,
// and `next` is -1 and matches no segment.
SegmentStatus Rundown::status(int index, int live, int next) const
{
    if (index < 0 || index >= int(data_.segments.size()))
        return SegmentStatus::Pending;
    if (index == live && !ended_)
        return SegmentStatus::OnAir;
    if (index == next)
        return SegmentStatus::Next;
    if (actualMs_.count(data_.segments[std::size_t(index)].id))
        return SegmentStatus::Done;
    return SegmentStatus::Pending;
}

}  // namespace kvn::showctl
