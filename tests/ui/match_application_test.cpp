// What applying a chart match leaves in the show and on disk.
#include "chart_pictures.h"
#include "model/input_state.h"
#include "model/picture_effects.h"
#include "model/production_state.h"
#include "model/store.h"
#include "render/cube_file.h"
#include "ui/colourmatch/match_application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Turns one finished chart fit into a ColourMatch record, stores it on an input under each way of
// applying it, and compares the resulting show with fixed values; the last test does the same for
// the .cube files on disk. MatchedShow supplies the store, the fit and the measured source.
// chartMatchRecord builds the record and storeChartMatch writes it to the input with the given
// key, and the tests hand both calls the same MatchApplication value. The time is fixed because it
// ends up both in the record's date and in the LUT file names.
const QDateTime kNow(QDate(2026, 12, 19), QTime(14, 5, 9));

// Sets only the type and the file, so the id, strength and enabled state keep the defaults of
// EffectState.
EffectState effectOf(const std::string& type, const std::string& file)
{
    EffectState e;
    e.type = type;
    e.file = file;
    return e;
}

// An instance has to stay where it was built: source.result points at its own result member, so a
// copy would still refer to the first object's fit.
struct MatchedShow {
    Store store;
    ChartMatch result;
    MatchSource source;

    MatchedShow()
    {
        InputState cam;
        cam.key = "cam";
        cam.title = "Cam 1";
        // The wheels start away from neutral (gain 1, lift 0), otherwise a reset could not be told
        // from doing nothing. display is set as well because it must survive that reset.
        cam.colourCorrection.gain = {1.2, 1.2, 1.2};
        cam.colourCorrection.liftY = 0.1;
        cam.colourCorrection.display = "ColourBars";
        // Each effect tests one side of the replacement rule: a LUT with an unrelated file, a LUT
        // whose file name marks it as a chart match, and an effect that has "chart match" in its
        // file name but is no LUT. Only the second may be removed.
        cam.effects = {effectOf("LUT", "/luts/look.cube"), effectOf("LUT", "/luts/Cam 1 chart match 1.cube"),
                       effectOf("AlphaMask", "/masks/x chart match y.png")};
        InputState ref;
        ref.key = "ref";
        ref.title = "Wide";
        store.state.inputs = {cam, ref};
        std::vector<ColourTriple> measured;
        for (const ColourTriple& t : chartTargets(test::classic()))
            measured.push_back(test::CastCamera{{1.2, 1, 0.8}, 1, 0}(t));
        // The targets are the same chart values that went through the camera above, in the same
        // order, so entry i of both lists belongs to the same patch. The fit also gets 24 weights
        // of 1.0, one for each patch.
        std::vector<ColourTriple> targets;
        for (const ColourTriple& t : chartTargets(test::classic()))
            targets.push_back(t);
        result = fitChartMatch(test::classic(), measured, targets, std::vector<double>(24, 1.0), {});
        source.chart = &test::classic();
        source.samples.resize(24);
        // One sample gets three different values, so that the order of the flattened patches can
        // be checked: channel 1 of sample 3 lands at 3 * 3 + 1 = 10.
        source.samples[3].rgb = {0.1, 0.2, 0.3};
        source.corners = {{{0.1, 0.2}, {0.9, 0.2}, {0.9, 0.8}, {0.1, 0.8}}};
        source.orientation = {2, true};
        source.result = &result;
    }
    // Looks the input up afresh on each call, so a test sees the state after the latest store
    // change. The result is dereferenced unchecked, so "cam" must stay in the show.
    const InputState& cam() { return *store.inputByKey("cam"); }
};

