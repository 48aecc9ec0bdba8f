// The output freeze's decisions as tables (which overlays a freeze takes
// off air, what counts as a freeze input, how the freeze record follows the
// show, the names of freeze pictures and stills), then the freeze and the
// stills on an engine of its own drawing inline: the cut, the overlays, the
// files, and the refusals that change nothing.
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/input_list.h"
#include "engine/main_mix.h"
#include "engine/simulated_frame_clock.h"
#include "engine/switcher.h"
#include "model/api_error.h"
#include "model/folders.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/later_reply.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/workspace/freeze_state.h"
#include "ui/workspace/output_freeze.h"
#include "ui/workspace/workspace_clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace kvn::workspace {
namespace {

// A null params leaves source.params as InputState sets it, which is a different case from params
// that parse but lack the marker. Malformed text makes Json::parse throw, so a mistyped table row
// fails loudly.
InputState freezeCandidate(const std::string& key, const std::string& type, const char* params = nullptr)
{
    InputState input;
    input.key = key;
    input.type = type;
    if (params)
        input.source.params = JsonValue(Json::parse(params));
    return input;
}

// Sets the current input and the remembered one separately, so a row can describe a channel that
// still knows its last input but holds none now.
OverlayState channel(std::optional<std::string> input, const char* phase, std::optional<std::string> last = {})
{
    OverlayState overlay;
    overlay.input = std::move(input);
    overlay.lastInput = std::move(last);
    overlay.phase = phase;
    return overlay;
}

TEST(FreezeDecisions, OnlyOverlaysOneToEightThatAreOnAirAreTaken)
{
    // Indexes are one below the channel numbers, so overlays[8] is channel 9. Of the five channels
    // set, index 3 drops out by its phase, 4 because it holds no input and 8 by its number, which
    // leaves 0 and 2.
    ProductionState show;
    show.overlays[0] = channel("logo", "on");
    show.overlays[2] = channel("ticker", "in");
    show.overlays[3] = channel("gone", "off");  // switched off, input kept
    // The phase says "on" and lastInput is filled, yet without a current input there is nothing to
    // take off air or bring back.
    show.overlays[4] = channel(std::nullopt, "on", "old");
    show.overlays[8] = channel("stinger", "on");  // channel 9
    EXPECT_EQ(overlaysOnAir(show), (std::vector<FrozenOverlay>{{0, "logo"}, {2, "ticker"}}));
    EXPECT_TRUE(outputShowsAnything(show));

    ProductionState empty;
    EXPECT_FALSE(outputShowsAnything(empty));
    empty.overlays[8] = channel("stinger", "on");
    EXPECT_FALSE(outputShowsAnything(empty)) << "channel 9 puts nothing on air";
    // The programme input alone is enough: with no overlay counted, setting active turns the
    // answer to true.
    empty.active = "camera";
    EXPECT_TRUE(outputShowsAnything(empty));
    ProductionState shortList;
    // The scan has to stop at the end of the list as well as at channel 8. With two entries, a
    // loop fixed at eight would read past the end.
    shortList.overlays.resize(2);
    shortList.overlays[1] = channel("logo", "on");
    EXPECT_EQ(overlaysOnAir(shortList), (std::vector<FrozenOverlay>{{1, "logo"}}));
}

TEST(FreezeDecisions, TheFreezeInputIsAnImageMarkedFreezeFrame)
{
    // Two conditions must hold together: the type is Image and the marker is the JSON boolean
    // true. The string "true", an array instead of an object and absent params must all give false
    // without throwing.
    struct Case {
        InputState input;
        bool freeze;
    } cases[] = {
        {freezeCandidate("a", "Image", R"({"freezeFrame": true})"), true},
        {freezeCandidate("b", "Image", R"({"freezeFrame": false})"), false},
        {freezeCandidate("c", "Image", R"({"freezeFrame": "true"})"), false},
        {freezeCandidate("d", "Image", R"({"other": 1})"), false},
        {freezeCandidate("e", "Image", R"([true])"), false},
        {freezeCandidate("f", "Image"), false},
        {freezeCandidate("g", "Colour", R"({"freezeFrame": true})"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isFreezeInput(c.input), c.freeze) << c.input.key;

    ProductionState show;
    show.inputs = {freezeCandidate("colour", "Colour"), freezeCandidate("one", "Image", R"({"freezeFrame": true})"),
                   freezeCandidate("two", "Image", R"({"freezeFrame": true})")};
    // The new title shows that the marker identifies the input, not its name. Two inputs carry the
    // marker here and the first in list order is returned.
    show.inputs[1].title = "Renamed";
    ASSERT_NE(findFreezeInput(show), nullptr);
    EXPECT_EQ(findFreezeInput(show)->key, "one");
    // Erases from index 1 to the end, so only the Colour input stays and the search has to return
    // null.
    show.inputs.erase(show.inputs.begin() + 1, show.inputs.end());
    EXPECT_EQ(findFreezeInput(show), nullptr);
}

TEST(FreezeDecisions, TheRecordFollowsTheShowOnlyWhileFrozen)
{
    FreezeState frozen;
    frozen.frozen = true;
    frozen.previousInput = "camera";
    frozen.overlays = {{0, "logo"}};
    frozen.freezeInput = "freeze";
    // Ending keeps previousInput and freezeInput and clears only the flag and the overlays. The
    // kept freezeInput is still in the show at that point.
    FreezeState ended = frozen;  // silently: no overlays to bring back
    ended.frozen = false;
    ended.overlays.clear();
    FreezeState pending;
    pending.pending = true;
    pending.freezeInput = "freeze";
    ProductionState show;
    // The freeze input must stay last, because the rows that remove it do so with pop_back.
    show.inputs = {freezeCandidate("camera", "Colour"), freezeCandidate("freeze", "Image", R"({"freezeFrame": true})")};
    show.active = "freeze";

    struct Case {
        const char* what;
        FreezeState before;
        // Applied to a copy of the show, so no row sees the change of another. In the removal row
        // active still says "freeze", so a missing input must reset the whole record even though
        // the programme key has not changed.
        std::function<void(ProductionState&)> change;
        FreezeState after;
    } cases[] = {
        {"still on air", frozen, [](ProductionState&) {}, frozen},
        {"cut away", frozen, [](ProductionState& s) { s.active = "camera"; }, ended},
        {"nothing on air", frozen, [](ProductionState& s) { s.active.reset(); }, ended},
        {"freeze input removed", frozen, [](ProductionState& s) { s.inputs.pop_back(); }, FreezeState{}},
        {"pending is left alone", pending, [](ProductionState& s) { s.inputs.pop_back(); }, pending},
    };
    for (const Case& c : cases) {
        ProductionState changed = show;
        c.change(changed);
        FreezeState state = c.before;
        syncFreezeState(state, changed);
        EXPECT_EQ(state, c.after) << c.what;
    }
}

TEST(FreezeDecisions, FileNamesAndStillsInOneMillisecondStayApart)
{
    EXPECT_EQ(freezeFileName(1772355600123), "freeze-1772355600123.png");
    EXPECT_TRUE(isFreezeFileName("freeze-1.png"));
    // The name has to end at ".png"; a match on the beginning alone would accept this one.
    EXPECT_FALSE(isFreezeFileName("freeze-1.png.txt"));
    EXPECT_FALSE(isFreezeFileName("Still 1.png"));

    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1772355600123);  // the tests run in UTC
    // Stands in for the disk. Each path is added before the next is asked for, so the second call
    // finds the plain name taken and gets "(2)", and the third finds both taken and gets "(3)".
    std::set<QString> taken;
    const auto exists = [&taken](const QString& path) { return taken.count(path) > 0; };
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const QString path = stillPath("/stills", time, exists);
        taken.insert(path);
        names << path;
    }
    EXPECT_EQ(names, (QStringList{"/stills/Still 2026-03-01 09-00-00-123.png",
                                  "/stills/Still 2026-03-01 09-00-00-123 (2).png",
                                  "/stills/Still 2026-03-01 09-00-00-123 (3).png"}));
    EXPECT_EQ(stillTitle(time), "Still 09:00:00");
}

// Runs a real Engine on a simulated frame clock and a fixed wall clock, so that frames come only
// when a test calls for them and file names can be predicted. Each test asserts started first,
// since the constructor cannot abort a test.
class OutputFreezeRun : public ::testing::Test {
protected:
    OutputFreezeRun()
    {
        // Files left behind by an interrupted run would change the names and the file lists the
        // tests compare, so they go before the engine starts.
        removeFiles();
        store.settings.display.outputSize = "320x180";
        store.settings.display.frameRate = "NTSC 30p";
        store.state.inputs.clear();
        store.state.active.reset();
        store.state.preview.reset();
        auto simulated = std::make_unique<test::SimulatedFrameClock>();
        engine = std::make_unique<Engine>(store, std::move(simulated));
        std::string error;
        started = engine->start(error);
        EXPECT_TRUE(started) << error;
        clock.setFixed(kStart);
        freeze = std::make_unique<OutputFreeze>(*engine, clock, nullptr);
    }
    ~OutputFreezeRun() override
    {
        // The freeze was built on the engine and goes first; the engine is then shut down, and
        // only after that are the files removed.
        freeze.reset();
        engine->shutdown();
        removeFiles();
    }
    static void removeFiles()
    {
        // One test puts a plain file where this folder belongs. QFile::remove takes that file away
        // and fails without effect on a real folder, which the next line deletes.
        QFile::remove(dataFolder() + "/freeze");
        QDir(dataFolder() + "/freeze").removeRecursively();
        QDir(documentsFolder() + "/Kavren Stills").removeRecursively();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Time moves on by 33.3 ms a frame and carries over between calls, so the engine never
            // sees it go backwards. Qt events are processed after each tick so that queued results
            // are handled too.
            now += 1000.0 / 30;
            engine->tick(now);
            QApplication::processEvents();
        }
    }
    // Runs the engine until the freeze no longer reads, saves or waits for its picture.
    void settle()
    {
        // At most 300 rounds, about three seconds of sleeping, so a freeze that never finishes
        // fails the test's checks instead of hanging the run. The sleep gives other threads time
        // to work.
        for (int i = 0; i < 300 && freeze->busy(); ++i) {
            frames(1);
            QThread::msleep(10);
        }
        frames(2);
    }
    // Runs the engine until the call answers: its text, or "error: " and the message.
    std::string answer(const std::shared_ptr<LaterReply>& reply)
    {
        // Held by shared pointer and captured by value, because the reply may still call back
        // after this method has given up and returned "no answer".
        auto outcome = std::make_shared<std::optional<LaterReply::Outcome>>();
        reply->then([outcome](const LaterReply::Outcome& o) { *outcome = o; });
        for (int i = 0; i < 300 && !*outcome; ++i) {
            frames(1);
            QThread::msleep(10);
        }
        if (!*outcome)
            return "no answer";
        // A successful call may have an empty text, so the tests compare with "" to mean that it
        // worked.
        return (*outcome)->ok ? (*outcome)->text : "error: " + (*outcome)->text;
    }
    std::string colour(const char* hex, const char* title)
    {
        InputSource source;
        source.colour = hex;
        return engine->inputList().addInput("Colour", source, title).key;
    }
    // Writes the phase straight into the state, so the overlay counts as on air at once, without a
    // transition to wait for.
    void onAir(int index, const std::string& key)
    {
        store.patch([&](ProductionState& show) { show.overlays[std::size_t(index)] = channel(key, "on"); },
                    true);
    }
    // Returns an empty string when nothing is thrown. Only ApiError is caught; another exception
    // type fails the test.
    std::string error(const std::function<void()>& run)
    {
        try {
            run();
            return {};
        } catch (const ApiError& e) {
            return e.what();
        }
    }
    QStringList freezeFiles() const { return QDir(dataFolder() + "/freeze").entryList(QDir::Files); }
    // (160, 90) is the middle of the 320x180 output set in the constructor; change both together.
    static QColor centre(const QString& path) { return QImage(path).pixelColor(160, 90); }

