// The pure decisions of start-up: preset choice after an unclean end, window
// placement, process priority, OpenGL, the caption buttons.
#include "app/caption_buttons.h"
#include "app/command_line.h"
#include "app/crash_recovery.h"
#include "app/opengl_setup.h"
#include "app/process_priority_setting.h"
#include "app/window_placement.h"
#include "model/folders.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace kvn {

namespace {
using Action = RecoveryPlan::Action;

// Fills the facts in field order. The last one is the process id of the run being planned, fixed
// at 4242, while the markers in the table carry 17 for the run before it.
RecoveryFacts facts(bool markerExisted, const char* marker, const char* preset, bool openLast, bool lastExists)
{
    return {markerExisted, QByteArray(marker), QString::fromLatin1(preset), openLast, lastExists, 4242};
}
}  // namespace

TEST(CrashRecovery, ChoosesWhatOpensAndWhatTheMarkerSays)
{
    struct Row {
        const char* what;
        RecoveryFacts facts;
        Action action;
        const char* marker;
    };
    // The marker gets the suffix " recovered" in the rows that recover the last preset and in no
    // others. So 17 leads to a recovery marked "4242 recovered"; if that run ends uncleanly too,
    // the suffix makes the next one start empty with a plain marker, which breaks a loop of
    // crashes on the same preset. A preset or --open-last on the command line wins over both.
    const Row rows[] = {
        {"clean end", facts(false, "", "", false, true), Action::Nothing, "4242"},
        {"unclean end", facts(true, "17", "", false, true), Action::RecoverLastPreset, "4242 recovered"},
        {"unclean again within the window", facts(true, "17 recovered", "", false, true), Action::StartEmpty, "4242"},
        {"unreadable marker", facts(true, "", "", false, true), Action::RecoverLastPreset, "4242 recovered"},
        {"no Last Preset", facts(true, "17", "", false, false), Action::Nothing, "4242"},
        {"preset given", facts(true, "17", "show.kavr", false, true), Action::OpenPreset, "4242"},
        {"--open-last", facts(true, "17", "", true, true), Action::OpenLastPreset, "4242"},
        {"--open-last after a recovery", facts(true, "17 recovered", "", true, true), Action::OpenLastPreset, "4242"},
        {"media file given", facts(false, "", "clip.mp4", false, true), Action::OpenPreset, "4242"},
    };
    for (const Row& row : rows) {
        const RecoveryPlan plan = planRecovery(row.facts);
        EXPECT_EQ(plan.action, row.action) << row.what;
        EXPECT_EQ(plan.marker, QByteArray(row.marker)) << row.what;
    }
}

