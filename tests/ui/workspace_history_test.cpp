// The preset history: the fingerprint at rest, preset folder names and the
// settings as tables, the triggers and the retention on a store of its own
// with a fixed clock, a failed write that is tried again, listing and
// reading damaged files, a restore, the window's reads on workers (newer
// ones superseding older) and the difference view as a table.
#include "model/input_state.h"
#include "model/presets.h"
#include "model/production_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "ui/workspace/history_difference.h"
#include "ui/workspace/preset_history.h"
#include "ui/workspace/preset_history_window.h"
#include "ui/workspace/version_reads.h"
#include "ui/workspace/workspace_clock.h"
#include "tests/ui/modal_helpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kvn::workspace {
namespace {

// The type is fixed to Colour because the history tests tell inputs apart by key and title only.
InputState showInput(const std::string& key, const std::string& title)
{
    InputState input;
    input.key = key;
    input.title = title;
    input.type = "Colour";
    return input;
}

TEST(PresetHistoryFingerprint, RunStateLeavesItAloneAndEveryRealChangeMovesIt)
{
    ProductionState show;
    show.inputs = {showInput("a", "Camera"), showInput("b", "Logo")};
    // Starts on air, so the table can move the phase both ways: "in" must leave the fingerprint
    // alone and "off" must move it. The fingerprint thus tells off from not off, not one stage of
    // a transition from another.
    show.overlays[0].input = "b";
    show.overlays[0].phase = "on";
    const QByteArray base = productionFingerprint(show);
    EXPECT_EQ(base.size(), 20);

    struct Case {
        const char* what;
        std::function<void(ProductionState&)> change;
        // True when the change has to give a different fingerprint, and so a new version; false
        // for values that move while a show merely runs.
        bool counts;
    } cases[] = {
        {"playing", [](ProductionState& s) { s.inputs[0].state = "Running"; }, false},
        {"play position", [](ProductionState& s) { s.inputs[0].position = 1234; }, false},
        {"an error", [](ProductionState& s) { s.inputs[1].error = "No signal"; }, false},
        {"the T-bar", [](ProductionState& s) { s.tbar = 0.4; }, false},
        {"a measured rate", [](ProductionState& s) { s.inputs[0].fps = 29.97; }, false},
        {"an overlay coming in", [](ProductionState& s) {
             s.overlays[0].phase = "in";
             s.overlays[0].progress = 0.3;
         }, false},
        {"a title", [](ProductionState& s) { s.inputs[0].title = "Camera 2"; }, true},
        {"a new input", [](ProductionState& s) { s.inputs.push_back(showInput("c", "Guest")); }, true},
        {"the programme", [](ProductionState& s) { s.active = "a"; }, true},
        {"an overlay off", [](ProductionState& s) { s.overlays[0].phase = "off"; }, true},
        {"the preset name", [](ProductionState& s) { s.presetName = "Other"; }, true},
    };
    for (const Case& c : cases) {
        // Each change works on a fresh copy, so a difference from base comes from that row alone.
        ProductionState changed = show;
        c.change(changed);
        EXPECT_EQ(productionFingerprint(changed) != base, c.counts) << c.what;
    }
}

TEST(PresetHistoryFolders, PresetNamesGiveSafeFolders)
{
    const std::string hundred(100, 'a');
    // Each character that a folder name may not hold becomes one underscore, so "News/Live: 1"
    // gets two of them. Outer spaces are trimmed, a blank name becomes "Untitled", and ".."
    // becomes "__" so that it cannot lead out of the history folder. Accented letters stay.
    struct Case {
        std::string name;
        QString folder;
    } cases[] = {
        {"Morning Show", QStringLiteral("Morning Show")},
        {"News/Live: 1", QStringLiteral("News_Live_ 1")},
        {"/:", QStringLiteral("__")},
        {"..", QStringLiteral("__")},
        {"   ", QStringLiteral("Untitled")},
        {"", QStringLiteral("Untitled")},
        {"  padded  ", QStringLiteral("padded")},
        {"tab\there", QStringLiteral("tab_here")},
        {"Caf\u00e9 \u00fcber-2_x", QStringLiteral("Caf\u00e9 \u00fcber-2_x")},
        {hundred, QString(80, QLatin1Char('a'))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(presetFolderName(c.name), c.folder) << c.name;

    // Eighty letters of four bytes each would pass the file system's 255.
    std::string wide;
    // A hundred characters make 400 bytes in UTF-8. Cutting at 80 characters would still leave
    // 320, so a second limit of 240 bytes applies and 60 characters remain, which QString counts
    // as 120 units.
    for (int i = 0; i < 100; ++i)
        wide += "\U00020000";
    const QString folder = presetFolderName(wide);
    EXPECT_LE(folder.toUtf8().size(), 240);
    EXPECT_GT(folder.size(), 100);  // sixty characters, each a surrogate pair
    // An underscore here would mean that the halves of a surrogate pair were judged one by one and
    // replaced.
    EXPECT_FALSE(folder.contains(QLatin1Char('_')));
}

TEST(PresetHistorySettings, MissingOrWrongValuesGiveDefaultsAndNumbersAreClamped)
{
    // The expected values are enabled, minutes and keep, in that order. Values of a wrong type
    // give true, 5 and 60. Numbers are held to 1 to 120 minutes and 5 to 1000 versions, so 500
    // becomes 120 and a keep of 1 becomes 5; a fraction is cut off, 2.9 to 2.
    struct Case {
        const char* json;
        HistorySettings expected;
    } cases[] = {
        {"null", {true, 5, 60}},
        {"[1, 2]", {true, 5, 60}},
        {R"({"minutes": "abc", "keep": "x", "enabled": "no"})", {true, 5, 60}},
        {R"({"minutes": 0, "keep": 2000})", {true, 1, 1000}},
        {R"({"minutes": 500, "keep": 1, "enabled": false})", {false, 120, 5}},
        {R"({"minutes": 2.9, "keep": 7})", {true, 2, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(historySettingsFrom(Json::parse(c.json)), c.expected) << c.json;
}

// Gives each test its own store, presets and history over an emptied history folder, with a clock
// that moves only when the test advances it. Version names come from that clock, so the tests can
// compare them exactly.
class PresetHistoryVersions : public ::testing::Test {
protected:
    // The clock is already fixed when the history receives it, so the first automatic interval
    // counts from kStart and not from the real time.
    PresetHistoryVersions() : presets(store), clock(startClock()), history(store, presets, clock, nullptr)
    {
        QDir(historyRoot()).removeRecursively();
        store.state.inputs = {showInput("a", "Camera"), showInput("b", "Logo")};
        store.state.presetName = "Show";
        // One minute and five versions are the lowest values the settings allow, which lets the
        // tests reach both limits with few steps.
        setSettingsExt(store, "history", Json{{"enabled", true}, {"minutes", 1}, {"keep", 5}});
    }
    ~PresetHistoryVersions() override { QDir(historyRoot()).removeRecursively(); }

    QStringList files(const QString& preset) const
    {
        // Version names begin with date and time, so sorting by name also sorts by age, oldest
        // first.
        return QDir(historyRoot() + "/" + preset).entryList({QStringLiteral("*.kavr")}, QDir::Files, QDir::Name);
    }
    void rename(const std::string& title)
    {
        store.patch([&](ProductionState& s) { s.inputs[0].title = title; }, true);
    }
    static void settle()
    {
        // Several rounds, because handling one event can queue another.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Static and returning a finished clock, so that it can be called from the constructor's
    // initialiser list before the fixture is complete.
    static WorkspaceClock startClock()
    {
        WorkspaceClock started;
        started.setFixed(kStart);
        return started;
    }

    // 2026-03-01 09:00:00.000 UTC.
    static constexpr std::int64_t kStart = 1772355600000;
    // The order of these members matters: the history is built from the store, the presets and the
    // clock, so it must come last and is destroyed first.
    Store store;
    Presets presets;
    WorkspaceClock clock;
    PresetHistory history;
};

TEST_F(PresetHistoryVersions, RetentionKeepsTheNewestOfEachPresetOnly)
{
    // Writes versions at 09:00:01 to 09:00:06. With five kept, the sixth pushes out the one from
    // 09:00:01. The true forces a version although the show has not changed.
    for (int i = 0; i < 6; ++i) {
        clock.advance(1000);
        EXPECT_EQ(history.saveVersion("Manual", true).outcome, VersionSave::Written);
    }
    // Versions go to a folder named after the preset. The two written now are counted on their own
    // and push nothing out of "Show".
    store.state.presetName = "Other";
    for (int i = 0; i < 2; ++i) {
        clock.advance(1000);
        history.saveVersion("Manual", true);
    }
    EXPECT_EQ(files("Show"), (QStringList{"20260301-090002-000.kavr", "20260301-090003-000.kavr",
                                          "20260301-090004-000.kavr", "20260301-090005-000.kavr",
                                          "20260301-090006-000.kavr"}));
    EXPECT_EQ(files("Other").size(), 2);
}

TEST_F(PresetHistoryVersions, TwoVersionsInOneMillisecondKeepBoth)
{
    EXPECT_EQ(history.saveVersion("one", true).outcome, VersionSave::Written);
    // The clock stands still, so the plain name is taken. The second version moves on to the next
    // millisecond, which keeps both files and their order.
    EXPECT_EQ(history.saveVersion("two", true).outcome, VersionSave::Written);
    EXPECT_EQ(files("Show"), (QStringList{"20260301-090000-000.kavr", "20260301-090000-001.kavr"}));
}

TEST_F(PresetHistoryVersions, AutomaticVersionsComeOncePerIntervalAndOnlyForChanges)
{
    history.automaticTick();
    // The version is written in the background, so the folder may be looked at only after flush.
    history.flush();
    EXPECT_TRUE(files("Show").isEmpty()) << "within the first minute";
    clock.advance(61000);
    history.automaticTick();
    history.flush();
    ASSERT_EQ(files("Show").size(), 1);
    clock.advance(61000);
    history.automaticTick();
    history.flush();
    EXPECT_EQ(files("Show").size(), 1) << "nothing changed";

    store.state.inputs[0].state = "Running";
    store.state.tbar = 0.5;
    // These 61 seconds also restart the interval although nothing is written: an attempt counts,
    // not only a version.
    clock.advance(61000);
    history.automaticTick();
    history.flush();
    EXPECT_EQ(files("Show").size(), 1) << "only play state and the T-bar moved";

    rename("Camera 2");
    clock.advance(30000);
    history.automaticTick();
    history.flush();
    EXPECT_EQ(files("Show").size(), 1) << "half a minute after the last attempt";
    // 30 and 31 seconds make 61 since the last attempt, just past the one-minute interval, so the
    // rename is now saved.
    clock.advance(31000);
    history.automaticTick();
    history.flush();
    EXPECT_EQ(files("Show").size(), 2);

    setSettingsExt(store, "history", Json{{"enabled", false}, {"minutes", 1}, {"keep", 5}});
    rename("Camera 3");
    clock.advance(120000);
    history.automaticTick();
    history.flush();
    EXPECT_EQ(files("Show").size(), 2) << "switched off";

    // Without "enabled" the default is true, so it is the empty input list alone that prevents a
    // version here.
    setSettingsExt(store, "history", Json{{"minutes", 1}});
    store.state.inputs.clear();
    clock.advance(120000);
    history.automaticTick();
    history.flush();
    EXPECT_EQ(files("Show").size(), 2) << "a show without inputs";

    // The list is newest first, so front() is the version written after the rename. It holds only
    // what the listing knows until readVersionInfo fills in the note and the input count.
    Version newest = listVersions(historyRoot()).front();
    ASSERT_TRUE(readVersionInfo(newest));
    EXPECT_EQ(newest.note, "Auto");
    EXPECT_EQ(newest.inputs, 2);
    EXPECT_EQ(newest.preset, "Show");
}

TEST_F(PresetHistoryVersions, SavingAChangedPresetWritesASavedVersion)
{
    // Plays a save as the history sees it: the preset path is set and unsaved turns false in one
    // patch. The events run first so that the trigger fires, then flush waits for the file.
    const auto save = [this](const std::string& path) {
        store.patch(
            [&](ProductionState& s) {
                s.presetPath = path;
                s.unsaved = false;
            },
            false);
        settle();
        history.flush();
    };
    rename("Camera 2");
    // Lets the change through before the save follows, so that the two arrive as separate steps.
    settle();
    save("");  // no preset file
    EXPECT_TRUE(files("Show").isEmpty());
    // A new change is needed, because the save without a path has already cleared the unsaved
    // mark.
    rename("Camera 3");
    settle();
    save("/shows/Show.kavr");
    ASSERT_EQ(files("Show").size(), 1);
    // unsaved was false before this patch too, so nothing turns from changed to saved and no
    // version is due.
    save("/shows/Show.kavr");  // saved again without a change in between
    EXPECT_EQ(files("Show").size(), 1);

    Version version = listVersions(historyRoot()).front();
    Json document;
    ASSERT_TRUE(readVersionInfo(version, &document));
    EXPECT_EQ(version.note, "Saved");
    // The history block carries the preset's name and path next to the show, which is what lets a
    // restore bring the version back as that preset.
    EXPECT_EQ(document["history"], (Json{{"note", "Saved"}, {"presetName", "Show"}, {"presetPath", "/shows/Show.kavr"}}));
    EXPECT_EQ(document["format"], "Kavren-preset");
    EXPECT_EQ(document["state"]["inputs"][0]["title"], "Camera 3");
}

TEST_F(PresetHistoryVersions, AFailedWriteIsReportedAndTriedAgain)
{
    // A file where the preset's folder would go.
    QDir().mkpath(historyRoot());
    QFile blocker(historyRoot() + "/Show");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const SavedVersion failed = history.saveVersion("Manual", false);
    EXPECT_EQ(failed.outcome, VersionSave::Failed);
    // A failure still reports the path that was tried, so a message can name it.
    EXPECT_EQ(failed.path, historyRoot() + "/Show/20260301-090000-000.kavr");

    ASSERT_TRUE(QFile::remove(historyRoot() + "/Show"));
    EXPECT_EQ(history.saveVersion("Manual", false).outcome, VersionSave::Written) << "the failure set no fingerprint";
    // The write just before succeeded and set the fingerprint, so the same show now counts as
    // unchanged. Only the forced save on the next line writes it again.
    EXPECT_EQ(history.saveVersion("Manual", false).outcome, VersionSave::Unchanged);
    EXPECT_EQ(history.saveVersion("Manual", true).outcome, VersionSave::Written);
}

TEST_F(PresetHistoryVersions, ListingTakesEveryVersionFileAndReadingSurvivesDamage)
{
    history.saveVersion("Manual", true);
    const QString folder = historyRoot() + "/Show";
    // The assertion inside leaves only this lambda, not the test; a file that could not be written
    // shows up in the counts below.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("notes.txt", "not a version");
    // The name holds no time, so the listing falls back on the file's modification time. The
    // inputs are plain numbers, yet the count takes the length of the list: 3.
    write("by hand.kavr", R"({"state": {"inputs": [1, 2, 3]}})");
    write("20260301-080000-000.kavr", "{ damaged");
    write("20260301-070000-000.kavr", R"({"history": {"note": 5}, "inputs": {"key": "x"}})");
    // A preset folder without versions must add nothing to the list.
    QDir().mkpath(historyRoot() + "/Empty");

    std::vector<Version> versions = listVersions(historyRoot());
    // One saved version and three files written by hand. The text file is left out by its ending,
    // while the damaged one is listed, since listing does not depend on the content.
    ASSERT_EQ(versions.size(), 4u);
    EXPECT_EQ(QFileInfo(versions[0].path).fileName(), "by hand.kavr") << "its modification time: now";
    EXPECT_EQ(QFileInfo(versions[1].path).fileName(), "20260301-090000-000.kavr");
    EXPECT_EQ(QFileInfo(versions[3].path).fileName(), "20260301-070000-000.kavr");

    EXPECT_TRUE(readVersionInfo(versions[0]));
    EXPECT_EQ(versions[0].inputs, 3);
    Json document;
    // Index 2 is the damaged file from 08:00. Reading it returns false and leaves the document
    // null instead of throwing.
    EXPECT_FALSE(readVersionInfo(versions[2], &document));
    EXPECT_TRUE(document.is_null());
    EXPECT_TRUE(readVersionInfo(versions[3]));
    // The JSON is valid but the note is a number and the inputs are an object. Both read as empty
    // values, and the read still succeeds.
    EXPECT_EQ(versions[3].note, "");
    EXPECT_EQ(versions[3].inputs, 0);
    // A failed read must not wipe what the entry already held, so the note "kept" has to survive.
    Version gone{folder + "/missing.kavr", "Show", "kept", {}, 4};
    EXPECT_FALSE(readVersionInfo(gone));
    EXPECT_EQ(gone.note, "kept");
}

// The opened show's fingerprint is taken beside the GUI thread, yet before
// any version asked for after the open.
TEST_F(PresetHistoryVersions, AShowJustOpenedCountsAsTheLastVersion)
{
    history.saveVersion("Manual", true);
    ProductionState opened = store.state;
    opened.inputs.push_back(showInput("c", "Opened"));
    // Opening replaces the whole state, including an input that no saved version has. Without a
    // new fingerprint the unforced save below would write a version of a show nobody has changed.
    presets.replaceState(opened);
    SavedVersion outcome;
    history.saveVersionInBackground("Auto", false, &history, [&](const SavedVersion& saved) { outcome = saved; });
    // After flush the callback has run as well, so outcome can be read at once.
    history.flush();
    EXPECT_EQ(outcome.outcome, VersionSave::Unchanged);
    EXPECT_EQ(files("Show").size(), 1);
    rename("Changed");
    history.saveVersionInBackground("Auto", false, &history, [&](const SavedVersion& saved) { outcome = saved; });
    history.flush();
    EXPECT_EQ(outcome.outcome, VersionSave::Written);
    EXPECT_EQ(files("Show").size(), 2);
}

TEST_F(PresetHistoryVersions, RestoreBringsTheVersionBackAsItsPresetUnsaved)
{
    store.state.presetPath = "/shows/Show.kavr";
    history.saveVersion("Manual", true);
    const Version version = listVersions(historyRoot()).front();
    // Changes the inputs, the name and the path, so the checks below can tell that each of them
    // comes from the version and not from the current show.
    store.patch([](ProductionState& s) {
        s.inputs.pop_back();
        s.presetName = "Something else";
        s.presetPath.reset();
    }, true);
    history.restore(readRestorePoint(version));
    ASSERT_EQ(store.state.inputs.size(), 2u);
    EXPECT_EQ(store.state.inputs[1].title, "Logo");
    EXPECT_EQ(store.state.presetName, "Show");
    EXPECT_EQ(store.state.presetPath, "/shows/Show.kavr");
    // The version may differ from what the preset file holds, so the restored show has to be
    // marked as unsaved.
    EXPECT_TRUE(store.state.unsaved);
    // The restored show matches the version it came from, so saving it again would only make a
    // duplicate.
    EXPECT_EQ(history.saveVersion("Before restore", false).outcome, VersionSave::Unchanged);

    QFile damaged(historyRoot() + "/Show/damaged.kavr");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"state\": ");
    damaged.close();
    struct Case {
        QString name;
        // Only this beginning is compared, since the JSON parser's own details may follow it.
        std::string message;  // how it starts
    } cases[] = {
        {"gone.kavr", "Unable to open " + historyRoot().toStdString() + "/Show/gone.kavr"},
        {"damaged.kavr", "Unable to open " + historyRoot().toStdString() + "/Show/damaged.kavr: not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            readRestorePoint({historyRoot() + "/Show/" + c.name, "Show", {}, {}, 0});
            // Reached only when no exception was thrown, so a file that reads by mistake fails the
            // test instead of passing unnoticed.
            ADD_FAILURE() << c.name.toStdString() << " read";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message);
        }
    }
}

// The window over one good and one damaged version: its counted title, the
// difference of the good one and the damaged one's message.
TEST_F(PresetHistoryVersions, TheWindowCountsAndReadsWhatItCan)
{
    // Looks for the beginning of the title because the rest changes with the count. Closed windows
    // can still be among the top-level widgets, hence the test for visibility.
    const auto window = []() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().startsWith("Preset History"))
                return w;
        return nullptr;
    };
    openPresetHistory(history, store);
    // The list is read on a worker, so the count appears some time after the window does.
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window()->windowTitle() == "Preset History (0 versions)"; }))
        << window()->windowTitle().toStdString();
    for (QPushButton* button : window()->findChildren<QPushButton*>()) {
        if (button->text() == "Restore") {
            EXPECT_FALSE(button->isEnabled()) << "nothing to restore";
        }
    }
    window()->close();
    QApplication::processEvents();