    static constexpr std::int64_t kStart = 1772355600000;
    // Declared before the engine, which is built on it, so that it is destroyed after the engine.
    Store store;
    std::unique_ptr<Engine> engine;
    bool started = false;
    double now = 1000;
    WorkspaceClock clock;
    std::unique_ptr<OutputFreeze> freeze;
};

TEST_F(OutputFreezeRun, FreezeHoldsTheOutputAndUnfreezeBringsItBack)
{
    ASSERT_TRUE(started);
    const std::string red = colour("#FF0000", "Red");
    const std::string blue = colour("#0000FF", "Blue");
    engine->switcher().cut(kMainMix, red);
    // Blue lies over the red programme, so the centre of the saved picture tells whether overlays
    // were captured: blue if they were, red if not.
    onAir(0, blue);
    onAir(8, blue);  // channel 9: never taken off
    // The output needs a rendered picture first; freezing without one is refused with an error.
    frames(3);

    ASSERT_NE(freeze->freeze(), nullptr);
    EXPECT_TRUE(freeze->busy());
    EXPECT_EQ(freeze->freeze(), nullptr) << "while it reads: nothing";
    settle();
    const FreezeState& state = freeze->state();
    ASSERT_TRUE(state.frozen);
    const InputState* frozenInput = findFreezeInput(store.state);
    ASSERT_NE(frozenInput, nullptr);
    EXPECT_EQ(frozenInput->title, "Freeze Frame");
    EXPECT_EQ(store.state.active, state.freezeInput);
    EXPECT_EQ(state.previousInput, red);
    EXPECT_EQ(state.overlays, (std::vector<FrozenOverlay>{{0, blue}}));
    EXPECT_EQ(store.state.overlays[0].phase, "off");
    EXPECT_EQ(store.state.overlays[8].phase, "on");
    EXPECT_EQ(freezeFiles(), QStringList{"freeze-1772355600000.png"});
    EXPECT_EQ(centre(QString::fromStdString(*frozenInput->source.path)), QColor(0, 0, 255)) << "the overlay was on air";
    // Three by now: Red, Blue and the freeze input. The second freeze must leave this count as it
    // is.
    const std::size_t inputs = store.state.inputs.size();

    freeze->freeze();  // while frozen: nothing
    EXPECT_EQ(store.state.inputs.size(), inputs);
    freeze->unfreeze();
    EXPECT_FALSE(freeze->state().frozen);
    EXPECT_EQ(store.state.active, red);
    EXPECT_EQ(store.state.overlays[0].input, blue);
    // Compared with "off" and not with "on", since the overlay may still be coming in.
    EXPECT_NE(store.state.overlays[0].phase, "off");
    freeze->unfreeze();  // not frozen: nothing
    EXPECT_EQ(store.state.active, red);

    // The next freeze writes a later picture, deletes the old one and reuses the input.
    frames(20);
    // Moves the time from ...000 to ...040, so the new picture's name differs from the old one's
    // and the file list shows which of them is left.
    clock.advance(40);
    freeze->toggle();
    settle();
    ASSERT_TRUE(freeze->state().frozen);
    EXPECT_EQ(freezeFiles(), QStringList{"freeze-1772355600040.png"});
    EXPECT_EQ(store.state.inputs.size(), inputs);
    EXPECT_EQ(findFreezeInput(store.state)->source.path, dataFolder().toStdString() + "/freeze/freeze-1772355600040.png");

    // Cutting away by other means ends the freeze without bringing anything back.
    engine->switcher().cut(kMainMix, blue);
    frames(1);
    EXPECT_FALSE(freeze->state().frozen);
    // The record has already ended and its overlays are cleared, so this call must neither cut
    // back to red nor bring back the overlay that the second freeze took off.
    freeze->unfreeze();
    EXPECT_EQ(store.state.active, blue);
    EXPECT_EQ(store.state.overlays[0].phase, "off");
}