TEST(MatchApplication, TheRecordHoldsWhatTheWindowMeasured)
{
    MatchedShow show;
    ASSERT_TRUE(show.result.ok);
    ColourMatch record = chartMatchRecord(show.store, show.source, MatchApplication::Apply, kNow);
    EXPECT_TRUE(record.enabled);
    EXPECT_EQ(record.chart, "ColorCheckerClassic");
    EXPECT_EQ(record.target, "Chart");
    EXPECT_EQ(record.targetTitle, "Chart");
    // 24 samples of three channels give 72 numbers.
    ASSERT_EQ(record.patches.size(), 72u);
    EXPECT_EQ(record.patches[10], 0.2);
    EXPECT_EQ(record.corners, (std::vector<double>{0.1, 0.2, 0.9, 0.2, 0.9, 0.8, 0.1, 0.8}));
    // The pair {2, true} is kept as a single number. The date on the next line drops the 9 seconds
    // of kNow.
    EXPECT_EQ(record.orientation, 6);
    EXPECT_EQ(record.date, "2026-12-19 14:05");
    EXPECT_EQ(record.deltaEAfter, show.result.meanAfter);
    ASSERT_EQ(record.matrix.size(), 9u);
    ASSERT_EQ(record.curves.size(), 99u);
    // The three curves lie one after the other with 33 points each, 99 in all, so 33 + 32 is the
    // last point of the second curve.
    EXPECT_EQ(record.curves[33 + 32], double(show.result.correction.curves[1][32]));

    // With an input's key as target the title is taken from that input in the store. A
    // reference-only record still carries the measured patches but no matrix or curves, and is not
    // enabled.
    show.source.target = "ref";
    show.source.correctExposure = false;
    record = chartMatchRecord(show.store, show.source, MatchApplication::ReferenceOnly, kNow);
    EXPECT_FALSE(record.enabled);
    EXPECT_TRUE(record.matrix.empty() && record.curves.empty());
    EXPECT_EQ(record.target, "ref");
    EXPECT_EQ(record.targetTitle, "Wide");
    EXPECT_FALSE(record.exposure);
    EXPECT_EQ(record.patches.size(), 72u);

    // The result pointer may be null and the samples empty; the record then has no patches and its
    // error figures stay 0.
    show.source.result = nullptr;
    show.source.samples.clear();
    record = chartMatchRecord(show.store, show.source, MatchApplication::ReferenceOnly, kNow);
    EXPECT_TRUE(record.patches.empty()) << "nothing frozen yet: no patches";
    EXPECT_EQ(record.deltaEBefore, 0);
}

TEST(MatchApplication, ApplyingResetsTheWheelsAndReplacesTheChartMatchLut)
{
    MatchedShow show;
    const ColourMatch applied = chartMatchRecord(show.store, show.source, MatchApplication::Apply, kNow);
    storeChartMatch(show.store, "cam", applied, MatchApplication::Apply);
    // Apply puts the wheels back to neutral, since the fitted correction takes over from the
    // hand-set one, yet leaves the display choice alone.
    EXPECT_EQ(show.cam().colourCorrection.gain, (std::array<double, 3>{1, 1, 1}));
    EXPECT_EQ(show.cam().colourCorrection.liftY, 0);
    EXPECT_EQ(show.cam().colourCorrection.display, "ColourBars");
    EXPECT_TRUE(show.cam().colourCorrection.on);
    EXPECT_EQ(show.cam().colourCorrection.match, applied);
    EXPECT_EQ(show.cam().effects.size(), 3u) << "Apply leaves the effects";

    const ColourMatch asLut = chartMatchRecord(show.store, show.source, MatchApplication::LutEffect, kNow);
    storeChartMatch(show.store, "cam", asLut, MatchApplication::LutEffect, "/data/LUTs/Cam 1 chart match 2.cube");
    // The old chart match LUT is taken out and the new one goes to the end instead of into the
    // freed place: three effects minus one plus one, with AlphaMask moving from index 2 to 1.
    const std::vector<EffectState>& effects = show.cam().effects;
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0].file, "/luts/look.cube") << "a LUT from another file stays";
    EXPECT_EQ(effects[1].type, "AlphaMask") << "not a LUT: stays";
    EXPECT_EQ(effects[2].type, "LUT");
    EXPECT_EQ(effects[2].file, "/data/LUTs/Cam 1 chart match 2.cube");
    EXPECT_EQ(effects[2].strength, 1.0);
    EXPECT_TRUE(effects[2].enabled);
    EXPECT_FALSE(effects[2].id.empty());
    EXPECT_FALSE(show.cam().colourCorrection.match.enabled) << "the correction lives in the LUT alone";

    // Gives the wheels a new value after the reset above; without it, a reference-only store that
    // wrongly reset them would go unnoticed.
    show.store.patch([](ProductionState& s) { s.inputs[0].colourCorrection.hue = 30; }, true);
    const ColourMatch reference = chartMatchRecord(show.store, show.source, MatchApplication::ReferenceOnly, kNow);
    storeChartMatch(show.store, "cam", reference, MatchApplication::ReferenceOnly);
    EXPECT_EQ(show.cam().colourCorrection.hue, 30) << "the wheels stay";
    EXPECT_TRUE(show.cam().colourCorrection.match.curves.empty());

    // The input now has a hue of 30 and a match without curves, so storing the applied record on
    // it by mistake would show up in the comparison.
    const ProductionState before = show.store.state;
    storeChartMatch(show.store, "gone", applied, MatchApplication::Apply);
    EXPECT_EQ(show.store.state.inputs[0], before.inputs[0]) << "an input that is gone changes nothing";
}

