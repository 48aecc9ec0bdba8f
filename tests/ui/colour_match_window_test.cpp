// The Colour Chart Match window without a compositor: pictures are handed to
// it as if frozen, so its search, report, handles, apply and test hook run
// on painted charts.
#include "app/colour_match_hooks.h"
#include "chart_pictures.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/picture_effects.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/colourmatch/chart_view.h"
#include "ui/colourmatch/colour_match_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kvn {
namespace {

class ColourMatchWindowTest : public ::testing::Test {
protected:
    // The engine and its store are shared by all tests in the process, so each test starts by
    // removing the inputs an earlier one left. The opener lets the test hook open a window by
    // itself.
    ColourMatchWindowTest()
    {
        store().patch([](ProductionState& show) { show.inputs.clear(); }, true);
        setColourMatchOpener([](const std::string& key) { ColourMatchWindow::open(Engine::instance(), key); });
    }
    ~ColourMatchWindowTest() override
    {
        // A test may have closed its window already, so there can be none here. The close is
        // followed by settle so that the window is gone before the next test asks for the current
        // one.
        if (ColourMatchWindow* window = ColourMatchWindow::current())
            window->close();
        settle();
        setColourMatchOpener({});
    }
    static Store& store() { return Engine::instance().store(); }
    static void settle()
    {
        // Several rounds, because handling one event can post another.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Objects given to deleteLater are not destroyed by processEvents when no event loop is
        // running, so their deletion is sent here explicitly, for every receiver.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static std::string add(const std::string& title)
    {
        return Engine::instance().inputList().addInput("Colour", InputSource{}, title).key;
    }
    // A window on `key` whose frozen picture is `picture` (no compositor here).
    static ColourMatchWindow* openWith(const std::string& key, const ChartPicture& picture)
    {
        ColourMatchWindow* window = ColourMatchWindow::open(Engine::instance(), key);
        // Events queued by opening run before the picture is set, so that they cannot replace it
        // afterwards. Setting the picture starts no search or match; the tests do that themselves.
        settle();
        window->picture = picture;
        return window;
    }
    static test::PaintedChart castChart()
    {
        // The cast is strong enough for the match to report a mean difference above 5 before and
        // under 2 after, which the search test relies on.
        return test::paintChart(test::classic(), 960, 540, test::chartQuad(480, 270, 600, 360, 0.05),
                                test::CastCamera{{1.3, 0.9, 0.6}, 1.2, 0.03}, 0.003);
    }
};

TEST_F(ColourMatchWindowTest, ReportLinesFollowTheirThresholds)
{
    // Each case changes one field of a result that otherwise gives no text, so whatever appears
    // comes from that field. The limits differ: exposure is reported from 0.05 stop on, in either
    // direction, while noise and the mean must exceed 1.5 and 4.0.
    struct Case {
        const char* what;
        std::function<void(ChartMatch&)> set;
        QString line;  // empty: no line at all
    } cases[] = {
        {"exposure just under", [](ChartMatch& r) { r.exposureStops = -0.049; }, ""},
        {"exposure down", [](ChartMatch& r) { r.exposureStops = -0.05; }, "Exposure -0.05 stop"},
        {"exposure up", [](ChartMatch& r) { r.exposureStops = 0.5; }, "Exposure +0.50 stop"},
        {"noise at 1.5", [](ChartMatch& r) { r.noiseGain = 1.5; }, ""},
        {"noise over", [](ChartMatch& r) { r.noiseGain = 1.56; }, "Colour noise x1.6"},
        {"green and blue clipped", [](ChartMatch& r) { r.whiteKept = {true, false, false}; },
         "The camera's green and blue reaches the top on the chart: clipped highlights may keep a tint (lower its "
         "exposure or check its white balance)"},
        {"after 4.0", [](ChartMatch& r) { r.meanAfter = 4.0; }, ""},
        {"after 4.01", [](ChartMatch& r) { r.meanAfter = 4.01; },
         "The match is poor: check the handles, even light on the chart and that nothing is clipped"},
    };
    for (const Case& c : cases) {
        ChartMatch result;
        result.ok = true;
        result.whiteKept = {true, true, true};
        c.set(result);
        // The whole text is compared, so an extra line from another field fails the case too.
        EXPECT_EQ(matchDetailText(result, false), c.line) << c.what;
    }
    ChartMatch both;
    both.whiteKept = {true, true, true};
    both.message = "note";
    // The second argument adds the hint about the missing chart, on its own line after the
    // result's message.
    EXPECT_EQ(matchDetailText(both, true),
              "note\nNo chart found automatically: drag the handles onto the corner patches");
    // Both limits belong to the better colour: 2.0 still gets the first and 4.0 the second. The
    // last colour starts where the line about a poor match does, just above 4.0.
    EXPECT_EQ(summaryColour(2.0), "#60E080");
    EXPECT_EQ(summaryColour(4.0), "#FFC040");
    EXPECT_EQ(summaryColour(4.01), "#FF6060");
}

TEST_F(ColourMatchWindowTest, DefaultHandlesSpanHalfThePictureWithinSixtyPercent)
{
    // Without a picture size the numbers are those of a 16:9 picture. Six columns and four rows
    // put the corner patches 5 by 3 steps apart, so half the width is 0.5 * 16/9 * 3/5 = 0.533 of
    // the height, from 0.233 to 0.767.
    const ChartCorners wide = defaultHandles(test::classic(), 0, 0);
    EXPECT_NEAR(wide[0][0], 0.25, 1e-9);
    EXPECT_NEAR(wide[0][1], 0.7 / 3, 1e-4);
    EXPECT_NEAR(wide[2][0], 0.75, 1e-9);
    EXPECT_NEAR(wide[2][1], 2.3 / 3, 1e-4);
    // A copy with its sides swapped, so that the height becomes the limit. The corner patches are
    // now 3 by 5 steps apart: half of 1920 would need 960 * 5/3 = 1600 pixels of height, so the
    // height stops at 60 % of 1080 = 648 and the width follows as 648 * 3/5 = 388.8.
    ColourChart tall = test::classic();
    tall.columns = 4;
    tall.rows = 6;
    const ChartCorners fitted = defaultHandles(tall, 1920, 1080);
    EXPECT_NEAR((fitted[1][0] - fitted[0][0]) * 1920, 388.8, 1e-6);
    EXPECT_NEAR((fitted[3][1] - fitted[0][1]) * 1080, 648, 1e-6);
}

TEST_F(ColourMatchWindowTest, FindsAndMatchesAFrozenChartAndReportsAFlatPicture)
{
    const std::string key = add("Cam 1");
    const test::PaintedChart painted = castChart();
    ColourMatchWindow* window = openWith(key, painted.picture);
    // The first 1 is the input's number and not part of the title given to add.
    EXPECT_EQ(window->windowTitle(), "Colour Chart Match - 1 Cam 1");
    // This call searches and matches before it returns, so the result, labels and samples can be
    // read at once, unlike after startFindChart.
    ASSERT_TRUE(window->findChartInPicture());
    EXPECT_TRUE(window->result.ok) << window->result.message;
    EXPECT_LT(window->result.meanAfter, 2);
    EXPECT_GT(window->result.meanBefore, 5);
    EXPECT_TRUE(window->applyButton->isEnabled());
    EXPECT_TRUE(window->summaryLabel->text().startsWith("Mean ΔE2000"));
    EXPECT_EQ(window->samples.size(), 24U);

    // One even grey, three floats per pixel: there are no patches to find.
    ChartPicture flat{960, 540, std::vector<float>(960 * 540 * 3, 0.4F)};
    window->picture = flat;
    const ChartCorners before = window->view->corners;
    EXPECT_FALSE(window->findChartInPicture());
    // A failed search leaves the handles where they were, so an operator's placement is not lost.
    EXPECT_EQ(window->view->corners, before);
    EXPECT_TRUE(window->detailLabel->text().contains(
        "No chart found automatically: drag the handles onto the corner patches"))
        << window->detailLabel->text().toStdString();
}

// The Find button's search runs on a worker: the window answers at once,
// takes the result when it comes, and drops one for handles moved since.
TEST_F(ColourMatchWindowTest, TheSearchRunsBesideTheWindowAndKeepsMovedHandles)
{
    const std::string key = add("Cam 1");
    const test::PaintedChart painted = castChart();
    ColourMatchWindow* window = openWith(key, painted.picture);
    const ChartCorners defaults = window->view->corners;
    // Only starts the search. No events run before the next two checks, so they see the window
    // while it is still waiting for the answer.
    window->startFindChart();
    EXPECT_TRUE(window->searching);
    EXPECT_EQ(window->view->corners, defaults) << "nothing taken before the search answers";
    // Runs the event loop while it polls, which the window needs to take the worker's result, and
    // goes on as soon as the search has ended, after 60 seconds at the latest.
    QTRY_VERIFY_WITH_TIMEOUT(!window->searching, 60000);
    EXPECT_TRUE(window->found);
    EXPECT_NE(window->view->corners, defaults);
    EXPECT_TRUE(window->result.ok) << window->result.message;

    // Puts the handles back, so that the second search would have something to move.
    window->resetHandles();
    window->startFindChart();
    ChartCorners moved = window->view->corners;
    moved[0][0] += 0.01;
    // Writing the field calls none of the view's callbacks, so the window has to notice the change
    // from the corners themselves. A shift of 0.01, 9.6 pixels of 960, is enough to have the
    // result dropped.
    window->view->corners = moved;  // the operator drags a handle meanwhile
    QTRY_VERIFY_WITH_TIMEOUT(!window->searching, 60000);
    EXPECT_EQ(window->view->corners, moved);
}

TEST_F(ColourMatchWindowTest, ApplyResetsTheCorrectionAndTheLutReplacesEarlierOnes)
{
    const std::string key = add("Cam 1: Stage/Left");
    // Three things to tell apart later: a gain that applying must reset, a display setting it must
    // keep, and a LUT effect that did not come from a match and must stay.
    store().patch([&](ProductionState&) {
        InputState& in = *store().inputByKey(key);
        in.colourCorrection.gain = {1.2, 1.2, 1.2};
        in.colourCorrection.display = "ColourBars";
        EffectState look;
        look.type = "LUT";
        look.file = "/luts/look.cube";
        in.effects.push_back(look);
    }, true);
    // The painted chart is a temporary that lives until the end of this statement; openWith has
    // assigned its picture to the window by then.
    ColourMatchWindow* window = openWith(key, castChart().picture);
    ASSERT_TRUE(window->findChartInPicture());
    // Mode 0 stores the match in the input's colour correction, and mode 1 below writes a cube
    // file and adds it as a LUT effect.
    ASSERT_TRUE(window->applyMatch(0));
    const ColourCorrection& cc = store().inputByKey(key)->colourCorrection;
    EXPECT_EQ(cc.gain, (std::array<double, 3>{1, 1, 1}));
    EXPECT_EQ(cc.display, "ColourBars");
    EXPECT_TRUE(cc.match.enabled);
    EXPECT_EQ(cc.match.curves.size(), 99U);
    // Four corners as x and y in turn.
    EXPECT_EQ(cc.match.corners.size(), 8U);

    // Applied twice on purpose: the second LUT must take the place of the first, which leaves two
    // effects and not three, with the operator's own look still in front.
    ASSERT_TRUE(window->applyMatch(1));
    ASSERT_TRUE(window->applyMatch(1));
    const std::vector<EffectState>& effects = store().inputByKey(key)->effects;
    ASSERT_EQ(effects.size(), 2U);
    EXPECT_EQ(effects[0].file, std::string("/luts/look.cube"));
    ASSERT_TRUE(effects[1].file.has_value());
    // The input's title becomes part of the file name, so the colon and the slash turn into
    // underscores; a slash left in would name a folder. Only this part is compared, not the folder
    // before it or what follows.
    EXPECT_NE(effects[1].file->find("Cam 1_ Stage_Left chart match "), std::string::npos) << *effects[1].file;
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(*effects[1].file)));
    // The LUT now carries the match, so the one stored by mode 0 is switched off; with both on,
    // the picture would be corrected twice.
    EXPECT_FALSE(store().inputByKey(key)->colourCorrection.match.enabled);

