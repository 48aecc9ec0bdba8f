// The "sdiFeed" hook: its answers, and a fed input's record.
#include "sdi_fixture.h"
#include "devices/sdi/data/timecode_feed.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <nlohmann/json.hpp>

namespace kvn::sdi::test {
namespace {

// Each test gets its own feed and owner. The feed's ticks are served only while a test runs the
// event loop, so nothing arrives between two waits and the values read there belong together.
class Feed : public SdiData {
protected:
    // Declared before `feed` because members are built in order and destroyed in reverse: the
    // address handed to the feed is that of a living object for as long as the feed exists.
    QObject owner;
    TimecodeFeed feed{&owner};

    // Runs the event loop until `done` (10 s at most).
    static bool waitUntil(const std::function<bool()>& done)
    {
        // Real time, not nowMs: the tests move nowMs by hand, and such a jump must not use up the
        // limit.
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asks once more, so a condition met in the very last round still counts.
        return done();
    }
    // Gives 0 for a key without a record, so a wait can start before the first frame has arrived.
    // The lock covers both the lookup and the read.
    std::uint64_t frames(const std::string& key)
    {
        const std::lock_guard lock(inputsMutex);
        const auto it = inputs.find(key);
        return it == inputs.end() ? 0 : it->second.frames;
    }
};

TEST_F(Feed, Answers)
{
    // Text that parses but is no object, such as `[1]`, gets the same answer as broken JSON.
    // "stopped" is the answer even though no earlier row started a feed for "K"; the last row
    // alone starts one.
    const struct {
        const char* argument;
        const char* answer;
    } cases[] = {
        {"", "bad json"},
        {"[1]", "bad json"},
        {"{nope", "bad json"},
        {R"({})", "no key"},
        {R"({"key": ""})", "no key"},
        {R"({"key": "K", "ms": 0})", "stopped"},
        {R"({"key": "K", "ms": -3})", "stopped"},
        {R"({"key": "K", "fps": 0})", "bad fps"},
        {R"({"key": "K", "fps": -25})", "bad fps"},
        {R"({"key": "K", "tc": "25:00:00:00"})", "bad timecode"},
        {R"({"key": "K", "tc": "x"})", "bad timecode"},
        {R"({"key": "K", "ms": 100})", "feeding"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(feed.run(c.argument), c.answer) << c.argument;
    // A member of the wrong JSON type gives no answer text: the library's type_error leaves run(),
    // so a caller has to expect it.
    EXPECT_THROW(feed.run(R"({"key": "K", "ms": "long"})"), nlohmann::json::type_error);
    EXPECT_THROW(feed.run(R"({"key": 5})"), nlohmann::json::type_error);
}

TEST_F(Feed, FeedsARunningTimecodeUntilItsTimeIsUp)
{
    EXPECT_EQ(feed.run(R"({"key": "K", "tc": "01:00:00:00", "recording": true, "fps": 50, "ms": 1000})"), "feeding");
    ASSERT_TRUE(waitUntil([&] { return frames("K") >= 3; }));
    InputRecord r = record("K");
    EXPECT_EQ(r.fps, 50);
    ASSERT_EQ(r.timecodes.size(), 1u);
    EXPECT_EQ(r.timecodes[0].kind, "RP188 VITC1");
    // The number of frames seen varies, so the expected timecode comes from the record's own
    // count. One hour at 50 a second is 3600 * 50 = 180000 frames, and the first frame carries the
    // start itself, hence the -1: three frames end on 180002.
    EXPECT_EQ(timecodeText(r.timecodes[0].timecode),
              timecodeText(framesToTimecode(180000 + std::int64_t(r.frames) - 1, 50, false)));
    EXPECT_TRUE(r.timecodes[0].recording);
    EXPECT_FALSE(r.packetsRead);
    nowMs += 1001;  // its time is up: the next tick ends it
    ASSERT_TRUE(waitUntil([&] { return !feed.feeding("K"); }));
    const std::uint64_t seen = frames("K");
    // Gives a tick still in the queue the chance to run, which would raise the count.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(frames("K"), seen);
}

// A tick the GUI thread serves late still keeps the camera's pace: it hands
// over every frame that fell due, each with the next timecode.
TEST_F(Feed, ALateTickDeliversTheFramesDueMeanwhile)
{
    EXPECT_EQ(feed.run(R"({"key": "K", "tc": "01:00:00:00", "fps": 25, "ms": 10000})"), "feeding");
    ASSERT_TRUE(waitUntil([&] { return frames("K") >= 1; }));
    const std::uint64_t before = frames("K");
    nowMs += 400;  // ten frames at 25 a second
    ASSERT_TRUE(waitUntil([&] { return frames("K") > before; }));
    const InputRecord r = record("K");
    // One frame from before the jump and ten for 400 ms at 40 ms each. The first carried
    // 01:00:00:00, so the eleventh carries frame 10.
    EXPECT_EQ(r.frames, 11u);
    EXPECT_EQ(timecodeText(r.timecodes[0].timecode), "01:00:00:10");
}

TEST_F(Feed, AHeldTimecodeAndAnEarlyStop)
{
    EXPECT_EQ(feed.run(R"({"key": "K", "run": false, "fps": 100})"), "feeding");
    ASSERT_TRUE(waitUntil([&] { return frames("K") >= 3; }));
    // No "tc" was given, so this is the default start. It stands still after three frames or more:
    // "run": false holds the timecode while the frames go on.
    EXPECT_EQ(timecodeText(record("K").timecodes[0].timecode), "10:00:00:00");
    EXPECT_EQ(feed.run(R"({"key": "K", "ms": 0})"), "stopped");
    // Holds straight after the call, with no event loop in between: a stop does not wait for the
    // next tick.
    EXPECT_FALSE(feed.feeding("K"));
    const std::uint64_t seen = frames("K");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(frames("K"), seen);
}

TEST_F(Feed, AFeedEndsWithItsInput)
{
    Store store;
    store.patch(
        [](ProductionState& show) {
            InputState input;
            input.key = "K";
            show.inputs = {input};
        },
        true);
    EXPECT_EQ(feed.run(R"({"key": "K", "fps": 100})"), "feeding");
    // run() takes a key the store has no input for; only stopVanished() compares the feeds with
    // the store.
    EXPECT_EQ(feed.run(R"({"key": "gone", "fps": 100})"), "feeding");
    feed.stopVanished(store);
    EXPECT_TRUE(feed.feeding("K"));
    EXPECT_FALSE(feed.feeding("gone"));
}

}  // namespace
}  // namespace kvn::sdi::test
