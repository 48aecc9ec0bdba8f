// The output timecode clock by mode, the start timecode of recordings and
// the user bits, on the test's clocks.
#include "sdi_fixture.h"
#include "devices/sdi/data/recording_timecode.h"

#include <cstdlib>
#include <ctime>

namespace kvn::sdi::test {
namespace {

using Clock = SdiData;

// Off is told by the return value of timecodeFrames, and the text is then empty rather than a
// timecode of zero.
TEST_F(Clock, OffHasNoValue)
{
    setSettings(R"({"tcMode": "Off"})");
    std::int64_t frames = -1;
    EXPECT_FALSE(settingsCopy().timecodeFrames(25, frames));
    EXPECT_EQ(outputTimecodeText(25), "");
}

TEST_F(Clock, FreeRunCountsFromTheJam)
{
    // jamClock ties tcStart to the present moment. From there the elapsed time is turned into
    // frames: 1000 ms at 25 fps are 25 frames, and 40 ms are one more.
    setSettings(R"({"tcMode": "Free Run", "tcStart": "10:00:00:00"})");
    jamClock();
    nowMs += 1000;
    EXPECT_EQ(outputTimecodeText(25), "10:00:01:00");
    nowMs += 40;
    EXPECT_EQ(outputTimecodeText(25), "10:00:01:01");
}

TEST_F(Clock, FreeRunStartsAtItsFirstQuery)
{
    setSettings(R"({"tcMode": "Free Run", "tcStart": "10:00:00:00"})");
    // Without a jam, the first question ties the start to its own moment, so these 5 s leave no
    // trace.
    nowMs += 5000;  // nothing asked yet
    EXPECT_EQ(outputTimecodeText(25), "10:00:00:00");
    nowMs += 3000;
    EXPECT_EQ(outputTimecodeText(25), "10:00:03:00");
}

TEST_F(Clock, AnUnreadableStartCountsFromMidnight)
{
    // An hour beyond 23, plain letters and an empty text are all unreadable. The clock still runs,
    // from 00:00:00:00.
    for (const char* start : {"25:00:00:00", "abc", ""}) {
        // The settings are written directly, so the clock itself meets the unreadable text.
        settings = SdiSettings{};
        settings.tcMode = "Free Run";
        settings.tcStart = start;
        jamClock();
        nowMs += 2000;
        EXPECT_EQ(outputTimecodeText(25), "00:00:02:00") << start;
    }
}

TEST_F(Clock, DropFrameAtTwentyNineNinetySeven)
{
    setSettings(R"({"tcMode": "Free Run", "tcStart": "00:00:59:29"})");
    jamClock();
    nowMs += 34;  // one frame of 1/29.97 s later
    // Drop frame leaves out the numbers ;00 and ;01 at the start of this minute, so the frame
    // after 00:00:59;29 is 00:01:00;02.
    EXPECT_EQ(outputTimecodeText(29.97), "00:01:00;02");
    // tcMode is not named and stays "Free Run": setSettings changes only the members it is given.
    setSettings(R"({"dropFrame": false, "tcStart": "00:00:00:00"})");
    jamClock();
    nowMs += 1000;
    // At 29.97 frames a second, 1000 ms would hold only 29 whole frames and read 00:00:00:29.
    // Without drop frame the clock therefore counts a full 30.
    EXPECT_EQ(outputTimecodeText(29.97), "00:00:01:00");  // 30 frames a second
}

// Only the time between noteRecording(true) and noteRecording(false) counts, and it adds up: 1 s,
// a pause of 7 s, then 2 s give 3 s. A jam throws the sum away and returns to tcStart.
TEST_F(Clock, RecordRunHoldsStillBetweenRecordingsAndGoesOn)
{
    setSettings(R"({"tcMode": "Record Run", "tcStart": "01:00:00:00"})");
    jamClock();
    nowMs += 5000;
    EXPECT_EQ(outputTimecodeText(25), "01:00:00:00");
    noteRecording(true);
    nowMs += 1000;
    EXPECT_EQ(outputTimecodeText(25), "01:00:01:00");
    noteRecording(false);
    nowMs += 7000;
    EXPECT_EQ(outputTimecodeText(25), "01:00:01:00");
    noteRecording(true);
    nowMs += 2000;
    noteRecording(false);
    EXPECT_EQ(outputTimecodeText(25), "01:00:03:00");
    jamClock();
    EXPECT_EQ(outputTimecodeText(25), "01:00:00:00");
}

TEST_F(Clock, TimeOfDayWrapsAtMidnight)
{
    // The text contains )" after UTC, which would end a plain raw string too early; hence the x in
    // the delimiter.
    setSettings(R"x({"tcMode": "Time of Day (UTC)"})x");
    wallUs = utcUs(2026, 12, 16, 23, 59, 59.96);
    // 0.96 s at 25 fps is frame 24, the last one of the day.
    EXPECT_EQ(outputTimecodeText(25), "23:59:59:24");
    wallUs = utcUs(2026, 12, 17, 0, 0, 0);
    EXPECT_EQ(outputTimecodeText(25), "00:00:00:00");
    wallUs = utcUs(2026, 12, 17, 1, 0, 0);
    // An hour of drop frame leaves out 108 numbers: 108000 - 108 = 107892, so the count and the
    // real hour meet at ;00.
    EXPECT_EQ(outputTimecodeText(29.97), "01:00:00;00");  // 107892 frames of 1/29.97 s
}

TEST_F(Clock, TimeOfDayIsLocalTime)
{
    const std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "CET-1", 1);  // one hour east of UTC, no summer time
    // The C library takes up the new TZ only with tzset(), so both the change and the return to
    // the old zone need it.
    tzset();
    wallUs = utcUs(2026, 12, 16, 1, 0, 0);
    setSettings(R"({"tcMode": "Time of Day"})");
    EXPECT_EQ(outputTimecodeText(25), "02:00:00:00");
    setSettings(R"({"tcMode": "Off"})");
    EXPECT_EQ(recordingTimecode("", 25), "02:00:00:00");  // the clock off: the time of day
    EXPECT_EQ(recordingTimecode("", 29.97), "02:00:00;00");
    setSettings(R"x({"tcMode": "Time of Day (UTC)"})x");
    EXPECT_EQ(outputTimecodeText(25), "01:00:00:00");
    setenv("TZ", zone.c_str(), 1);
    tzset();
}

TEST_F(Clock, InputModeCarriesTheInputsTimecodeForwardAtTheOutputsRate)
{
    setSettings(R"({"tcMode": "Input", "tcInput": "cam"})");
    ingest("cam", {rp188(1, 0, 0, 0)}, {}, 25);
    nowMs += 1000;
    std::int64_t frames = 0;
    ASSERT_TRUE(settingsCopy().timecodeFrames(50, frames));
    // The input's 90000 frames at 25 fps are 3600 s, and the timecode is 1 s old: 3601 s * 50 =
    // 180050 frames at the output's rate.
    EXPECT_EQ(frames, (90000 / 25 + 1) * 50);
    EXPECT_EQ(outputTimecodeText(50), "01:00:01:00");
    nowMs += 1500;  // 2.5 s after the last timecode
    EXPECT_FALSE(settingsCopy().timecodeFrames(50, frames));
    EXPECT_EQ(outputTimecodeText(50), "");
}

TEST_F(Clock, InputOnAirFollowsTheSnapshotsProgrammeInput)
{
    setSettings(R"({"tcMode": "Input on Air"})");
    ingest("a", {rp188(2, 0, 0, 0)});
    ingest("b", {rp188(3, 0, 0, 0)});
    EXPECT_EQ(outputTimecodeText(25), "");  // no programme input yet
    snapshot.activeKey = "b";
    EXPECT_EQ(outputTimecodeText(25), "03:00:00:00");
    setSettings(R"({"tcMode": "something else"})");
    // A mode that is not known works like "Input on Air".
    EXPECT_EQ(outputTimecodeText(25), "03:00:00:00");
    snapshot.activeKey = "nobody";
    EXPECT_EQ(outputTimecodeText(25), "");
}

TEST_F(Clock, ARecordingStartsAtTheRecordedInputsOwnTimecode)
{
    setSettings(R"({"tcMode": "Free Run", "tcStart": "05:00:00:00"})");
    ingest("cam", {rp188(10, 0, 0, 0)});
    nowMs += 400;
    // 400 ms have passed since the input's timecode, which is 10 frames at 25 fps on top of
    // 10:00:00:00.
    EXPECT_EQ(recordingTimecode("cam", 25), "10:00:00:10");
    EXPECT_EQ(recordingTimecode("", 25), "05:00:00:00");        // the production: the clock
    EXPECT_EQ(recordingTimecode("nobody", 25), "05:00:00:00");  // no record: the clock
    nowMs += 2000;
    // The input's timecode is 2400 ms old by now, past the 2 s limit. The free-running clock was
    // first asked 2 s ago and stands at 05:00:02:00.
    EXPECT_EQ(recordingTimecode("cam", 25), "05:00:02:00");  // stale: the clock
    setSettings(R"({"recordingTimecode": false})");
    EXPECT_EQ(recordingTimecode("cam", 25), "");
}

TEST_F(Clock, UserBits)
{
    wallUs = utcUs(2026, 12, 16, 12, 0, 0);
    const struct {
        const char* text;
        // "Date" writes the day as decimal digits in hex places, 26 12 16. Other text is read as
        // hex up to the first character that is no hex digit, so "12zz" gives 0x12 and "zz" gives
        // 0.
        std::uint32_t value;
    } cases[] = {{"Off", 0}, {"", 0}, {"Date", 0x00261216}, {"1A2B", 0x1A2B}, {"ffffffff", 0xFFFFFFFF},
                 {"12zz", 0x12}, {"zz", 0}};
    for (const auto& c : cases) {
        SdiSettings s;
        s.userBits = c.text;
        EXPECT_EQ(s.userBitsValue(), c.value) << c.text;
    }
}

}  // namespace
}  // namespace kvn::sdi::test