    history.saveVersion("Manual", true);
    clock.advance(1000);
    // Named one second after the good version, which puts the damaged one in row 0 and the good
    // one in row 1.
    QFile damaged(historyRoot() + "/Show/20260301-090001-000.kavr");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"state\": ");
    damaged.close();
    // Done after the version was saved, so the version has "Camera" and the show "Camera 2", the
    // rename the difference view must report.
    rename("Camera 2");
    openPresetHistory(history, store);
    openPresetHistory(history, store);  // raises the same window
    QWidget* open = window();
    ASSERT_NE(open, nullptr);
    // The damaged file counts as well: the title gives the files listed, not those that could be
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->windowTitle() == "Preset History (2 versions)"; }))
        << open->windowTitle().toStdString();
    auto* table = open->findChild<QTableWidget*>();
    auto* text = open->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(table && text);
    EXPECT_EQ(table->item(0, 3)->text(), "") << "the damaged one has no note";
    EXPECT_EQ(table->item(1, 3)->text(), "Manual");
    EXPECT_EQ(table->item(1, 0)->text(), "01 Mar 2026  09:00:00");
    // Selecting a row starts another read on a worker, so the text has to be waited for too.
    table->selectRow(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return text->toPlainText() == "Unable to read this version."; }))
        << text->toPlainText().toStdString();
    table->selectRow(1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return text->toPlainText().contains(QString::fromUtf8("  ~ renamed: Camera \u2192 Camera 2")); }))
        << text->toPlainText().toStdString();
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += w->isVisible() && w->windowTitle().startsWith("Preset History");
    // Opened twice in a row, yet one window is visible; the one closed earlier is hidden and not
    // counted.
    EXPECT_EQ(windows, 1);
    open->close();
    QApplication::processEvents();
}

