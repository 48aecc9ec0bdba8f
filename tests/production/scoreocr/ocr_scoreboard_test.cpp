// Accepted values into a Scoreboard input: the score fields through
// editScore, the shot clock target, and the game clock following the read
// clock, on one driven time base for both.
#include "model/input_state.h"
#include "model/store.h"
#include "production/presenter/score_access.h"
#include "production/scoreocr/ocr_runtime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::ocr {
namespace {

// Milliseconds that only the tests move on. It is not reset between tests, so time does not run
// backwards from one to the next.
double steady = 1e6;

class OcrScoreboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second clock is the first plus a fixed offset, so both move in step.
        presenter::setTimeSource({[] { return steady; }, [] { return 1.8e12 + steady; }});
        Store::instance().state = ProductionState{};
        addInput("cam", "Colour");
        addInput("sb", "Scoreboard");
        // A pointer to a member of this fixture is handed out, so TearDown has to withdraw it
        // before the fixture is destroyed.
        presenter::setProcessScoreboards(&boards);
    }
    void TearDown() override
    {
        presenter::setProcessScoreboards(nullptr);
        for (const OcrReader& reader : loadReaders())
            forgetReader(reader.id);
        Store::instance().state = ProductionState{};
        presenter::setTimeSource({});
    }
    static void addInput(const std::string& key, const std::string& type)
    {
        InputState input;
        input.key = key;
        input.type = type;
        // Only the scoreboard gets score parameters. The other input is there to be passed over or
        // refused.
        if (type == "Scoreboard")
            input.source.params = JsonValue(presenter::scoreParamsJson(presenter::defaultScoreParams("Basketball")));
        Store::instance().state.inputs.push_back(input);
        Store::instance().renumberInputs();
    }
    OcrReader readerWith(const std::vector<std::pair<std::string, std::string>>& fields)
    {
        OcrReader reader = newReaderAmong(loadReaders());
        reader.running = true;
        for (const auto& [id, field] : fields) {
            OcrRegion region;
            region.id = id;
            region.name = id;
            // Names and titles need the "Text" kind, since a "Number" region does not accept
            // letters.
            region.kind = field == "Home Name" || field == "Title" ? "Text" : "Number";
            region.field = field;
            reader.regions.push_back(region);
        }
        addReader(reader);
        return reader;
    }
    // The same reading twice, 200 ms apart (stableReads 2).
    void readTwice(const OcrReader& reader, const std::map<std::string, std::string>& raws)
    {
        for (int i = 0; i < 2; ++i) {
            steady += 200;
            JobResult result;
            for (const auto& [id, raw] : raws) {
                RegionReading r;
                r.raw = raw;
                r.readAt = steady;
                result.results[id] = r;
            }
            runtime().publish(reader.id, result, true);
        }
    }
    // Gives the parameters as stored now; a copy taken earlier does not follow later readings.
    static presenter::ScoreParams params() { return presenter::scoreParamsFor(Store::instance(), "sb"); }

    presenter::Scoreboards boards{Store::instance(), [] {}};
};

TEST_F(OcrScoreboard, FieldsWriteTheScoreboard)
{
    const OcrReader reader =
        readerWith({{"h", "Home Score"}, {"p", "Period"}, {"n", "Home Name"}, {"t", "Title"}, {"f", "Away Fouls"}});
    readTwice(reader, {{"h", "12"}, {"p", "0"}, {"n", "Eagles 2"}, {"t", "Final"}, {"f", "12345"}});
    presenter::ScoreParams p = params();
    EXPECT_EQ(p.home.score, 12);
    EXPECT_EQ(p.period, 1);  // 0 sets the first period
    EXPECT_EQ(p.home.name, "Eagles 2");
    // The short name is made along with the name, from its first three letters in capitals.
    EXPECT_EQ(p.home.shortName, "EAG");
    EXPECT_EQ(p.title, "Final");
    EXPECT_EQ(p.away.fouls, 0);  // five digits change nothing
    // A period is kept within its range at both ends: 0 gave 1 above, and 99 gives the last one
    // the sport allows.
    readTwice(reader, {{"p", "99"}});
    EXPECT_EQ(params().period, presenter::maxPeriods(params()));

    // The sport decides where a field goes. In tennis "Home Score" is written to the games, and
    // the score of 12 from before is left alone.
    presenter::editScore("sb", [](presenter::ScoreParams& s) { s.sport = "Tennis"; }, true);
    readTwice(reader, {{"h", "5"}});
    EXPECT_EQ(params().home.games, 5);
    EXPECT_EQ(params().home.score, 12);
}

TEST_F(OcrScoreboard, OnlyAScoreboardInputIsLinked)
{
    OcrReader reader = readerWith({{"h", "Home Score"}});
    // With no scoreboard named, the first Scoreboard input is taken, although "cam" stands before
    // it.
    EXPECT_EQ(linkedScoreboard(reader), "sb");
    updateReader(reader.id, [](OcrReader& r) { r.scoreboard = "cam"; }, true);
    // The copy is changed too, because linkedScoreboard looks at the reader it is given while
    // publish is given only the id. A named input of another type links nothing, and there is no
    // falling back to "sb".
    reader.scoreboard = "cam";
    EXPECT_EQ(linkedScoreboard(reader), "");
    readTwice(reader, {{"h", "7"}});
    EXPECT_EQ(params().home.score, 0);
}

TEST_F(OcrScoreboard, ShotClockTargetAllowsForTheStableReads)
{
    const OcrReader reader = readerWith({{"s", "Shot Clock"}});
    // A start value far from the target, so the change must come from the reading.
    presenter::setShotClock("sb", 10000);
    readTwice(reader, {{"s", "24"}});
    // At 5 reads a second one read takes 200 ms, so 1.5 reads are 300 ms: the figure had been
    // showing about that long when it was accepted, and 23700 ms are left.
    EXPECT_NEAR(presenter::clockState("sb").shotMs, 24000 - 300, 1);  // (2 - 0.5) reads at rate 5
}

TEST_F(OcrScoreboard, TheGameClockFollowsTheReadClock)
{
    const OcrReader reader = readerWith({{"c", "Clock"}});
    readTwice(reader, {{"c", "4:59"}});
    // One value shows no direction, so the clock is set but not started.
    EXPECT_FALSE(presenter::clockState("sb").running);
    EXPECT_NEAR(presenter::clockState("sb").clockMs, 299000, 1);  // first value: set as read
    steady += 800;  // a second after the first value was accepted
    JobResult moved;
    moved.results["c"].raw = "4:58";
    runtime().publish(reader.id, moved, true);  // a running clock: accepted at once
    EXPECT_TRUE(presenter::clockState("sb").running);
    // The step from 4:59 to 4:58 shows it running, so the same 300 ms are taken off: 297700.
    EXPECT_NEAR(presenter::clockState("sb").clockMs, 298000 - 300, 1);
    steady += 1500;
    readTwice(reader, {{"c", "4:58"}});  // the picture's clock has stood for 1.6 s
    EXPECT_FALSE(presenter::clockState("sb").running);
    // A standing clock has lost no time while it was being read, so it is set to the read value
    // without the 300 ms.
    EXPECT_NEAR(presenter::clockState("sb").clockMs, 298000, 1);
}

}  // namespace
}  // namespace kvn::ocr