    EXPECT_FALSE(window->writeCubeFile("/nonexistent-folder/x.cube"));
}

TEST_F(ColourMatchWindowTest, MatchToAnotherInputNeedsItsKeptPatches)
{
    const std::string reference = add("Reference");
    const std::string other = add("Other chart");
    ColourMatch kept;
    kept.chart = "ColorCheckerClassic";
    // Flattens the 24 target colours into 72 numbers, three per patch in chart order.
    for (const ColourTriple& c : chartTargets(test::classic()))
        kept.patches.insert(kept.patches.end(), c.begin(), c.end());
    // The same 72 numbers under a chart with other patches, so only the chart's name can rule this
    // input out. The Passport shares the Classic's patch set, so the loop settles on the
    // SpyderCheckr. Had no chart another set, the name would stay as it is.
    ColourMatch wrongSet = kept;
    for (const ColourChart& chart : colourCharts())
        if (chart.patchSet != test::classic().patchSet)
            wrongSet.chart = chart.id;
    store().patch([&](ProductionState&) {
        store().inputByKey(reference)->colourCorrection.match = kept;
        store().inputByKey(other)->colourCorrection.match = wrongSet;
    }, true);
    const std::string key = add("Cam");
    ColourMatchWindow* window = openWith(key, castChart().picture);
    // Reference is offered and the input with the other chart is not, which makes two entries; it
    // would be a third if its patches fitted.
    ASSERT_EQ(window->targetList->count(), wrongSet.chart == kept.chart ? 3 : 2);
    // Entries carry the input's key as their data. Changing the selection runs the match by
    // itself, so the result is read without a call to runMatch.
    window->targetList->setCurrentIndex(window->targetList->findData(QString::fromStdString(reference)));
    EXPECT_TRUE(window->result.ok) << window->result.message;
    // 71 numbers leave the last patch incomplete. The entry is still selected, so the match has to
    // check the patches again when it runs and not rely on the list.
    store().patch([&](ProductionState&) { store().inputByKey(reference)->colourCorrection.match.patches.resize(71); }, true);
    window->runMatch();
    EXPECT_FALSE(window->result.ok);
    EXPECT_EQ(window->detailLabel->text(), "The input matched to has no patches of this chart");
    EXPECT_EQ(window->summaryLabel->text(), "No match");
}