// Three hundred versions of about 100 kB each: the window opens at once,
// reading, and the GUI thread keeps turning until the rows arrive complete.
// A failed restore warns with the file's fault, after the "Before restore"
// version; a window closed while its reads run drops them.
TEST_F(PresetHistoryVersions, TheWindowReadsItsVersionsOffTheGuiThread)
{
    // Raises the limit from five, so that the versions written during this test do not make the
    // retention delete the copies.
    setSettingsExt(store, "history", Json{{"enabled", true}, {"minutes", 1}, {"keep", 1000}});
    ASSERT_EQ(history.saveVersion("Manual", true).outcome, VersionSave::Written);
    const QString folder = historyRoot() + "/Show";
    const QString first = folder + "/20260301-090000-000.kavr";
    // The names run from 08:00:01 to 08:04:59: i = 299 gives minute 04 and second 59. They all lie
    // before the 09:00 original, and with the damaged file from 10:00 the list has 301 entries.
    for (int i = 1; i < 300; ++i)
        ASSERT_TRUE(QFile::copy(first, folder + QStringLiteral("/20260301-08%1%2-000.kavr")
                                                    .arg(i / 60, 2, 10, QLatin1Char('0'))
                                                    .arg(i % 60, 2, 10, QLatin1Char('0'))));
    QFile damaged(folder + "/20260301-100000-000.kavr");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"state\": ");
    damaged.close();

    openPresetHistory(history, store);
    QWidget* open = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().startsWith("Preset History"))
            open = w;
    ASSERT_NE(open, nullptr);
    auto* table = open->findChild<QTableWidget*>();
    auto* text = open->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(table && text);
    // No events have been processed since the window opened, so no result can have arrived: it
    // must show the reading title and no rows.
    EXPECT_EQ(open->windowTitle(), QString::fromUtf8("Preset History (reading versions\u2026)"));
    EXPECT_EQ(table->rowCount(), 0);
    int turns = 0;
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&] { ++turns; });
    // An interval of zero fires on each pass of the event loop, so turns measures whether the GUI
    // thread kept running while the files were read.
    turning.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->windowTitle() == "Preset History (301 versions)"; }, 20000))
        << open->windowTitle().toStdString();
    turning.stop();
    EXPECT_GT(turns, 3) << "the GUI thread waited for the files";
    ASSERT_EQ(table->rowCount(), 301);
    // Row 0 is the damaged file, row 1 the original, and the copies follow from newest to oldest.
    // Details are read for the first 300 rows only, so the oldest copy in row 300 shows 0 inputs
    // and no note.
    EXPECT_EQ(table->item(299, 2)->text(), "2") << "the 300th row is read";
    EXPECT_EQ(table->item(299, 3)->text(), "Manual");
    EXPECT_EQ(table->item(300, 2)->text(), "0") << "the 301st is not";
    EXPECT_EQ(table->item(300, 3)->text(), "");

    rename("Camera 2");
    // The time is now 11:00, later than the damaged file's 10:00, so the "Before restore" version
    // lands in row 0.
    clock.advance(2 * 3600 * 1000);  // after the damaged one
    table->selectRow(0);
    std::string warning;
    // A modal dialog holds up click() until it is closed, so the answers are set up beforehand.
    // The inner handler is in place before "Yes" is pressed, because the warning can appear as a
    // result of that press.
    kvn::test::whenModal([&](QWidget* question) {
        kvn::test::whenModal([&](QWidget* box) {
            if (auto* message = qobject_cast<QMessageBox*>(box))
                warning = message->text().toStdString();
            kvn::test::press(box, "OK");
        });
        kvn::test::press(question, "Yes");
    });
    for (QPushButton* button : open->findChildren<QPushButton*>())
        if (button->text() == "Restore")
            button->click();
    // One more than before: the show is saved before the restore reads the damaged file, so the
    // version remains although the restore fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->windowTitle() == "Preset History (302 versions)"; }, 20000))
        << open->windowTitle().toStdString();
    // The damaged text has ten characters, so the parser meets the end of the input at byte 11.
    EXPECT_EQ(warning, "Unable to restore: Unable to open " + folder.toStdString() +
                           "/20260301-100000-000.kavr: not valid JSON (at byte 11)");
    EXPECT_EQ(table->item(0, 3)->text(), "Before restore");
    EXPECT_EQ(store.state.inputs[0].title, "Camera 2") << "the show as it was";

    for (QPushButton* button : open->findChildren<QPushButton*>())
        if (button->text() == "Save Version Now")
            button->click();
    // Closed right after the click, while the save and its reads may still be running. Their
    // results must not reach the window once it is gone.
    open->close();
    kvn::test::settleAndDelete();
    history.flush();
    // flush waits for the version being written and drain for the reads, so nothing is still using
    // the folder when it is counted: 302 versions and the one just saved.
    VersionReads::drain();
    EXPECT_EQ(listVersions(historyRoot()).size(), 303u);
}

