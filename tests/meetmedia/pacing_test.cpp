// When decoded pictures are due, and the queue they wait in.
#include "meetings/media/pacing.h"

#include "test_times.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace kvn::telemost {
namespace {

using test::kMs;
constexpr int64_t kPacingStart = 50000000;

TEST(PictureTimeline, NinetyKilohertzToMicrosecondsAcrossTheWrap)
{
    PictureTimeline timeline;
    EXPECT_EQ(timeline.ptsUs(0xFFFFF000), 0);
    EXPECT_EQ(timeline.ptsUs(0xFFFFF000 + 3000), 33333);
    EXPECT_EQ(timeline.ptsUs(uint32_t(0xFFFFF000u + 9000)), 100000);  // wrapped
    timeline.forget();
    EXPECT_EQ(timeline.ptsUs(123456), 0);
}

TEST(PacingWindow, DelayFollowsTheJitterDownToTheFloor)
{
    PacingWindow pacing;
    // Steady pictures 40 ms apart, decoded 5 ms after their stream time.
    struct Seen {
        int64_t pts, delay;
    };
    std::vector<Seen> seen;
    for (int64_t pts = 0; pts <= 4000 * kMs; pts += 40 * kMs) {
        const int64_t now = kPacingStart + pts;
        seen.push_back({pts, pacing.due(pts, now) - now});
    }
    for (const Seen& s : seen) {
        if (s.pts <= 2000 * kMs) {
            EXPECT_EQ(s.delay, 24 * kMs) << s.pts;  // 20 ms jitter + 4 ms
        } else if (s.pts >= 3000 * kMs) {
            EXPECT_EQ(s.delay, 8 * kMs) << s.pts;  // the floor
        }
    }
    // A late picture raises the estimate by its lateness.
    const int64_t pts = 4040 * kMs;
    const int64_t now = kPacingStart + pts + 30 * kMs;
    EXPECT_EQ(pacing.due(pts, now) - (kPacingStart + pts), 34 * kMs);
    EXPECT_DOUBLE_EQ(pacing.jitterUs(), 30 * kMs);
}

TEST(PacingWindow, JumpOfTheStreamTimeStartsTheWindowAgain)
{
    PacingWindow pacing;
    EXPECT_EQ(pacing.due(10000 * kMs, kPacingStart), kPacingStart + 8 * kMs);
    pacing.due(10040 * kMs, kPacingStart + 40 * kMs);
    // 10 s back: against the old window it would be 10 s overdue.
    EXPECT_EQ(pacing.due(40 * kMs, kPacingStart + 80 * kMs), kPacingStart + 88 * kMs);
}

TEST(PacingWindow, BurstOfLatePicturesKeepsItsOrder)
{
    PacingWindow pacing;
    for (int64_t pts = 0; pts <= 2000 * kMs; pts += 40 * kMs)
        pacing.due(pts, kPacingStart + pts);
    // 1.4 s of pictures arrive at once, decoded 0.7 ms apart.
    int64_t previous = 0;
    for (int i = 1; i <= 35; ++i) {
        const int64_t due = pacing.due(2000 * kMs + i * 40 * kMs, kPacingStart + 3500 * kMs + i * 700);
        EXPECT_GE(due, previous) << i;
        previous = due;
    }
}

TEST(PacedQueue, DueOrderAndTheThirtyLimit)
{
    PacedQueue queue;
    auto picture = [](int tag) {
        AVFrame* frame = av_frame_alloc();
        frame->pts = tag;
        return frame;
    };
    queue.insert({100, 1, picture(1)});
    queue.insert({50, 1, picture(2)});
    queue.insert({100, 1, picture(3)});  // after the other one due at 100
    EXPECT_EQ(queue.front().picture->pts, 2);
    for (int i = 4; i <= 31; ++i)
        queue.insert({1000 + i, 1, picture(i)});
    EXPECT_EQ(queue.size(), PacedQueue::kMaxWaiting);
    std::vector<int64_t> order;
    while (!queue.empty()) {
        PacedPicture p = queue.takeFront();
        order.push_back(p.picture->pts);
        av_frame_free(&p.picture);
    }
    EXPECT_EQ(order[0], 1);  // the oldest (2) was dropped
    EXPECT_EQ(order[1], 3);
    EXPECT_EQ(order.back(), 31);
}

}  // namespace
}  // namespace kvn::telemost
