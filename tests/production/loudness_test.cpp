// The loudness service on a tap host of the test's own (a tap the test
// writes into stands in for the audio engine's mix thread), its settings
// over a store of its own, the functions and route that reach it, the level
// texts and colours, and a self-test run cancelled at quit.
#include "audio/audio_tap.h"
#include "audio/loudness_self_test.h"
#include "audio/virtual_cables.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/json.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "production/insight/loudness.h"
#include "production/insight/loudness_config.h"
#include "production/insight/loudness_levels.h"
#include "production/insight/loudness_service.h"
#include "production/insight/loudness_status.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace kvn {
namespace {

// The tests write a sine into the ring of a fake tap, the service's own thread takes it out and
// measures it, and the tests wait until readings().seconds has reached the length fed before they
// compare. Starting the service is what creates the tap, so start comes before any access to
// taps[0]. Commands go through the same function handler as outside calls, and their effect is
// read back from the service, the store or the status text. The remaining tests check plain tables
// of names, texts and colours, and the start and stop of a self-test run.
struct FakeTaps final : AudioTapHost {
    std::vector<std::shared_ptr<AudioTap>> taps;
    int removed = 0;
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override
    {
        // Test and service share one tap, so what the test writes into its ring is what the
        // service reads.
        taps.push_back(std::make_shared<AudioTap>(name, channels));
        return taps.back();
    }
    void removeTap(const std::shared_ptr<AudioTap>& tap) override
    {
        std::erase(taps, tap);
        // Counts the calls, so a second stop that removed the tap again would show.
        ++removed;
    }
};

// A stereo 1 kHz sine at `dbfs` peak, `seconds` long.
void feedTone(AudioTap& tap, double seconds, double dbfs = -18)
{
    // Decibels to linear peak: -18 gives 10 to the power -0.9, about 0.126.
    const double amplitude = std::pow(10.0, dbfs / 20);
    // One block is 480 stereo frames, 10 ms at 48 kHz and exactly ten cycles of the tone.
    std::vector<float> block(2 * 480);
    static long long phase = 0;
    // A hundred blocks make a second, so 0.5 s is 50 blocks.
    for (long b = 0; b < std::lround(seconds * 100); ++b) {
        for (int i = 0; i < 480; ++i) {
            const auto v = float(amplitude * std::sin(2 * std::numbers::pi * 1000 * double(phase++) / 48000));
            block[2 * i] = block[2 * i + 1] = v;
        }
        // A write of 0 means the ring has no room, so the block is offered again until the reader
        // has made some. This needs a started service; a paused one also empties the ring.
        while (tap.ring.write(block.data(), 480) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits until the service has measured `seconds` (or 10 s pass).
bool waitForSeconds(const LoudnessService& service, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    // The small margin absorbs rounding in the sum of chunk lengths.
    while (service.readings().seconds < seconds - 1e-9) {
        // Ends the wait when the measuring thread makes no progress, so a test fails instead of
        // hanging.
        if (clock.elapsed() > 10000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class LoudnessTest : public ::testing::Test {
protected:
    Store store;
    FakeTaps taps;
    // Declared last and therefore destroyed first, while the store and the tap host it uses still
    // exist.
    LoudnessService service{store, [this] { return static_cast<AudioTapHost*>(&taps); }};

    Json status() { return Json::parse(service.statusJson()); }
    void call(const std::string& name, const std::string& value = {})
    {
        insight::handleLoudnessFunction(service, store, name, makeFunctionCall(name, {}, value));
    }
    // Returns the message of the ApiError, or "no error" when the call succeeds, so that a missing
    // refusal fails the comparison; other exceptions pass through to the test framework.
    std::string failure(const std::string& name, const std::string& value)
    {
        try {
            call(name, value);
        } catch (const ApiError& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(LoudnessTest, StoredSettingsReadWithDefaultsAndClamps)
{
    struct Row {
        const char* stored;
        const char* source;
        double tolerance;
        int historyMin;
        const char* preset;
    };
    // Tolerance is kept within 0.1 to 10 and history within 1 to 60 minutes. A document that is
    // not an object, or a member of the wrong type, gives defaults. An unknown source becomes
    // Master, while an unknown preset name is kept as it is.
    const Row rows[] = {
        {"5", "Master", 1, 5, "EBU R128"},
        {R"({"tolerance": 50, "historyMin": 0})", "Master", 10, 1, "EBU R128"},
        {R"({"tolerance": 0.01, "historyMin": 99})", "Master", 0.1, 60, "EBU R128"},
        {R"({"tolerance": 1.5, "source": "BusC"})", "BusC", 1.5, 5, "EBU R128"},
        {R"({"source": "Aux", "preset": "Loud"})", "Master", 1, 5, "Loud"},
        {R"({"source": 7, "tolerance": "x"})", "Master", 1, 5, "EBU R128"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        setSettingsExt(store, "loudness", Json::parse(row.stored));
        const LoudnessConfig c = loadLoudnessConfig(store);
        EXPECT_EQ(c.source, row.source);
        EXPECT_DOUBLE_EQ(c.tolerance, row.tolerance);
        EXPECT_EQ(c.historyMin, row.historyMin);
        EXPECT_EQ(c.preset, row.preset);
    }
    LoudnessConfig c;
    c.target = -16.5;
    c.statusValue = "I";
    saveLoudnessConfig(store, c);
    EXPECT_DOUBLE_EQ(loadLoudnessConfig(store).target, -16.5);
    // Saving writes the untouched members as well; at() throws if this one is missing.
    EXPECT_EQ(settingsExt(store, "loudness").at("historyMin"), 5);
}

TEST(LoudnessNames, SourcesNormaliseAndLabel)
{
    // Case and outer spaces do not matter, and a letter from A to G alone names a bus. "m" is
    // short for Master, yet "BusM" is refused. An empty result means unknown, while empty input
    // means Master.
    const std::pair<const char*, const char*> rows[] = {
        {"", "Master"},      {"m", "Master"},   {" master ", "Master"}, {"bus c", "BusC"}, {"C", "BusC"},
        {"Bus C", "BusC"},   {"BusG", "BusG"},  {"BusH", ""},           {"Bus", ""},       {"BUS-A", ""},
        {"Aux", ""},         {"BusM", ""},
    };
    for (const auto& [given, want] : rows)
        EXPECT_EQ(normaliseLoudnessSource(given), want) << given;
    EXPECT_EQ(loudnessSourceLabel("BusB"), "Bus B");
    EXPECT_EQ(loudnessSourceLabel("Master"), "Master");
    // A name that is no valid source is labelled as Master.
    EXPECT_EQ(loudnessSourceLabel("Bus"), "Master");
    ASSERT_EQ(loudnessPresets().size(), 6u);
    EXPECT_EQ(loudnessPresets()[4].id, "Netflix");
}

TEST_F(LoudnessTest, NeverMeasuredIsNullsAndZeros)
{
    const Json s = status();
    // The document has a fixed set of members, so adding one means changing this count.
    EXPECT_EQ(s.size(), 17u);
    // Levels never measured are minus infinity, which JSON cannot express as a number, so they are
    // written as null.
    for (const char* key : {"momentary", "shortTerm", "integrated", "truePeakMax", "truePeakL", "truePeakR",
                            "samplePeakMax", "maxMomentary", "maxShortTerm"})
        EXPECT_TRUE(s.at(key).is_null()) << key;
    EXPECT_EQ(s.at("range"), 0);
    EXPECT_EQ(s.at("seconds"), 0);
    EXPECT_EQ(s.at("source"), "Master");
    EXPECT_EQ(s.at("target"), -23);
    service.stop();  // before start: nothing
    EXPECT_EQ(taps.removed, 0);
}

TEST_F(LoudnessTest, MeasuresTheTapAndKeepsHistory)
{
    service.start();
    // A second start must not add a second tap, which would feed the measurement twice.
    service.start();
    ASSERT_EQ(taps.taps.size(), 1u);
    EXPECT_EQ(taps.taps[0]->source, "Master");
    feedTone(*taps.taps[0], 2);
    ASSERT_TRUE(waitForSeconds(service, 2));
    const auto history = service.history(3000);
    // One entry per 100 ms, so 2 s give 20; the 3000 asked for is only an upper limit.
    ASSERT_EQ(history.size(), 20u);
    // Momentary loudness needs a full 400 ms window, so the entries at 100, 200 and 300 ms have no
    // value yet.
    EXPECT_TRUE(std::isinf(history[0].momentary) && std::isinf(history[2].momentary));
    // A 1 kHz sine on both channels reads in LUFS what its peak is in dBFS: each channel's power
    // is 3 dB below its peak, and summing two channels adds the 3 dB back.
    EXPECT_NEAR(history[19].momentary, -18, 0.1);
    const Json s = status();
    EXPECT_NEAR(s.at("integrated").get<double>(), -18, 0.1);
    // Two decimals, seconds one.
    EXPECT_EQ(s.at("integrated").get<double>(), std::round(s.at("integrated").get<double>() * 100) / 100);
    EXPECT_EQ(s.at("seconds"), 2.0);
    service.stop();
    service.stop();
    EXPECT_EQ(taps.removed, 1);
    EXPECT_TRUE(taps.taps.empty());
    EXPECT_EQ(service.history(3000).size(), 20u);  // kept after stop
}

TEST_F(LoudnessTest, PauseDrainsWithoutMeasuring)
{
    service.start();
    AudioTap& tap = *taps.taps[0];
    feedTone(tap, 1);
    ASSERT_TRUE(waitForSeconds(service, 1));
    call("LoudnessPause");
    // Pausing twice stays paused: the function sets the state and does not toggle it.
    call("LoudnessPause");
    EXPECT_TRUE(status().at("paused"));
    feedTone(tap, 1);
    QElapsedTimer clock;
    clock.start();
    // The ring must go on being emptied during a pause; otherwise it would fill up and old audio
    // would be measured after resuming.
    while (tap.ring.available() > 0 && clock.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The ring is empty as soon as the last chunk is taken out, so this leaves time for a chunk
    // measured by mistake to show in the readings.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(tap.ring.available(), 0u);
    EXPECT_DOUBLE_EQ(service.readings().seconds, 1.0);
    call("LoudnessResume");
    feedTone(tap, 0.5);
    // 1.0 s from before the pause and 0.5 s after it; the second fed in between is not counted.
    EXPECT_TRUE(waitForSeconds(service, 1.5));
}

TEST_F(LoudnessTest, ResetStartsTheMeasurementAgainAtOnce)
{
    service.start();
    feedTone(*taps.taps[0], 2, -30);
    ASSERT_TRUE(waitForSeconds(service, 2));
    call("LoudnessReset");
    // Shown empty straight away; the measuring thread starts its meter
    // again before its next chunk.
    EXPECT_EQ(service.readings().seconds, 0);
    EXPECT_TRUE(std::isinf(service.readings().integrated));
    EXPECT_TRUE(service.history(100).empty());
    feedTone(*taps.taps[0], 0.5, -18);
    ASSERT_TRUE(waitForSeconds(service, 0.5));
    // Gives leftovers from before the reset time to appear, which would push the seconds above
    // 0.5.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_DOUBLE_EQ(service.readings().seconds, 0.5) << "nothing from before the reset";
    // Half a second is enough for a full 400 ms window; with less, the maximum would still be
    // minus infinity.
    EXPECT_NEAR(service.readings().maxMomentary, -18, 0.5) << "the maxima start again";
    EXPECT_EQ(service.history(100).size(), 5u);
    // With the service stopped no measuring thread is there to carry out a reset, so the call has
    // to do it alone.
    service.stop();
    call("LoudnessReset");  // stopped: the meter itself starts again
    EXPECT_EQ(service.readings().seconds, 0);
}

TEST_F(LoudnessTest, SourceFunctionMovesTheTapAndStoresIt)
{
    service.start();
    feedTone(*taps.taps[0], 1);
    ASSERT_TRUE(waitForSeconds(service, 1));
    call("LoudnessSetSource", "Master");  // the current one: nothing restarts
    EXPECT_EQ(taps.removed, 0);
    EXPECT_GE(service.readings().seconds, 1.0);
    call("LoudnessSetSource", "bus c");
    EXPECT_EQ(service.source(), "BusC");
    // The old tap is gone and the new one took its place. Readings and history start empty, so
    // values of two sources never mix in one measurement.
    ASSERT_EQ(taps.taps.size(), 1u);
    EXPECT_EQ(taps.taps[0]->source, "BusC");
    EXPECT_EQ(service.readings().seconds, 0);
    EXPECT_TRUE(service.history(100).empty());
    EXPECT_EQ(loadLoudnessConfig(store).source, "BusC");
    // The refusal quotes the value as it was given, with its spaces, and leaves the current source
    // in place.
    EXPECT_EQ(failure("LoudnessSetSource", "BusH"), "Unknown loudness source 'BusH' (Master, BusA .. BusG)");
    EXPECT_EQ(failure("LoudnessSetSource", " Bus "), "Unknown loudness source ' Bus ' (Master, BusA .. BusG)");
    EXPECT_EQ(service.source(), "BusC");
    service.stop();
}

TEST_F(LoudnessTest, TargetFunctionTakesPresetsAndBoundedNumbers)
{
    struct Row {
        const char* value;
        const char* preset;
        double target, tpLimit;
    };
    // The order of the rows matters: a plain number sets only the target and keeps the peak limit
    // of the preset before it. So -16.5 has -2 from ATSC A/85, and -40 has -1 from Podcast /
    // Apple. Preset names match without regard to case or spaces.
    const Row taken[] = {
        {"netflix", "Netflix", -27, -2},       {"ATSCA/85", "ATSC A/85", -24, -2},
        {"-16.5", "Custom", -16.5, -2},        {"podcast/apple", "Podcast / Apple", -16, -1},
        {" -40 ", "Custom", -40, -1},          {"0", "Custom", 0, -1},
        {"ebu r128", "EBU R128", -23, -1},
    };
    for (const Row& row : taken) {
        SCOPED_TRACE(row.value);
        call("LoudnessSetTarget", row.value);
        const LoudnessConfig c = loadLoudnessConfig(store);
        EXPECT_EQ(c.preset, row.preset);
        EXPECT_DOUBLE_EQ(c.target, row.target);
        EXPECT_DOUBLE_EQ(c.tpLimit, row.tpLimit);
    }
    // "Custom" results from entering a number and cannot be chosen by name. 1 and -40.1 lie just
    // outside the range, "nan" and "inf" are no usable targets, and text after a number is
    // refused.
    for (const char* value : {"Custom", "1", "-40.1", "nan", "inf", "-23 LUFS", ""})
        EXPECT_EQ(failure("LoudnessSetTarget", value),
                  "Value must be a target preset or a loudness between -40 and 0 LUFS")
            << value;
    // Still the last accepted row, so none of the refused values was stored.
    EXPECT_EQ(loadLoudnessConfig(store).preset, "EBU R128");
    // A name the handler does not know returns false and raises no error.
    EXPECT_FALSE(insight::handleLoudnessFunction(service, store, "__loudnessdump", makeFunctionCall("x")));
}

TEST_F(LoudnessTest, RouteAnswersTheStatusDocumentToAnyRequest)
{
    for (const char* path : {"/loudness", "/loudness/anything"}) {
        const HttpReply reply = insight::loudnessRoute(service, HttpRequest{.method = "POST", .path = path});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.contentType, "application/json");
        // The service was never started, so nothing can change between the reply and this second
        // status text.
        EXPECT_EQ(reply.body, service.statusJson());
    }
}

TEST_F(LoudnessTest, ServiceOutlivingItsTapHostEndsCleanly)
{
    auto owned = std::make_unique<FakeTaps>();
    FakeTaps* host = owned.get();
    {
        LoudnessService late(store, [host] { return static_cast<AudioTapHost*>(host); });
        late.start();
        // The pointer inside the lambda is invalid from here on, and late is destroyed at the
        // closing brace with its measurement still running. Getting past that brace is the whole
        // check.
        owned.reset();  // the audio engine goes first at exit
    }
    SUCCEED();
}

TEST(LoudnessLevels, TextsAndColours)
{
    using insight::formatLevel;
    // Negative values use the real minus sign U+2212, and -0.04 rounds to zero without a sign. -99
    // is still shown as a number, while -99.5, minus infinity and NaN become a dash.
    const std::pair<double, const char*> texts[] = {
        {-23.04, "\u221223.0"}, {-0.04, "0.0"}, {-99, "\u221299.0"}, {-99.5, "\u2013"},
        {-INFINITY, "\u2013"},  {NAN, "\u2013"}, {12.34, "12.3"},
    };
    for (const auto& [value, want] : texts)
        EXPECT_EQ(formatLevel(value, 1), QString::fromUtf8(want)) << value;
    EXPECT_EQ(formatLevel(5, 0), "5");
    LoudnessConfig config;  // −23 ± 1
    // The tolerance includes its limits: -22.0 and -24.0 are green, a tenth above is red and a
    // tenth below is blue. At -70 the level counts as silence and turns grey.
    const std::pair<double, QColor> colours[] = {
        {-21.9, insight::kLevelRed},  {-22.0, insight::kLevelGreen}, {-24.0, insight::kLevelGreen},
        {-24.1, insight::kLevelBlue}, {-70, insight::kLevelGrey},    {-INFINITY, insight::kLevelGrey},
    };
    for (const auto& [value, want] : colours)
        EXPECT_EQ(insight::levelColour(value, config), want) << value;
    config.scale = "+18";
    const insight::MeterScale s = insight::meterScale(config);
    // The scale is placed around the target of -23: 18 above gives -5 and 36 below gives -59, in
    // steps of 6.
    EXPECT_DOUBLE_EQ(s.lo, -59);
    EXPECT_DOUBLE_EQ(s.hi, -5);
    EXPECT_DOUBLE_EQ(s.step, 6);
}

TEST_F(LoudnessTest, TileEscapesTheStoredValueLetter)
{
    // The stored letter is free text and the tile shows markup, so it must be escaped or a
    // hand-edited setting could alter the tile.
    setSettingsExt(store, "loudness", Json{{"statusValue", "<b>x</b>"}});
    LoudnessStatus tile(service, store, nullptr);
    EXPECT_TRUE(tile.text().contains("&lt;b&gt;x&lt;/b&gt;"));
    EXPECT_TRUE(tile.text().contains("\u2013"));
    setSettingsExt(store, "loudness", Json{{"statusBar", false}});
    // The tile reacts to the stored change directly; no events are processed in between.
    EXPECT_TRUE(tile.isHidden());
}

TEST(LoudnessSelfTestRuns, QuittingCancelsAndJoinsARun)
{
    bool delivered = false;
    insight::startSelfTest([&delivered](std::vector<loud::SelfTestCase>) { delivered = true; });
    QElapsedTimer clock;
    clock.start();
    insight::stopSelfTests();
    EXPECT_LT(clock.elapsed(), 5000);  // a whole run takes far longer
    // A result posted to the event loop would arrive now; without this call the check below would
    // pass even if one were waiting.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST(LoudnessSelfTestRuns, ReportLinesAndCount)
{
    std::vector<loud::SelfTestCase> cases = {{"A", -23, -23.01, 0.1, 0.1, true, "LUFS"},
                                             {"B", 0, -INFINITY, 0, 0.1, false, "LU"}};
    const std::string report = insight::selfTestReport(cases);
    // The single letter is followed by 57 spaces because names are padded to a fixed width, which
    // keeps the columns aligned. Tolerances are stored without a sign and printed as minus and
    // plus.
    EXPECT_NE(report.find("[loudness-selftest] PASS  A" + std::string(57, ' ') +
                          " expected  -23.000  measured  -23.010 LUFS (-0.1/+0.1)\n"),
              std::string::npos)
        << report;
    // Compared only up to the name, since the measured value is minus infinity and its text is not
    // fixed here.
    EXPECT_NE(report.find("[loudness-selftest] FAIL  B"), std::string::npos);
    EXPECT_NE(report.find("[loudness-selftest] 1/2 passed\n"), std::string::npos);
}

}  // namespace
}  // namespace kvn
