// The log's own operations: timecodes, insertion and its bound, markers,
// clearing, durations and the options.
#include "asrun_fixture.h"

#include "model/settings_ext.h"

#include <nlohmann/json.hpp>

namespace kvn::test {

namespace {

// One row of the table below. The rate reaches the log through the fixture's callback and the drop
// flag through the stored options; frames is the count to format and text the timecode it must
// give.
struct TimecodeCase {
    double rate;
    bool dropFrame;
    std::int64_t frames;
    const char* text;
};

TEST_F(AsRunTest, TimecodesCountDroppedFramesOnlyAtTheNtscRates)
{
    // At 29.97 drop-frame, two frame numbers are skipped at each minute except every tenth. Frame
    // 1800 ends the first nominal minute and reads ;02, and ten minutes hold 10 * 1800 - 9 * 2 =
    // 17982 frames. At 59.94 four numbers are skipped. At 25 the flag has no effect: 1800 / 25 is
    // 72 s, written with a colon. A rate of 0 counts 30 frames to the second, and hours run on
    // past 24.
    const TimecodeCase cases[] = {
        {29.97, true, 1800, "00:01:00;02"}, {29.97, true, 17982, "00:10:00;00"},
        {29.97, true, 1799, "00:00:59;29"}, {29.97, false, 1800, "00:01:00:00"},
        {25, true, 1800, "00:01:12:00"},    {59.94, true, 3600, "00:01:00;04"},
        {0, false, 30, "00:00:01:00"},      {25, false, 25LL * 3600 * 101, "101:00:00:00"},
    };
    for (const TimecodeCase& c : cases) {
        // The log was built before the loop, so rate and options must both be read when a timecode
        // is asked for. The rate comes through a callback onto this field and the options out of
        // the store.
        rate = c.rate;
        asrun::Options options;
        options.dropFrame = c.dropFrame;
        asrun::saveOptions(store, options);
        EXPECT_EQ(log.timecode(c.frames), c.text) << c.rate << " fps, frame " << c.frames;
    }
}

TEST_F(AsRunTest, StartsTheSessionAndTakesWhatIsOnAir)
{
    const std::string cam = addInput("Camera 1");
    // The input goes on air before start(), so no frame captures it as a change. start() itself
    // has to log it, after the session entry.
    onAir(cam);
    log.start();
    ASSERT_EQ(log.events().size(), 2u);
    EXPECT_EQ(log.events()[0].event, "Session Started");
    EXPECT_EQ(log.events()[0].details, "Preset: Untitled");
    EXPECT_EQ(log.events()[1].details, "On air at start-up");
    EXPECT_EQ(log.events()[1].inputTitle, "Camera 1");
}

TEST_F(AsRunTest, AnEarlierEventGoesBeforeLaterOnesAndEqualTimesKeepTheirOrder)
{
    log.start();
    // Ids follow the order of appending, while the list follows time. The session entry takes id
    // 0, and these four take 1 to 4.
    for (const double t : {100.0, 300.0, 200.0, 300.0}) {
        asrun::Event e;
        e.time = kNoon + t;
        e.kind = asrun::EventKind::Marker;
        e.details = std::to_string(int(t));
        log.append(e);
    }
    std::vector<std::pair<std::string, std::uint64_t>> order;
    for (const asrun::Event& e : log.events())
        order.emplace_back(e.details, e.id);
    // The event at 200 arrives third, so it keeps id 3 but stands before the 300 that came second.
    // The later 300 (id 4) goes behind the earlier one (id 2), since equal times keep the order of
    // arrival.
    const std::vector<std::pair<std::string, std::uint64_t>> expected = {
        {"Preset: Untitled", 0}, {"100", 1}, {"200", 3}, {"300", 2}, {"300", 4}};
    EXPECT_EQ(order, expected);
}

TEST_F(AsRunTest, TheEventAfterTheBoundDropsTheOldestTenThousand)
{
    asrun::Options options;
    // Without the daily files, the hundred thousand appends below stay in memory.
    options.dailyCsv = false;
    asrun::saveOptions(store, options);
    // start() is not called, so no session entry takes an id and the first event here gets 0.
    // Times rise by 1 ms, so each event goes to the end of the list.
    for (std::size_t i = 0; i < asrun::kMaxEvents; ++i) {
        asrun::Event e;
        e.time = kNoon + double(i);
        log.append(e);
    }
    EXPECT_EQ(log.events().size(), asrun::kMaxEvents);
    asrun::Event last;
    last.time = kNoon + 1e6;
    log.append(last);
    // The full list holds ids 0 to 99999. One more event drops ids 0 to 9999, which leaves 90000
    // and the new one, so the front is id 10000 and the back id 100000. Dropping in a block spares
    // the next 9999 appends a removal.
    EXPECT_EQ(log.events().size(), 90001u);
    EXPECT_EQ(log.events().front().id, 10000u);
    EXPECT_EQ(log.events().back().id, 100000u);
}

TEST_F(AsRunTest, MarkersAreNamedByTheirCountAcrossClearingAndShownForTwoSeconds)
{
    log.start();
    // Tab and line feed each become one space, and the trailing one is kept, not trimmed. The
    // cleaned text is both returned and shown.
    EXPECT_EQ(log.addMarker("in\ttro\n"), "in tro ");
    EXPECT_EQ(log.currentMarker(), "in tro ");
    // The end of the two seconds is exclusive: the marker is still shown at 1999 ms and gone at
    // 2000.
    clock += 1999;
    EXPECT_EQ(log.currentMarker(), "in tro ");
    clock += 1;
    EXPECT_EQ(log.currentMarker(), "");
    log.clear();
    // The first marker had a text of its own but was counted all the same, and clear() does not
    // reset the count. The unnamed one is therefore number 2.
    EXPECT_EQ(log.addMarker(""), "Marker 2");
}

TEST_F(AsRunTest, ClearingKeepsWhatIsOnAirAndTheRecordingItLiesIn)
{
    const std::string cam = addInput("Camera 1");
    const std::string logo = addInput("Logo");
    log.start();
    // Everything changes in one patch, so a single captured frame sees it all. Overlays are
    // counted from 0 here and from 1 in the log, so overlays[1] gives "Overlay 2 In".
    store.patch(
        [&](ProductionState& show) {
            show.active = cam;
            show.fadeToBlack = true;
            show.overlays[1].input = logo;
            show.overlays[1].phase = "on";
            show.outputsStatus.recording = true;
        },
        false);
    frame();
    const double recordingStart = clock;
    frame(1000);
    log.clear();
    std::vector<std::string> texts;
    for (const asrun::Event& e : log.events())
        texts.push_back(e.event);
    // clear() writes its own entry and then one for each thing still on air, so that the emptied
    // log still tells what the Output shows. The running recording gets no new entry; the marker
    // further down is nonetheless flagged as lying in it.
    EXPECT_EQ(texts, (std::vector<std::string>{"Log Cleared", "Program", "Fade To Black On", "Overlay 2 In"}));
    EXPECT_EQ(log.events().back().inputTitle, "Logo");
    const double cleared = clock;
    frame(1000);
    log.addMarker("later");
    EXPECT_TRUE(log.events().back().recording) << "it lies in the recording of " << recordingStart;
    // One clock for every entry: the session's, which the clearing began anew.
    EXPECT_EQ(log.events().back().origin, cleared);
    // One second after the clearing, at 25 fps, reads 00:00:01:00. The second before the clearing
    // no longer counts.
    EXPECT_EQ(log.eventTimecode(log.events().back()), "00:00:01:00");
}

TEST_F(AsRunTest, DurationsSitOnTheEventsThatOpenSomething)
{
    const std::string cam1 = addInput("Camera 1");
    const std::string cam2 = addInput("Camera 2");
    log.start();
    cutAt(1000, cam1);
    store.patch([](ProductionState& show) { show.outputsStatus.recording = true; }, false);
    // A frame of 0 ms captures the recording's start at the time of the cut, 1000 ms, so both
    // durations begin together.
    frame(0);
    cutAt(3000, cam2);
    store.patch([](ProductionState& show) { show.outputsStatus.recording = false; }, false);
    frame(0);
    frame(200);
    // The clock moves on without a capture. durations() has to count what is still open up to the
    // present time, not up to the last frame.
    clock = start + 5000;
    std::vector<bool> running;
    const std::vector<double> d = log.durations(&running);
    std::vector<std::string> texts;
    for (const asrun::Event& e : log.events())
        texts.push_back(e.event);
    ASSERT_EQ(texts, (std::vector<std::string>{"Session Started", "Program", "Recording Started", "Program",
                                               "Recording Stopped"}));
    // The first program lasts from 1000 to 3000 ms, as does the recording, and the second program
    // runs from 3000 to the clock at 5000. Entries that open nothing get -1, and just the program
    // still on air is marked as running.
    EXPECT_EQ(d, (std::vector<double>{-1, 2000, 2000, 2000, -1}));
    EXPECT_EQ(running, (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(AsRunTest, OptionsOfTheWrongTypeKeepTheirDefaultsAndTheGapIsKeptInRange)
{
    // Each value is judged by itself: the text "yes" and the number 3 have the wrong type and give
    // way to defaults, while the valid logFunctions beside them is taken. A gap of 0.5 is raised
    // to 1, and 1000 further down is lowered to 600.
    setSettingsExt(store, "asrun",
                   Json{{"dailyCsv", "yes"}, {"logFunctions", true}, {"chapterGap", 0.5}, {"exportFolder", 3}});
    asrun::Options options = asrun::readOptions(store);
    EXPECT_TRUE(options.dailyCsv);
    EXPECT_TRUE(options.logFunctions);
    EXPECT_EQ(options.chapterGap, 1);
    EXPECT_EQ(options.exportFolder, "");
    setSettingsExt(store, "asrun", Json{{"chapterGap", 1000}});
    EXPECT_EQ(asrun::readOptions(store).chapterGap, 600);
    // An array in place of the object leaves nothing to read, so the gap has its default of 10.
    setSettingsExt(store, "asrun", Json::array());
    EXPECT_EQ(asrun::readOptions(store).chapterGap, 10);
}

TEST(AsRunNames, RangesAreReadFromLooseText)
{
    using asrun::RangeKind;
    // Case is ignored and a known word may stand among others. Text that names no range gives the
    // fallback passed in, here LastStream.
    const std::pair<const char*, RangeKind> cases[] = {
        {"Last Recording", RangeKind::LastRecording},
        {"ALL", RangeKind::WholeSession},
        {"my stream", RangeKind::LastStream},
        {"Whole Session", RangeKind::WholeSession},
        {"", RangeKind::LastStream},
        {"pdf", RangeKind::LastStream},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(asrun::parseRange(text, RangeKind::LastStream), kind) << text;
    EXPECT_EQ(asrun::kindName(7), "Fade To Black");
    // A number without a name gives an empty text, not a failure.
    EXPECT_EQ(asrun::kindName(11), "");
    EXPECT_EQ(asrun::rangeName(5), "Whole Session");
}

}  // namespace

}  // namespace kvn::test
