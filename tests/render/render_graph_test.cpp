// The Render Graph's reading side: the snapshot of the records, the summary
// of the last 10 seconds with its text, and the "rendergraph" route.
#include "app/http_routes.h"
#include "model/json.h"
#include "render/frame_stats.h"
#include "render/render_graph.h"
#include "render/render_graph_route.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::test {

namespace {

constexpr std::int64_t kOneMs = 1'000'000;
constexpr float kGraphBudget2997 = 1000.0f / 29.97f;  // 33.37 ms

// The frame number equals the time in milliseconds, which makes records easy to tell apart. Hooks
// and the other fields keep their defaults, so the frame time is the render time unless a test
// sets more.
FrameSample graphRecord(std::int64_t tMs, float render = 5, float budget = kGraphBudget2997, std::uint8_t flags = 0)
{
    FrameSample s;
    s.t = tMs * kOneMs;
    s.n = tMs;
    s.render = render;
    s.budget = budget;
    s.flags = flags;
    return s;
}

}  // namespace

TEST(RenderGraphSnapshot, OldestFirstSinceTheCutoffAndNeverNearTheWriter)
{
    FrameStats stats;
    EXPECT_TRUE(stats.recordsSince(0).empty()) << "an empty ring";
    for (std::int64_t i = 0; i < 3000; ++i)
        stats.write(graphRecord(i * 10));
    // Of the 3000 records written, indexes 968 to 2999 come back. That is 16 fewer than the 2048
    // by which a reused slot's index jumps further down, which keeps the oldest slots, next to be
    // overwritten, out of the reader's way.
    const auto all = stats.recordsSince(std::numeric_limits<std::int64_t>::min());
    ASSERT_EQ(all.size(), 2032u);
    EXPECT_EQ(all.front().index, 3000 - 2032);
    EXPECT_EQ(all.back().index, 2999);
    // Record i lies at i * 10 ms, so the cutoff of 29,900 ms is record 2990 itself; it is
    // included, and 2990 to 2999 make ten.
    const auto recent = stats.recordsSince(29'900 * kOneMs);
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().t, 29'900 * kOneMs);

    // A writer stuck inside one record: that record is left out, the scan goes on past it.
    auto& stuck = const_cast<FrameRecord&>(stats.record(2995));
    // One step of the sequence makes the record look half written; the second step below makes it
    // look finished again. The const_cast is needed because record() gives read access only.
    stuck.sequence.fetch_add(1);
    const auto skipped = stats.recordsSince(29'900 * kOneMs);
    ASSERT_EQ(skipped.size(), 9u);
    // Left are 2990 to 2994 and 2996 to 2999, so positions 4 and 5 lie on either side of the gap.
    EXPECT_EQ(skipped[4].index, 2994);
    EXPECT_EQ(skipped[5].index, 2996);
    stuck.sequence.fetch_add(1);

    // A slot overwritten since the write count was read ends the scan there.
    auto& lapped = const_cast<FrameRecord&>(stats.record(2990));
    // 5038 is the index this slot would hold one lap later. The scan runs from the newest record
    // back, so 2999 to 2991 are kept, nine in number, even with a cutoff of 0. It can stop there
    // because older slots are overwritten earlier.
    lapped.index.store(2990 + 2048);
    EXPECT_EQ(stats.recordsSince(0).size(), 9u);
}

TEST(RenderGraphSummary, LateFramesAndTheFramesMissingOnTheOutputs)
{
    // The two cases around the limit are 50 ms, which is 1.498 budgets and on time, and 51 ms,
    // which is 1.528 and late. 334 ms is 10.01 budgets, so 10 periods passed with one frame and 9
    // are missing.
    struct Case {
        double intervalMs;
        int late;
        int missing;
    };
    // 40 ms is 1.2 budgets: on time; 100 ms rounds to 3 budgets: 2 missing; 51 ms rounds to 2: 1 missing.
    for (const Case& c : {Case{40, 0, 0}, Case{100, 1, 2}, Case{51, 1, 1}, Case{50, 0, 0}, Case{334, 1, 9}}) {
        const std::int64_t now = 20'000;
        // The first record has no predecessor and so no interval; whatever is counted comes from
        // the second.
        const std::vector<FrameSample> records = {graphRecord(now - 1000), graphRecord(now - 1000 + std::int64_t(c.intervalMs))};
        const FrameSummary s = summarizeFrames(records, now * kOneMs);
        EXPECT_EQ(s.late, c.late) << c.intervalMs;
        EXPECT_EQ(s.missing, c.missing) << c.intervalMs;
        EXPECT_DOUBLE_EQ(s.maxInterval, double(std::int64_t(c.intervalMs))) << c.intervalMs;
    }
}

TEST(RenderGraphSummary, CountsTheLastTenSecondsOnly)
{
    const std::int64_t now = 60'000;
    std::vector<FrameSample> records;
    records.push_back(graphRecord(now - 10'400, 90));  // before the window: only the next one's predecessor
    records.push_back(graphRecord(now - 9'900, 10, 40, FrameFlywheel | FrameGenlockActive));
    records.push_back(graphRecord(now - 9'860, 30, 40, FrameGenlockNoPicture | FrameGenlockActive));
    // Hooks count towards the frame time: 30 + 15 = 45 ms goes over the 40 ms budget, which the
    // render time alone would not.
    records.back().hooks = 15;
    records.back().dropped = 3;
    records.push_back(graphRecord(now - 100, 2, 40, FrameInline));
    const FrameSummary s = summarizeFrames(records, now * kOneMs);
    EXPECT_EQ(s.frames, 3);
    EXPECT_EQ(s.late, 2) << "the first frame inside, 500 ms after the one before the window, and the last";
    EXPECT_EQ(s.missing, 12 + 243) << "500 ms: 12.5 budgets round to 13; 9760 ms: 244";
    EXPECT_EQ(s.overBudget, 1) << "45 ms of a 40 ms budget";
    EXPECT_EQ(s.flywheel, 1);
    EXPECT_EQ(s.noPicture, 1);
    EXPECT_EQ(s.dropped, 3);
    EXPECT_TRUE(s.genlockSeen);
    EXPECT_TRUE(s.guiThreadSeen);
    EXPECT_DOUBLE_EQ(s.maxFrame, 45);
    EXPECT_DOUBLE_EQ(s.avgFrame, (10 + 45 + 2) / 3.0);
    // The record before the window took 90 ms and has another budget; either would show in these
    // values if it were counted.
    EXPECT_DOUBLE_EQ(s.maxRender, 30);
    EXPECT_DOUBLE_EQ(s.budget, 40);
    EXPECT_DOUBLE_EQ(s.fps, 3 / 10.0) << "over the whole window, as a frame precedes it";

    // Nine frames in the first 0.4 s after start: too short a span for a rate.
    std::vector<FrameSample> start;
    for (int i = 0; i < 9; ++i)
        start.push_back(graphRecord(1000 + i * 40));
    EXPECT_EQ(summarizeFrames(start, 1400 * kOneMs).frames, 9);
    EXPECT_EQ(summarizeFrames(start, 1400 * kOneMs).fps, 0);
    // With no frame before the window, the rate is taken over the time since the first frame: from
    // 1000 to 2000 ms is one second with 9 frames. At 1400 ms the span is 0.4 s and the rate stays
    // 0.
    EXPECT_NEAR(summarizeFrames(start, 2000 * kOneMs).fps, 9.0, 1e-9);

    const FrameSummary none = summarizeFrames({graphRecord(0)}, now * kOneMs);
    EXPECT_EQ(none.frames, 0);
    EXPECT_EQ(none.budget, 0) << "all zero without frames in the window";
}

TEST(RenderGraphSummary, TextWithSingularPluralAndRedCounts)
{
    EXPECT_EQ(renderGraphSummaryText(FrameSummary{}), "No frames in the last 10 seconds");
    FrameSummary s;
    s.frames = 300;
    s.fps = 29.97;
    // The inputs have more digits than the text shows: the budget and the maxima are rounded to
    // one decimal (33.3667 to 33.4, 12.24 to 12.2), the averages and the rate to two.
    s.budget = 33.3667;
    s.avgFrame = 4.5;
    s.maxFrame = 12.24;
    s.avgRender = 4;
    s.maxRender = 11;
    s.late = 1;
    s.missing = 1;
    const QString red = QStringLiteral("<span style='color:#FF6060;font-weight:700'>%1</span>");
    EXPECT_EQ(renderGraphSummaryText(s).toStdString(),
              (QStringLiteral("<b>300 frames</b> in 10 s (29.97 fps) · budget 33.4 ms · frame time avg 4.50 / max 12.2 ms "
                             "(render avg 4.00 / max 11.0) · over budget 0 · ") +
                  red.arg(QStringLiteral("late 1 (1 frame missing)")) +
                  QStringLiteral(" · flywheel 0 · dropped pictures 0"))
                  .toStdString());
    s.missing = 2;
    // The genlock and GUI thread parts appear only once these flags are set; the text above ends
    // at the dropped pictures. A count of 0 is then shown, but not in red.
    s.genlockSeen = true;
    s.guiThreadSeen = true;
    s.noPicture = 0;
    const QString text = renderGraphSummaryText(s);
    EXPECT_TRUE(text.contains(red.arg(QStringLiteral("late 1 (2 frames missing)")))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" · genlock without picture 0 · rendered on the GUI thread")))
        << text.toStdString();
    EXPECT_EQ(redIfNonZero(0, QStringLiteral("x")), "x");
    // The test is for non-zero, not for positive.
    EXPECT_EQ(redIfNonZero(-1, QStringLiteral("x")), red.arg(QStringLiteral("x")));
}

TEST(RenderGraphRoute, SummaryWithTheFrameListOnRequest)
{
    RenderGraphRouteInputs in;
    in.frameRate = 29.97;
    in.fps = 29.5;
    in.open = true;
    in.nowNs = 20'000 * kOneMs;
    // Without records the budget comes from the frame rate, 1000 / 29.97 = 33.37 ms, given as
    // 33.4. The list was asked for, so it is there as an empty array and not left out.
    HttpReply empty = renderGraphSummary(HttpRequest{.query = {{"frames", "1"}}}, in);
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.contentType, "application/json");
    Json doc = parseJson(empty.body);
    EXPECT_EQ(doc["frames"], 0);
    EXPECT_EQ(doc["budgetMs"], 33.4) << "the engine's frame rate without frames";
    EXPECT_EQ(doc["open"], true);
    EXPECT_EQ(doc["fps"], 29.5);
    EXPECT_EQ(doc["frameList"], Json::array());

    FrameStats stats;
    stats.write(graphRecord(5'000));  // older than the 10 s
    for (std::int64_t t : {19'000, 19'040, 19'140})
        stats.write(graphRecord(t, 2.5f, 40));
    // The cutoff is 10,000 ms, so the record at 5,000 ms is gone before the summary sees it and
    // the frame at 19,000 ms has no predecessor.
    in.records = stats.recordsSince(in.nowNs - 10'000 * kOneMs);
    in.open = false;
    struct Case {
        std::map<std::string, std::string> query;
        bool list;
    };
    // Just the exact value "0" or a missing parameter leaves the list out; an empty or unreadable
    // value asks for it, and other parameters do not matter.
    for (const Case& c : {Case{{}, false}, Case{{{"frames", "0"}}, false}, Case{{{"frames", ""}}, true},
                          Case{{{"frames", "1"}}, true}, Case{{{"frames", "zz"}, {"x", "0"}}, true}}) {
        const HttpReply reply = renderGraphSummary(HttpRequest{.query = c.query}, in);
        doc = parseJson(reply.body);
        const std::string what = c.query.empty() ? "no query" : c.query.begin()->second;
        EXPECT_EQ(doc.contains("frameList"), c.list) << what;
        EXPECT_EQ(doc["frames"], 3) << what;
        EXPECT_EQ(doc["late"], 1) << what;
        // The last interval is 100 ms, or 2.5 budgets of 40 ms; the half rounds up to 3, so 2
        // frames are missing. The 40 ms before it is on time.
        EXPECT_EQ(doc["missing"], 2) << what;
        EXPECT_EQ(doc["budgetMs"], 40.0) << what;
        EXPECT_EQ(doc["maxIntervalMs"], 100.0) << what;
        EXPECT_EQ(doc["avgMs"], 2.5) << what;
        EXPECT_EQ(doc["open"], false) << what;
        for (const char* key : {"fps", "renderMs", "jitterMs", "flywheel", "overBudget", "dropped", "noPicture", "maxMs"})
            EXPECT_TRUE(doc.contains(key)) << key;
        if (c.list) {
            ASSERT_EQ(doc["frameList"].size(), 3u);
            // Times in the list are milliseconds relative to nowNs: 19,000 - 20,000 = -1000.
            EXPECT_EQ(doc["frameList"][0]["t"], -1000.0);
            // Searched in the raw text, because key order and the number of decimals are lost when
            // parsed values are compared. Interval, planAge and pictureWait, which graphRecord()
            // leaves unset, come out as -1.
            EXPECT_NE(reply.body.find("\"frameList\":[{\"t\":-1000.00,\"n\":19000,\"render\":2.500,\"hooks\":0.000,"
                                      "\"other\":0.000,\"interval\":-1.000,\"budget\":40.000,\"planAge\":-1.00,"
                                      "\"pictureWait\":-1.00,\"dropped\":0,\"flags\":0}"),
                      std::string::npos)
                << "the frames' keys in their documented order: " << reply.body;
        }
    }
}

}  // namespace kvn::test