TEST_F(OutputFreezeRun, RefusalsChangeNothing)
{
    ASSERT_TRUE(started);
    // These refusals are thrown by the call itself. The failed save further down comes through the
    // reply instead, so the two are checked in different ways.
    EXPECT_EQ(error([&] { freeze->freeze(); }), "No Output picture to freeze");
    EXPECT_EQ(error([&] { freeze->snapshotToInput("x"); }), "Input not found: x");
    // "Preview" names the preview bus here and is not looked up as an input, hence a different
    // message from the one for "x".
    EXPECT_EQ(error([&] { freeze->snapshotToInput("Preview"); }), "Nothing to capture");
    EXPECT_TRUE(store.state.inputs.empty());

    const std::string red = colour("#FF0000", "Red");
    engine->switcher().cut(kMainMix, red);
    frames(2);
    QFile blocker(dataFolder() + "/freeze");  // a file where the folder goes
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(answer(freeze->freeze()),
              "error: Unable to save " + dataFolder().toStdString() + "/freeze/freeze-1772355600000.png");
    // Equal to a fresh record, so neither pending nor a freeze input remains after the failed
    // save. The one input left is Red.
    EXPECT_EQ(freeze->state(), FreezeState{});
    EXPECT_EQ(store.state.inputs.size(), 1u);
    EXPECT_EQ(store.state.active, red);
}