// Two lists and two differences asked one after the other: only the newer
// of each is handed over, whichever ends first.
TEST_F(PresetHistoryVersions, ANewerReadSupersedesTheOneUnderWay)
{
    history.saveVersion("Manual", true);
    const Version version = listVersions(historyRoot()).front();
    VersionReads reads(nullptr);
    std::vector<std::size_t> lists;
    reads.list(historyRoot(), 300, [&](std::vector<Version> versions) { lists.push_back(versions.size()); });
    // The folder does not exist and gives an empty list. The single 0 expected below proves that
    // the first request, which would have given 1, was dropped.
    reads.list(historyRoot() + "/none", 300, [&](std::vector<Version> versions) { lists.push_back(versions.size()); });
    QStringList results;
    reads.describe(version, {}, [&](const QString& text) { results << text.section('\n', 0, 0); });
    // Lists and differences supersede only their own kind: this request replaces the difference
    // asked for just before it, not the list.
    reads.describe({historyRoot() + "/Show/gone.kavr", "Show", {}, {}, 0}, {},
                   [&](const QString& text) { results << text; });
    VersionReads::drain();
    EXPECT_EQ(lists, std::vector<std::size_t>{0});
    EXPECT_EQ(results, QStringList{"Unable to read this version."});

    results.clear();
    // A request with no newer one after it is handed over. The current show is passed as titles by
    // key, here a single input, hence "now 1".
    reads.describe(version, {{"a", "Camera"}}, [&](const QString& text) { results << text.section('\n', 0, 0); });
    VersionReads::drain();
    EXPECT_EQ(results, QStringList{"Inputs in this version: 2 (now 1)"});
}