TEST(CrashRecovery, ARecoveryRunCountsAsOrdinaryAgainAfterItsWindow)
{
    setDataFolderOverride(test::freshFolder(QStringLiteral("recovery")));
    // Sets the scene of an unclean end: a marker left by process 17, and a last preset that can be
    // recovered.
    for (const char* name : {"/running", "/last.kavr"}) {
        QFile file(dataFolder() + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("17");
    }
    QObject context;
    runCrashRecovery(CommandLine{}, &context, 50);
    // Opens the file afresh on each call, so the polling below sees the rewrite; a missing marker
    // reads as empty.
    const auto marker = [] {
        QFile file(runningMarkerPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    EXPECT_EQ(marker(), pid + " recovered");
    // The suffix goes away later, from the event loop, which qWaitFor() keeps running. A plain
    // sleep here would hold the rewrite back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return marker() == pid; }, 5000)) << marker().constData();
    removeRunningMarker();
    EXPECT_FALSE(QFile::exists(runningMarkerPath()));
}

TEST(WindowPlacement, RestoresOnlyASensibleWindowThatIsOnAScreen)
{
    // Stands for a single screen whose points run from (0, 0) to (1919, 1079).
    const auto onScreen = [](const QPoint& p) { return QRect(0, 0, 1920, 1080).contains(p); };
    const QRect good(100, 50, 1280, 720);
    struct Row {
        const char* what;
        bool remember, startMaximised;
        std::optional<QRect> stored;
        bool storedMaximised;
        WindowPlacement expected;
    };
    // A refused rectangle takes its stored maximised flag with it, as "off every screen" shows,
    // while the separate wish to start maximised survives. The last row begins at (-500, -20),
    // outside the screen, and is still kept: half its width of 1002 lands at x = 1, so the
    // decision cannot rest on the corner.
    const Row rows[] = {
        {"restored", true, false, good, false, {good, false}},
        {"restored maximised", true, false, good, true, {good, true}},
        {"not remembering", false, false, good, true, {std::nullopt, false}},
        {"nothing stored", true, false, std::nullopt, false, {std::nullopt, false}},
        {"200 wide", true, false, QRect(0, 0, 200, 400), false, {std::nullopt, false}},
        {"150 high", true, false, QRect(0, 0, 400, 150), false, {std::nullopt, false}},
        {"off every screen", true, false, QRect(5000, 0, 800, 600), true, {std::nullopt, false}},
        {"off screen but asked maximised", true, true, QRect(5000, 0, 800, 600), false, {std::nullopt, true}},
        {"top centre just on screen", true, false, QRect(-500, -20, 1002, 600), false, {QRect(-500, -20, 1002, 600), false}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(placeMainWindow(row.remember, row.startMaximised, row.stored, row.storedMaximised, onScreen),
                  row.expected)
            << row.what;
}

TEST(ProcessPriority, AppliesOnlyChangesAndNamesClassesExactly)
{
    // Names match by exact case, and whatever is not recognised, the empty string included, means
    // Normal.
    EXPECT_EQ(priorityFromSetting("High"), ProcessPriority::High);
    EXPECT_EQ(priorityFromSetting("high"), ProcessPriority::Normal);
    EXPECT_EQ(priorityFromSetting("Idle"), ProcessPriority::Idle);
    EXPECT_EQ(priorityFromSetting("BelowNormal"), ProcessPriority::BelowNormal);
    EXPECT_EQ(priorityFromSetting("AboveNormal"), ProcessPriority::AboveNormal);
    EXPECT_EQ(priorityFromSetting(""), ProcessPriority::Normal);

    // The tracker keeps the class it last gave out, so the order of these calls matters. A
    // repeated "High" yields nothing, and the final "high" yields Normal because an unknown name
    // falls back to Normal and that differs from High.
    PriorityTracker tracker;
    EXPECT_EQ(tracker.change(""), std::nullopt);  // an empty setting never touches the class
    EXPECT_EQ(tracker.change("High"), ProcessPriority::High);
    EXPECT_EQ(tracker.change("High"), std::nullopt);
    EXPECT_EQ(tracker.change("Normal"), ProcessPriority::Normal);
    EXPECT_EQ(tracker.change("High"), ProcessPriority::High);
    EXPECT_EQ(tracker.change("high"), ProcessPriority::Normal);
}

TEST(OpenGlSetup, ProbesOnlyWithoutQtOpenGl)
{
    // Both probes count their calls, so the test can tell a skipped probe from one whose result
    // was ignored.
    int probes = 0;
    const auto failing = [&] { return ++probes, false; };
    const auto working = [&] { return ++probes, true; };
    // A value that is not empty settles the matter, even "0". The failing probe would have asked
    // for software rendering, and the count of 0 shows it did not run.
    EXPECT_FALSE(wantSoftwareOpenGl("desktop", failing));
    EXPECT_FALSE(wantSoftwareOpenGl("0", failing));
    EXPECT_EQ(probes, 0);
    EXPECT_TRUE(wantSoftwareOpenGl("", failing));
    EXPECT_FALSE(wantSoftwareOpenGl("", working));
    EXPECT_EQ(probes, 2);
    // An interval of 1 waits for the screen's refresh and 0 does not wait. The name has to match
    // exactly, so "smooth" gets 0.
    EXPECT_EQ(swapIntervalFor("Smooth"), 1);
    EXPECT_EQ(swapIntervalFor("smooth"), 0);
    EXPECT_EQ(swapIntervalFor("Low Latency"), 0);
}

TEST(CaptionButtons, AButtonActsOnReleaseOverTheSameButton)
{
    using M = CaptionButtons::Message;
    using C = CaptionButtons::Command;
    using R = CaptionButtons::Result;
    const quintptr w = 0x10, other = 0x20;
    {
        // The press is taken but runs nothing, an unrelated message in between does not disturb
        // it, and the release runs the command and clears the press.
        CaptionButtons b;
        EXPECT_EQ(b.handle(M::ButtonDown, w, CaptionButtons::HitClose, false), (R{true, C::None}));
        EXPECT_EQ(b.handle(M::Other, w, 0, false), (R{false, C::None}));
        EXPECT_EQ(b.handle(M::ButtonUp, w, CaptionButtons::HitClose, false), (R{true, C::Close}));
        EXPECT_EQ(b.handle(M::ButtonUp, w, CaptionButtons::HitClose, false), (R{false, C::None}));  // forgotten
    }
    {
        CaptionButtons b;
        // A double click counts as a press, so a quick second click still works. The last argument
        // says whether the window is maximised, which turns the same button from Maximise into
        // Restore.
        b.handle(M::DoubleClick, w, CaptionButtons::HitMaximise, true);
        EXPECT_EQ(b.handle(M::ButtonUp, w, CaptionButtons::HitMaximise, true), (R{true, C::Restore}));
        b.handle(M::ButtonDown, w, CaptionButtons::HitMaximise, false);
        EXPECT_EQ(b.handle(M::ButtonUp, w, CaptionButtons::HitMaximise, false), (R{true, C::Maximise}));
        b.handle(M::ButtonDown, w, CaptionButtons::HitMinimise, false);
        EXPECT_EQ(b.handle(M::ButtonUp, w, CaptionButtons::HitMinimise, false), (R{true, C::Minimise}));
    }
    {
        CaptionButtons b;  // released elsewhere: passes, and the press is forgotten
        b.handle(M::ButtonDown, w, CaptionButtons::HitClose, false);
        EXPECT_EQ(b.handle(M::ButtonUp, w, CaptionButtons::HitMinimise, false), (R{false, C::None}));
        b.handle(M::ButtonDown, w, CaptionButtons::HitClose, false);
        // The same button in another window is no match: a press is kept together with its window.
        EXPECT_EQ(b.handle(M::ButtonUp, other, CaptionButtons::HitClose, false), (R{false, C::None}));
        b.handle(M::ButtonDown, w, CaptionButtons::HitClose, false);
        // A press outside the buttons also drops the earlier one, so the release over Close that
        // follows does nothing.
        EXPECT_EQ(b.handle(M::ButtonDown, w, 2, false), (R{false, C::None}));  // the title bar
        EXPECT_EQ(b.handle(M::ButtonUp, w, CaptionButtons::HitClose, false), (R{false, C::None}));
    }
}

}  // namespace kvn