TEST_F(ColourMatchWindowTest, StoredCornersComeBackOnlyWhenThereAreEight)
{
    const std::string six = add("Six");
    const std::string eight = add("Eight");
    store().patch([&](ProductionState&) {
        // Six numbers are only three corners, so the window ignores them and shows the default
        // handles.
        store().inputByKey(six)->colourCorrection.match.corners = {0.1, 0.1, 0.9, 0.1, 0.9, 0.9};
        ColourMatch& m = store().inputByKey(eight)->colourCorrection.match;
        m.corners = {0.1, 0.2, 0.8, 0.2, 0.8, 0.7, 0.1, 0.7};
        // 5 is read as 4 for mirrored plus a rotation of 1.
        m.orientation = 5;
    }, true);
    ColourMatchWindow* window = openWith(six, {});
    EXPECT_FALSE(window->cornersPlaced);
    EXPECT_EQ(window->view->corners, defaultHandles(test::classic(), 0, 0));
    // The pointer is taken anew, since opening on another key need not return the same window.
    window = openWith(eight, {});
    EXPECT_TRUE(window->cornersPlaced);
    EXPECT_EQ(window->view->corners[0], (ChartPoint{0.1, 0.2}));
    EXPECT_EQ(window->view->orientation, (ChartOrientation{.rotation = 1, .mirrored = true}));
}