TEST(MatchApplication, LutFilesGetSafeNewNamesAndWholeContents)
{
    // Letters, digits, spaces, hyphens and underscores are kept. The u umlaut takes two bytes in
    // UTF-8 but is one character, so it becomes one underscore, not two.
    const QStringList titles = {"Cam 1: Stage/Left", QString::fromUtf8("Kamera \xc3\xbc"), "A-b_c 9"};
    const QStringList safe = {"Cam 1_ Stage_Left", "Kamera _", "A-b_c 9"};
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(lutFileTitle(titles[i]), safe[i]);

    QTemporaryDir dir;
    const QString first = newLutPath(dir.path(), "Cam 1: Stage/Left", kNow);
    EXPECT_EQ(QFileInfo(first).fileName(), "Cam 1_ Stage_Left chart match 20261219-140509.cube");
    ChartCorrection correction;
    correction.matrix[0] = {1.1, -0.05, -0.05};
    // The file has to exist before the next name is asked for, because newLutPath adds -2 or -3
    // only when the plain name is taken.
    ASSERT_TRUE(writeCubeFile(first, correction, "Cam 1: Stage/Left chart match"));
    const QString second = newLutPath(dir.path(), "Cam 1: Stage/Left", kNow);
    EXPECT_EQ(QFileInfo(second).fileName(), "Cam 1_ Stage_Left chart match 20261219-140509-2.cube")
        << "the same second: a name of its own";
    ASSERT_TRUE(writeCubeFile(second, correction, "x"));
    EXPECT_EQ(QFileInfo(newLutPath(dir.path(), "Cam 1: Stage/Left", kNow)).fileName(),
              "Cam 1_ Stage_Left chart match 20261219-140509-3.cube");

    QFile written(first);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly | QIODevice::Text));
    std::string error;
    const std::optional<CubeTable> table = readCube(written, 4096, &error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->size, 33);
    written.close();
    // Comparing the size on disk with the length of the generated text shows that the file was not
    // cut short, which a successful parse alone would not prove.
    EXPECT_EQ(written.size(), qint64(writeCube(correction, 33, "Cam 1: Stage/Left chart match").size()));

    QString why;
    // A missing folder is not created: the write returns false and fills the message. The message
    // pointer may also be left out, as the call for the folder named taken.cube does.
    EXPECT_FALSE(writeCubeFile(dir.filePath("no such folder/x.cube"), correction, "x", &why));
    EXPECT_FALSE(why.isEmpty());
    // A folder where the file should be: nothing is written over it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.cube"));
    EXPECT_FALSE(writeCubeFile(dir.filePath("taken.cube"), correction, "x"));
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.cube")).isDir());
}

}  // namespace
}  // namespace kvn
