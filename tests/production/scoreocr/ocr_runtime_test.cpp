// The run time on a driven clock: acceptance of stable and clock-like
// values, the board check, data-source columns, read-now requests during a
// job, the text cache of still regions, and the functions' selection.
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/store.h"
#include "platform/ocr.h"
#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/scoreocr.h"
#include "titles/datasources/data_sources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <gtest/gtest.h>

namespace kvn::ocr {
namespace {

// Most tests skip pictures and jobs and hand readings straight to publish, with the time set by
// hand. The run time outlives a test, so what it holds for each reader has to be forgotten at the
// end.
class OcrRuntime : public ::testing::Test {
protected:
    void SetUp() override
    {
        Store::instance().state = ProductionState{};
        // The function reads a member of this fixture through a captured pointer, so TearDown must
        // take it away before the fixture is destroyed.
        setReadClockForTests([this] { return now; });
    }
    void TearDown() override
    {
        setReadClockForTests({});
        // This has to come before the state is reset: the ids come from the stored list, which is
        // empty afterwards.
        for (const OcrReader& reader : loadReaders())
            forgetReader(reader.id);
        Store::instance().state = ProductionState{};
        platform::ocr::removeFake();
    }

    // Returns a copy of what was stored. A later updateReader changes the stored reader, not this
    // one.
    OcrReader addReaderWith(std::vector<OcrRegion> regions, int stableReads = 2)
    {
        OcrReader reader = newReaderAmong(loadReaders());
        reader.running = true;
        reader.stableReads = stableReads;
        reader.regions = std::move(regions);
        addReader(reader);
        return reader;
    }
    static OcrRegion region(const std::string& id, const std::string& kind = "Number", bool gate = false)
    {
        OcrRegion r;
        r.id = id;
        r.name = id;
        r.kind = kind;
        r.gate = gate;
        return r;
    }
    // One job's result handed to publish at `at` ms.
    void read(const OcrReader& reader, std::map<std::string, std::string> raws, double at)
    {
        // The clock and the reading's own time move together, so the differences between the `at`
        // values are the intervals the acceptance rules see.
        now = at;
        JobResult result;
        for (const auto& [id, raw] : raws) {
            RegionReading r;
            r.raw = raw;
            r.blank = raw.empty();
            r.confidence = raw.empty() ? 1.0 : -1.0;
            r.readAt = at;
            result.results[id] = r;
        }
        runtime().publish(reader.id, result, true);
    }
    // The accepted value, not the raw text of the last read; it is empty as long as nothing has
    // been accepted.
    std::string value(const OcrReader& reader, const std::string& id) { return runtime().views[reader.id].results[id].value; }