TEST_F(OutputFreezeRun, AFreezeWhoseInputGoesWhileItWaitsCutsNothing)
{
    ASSERT_TRUE(started);
    const std::string red = colour("#FF0000", "Red");
    engine->switcher().cut(kMainMix, red);
    frames(2);
    // The empty answer comes before the cut: the freeze input exists, but the record is still
    // pending. That gap is what this test needs.
    EXPECT_EQ(answer(freeze->freeze()), "");
    ASSERT_TRUE(freeze->state().pending);
    engine->inputList().removeInput(freeze->state().freezeInput);
    // Gives the waiting freeze every chance to cut to the key that is gone. It has to drop its
    // pending state and leave red on air.
    settle();
    EXPECT_FALSE(freeze->state().pending);
    EXPECT_FALSE(freeze->state().frozen);
    EXPECT_EQ(store.state.active, red);
}

TEST_F(OutputFreezeRun, StillsOfThePreviewAndOfInputsBecomeImageInputs)
{
    ASSERT_TRUE(started);
    const std::string red = colour("#FF0000", "Red");
    const std::string green = colour("#00FF00", "Green");
    engine->switcher().cut(kMainMix, red);
    engine->switcher().setPreview(kMainMix, green);
    frames(3);
    // Both stills are asked for at the same fixed millisecond, so the second has to avoid a name
    // that is promised but perhaps not yet on disk.
    const std::shared_ptr<LaterReply> asked = freeze->snapshotToInput("Preview");
    EXPECT_EQ(answer(freeze->snapshotToInput("Red")), "");  // asked before the first is saved
    // The first still may have finished while the second was awaited, so then() must also deliver
    // an outcome that is already there.
    EXPECT_EQ(answer(asked), "");
    ASSERT_EQ(store.state.inputs.size(), 4u);
    // The stills follow the two colours in the order they were asked for. The pointers hold only
    // while the input list is not changed.
    const InputState* a = &store.state.inputs[2];
    const InputState* b = &store.state.inputs[3];
    const QString folder = documentsFolder() + "/Kavren Stills/";
    EXPECT_EQ(a->source.path, (folder + "Still 2026-03-01 09-00-00-000.png").toStdString());
    EXPECT_EQ(b->source.path, (folder + "Still 2026-03-01 09-00-00-000 (2).png").toStdString());
    EXPECT_EQ(a->title, "Still 09:00:00");
    EXPECT_EQ(centre(QString::fromStdString(*a->source.path)), QColor(0, 255, 0));
    EXPECT_EQ(centre(QString::fromStdString(*b->source.path)), QColor(255, 0, 0));
    EXPECT_EQ(QImage(QString::fromStdString(*a->source.path)).size(), QSize(320, 180));
    EXPECT_EQ(store.state.active, red) << "a still changes neither Preview nor Output";
    EXPECT_EQ(store.state.preview, green);
}

}  // namespace
}  // namespace kvn::workspace
