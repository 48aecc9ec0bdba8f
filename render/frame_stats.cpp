/*
 * Keeps one timing record per written frame in a ring, and lets readers copy records out while the
 * writer goes on, without a lock. The writer makes a record's sequence word odd, changes the
 * fields, makes the word even again and only then raises the count; a reader starts from that
 * count and keeps a copy only if the word was even and unchanged around it. Late frames and the
 * smoothed interval jitter are kept beside the ring as plain atomics.
 */
#include "render/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kvn {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
constexpr int kReadAttempts = 8;

std::optional<FrameSample> copyRecord(const FrameRecord& r)
{
    // An odd word, or one that moved during the copy, means the fields may mix two writes, so the
    // copy is tried again; after eight tries the caller gets nothing.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const std::uint32_t before = r.sequence.load(std::memory_order_acquire);
        if (before & 1u)
            continue;
        FrameSample s;
        s.index = r.index.load(relaxed);
        s.t = r.t.load(relaxed);
        s.n = r.n.load(relaxed);
        s.render = r.render.load(relaxed);
        s.hooks = r.hooks.load(relaxed);
        s.other = r.other.load(relaxed);
        s.budget = r.budget.load(relaxed);
        s.planAge = r.planAge.load(relaxed);
        s.pictureWait = r.pictureWait.load(relaxed);
        const std::uint32_t word = r.droppedAndFlags.load(relaxed);
        s.dropped = std::uint16_t(word & 0xFFFFu);
        s.flags = std::uint8_t((word >> 16) & 0xFFu);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (r.sequence.load(relaxed) == before)
            return s;
    }
    return std::nullopt;
}

}  // namespace

FrameStats::FrameStats() : ring_(new FrameRecord[kRecords]) {}

void FrameStats::write(const FrameSample& s)
{
    if (s.render + s.hooks > s.budget)
        late_.fetch_add(1, relaxed);
    const std::int64_t i = count_.load(relaxed);
    FrameRecord& r = ring_[std::size_t(i) % kRecords];
    // A plain load and store will do because one thread writes. The release fence after it ensures
    // that a reader who sees any new field also finds the sequence changed.
    r.sequence.store(r.sequence.load(relaxed) + 1, relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    r.index.store(i, relaxed);
    r.t.store(s.t, relaxed);
    r.n.store(s.n, relaxed);
    r.render.store(s.render, relaxed);
    r.hooks.store(s.hooks, relaxed);
    r.other.store(0, relaxed);
    r.budget.store(s.budget, relaxed);
    r.planAge.store(s.planAge, relaxed);
    r.pictureWait.store(s.pictureWait, relaxed);
    r.droppedAndFlags.store(std::uint32_t(s.flags) << 16 | s.dropped, relaxed);
    r.sequence.store(r.sequence.load(relaxed) + 1, std::memory_order_release);
    count_.store(i + 1, std::memory_order_release);
}

void FrameStats::addOther(double ms)
{
    const std::int64_t c = count_.load(relaxed);
    if (c == 0 || ms <= 0.02)
        return;
    FrameRecord& r = ring_[std::size_t(c - 1) % kRecords];
    r.sequence.store(r.sequence.load(relaxed) + 1, relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    r.other.store(r.other.load(relaxed) + float(ms), relaxed);
    r.sequence.store(r.sequence.load(relaxed) + 1, std::memory_order_release);
}

std::vector<FrameSample> FrameStats::read(std::size_t max, std::int64_t since) const
{
    std::vector<FrameSample> out;
    const std::int64_t c = writeCount();
    const std::int64_t oldest = std::max<std::int64_t>(0, c - std::int64_t(kReadable));
    // One allocation for the usual windows (10 s at 60 fps and below); a hint only.
    out.reserve(std::min<std::size_t>({std::size_t(c - oldest), max, kReserve}));
    for (std::int64_t i = c - 1; i >= oldest && out.size() < max; --i) {
        const auto s = copyRecord(record(i));
        if (!s)
            continue;  // the writer kept changing it: skip it
        // Going backwards, a slot holding another index means the older ones are overwritten too.
        // With a count of 5000 the walk covers 4999 down to 2968.
        if (s->index != i || s->t < since)
            break;  // overwritten meanwhile, or older than wanted
        out.push_back(*s);
    }
    return out;
}

std::vector<FrameSample> FrameStats::recordsSince(std::int64_t cutoff) const
{
    std::vector<FrameSample> out = read(kReadable, cutoff);
    std::reverse(out.begin(), out.end());
    return out;
}

void FrameStats::noteInterval(std::int64_t now, double frameRate)
{
    // The first frame has no interval to measure. Later ones move the jitter 5% towards the
    // deviation: at 50 fps, a 24 ms interval deviates by 4 ms and lifts a jitter of 0 to 0.2. Gaps
    // of a second or more leave it alone but still count as frames.
    if (frames_.load(relaxed) != 0) {
        const double d = double(now - previousFrame_) / 1e6;
        if (d < 1000) {
            const double budget = 1000.0 / std::max(frameRate, 1.0);
            const double j = jitter_.load(relaxed);
            jitter_.store(j + (std::abs(d - budget) - j) * 0.05);
        }
    }
    previousFrame_ = now;
    frames_.fetch_add(1);
}

}  // namespace kvn