    double now = 1000;
};

TEST_F(OcrRuntime, ValuesAreAcceptedWhenStable)
{
    const OcrReader reader = addReaderWith({region("home")});
    // One read only makes a candidate. The second equal read reaches stableReads and is accepted.
    read(reader, {{"home", "3"}}, 1000);
    EXPECT_EQ(value(reader, "home"), "");
    read(reader, {{"home", "3"}}, 1200);
    EXPECT_EQ(value(reader, "home"), "3");
    read(reader, {{"home", "4"}}, 1400);
    EXPECT_EQ(value(reader, "home"), "3");
    read(reader, {{"home", "12a"}}, 1600);  // not plausible: the candidate stays
    // The second "4" completes the count begun at 1400, because the implausible text between them
    // did not reset the candidate.
    read(reader, {{"home", "4"}}, 1800);
    EXPECT_EQ(value(reader, "home"), "4");
    EXPECT_TRUE(runtime().views[reader.id].results["home"].accepted);
    // Five reads from 1000 to 1800 ms make four intervals in 0.8 s, which is 5 per second.
    EXPECT_NEAR(runtime().views[reader.id].readsPerSecond, 5.0, 1e-9);

    const OcrReader once = addReaderWith({region("away")}, 0);  // 0 acts as 1
    read(once, {{"away", "7"}}, 2000);
    EXPECT_EQ(value(once, "away"), "7");
}

TEST_F(OcrRuntime, ARunningClockIsAcceptedTickAfterTick)
{
    const OcrReader reader = addReaderWith({region("clock")});
    read(reader, {{"clock", "10:00"}}, 1000);
    read(reader, {{"clock", "10:00"}}, 1500);
    EXPECT_EQ(value(reader, "clock"), "10:00");
    // One second down in one second of real time fits a running clock, so a single read is enough.
    // Waiting for two equal reads would leave a clock that changes every second behind or never
    // accepted.
    read(reader, {{"clock", "9:59"}}, 2500);
    EXPECT_EQ(value(reader, "clock"), "9:59");
    read(reader, {{"clock", "9:58"}}, 3500);
    EXPECT_EQ(value(reader, "clock"), "9:58");
    read(reader, {{"clock", "5:00"}}, 4500);  // a jump needs the stable reads
    EXPECT_EQ(value(reader, "clock"), "9:58");
    read(reader, {{"clock", "5:00"}}, 5500);
    EXPECT_EQ(value(reader, "clock"), "5:00");
}

TEST_F(OcrRuntime, BlankIsAcceptedAfterASecond)
{
    const OcrReader reader = addReaderWith({region("home")});
    read(reader, {{"home", "3"}}, 1000);
    read(reader, {{"home", "3"}}, 1200);
    read(reader, {{"home", ""}}, 1400);
    read(reader, {{"home", ""}}, 1600);
    EXPECT_EQ(value(reader, "home"), "3");
    // Two blank reads were already there at 1600, but a blank must also last: 2400 - 1400 is the
    // full 1000 ms. A short dropout therefore does not clear the value.
    read(reader, {{"home", ""}}, 2400);
    EXPECT_EQ(value(reader, "home"), "");
}

TEST_F(OcrRuntime, GatesShowTheBoardOnTwoEqualReadsOfFourCharacters)
{
    OcrRegion gate = region("gate", "Text", true);
    const OcrReader reader = addReaderWith({gate, region("home")});
    // One read of the gate does not open it, and closedGate names the region that keeps the board
    // hidden.
    read(reader, {{"gate", "HOME"}, {"home", "3"}}, 1000);
    EXPECT_FALSE(runtime().views[reader.id].boardShown);
    EXPECT_EQ(runtime().views[reader.id].closedGate, "gate");
    read(reader, {{"gate", "HOME"}, {"home", "3"}}, 1200);
    EXPECT_TRUE(runtime().views[reader.id].boardShown);
    EXPECT_EQ(value(reader, "home"), "");  // its candidate was dropped while the board was hidden
    // The read at 1200, the one that opened the gate, counts as the first for "home", so this one
    // is the second.
    read(reader, {{"gate", "HOME"}, {"home", "3"}}, 1400);
    EXPECT_EQ(value(reader, "home"), "3");

    const OcrReader shortGate = addReaderWith({gate});
    // Equal twice, but three characters are too few to show that the board is there.
    read(shortGate, {{"gate", "ABC"}}, 2000);
    read(shortGate, {{"gate", "ABC"}}, 2200);
    EXPECT_FALSE(runtime().views[shortGate.id].boardShown);
}

TEST_F(OcrRuntime, ClockTextsAndColumns)
{
    // A colon separates minutes and seconds, and so do the last two digits of a bare number of
    // three or four: "1234" is 12 * 60 + 34 = 754 s. A single digit is plain seconds, a point
    // gives tenths, and -1 stands for text that is no clock.
    const std::pair<const char*, double> clocks[] = {
        {"1:23", 83000}, {"12.5", 12500}, {"1234", 754000}, {"123", 83000}, {"7", 7000}, {":30", -1}, {"", -1},
        {"x", -1},
    };
    for (const auto& [text, ms] : clocks)
        EXPECT_EQ(parseClockMs(text), ms) << text;
    // The last argument is the time between the two texts in ms. The result is -1 for counting
    // down, 1 for counting up and 0 when the step does not look like a running clock.
    EXPECT_EQ(timeTrend("10:00", "9:59", 1000), -1);
    EXPECT_EQ(timeTrend("9:59", "10:00", 1000), 1);
    EXPECT_EQ(timeTrend("10:00", "9:59", 1600), 0);  // too long ago
    EXPECT_EQ(timeTrend("10:00", "9:50", 1000), 0);  // too big a step
    EXPECT_EQ(timeTrend("12", "11", 1000), 0);       // not a time
    EXPECT_EQ(timeTrend("1:00", "1:00:00", 1000), 0);

    OcrReader reader;
    OcrRegion a = region("a");
    a.name = "Score";
    OcrRegion b = region("b");
    b.name = " score ";
    OcrRegion c = region("c");
    c.name = "";
    reader.regions = {a, b, c};
    // Column names must differ even when case and outer spaces are ignored, so the second "score"
    // gets an underscore. An unnamed region is called after its place in the list, counted from 1.
    EXPECT_EQ(columnNames(reader), (std::vector<std::string>{"Score", "score_", "Region 3"}));
}

TEST_F(OcrRuntime, ReadNowRequestsDuringAJobGiveOneMoreJob)
{
    // The driven clock would stand still while the job runs, so it is taken away here.
    setReadClockForTests({});
    const OcrReader reader = addReaderWith({region("a", "Digits"), region("b", "Digits")});
    QImage still(200, 100, QImage::Format_RGB32);
    still.fill(Qt::black);
    // A frozen picture is read in place of an input, so the reader needs none.
    runtime().views[reader.id].frozen = still;
    int done = 0;
    requestRead(reader.id, "", [&] { ++done; });
    EXPECT_TRUE(runtime().runs[reader.id].busy);
    requestRead(reader.id, "a", [&] { ++done; });
    requestRead(reader.id, "b", [&] { ++done; });
    // A request for "a" and one for "b" cannot share one region, so the waiting read widens to the
    // empty id, which means all regions.
    EXPECT_EQ(runtime().runs[reader.id].pendingRegion, "");
    QElapsedTimer waited;
    waited.start();
    // The job ends through the event loop, so the test has to run it; the time limit keeps a lost
    // answer from hanging the test.
    while (done < 3 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(done, 3);
    // Three callers, two jobs: the first request has its own, and the two made meanwhile share the
    // second.
    EXPECT_EQ(runtime().runs[reader.id].finishTimes.size(), 2u);
    EXPECT_EQ(runtime().views[reader.id].lastRegions, 2);  // the pending read covered all regions

    int unknown = 0;
    requestRead("nobody", "", [&] { ++unknown; });
    // An unknown reader has no job to wait for, so the caller is answered before requestRead
    // returns.
    EXPECT_EQ(unknown, 1);
}

TEST_F(OcrRuntime, StillTextRegionsAreReusedUntilTheirReadingIsOld)
{
    platform::ocr::FakeScript script;
    // The answer is the same for each call, so the text cannot tell a new reading from a kept one;
    // reused and lastRecognised do.
    script.answer = [](const platform::ocr::FakeCall&) { return platform::ocr::Recognised{"HOME", ""}; };
    platform::ocr::installFake(script);
    OcrRegion text = region("t", "Text");
    text.x = text.y = 0;
    text.w = text.h = 1;
    const OcrReader reader = addReaderWith({text});
    QImage still(240, 80, QImage::Format_RGB32);
    still.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so painting is over before the
    // image is copied into the view.
    QPainter(&still).fillRect(40, 20, 30, 40, Qt::black);
    runtime().views[reader.id].frozen = still;
    auto job = [&](double at) {
        now = at;
        runtime().start(reader, "", true, false, false);
        QElapsedTimer waited;
        waited.start();
        while (runtime().runs[reader.id].busy && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return runtime().views[reader.id].results["t"];
    };
    EXPECT_FALSE(job(1000).reused);
    // The kept reading is 500 ms old. Using it again does not make it younger: at 2100 its age
    // counts from 1000, not from 1500.
    EXPECT_TRUE(job(1500).reused);
    EXPECT_EQ(runtime().views[reader.id].lastRecognised, 0);
    EXPECT_FALSE(job(2100).reused);  // 1100 ms old: read again
    EXPECT_EQ(regionSignature(text).front(), '{');
    // A null image still gives a fingerprint of full length, all zeros, so fingerprints can be
    // compared without a special case.
    EXPECT_EQ(cropFingerprint(QImage(), "Luma"), std::vector<int>(384, 0));
}

TEST_F(OcrRuntime, FunctionsSelectReadersByNameOrId)
{
    FunctionCall call = makeFunctionCall("ScoreOCRStart");
    // EXPECT_THROW checks only the type, so the inner block checks the text and throws the same
    // error on.
    EXPECT_THROW(
        {
            try {
                handle("ScoreOCRStart", call);
            } catch (const ApiError& e) {
                EXPECT_STREQ(e.what(), "No Scoreboard OCR reader: add one in Tools \u25B8 Scoreboard OCR");
                throw;
            }
        },
        ApiError);
    OcrReader a = addReaderWith({});
    OcrReader b = addReaderWith({});
    // Readers from addReaderWith are running, so both are stopped to give the selection a known
    // start.
    setRunning(a.id, false);
    setRunning(b.id, false);
    // The second reader was named "Scoreboard OCR 2" by newReaderAmong, and the name is matched
    // without regard to case.
    EXPECT_TRUE(handle("ScoreOCRStart", makeFunctionCall("ScoreOCRStart", "", "SCOREBOARD OCR 2")));
    EXPECT_TRUE(loadReaders()[1].running);
    EXPECT_FALSE(loadReaders()[0].running);
    handle("ScoreOCRStartStop", makeFunctionCall("ScoreOCRStartStop"));  // one runs: both stop
    EXPECT_FALSE(loadReaders()[0].running || loadReaders()[1].running);
    // With a reader given, only that one is toggled; the id works as well as the name.
    handle("ScoreOCRStartStop", makeFunctionCall("ScoreOCRStartStop", "", a.id));
    EXPECT_TRUE(loadReaders()[0].running);
    try {
        handle("ScoreOCRStop", makeFunctionCall("ScoreOCRStop", "", "nobody"));
        // Without this a call that throws nothing would pass, as the check sits in the catch
        // block.
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "Scoreboard OCR reader not found: nobody");
    }
    try {
        handle("ScoreOCRSetInput", makeFunctionCall("ScoreOCRSetInput", "x", "nobody"));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "Input not found: x");  // the input is looked at first
    }
    // False means the name is not one of these functions, even if it begins like them, and it is
    // no error.
    EXPECT_FALSE(handle("ScoreOCRSomethingElse", call));
    EXPECT_FALSE(handle("Cut", call));
    EXPECT_EQ(functionList().size(), 7u);
}

TEST_F(OcrRuntime, StartsWithoutAPictureSayWhy)
{
    OcrReader none = addReaderWith({region("a")});
    runtime().start(none, "", true, false, false);
    EXPECT_EQ(runtime().views[none.id].status, "Choose the input that shows the scoreboard");
    EXPECT_FALSE(runtime().runs[none.id].busy);

    OcrReader gone = addReaderWith({region("a")});
    // requestRead is given only an id and looks the reader up, so the missing input has to be in
    // the stored reader.
    updateReader(gone.id, [](OcrReader& r) { r.input = "deleted"; }, true);
    gone.input = "deleted";
    int answered = 0;
    requestRead(gone.id, "", [&] { ++answered; });
    EXPECT_EQ(runtime().views[gone.id].status, "The input was removed: choose another one");
    EXPECT_EQ(answered, 1);  // the caller is answered even without a job
}

TEST_F(OcrRuntime, AReaderRemovedDuringItsJobOnlyAnswersItsCallers)
{
    setReadClockForTests({});
    const OcrReader reader = addReaderWith({region("a", "Digits")});
    QImage still(200, 100, QImage::Format_RGB32);
    still.fill(Qt::black);
    runtime().views[reader.id].frozen = still;
    int answered = 0;
    requestRead(reader.id, "", [&] { ++answered; });
    // The job's end has not been handled yet, as no events have run since the request. When it
    // arrives the reader is gone, so its result is dropped and only the callback runs.
    removeReader(reader.id);
    QElapsedTimer waited;
    waited.start();
    while (answered < 1 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(loadReaders().empty());
    EXPECT_TRUE(runtime().views[reader.id].results.empty());
}

TEST_F(OcrRuntime, DataSourceNoteOffersStartAndHoldsUnacceptedColumns)
{
    OcrRegion home = region("home");
    home.name = "Home";
    OcrRegion away = region("away");
    away.name = "Away";
    OcrReader reader = addReaderWith({home, away});
    DataSource source;
    source.id = "ocr-" + reader.id;
    // "home" is read twice and accepted, while "away" is read once and stays a candidate. This is
    // what separates the two columns below.
    read(reader, {{"home", "3"}, {"away", "1"}}, 1000);
    read(reader, {{"home", "3"}}, 1200);
    FedSourceNote note = ocrSourceNote(source);
    EXPECT_EQ(note.text, "Scoreboard OCR \u00B7 reading: values are published");
    // An empty cell is let through only for a column whose region has an accepted value. Otherwise
    // it is held, also for a column the reader does not have.
    EXPECT_FALSE(note.holdEmpty("Home"));
    EXPECT_TRUE(note.holdEmpty("Away"));
    EXPECT_TRUE(note.holdEmpty("Other"));

    setRunning(reader.id, false);
    note = ocrSourceNote(source);
    EXPECT_TRUE(note.attention);
    EXPECT_EQ(note.actionLabel, "Start");
    // While the reader is stopped even the accepted column is held.
    EXPECT_TRUE(note.holdEmpty("Home"));
    note.action();
    EXPECT_TRUE(loadReaders().at(0).running);
    EXPECT_TRUE(runtime().runs[reader.id].acceptedRegions.empty());  // publishing starts afresh

    source.id = "ocr-nobody";
    EXPECT_EQ(ocrSourceNote(source).text, "Scoreboard OCR");
    // Without a reader there is nothing to start, so action is empty and has to be tested before
    // it is called.
    EXPECT_FALSE(ocrSourceNote(source).action);
}

}  // namespace
}  // namespace kvn::ocr