TEST_F(ColourMatchWindowTest, TestHookAnswersInItsKeyOrderAndReadsBadCommands)
{
    // Takes away the opener set by the fixture: with no window open and no way to open one, the
    // hook answers with an error. It is put back below so that the hook can open its own window.
    setColourMatchOpener({});
    EXPECT_EQ(colourMatchTestHookText("nobody", "{}"), R"({"error":"no window"})");
    setColourMatchOpener([](const std::string& key) { ColourMatchWindow::open(Engine::instance(), key); });

    const std::string key = add("Cam");
    // Text that is not JSON counts as no commands, and the full answer still comes.
    const QString text = colourMatchTestHookText(key, "not json");
    const QStringList order = {"ok", "message", "meanBefore", "meanAfter", "maxAfter", "whiteKept", "noiseGain",
                               "maxSlope", "exposureStops", "orientation", "chart", "target", "before", "after",
                               "used", "measured", "corrected", "targetValues", "targets", "corners", "found",
                               "findScore"};
    // Searches the raw text, because QJsonObject sorts its keys and would lose the order. Each
    // search starts at the previous key, so one that is missing or too early gives -1 and fails.
    qsizetype at = 0;
    for (const QString& name : order) {
        // The quotes and the colon are part of the search, so "target" does not stop at
        // "targetValues" or "targets".
        const qsizetype next = text.indexOf('"' + name + "\":", at);
        ASSERT_GE(next, at) << name.toStdString() << " out of order in " << text.toStdString();
        at = next;
    }
    // No compositor here: the freeze ended without a picture.
    ASSERT_TRUE(ColourMatchWindow::current());
    EXPECT_EQ(ColourMatchWindow::current()->view->overlayText, "No picture from this input");

    const QJsonObject two =
        QJsonDocument::fromJson(colourMatchTestHookText(key, R"({"corners":[0.1,0.2],"bogus":1,"verify":true})").toUtf8())
            .object();
    // Two numbers were given, and the other six are filled up with 0. The unknown command beside
    // them is ignored.
    EXPECT_EQ(QJsonDocument(two.value("corners").toArray()).toJson(QJsonDocument::Compact), "[0.1,0.2,0,0,0,0,0,0]");
    EXPECT_EQ(two.value("gpuError").toString(), "no picture");
    EXPECT_FALSE(two.contains("presetSaved"));
    const QJsonObject saved =
        QJsonDocument::fromJson(colourMatchTestHookText(key, R"({"savePreset":"/nonexistent-folder/p.json"})").toUtf8())
            .object();
    // The key is left out both when no preset was asked for and when writing it fails.
    EXPECT_FALSE(saved.contains("presetSaved"));
}

