// The cuts and the exports over them: the worked EDL and FCPXML documents
// byte for byte, reel names, rational times, chapters, screen time, CSV
// fields and the export file writer.
#include "asrun_fixture.h"

#include "model/api_error.h"
#include "model/settings_ext.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

namespace kvn::test {

namespace {

// A missing file gives a text that names it, so the comparison fails with the cause in its message
// instead of against an empty string.
std::string readData(const char* name)
{
    QFile file(QStringLiteral(KVN_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(missing ") + name + ")";
}

// Builds the entry that the log would make by watching frames, so a test can place a program
// change at an exact time through append(). The key tells inputs apart; title and number are for
// display.
asrun::Event programEvent(double time, const std::string& key, const std::string& title, int number,
                          const std::string& effect = "Cut", double ms = 0)
{
    asrun::Event e;
    e.time = time;
    e.kind = asrun::EventKind::Program;
    e.event = "Program";
    e.inputKey = key;
    e.inputTitle = title;
    e.inputNumber = number;
    e.effect = effect;
    e.transitionMs = ms;
    return e;
}

// The marker's text goes into details, which is where the exports take their names from; event
// just says what kind of entry it is.
asrun::Event markerEvent(double time, const std::string& text)
{
    asrun::Event e;
    e.time = time;
    e.kind = asrun::EventKind::Marker;
    e.event = "Marker";
    e.details = text;
    return e;
}

TEST_F(AsRunTest, AFadeAfterACutIsADissolveInTheEdl)
{
    log.start();
    log.append(programEvent(start, "k1", "Camera 1", 1));
    log.append(programEvent(start + 5000, "k2", "Camera 2", 2, "Fade", 1000));
    log.append(markerEvent(start + 6000, "intro"));
    log.append(programEvent(start + 9000, "k3", "Stinger Cam", 3, "Stinger 2", 400));
    log.append(markerEvent(start + 10000, "at the end"));
    // A whole session runs up to the current clock, so this sets the end of the export. The shots
    // last 5, 4 and 1 s, and the second marker lies exactly on the end.
    clock = start + 10000;
    EXPECT_EQ(log.exportEdl(asrun::RangeKind::WholeSession), readData("fade_cut.edl"));
}

TEST_F(AsRunTest, DropFrameChangesTheHeaderOnlyAtNtscRates)
{
    setSettingsExt(store, "asrun", Json{{"dropFrame", true}});
    log.start();
    clock = start + 60000;
    // The rate is read at each export, so the same log can be written at two rates. The option
    // takes effect at 29.97, with a semicolon before the frames, and is ignored at 25.
    rate = 29.97;
    EXPECT_NE(log.exportEdl(asrun::RangeKind::WholeSession).find("FCM: DROP FRAME\n"), std::string::npos);
    EXPECT_NE(log.exportEdl(asrun::RangeKind::WholeSession).find(" 00:00:00;00 "), std::string::npos);
    rate = 25;
    EXPECT_NE(log.exportEdl(asrun::RangeKind::WholeSession).find("FCM: NON-DROP FRAME\n"), std::string::npos);
}

TEST(AsRunReels, NamesAreEightCharactersAndNeverRepeat)
{
    // Holds the name given to each input key and is shared by the calls below, so their order
    // matters: each name depends on those already taken.
    std::map<std::string, std::string> reels;
    const auto reel = [&](const char* key, const char* title, int number) {
        asrun::Cut cut;
        cut.key = key;
        cut.title = title;
        cut.number = number;
        return asrun::reelName(cut, reels);
    };
    EXPECT_EQ(reel("", "Black", 0), "BL");
    EXPECT_EQ(reel("a", "Camera 14", 14), "CAMERA14");
    // Letters and digits are kept in upper case and cut to eight: CAMERA1WIDE becomes CAMERA1W.
    EXPECT_EQ(reel("b", "Camera 1 wide", 3), "CAMERA1W");
    // CAMERA1W is taken by "b". With the input's number 4 fitted into eight characters it would be
    // CAMERA14, which "a" has, so a counter follows the number and the title gives way: CAMER, 4,
    // _2.
    EXPECT_EQ(reel("c", "Camera 1 wide angle", 4), "CAMER4_2");
    // A known key keeps its first name whatever its title and number are now, so one input stays
    // one reel through the whole list.
    EXPECT_EQ(reel("a", "renamed", 9), "CAMERA14");
    // No character of this title can be used in a reel name, so the input's number makes one.
    EXPECT_EQ(reel("d", "Камера", 12), "IN12");
    // In upper case this would be BL, the name kept for black, so the number is added. Black
    // itself gets its name without an entry in the map.
    EXPECT_EQ(reel("e", "bl", 5), "BL5");
    EXPECT_EQ(reels.count(""), 0u);
}

TEST(AsRunFcpxml, RationalTimesAndRateFractions)
{
    const auto f2997 = asrun::rateFraction(29.97);
    // 29.97 stands for 30000/1001, so 45 frames last 45 * 1001 / 30000 s. Fractions are not
    // reduced, as 45/25s shows below, and zero is written as plain 0s.
    EXPECT_EQ(asrun::rationalTime(45, f2997.numerator, f2997.denominator), "45045/30000s");
    const auto f25 = asrun::rateFraction(25);
    EXPECT_EQ(asrun::rationalTime(45, f25.numerator, f25.denominator), "45/25s");
    EXPECT_EQ(asrun::rationalTime(0, 25, 1), "0s");
    EXPECT_EQ(asrun::rateFraction(23.976).numerator, 24000);
    EXPECT_EQ(asrun::rateFraction(119.88).numerator, 120000);
    // A rate near none of the NTSC ones is rounded to whole frames.
    EXPECT_EQ(asrun::rateFraction(50.2).numerator, 50);
}

TEST(AsRunFcpxml, EscapingDropsControlsAndMendsBadUtf8)
{
    EXPECT_EQ(asrun::xmlEscape("Tom & Jerry <\"'>"), "Tom &amp; Jerry &lt;&quot;&apos;&gt;");
    // The tab and the line break are allowed in XML 1.0 and stay; the other control characters
    // would make the document invalid and are dropped.
    EXPECT_EQ(asrun::xmlEscape(std::string("a\x01\tb\nc\x1f", 7)), "a\tb\nc");
    // The valid two-byte character passes unchanged. The stray byte and the sequence cut off at
    // the end each become one replacement character.
    EXPECT_EQ(asrun::xmlEscape("caf\xC3\xA9 \xFF \xC3"), "caf\xC3\xA9 \xEF\xBF\xBD \xEF\xBF\xBD");
    // These three bytes would encode a surrogate, which UTF-8 forbids, so each of them is replaced
    // by itself.
    EXPECT_EQ(asrun::xmlEscape("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(AsRunTest, ATakeThatRecordedBothInputsGivesAssetClipsAndACrossDissolve)
{
    const std::string cam1 = addInput("Camera 1");
    const std::string cam2 = addInput("Camera 2");
    onAir(cam1);
    store.patch([](ProductionState& show) { show.presetName = "Tom & Jerry"; }, true);
    log.start();
    // The source of a file begins with the input's number, which ties it to a shot. The sound file
    // has an empty source and belongs to no single input.
    stats = R"([{"kind":"multicorder","file":"/rec/Camera 1.mp4","source":"1 Camera 1","durationMs":40},
                {"kind":"multicorder","file":"/rec/Camera 2.mp4","source":"2 Camera 2","durationMs":40},
                {"kind":"multicorder","file":"/rec/mix.wav","source":"","durationMs":40}])";
    store.patch([](ProductionState& show) { show.outputsStatus.multiCorder = true; }, false);
    frame(40);
    ASSERT_EQ(log.takes().size(), 1u);
    // The flag is first seen at 40 ms, when the files are already 40 ms long, so the take is dated
    // back to the start of the session.
    EXPECT_EQ(log.takes()[0].start, start);
    transition = asrun::PlanTransition{"", 0};
    store.patch([](ProductionState& show) { show.transitionActive = true; }, false);
    // Brings the clock to 5000, where the transition is first seen. The new input is seen at 6000,
    // which makes a fade of 1000 ms from 5000.
    frame(4960);
    onAir(cam2);
    store.patch([](ProductionState& show) { show.transitionActive = false; }, false);
    frame(1000);
    log.append(markerEvent(start + 7000, "goal"));
    clock = start + 10000;
    EXPECT_EQ(log.exportFcpxml(asrun::RangeKind::WholeSession), readData("fade_take.fcpxml"));
}

TEST_F(AsRunTest, WithoutATakeEveryItemIsAGapAndBlackHasNoTitle)
{
    log.start();
    log.append(programEvent(start + 2000, "k1", "Camera 1", 1));
    clock = start + 4000;
    const std::string doc = log.exportFcpxml(asrun::RangeKind::WholeSession);
    // Nothing is on air for the first 2 s, which is 50 frames at 25 a second. The gap closes at
    // once, with no title inside.
    EXPECT_NE(doc.find("<gap name=\"Black\" offset=\"0s\" start=\"0s\" duration=\"50/25s\">\n            </gap>"),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("<text-style ref=\"ts2\">Camera 1</text-style>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("name=\"FFVideoFormat1080p25\" frameDuration=\"1/25s\""), std::string::npos);
}

struct ChapterCase {
    const char* name;
    std::vector<std::pair<double, const char*>> cuts;     // seconds, title
    std::vector<std::pair<double, const char*>> markers;  // seconds, text
    double length;
    bool includeProgram;
    const char* expected;
};

TEST_F(AsRunTest, ChaptersKeepTheirGap)
{
    // A chapter too close to the one before or to the end is dropped, and a marker wins over a
    // program change near it. The first chapter has to stay at 0, so the marker at 5 s gives it
    // its name, while the one at 20 s replaces the change at 15 s. Times are cut to whole seconds,
    // 59.9 to 00:59, and a range of an hour adds the hours to every line.
    const ChapterCase cases[] = {
        {"nothing", {}, {}, 60, false, "00:00 Start\n"},
        {"an hour", {}, {}, 3600, false, "0:00:00 Start\n"},
        {"too close",
         {{0, "Camera 1"}, {4, "Camera 2"}, {30, "Camera 3"}},
         {},
         60,
         true,
         "00:00 Camera 1\n00:30 Camera 3\n"},
        {"marker renames",
         {{0, "Camera 1"}, {4, "Camera 2"}, {30, "Camera 3"}},
         {{5, "Intro"}},
         60,
         true,
         "00:00 Intro\n00:30 Camera 3\n"},
        {"marker moves", {{0, "Camera 1"}, {15, "Camera 2"}}, {{20, "Goal"}}, 60, true, "00:00 Camera 1\n00:20 Goal\n"},
        {"markers apart", {}, {{20, "A"}, {23, "B"}}, 60, false, "00:00 Start\n00:20 A\n"},
        {"same title", {{0, "Camera 1"}, {20, "Camera 1"}}, {}, 60, true, "00:00 Camera 1\n"},
        {"near the end", {}, {{55, "late"}}, 60, false, "00:00 Start\n"},
        {"rounded down", {}, {{59.9, "x"}}, 80, false, "00:00 Start\n00:59 x\n"},
    };
    for (const ChapterCase& c : cases) {
        // A new log for each case, as the entries of the case before would otherwise stay in the
        // range. The clock goes back first because start() dates the session by it.
        asrun::Log fresh(env());
        clock = start;
        fresh.start();
        int number = 0;
        for (const auto& [at, title] : c.cuts) {
            ++number;
            // Every change gets a key of its own, so in "same title" the two shots are different
            // inputs and are joined by their title alone.
            fresh.append(programEvent(start + at * 1000, "k" + std::to_string(number), title, number));
        }
        for (const auto& [at, text] : c.markers)
            fresh.append(markerEvent(start + at * 1000, text));
        clock = start + c.length * 1000;
        EXPECT_EQ(fresh.exportChapters(asrun::RangeKind::WholeSession, c.includeProgram), c.expected) << c.name;
    }
}

TEST_F(AsRunTest, BlackBetweenShotsIsAChapterAndTheReturnIsTooClose)
{
    log.start();
    log.append(programEvent(start, "k1", "Camera 1", 1));
    asrun::Event black;
    black.kind = asrun::EventKind::FadeToBlack;
    black.time = start + 20000;
    black.on = true;
    log.append(black);
    // Camera 1 returns at 25 s, only 5 s after the Black chapter, so it gets no line although it
    // stays on air to the end.
    black.time = start + 25000;
    black.on = false;
    log.append(black);
    clock = start + 60000;
    EXPECT_EQ(log.exportChapters(asrun::RangeKind::WholeSession, true), "00:00 Camera 1\n00:20 Black\n");
}

TEST_F(AsRunTest, ScreenTimeAddsUpToTheRange)
{
    log.start();
    log.append(programEvent(start, "k1", "Camera 1", 1));
    log.append(programEvent(start + 30000, "k2", "Camera, 2", 2, "Fade", 1000));
    log.append(programEvent(start + 40000, "k1", "Camera 1", 1));
    clock = start + 60000;
    // There is no recording, so the range falls back to the whole session, as the last row says.
    // Camera 1 has 0 to 30 and 40 to 60 s: 50 of 60 s, 83.33 percent, two shots of 25 s on
    // average. A fade counts for the incoming input from its start.
    EXPECT_EQ(log.exportScreenTime(asrun::RangeKind::LastRecording),
              "Input Number,Input,On Program (s),On Program,Percent,Appearances,Longest Shot (s),Average Shot (s)\n"
              "1,Camera 1,50.000,00:00:50,83.33,2,30.000,25.000\n"
              "2,\"Camera, 2\",10.000,00:00:10,16.67,1,10.000,10.000\n"
              "Range,Whole Session 2026-03-01 12:00:00 - 12:01:00,60.000,00:01:00,100.00,,,\n");
}

TEST_F(AsRunTest, CutsHandleEdgesOfTheRange)
{
    log.start();
    EXPECT_TRUE(log.cuts(start, start).empty());
    const std::vector<asrun::Cut> empty = log.cuts(start, start + 1000);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].title, "Black");
    log.append(programEvent(start + 1000, "a", "A", 1, "Fade", 500));
    // B is replaced by A at the same moment, so its shot has no length and is left out. The change
    // at 3000 falls on the end of the range and makes no cut either.
    log.append(programEvent(start + 2000, "b", "B", 2));
    log.append(programEvent(start + 2000, "a", "A", 1));
    log.append(programEvent(start + 3000, "b", "B", 2));
    const std::vector<asrun::Cut> list = log.cuts(start + 1000, start + 3000);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].transition, "Cut");  // the event at `from` belongs to the state before
    EXPECT_EQ(list[0].title, "A");
    // A follows A here, and the two stay separate cuts: the change at 2000 is kept even though the
    // input is the same as before.
    EXPECT_EQ(list[1].start, start + 2000);
    EXPECT_EQ(list[1].title, "A");
}

TEST(AsRunCsv, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    // A comma, a quote or a line break makes a field quoted; spaces at the edges do not. Quotes
    // are doubled, and line breaks turn into spaces so that an entry stays on one line, though the
    // field is still quoted.
    const std::pair<const char*, const char*> cases[] = {
        {"Destination 1", "Destination 1"},   {" padded ", " padded "},           {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"two\nlines\r", "\"two lines \""},
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(asrun::csvField(text), quoted) << text;
    // Hours do not wrap at a day: 25 hours and 61 seconds stay 25:01:01.
    EXPECT_EQ(asrun::formatHms(25 * 3600e3 + 61e3), "25:01:01");
    EXPECT_EQ(asrun::fixed(1000, 0), "1000");
}

TEST_F(AsRunTest, TheCsvExportHasADurationAndTheDailyFileNone)
{
    const std::string cam = addInput("Camera 1");
    onAir(cam);
    log.start();
    // The program entry is still open, so its duration in the export runs up to the clock: 2 s.
    // The daily file has no such column, and its rows are otherwise the same.
    clock += 2000;
    const std::string csv = log.exportCsv();
    EXPECT_EQ(csv,
              "Date,Time,Timecode,Event,Input Number,Input,Details,Effect,Transition (ms),Duration,Recording\n"
              "2026-03-01,12:00:00.000,00:00:00:00,Session Started,,,Preset: Untitled,,,,0\n"
              "2026-03-01,12:00:00.000,00:00:00:00,Program,1,Camera 1,On air at start-up,Cut,,00:00:02:00,0\n");
    log.flushDailyCsv();
    QFile daily(folder + "/asrun/asrun-2026-03-01.csv");
    ASSERT_TRUE(daily.open(QIODevice::ReadOnly));
    EXPECT_EQ(daily.readAll().toStdString(),
              "Date,Time,Timecode,Event,Input Number,Input,Details,Effect,Transition (ms),Recording\n"
              "2026-03-01,12:00:00.000,00:00:00:00,Session Started,,,Preset: Untitled,,,0\n"
              "2026-03-01,12:00:00.000,00:00:00:00,Program,1,Camera 1,On air at start-up,Cut,,0\n");
}

TEST_F(AsRunTest, ExportFilesAreWrittenWholeOrReportTheirError)
{
    const QString target = folder + "/exports/show.edl";
    // The writer creates the missing folder itself and returns the path it wrote.
    EXPECT_EQ(asrun::writeExportFile(target.toStdString(), "abc"), target.toStdString());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "abc");
    QFile blocker(folder + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        // A plain file stands where a folder is needed, so creating the folder fails. The error
        // names the folder and not the export file.
        asrun::writeExportFile((folder + "/file/sub/x.edl").toStdString(), "x");
        FAIL() << "wrote below a file";
    } catch (const ApiError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to create the folder " + (folder + "/file/sub").toStdString());
    }
    // Slash and colon become underscores; a slash left in the name would point into another
    // folder.
    store.patch([](ProductionState& show) { show.presetName = "a/b:c"; }, true);
    setSettingsExt(store, "asrun", Json{{"exportFolder", "/exports"}});
    const std::string path = asrun::defaultExportPath(store, "Program", "edl");
    // Checks just the beginning of the path, as the rest of the file name is not pinned down here.
    EXPECT_EQ(path.rfind("/exports/a_b_c Program ", 0), 0u) << path;
}

}  // namespace

}  // namespace kvn::test