TEST(PresetHistoryDifference, DescribesCountsGoneAddedRenamedAndTheList)
{
    ProductionState now;
    // Chosen against the first document so that each kind of line appears: "a" has another title,
    // "b" is gone, "c" is new, and "d" is the same and is mentioned only in the list.
    now.inputs = {showInput("a", "Camera 1"), showInput("c", "Guest"), showInput("d", "Wide")};
    struct Case {
        const char* what;
        const char* document;
        // Inputs are compared by key. Those without a usable key share the empty one, so "One" and
        // "Two" count as a single input under the later title, while the list at the end still
        // shows both. A missing or wrongly typed number is shown as 0, and 2.0 as 2.
        QStringList lines;
    } cases[] = {
        {"a preset document",
         R"({"format": "Kavren-preset", "state": {"inputs": [
             {"key": "a", "title": "Camera", "number": 1, "type": "Capture"},
             {"key": "b", "title": "Logo", "number": 2, "type": "Image"},
             {"key": "d", "title": "Wide", "number": 3, "type": "Colour"}]}})",
         {"Inputs in this version: 3 (now 3)", "  \u2212 not in the current production: Logo",
          "  + added since: Guest", "  ~ renamed: Camera \u2192 Camera 1", "", "1. Camera  (Capture)",
          "2. Logo  (Image)", "3. Wide  (Colour)"}},
        {"a bare show with keyless inputs",
         R"({"inputs": [{"title": "One"}, {"title": "Two", "number": 2.0}]})",
         {"Inputs in this version: 1 (now 3)", "  \u2212 not in the current production: Two",
          "  + added since: Camera 1", "  + added since: Guest", "  + added since: Wide", "", "0. One  ()",
          "2. Two  ()"}},
        {"members of the wrong types",
         R"({"state": {"inputs": [{"key": 7, "title": ["x"], "number": "3", "type": null}, 4]}})",
         {"Inputs in this version: 1 (now 3)", "  \u2212 not in the current production: ",
          "  + added since: Camera 1", "  + added since: Guest", "  + added since: Wide", "", "0.   ()",
          "0.   ()"}},
        {"inputs that are no list",
         R"({"state": {"inputs": {"key": "a"}}})",
         {"Inputs in this version: 0 (now 3)", "  + added since: Camera 1", "  + added since: Guest",
          "  + added since: Wide", ""}},
        {"no document at all", "null",
         {"Inputs in this version: 0 (now 3)", "  + added since: Camera 1", "  + added since: Guest",
          "  + added since: Wide", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeDifference(Json::parse(c.document), inputTitles(now)), c.lines.join('\n')) << c.what;
}

TEST(PresetHistoryDifference, ListsSixtyInputsThenAnEllipsis)
{
    // Compares with an empty current show, so each input also gives a "not in the current
    // production" line.
    const auto linesFor = [](int count) {
        Json inputs = Json::array();
        for (int i = 0; i < count; ++i)
            inputs.push_back({{"key", std::to_string(i)}, {"title", "In"}, {"number", i + 1}, {"type", "Colour"}});
        return describeDifference(Json{{"inputs", inputs}}, {}).split('\n');
    };
    const QStringList sixty = linesFor(60);
    EXPECT_EQ(sixty.last(), "60. In  (Colour)");
    const QStringList more = linesFor(61);
    // Sixty inputs give 122 lines: the count, 60 gone, a blank and 60 listed. With 61 there are 61
    // gone lines, the list still stops at 60, and the ellipsis brings the total to 124.
    EXPECT_EQ(more.size(), sixty.size() + 2);  // one more gone line, and the ellipsis
    EXPECT_EQ(more.last(), "  \u2026");
    EXPECT_EQ(more[more.size() - 2], "60. In  (Colour)");
}

}  // namespace
}  // namespace kvn::workspace