TEST_F(ColourMatchWindowTest, DeletingTheInputClosesTheWindowAndApplyWritesNowhere)
{
    const std::string key = add("Gone");
    // Added second, so that begin() below is the input the window works on. After the removal this
    // one moves to the front, where a write by position instead of by key would hit it.
    const std::string bystander = add("Bystander");
    ColourMatchWindow* window = openWith(key, castChart().picture);
    ASSERT_TRUE(window->findChartInPicture());
    const ColourCorrection untouched = store().inputByKey(bystander)->colourCorrection;
    store().patch([&](ProductionState& show) { show.inputs.erase(show.inputs.begin()); }, true);
    EXPECT_TRUE(window->applyMatch(2));  // the toast still shows; nothing is stored
    EXPECT_EQ(store().inputByKey(bystander)->colourCorrection, untouched);
    // Comes only after applyMatch, since it may destroy the window and leave the pointer dangling.
    settle();
    EXPECT_EQ(ColourMatchWindow::current(), nullptr);
}

TEST_F(ColourMatchWindowTest, HandlesAreGrabbedWithin22PixelsAndDraggedInsideThePicture)
{
    ChartView view;
    view.resize(800, 800);
    // A 16:9 picture in a square view is fitted to the width: 800 by 450, with (800 - 450) / 2 =
    // 175 pixels left above and below.
    view.image = QImage(1600, 900, QImage::Format_RGB888);
    EXPECT_EQ(view.pictureRect(), QRectF(0, 175, 800, 450));
    view.corners = {ChartPoint{0.25, 0.5}, ChartPoint{0.25, 0.5}, ChartPoint{0.75, 0.5}, ChartPoint{0.5, 0.9}};
    const QPointF h0 = view.handlePoint(0);
    // 0.25 * 800 = 200 across, and 175 + 0.5 * 450 = 400 down.
    EXPECT_EQ(h0, QPointF(200, 400));
    EXPECT_EQ(handleAt(view, h0 + QPointF(21.9, 0)), 0);  // handles 0 and 1 tie: the lower
    EXPECT_EQ(handleAt(view, h0 + QPointF(22, 0)), -1);

    int moved = 0, released = 0;
    view.onMoved = [&] { ++moved; };
    view.onReleased = [&] { ++released; };
    // Sends the event straight to the view, so its state can be checked on the next line. A move
    // has no button of its own but reports the left one as held, as in a real drag.
    const auto send = [&view](QEvent::Type type, QPointF at, Qt::MouseButton button) {
        QMouseEvent event(type, at, view.mapToGlobal(at), button, type == QEvent::MouseMove ? Qt::LeftButton : button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    const QPointF h2 = view.handlePoint(2);
    // Pressed 5 and 3 pixels beside the handle, which lies at 600, 400. The drag has to keep that
    // offset: the next move goes 40 pixels right, and 0.75 + 40 / 800 = 0.8, where a handle
    // jumping to the pointer would end at 0.80625.
    send(QEvent::MouseButtonPress, h2 + QPointF(5, 3), Qt::LeftButton);
    EXPECT_EQ(view.dragIndex, 2);
    send(QEvent::MouseMove, h2 + QPointF(45, 3), Qt::NoButton);
    EXPECT_NEAR(view.corners[2][0], 0.8, 1e-9);  // the grab offset kept
    EXPECT_NEAR(view.corners[2][1], 0.5, 1e-9);
    // Far outside the view on two sides: each coordinate is clamped by itself, to the picture's
    // top right corner.
    send(QEvent::MouseMove, QPointF(2000, -50), Qt::NoButton);
    EXPECT_EQ(view.corners[2], (ChartPoint{1, 0}));
    send(QEvent::MouseButtonRelease, QPointF(2000, -50), Qt::LeftButton);
    EXPECT_EQ(view.dragIndex, -1);
    // One call for each move, the clamped one included; neither the press nor the release counts
    // as a move.
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(released, 1);
}

}  // namespace
}  // namespace kvn
