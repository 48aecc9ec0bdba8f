// The Last Preset autosave in a running event loop.
#include "model/audio_processing.h"
#include "model/beside_gui.h"
#include "model/json_fields.h"
#include "model/preset_document.h"
#include "model/preset_states.h"
#include "model/show_caps.h"
#include "preset_test_support.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

namespace kvn {

namespace {

// Identifies the file now at the Last Preset's path, or gives 0 if there is none. The tests take a
// changed number as a new write, which works while a write puts a new file in place; writing into
// the existing file would keep the number.
ino_t lastInode()
{
    struct stat st;
    return ::stat(QFile::encodeName(Presets::lastPath()).constData(), &st) == 0 ? st.st_ino : 0;
}

Json lastDocument() { return parseJson(test::fileBytes(Presets::lastPath()).toStdString()); }

// Patches with the structural flag set, which is what arms the autosave;
// ValueChangesNeverArmTheAutosave passes false. The store must already hold an input, as the first
// one is taken unchecked.
void structuralPatch(Store& store, const std::string& title)
{
    store.patch([&](ProductionState& s) { s.inputs[0].title = title; }, true);
}

}  // namespace

TEST_F(PresetsTest, StructuralChangeIsWrittenAfterTheAutosaveDelay)
{
    presets.init(&functions);
    QElapsedTimer clock;
    // Started before the change, so the measured time cannot come out shorter than the delay
    // itself.
    clock.start();
    structuralPatch(store, "Camera");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Presets::lastPath()), 5000);
    // The 100 ms below the delay leave room for a timer that fires a little early.
    EXPECT_GE(clock.elapsed(), 1400) << "written before the 1.5 s delay";
    const Json doc = lastDocument();
    EXPECT_EQ(doc["unsaved"], true);
    EXPECT_EQ(doc["state"]["inputs"][0]["title"], "Camera");
    // Octal: the owner may read and write, nobody else has access.
    EXPECT_EQ(test::fileMode(Presets::lastPath()), 0600) << "the show's stream keys are in it";
}

TEST_F(PresetsTest, ValueChangesNeverArmTheAutosave)
{
    presets.setAutosaveDelay(20);
    presets.init(&functions);
    store.patch([](ProductionState& s) { s.transitionProgress = 0.3; }, false);
    // Announces a change without a structural one behind it, which must not arm the autosave
    // either.
    store.touch();
    // Over seven autosave delays of 20 ms, so an armed write would have landed.
    QTest::qWait(150);
    EXPECT_FALSE(QFileInfo::exists(Presets::lastPath()));
}

TEST_F(PresetsTest, ABurstOfChangesIsWrittenOnce)
{
    presets.setAutosaveDelay(100);
    presets.init(&functions);
    for (int i = 0; i < 10; ++i) {
        structuralPatch(store, "Take " + std::to_string(i));
        // Without a turn of the event loop in between, the ten patches could merge into one
        // announcement and the test would not show that a burst is gathered.
        QCoreApplication::processEvents();  // one change announcement per turn
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Presets::lastPath()), 3000);
    const ino_t written = lastInode();
    // The write takes the show as it stands when it is due, not as it was when the first change
    // armed it.
    EXPECT_EQ(lastDocument()["state"]["inputs"][0]["title"], "Take 9");
    // Three more delays: a write left over from one of the earlier announcements would show as a
    // new inode.
    QTest::qWait(300);
    EXPECT_EQ(lastInode(), written) << "written again without a change";
}

TEST_F(PresetsTest, UnsavedShowIsRewrittenPeriodically)
{
    // A minute is far beyond the length of this test, so the writes seen below come from the 40 ms
    // periodic timer.
    presets.setAutosaveDelay(60000);
    presets.setPeriodicInterval(40);
    presets.init(&functions);
    // Two periods pass with an unchanged show; the timer alone must not create the file.
    QTest::qWait(100);
    EXPECT_FALSE(QFileInfo::exists(Presets::lastPath())) << "nothing changed yet";

    structuralPatch(store, "Camera");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Presets::lastPath()), 3000);
    const ino_t first = lastInode();
    QTRY_VERIFY_WITH_TIMEOUT(lastInode() != first, 3000);  // no new change needed

    presets.save(folder + "/show.kavr");
    QTest::qWait(60);  // a write already due may still land
    // Taken after the wait, not right after save(), or a write already under way would look like a
    // rewrite of a saved show.
    const ino_t saved = lastInode();
    QTest::qWait(200);
    EXPECT_EQ(lastInode(), saved) << "a saved show is not rewritten";
}

TEST_F(PresetsTest, FailedAutosaveIsRetriedOnTheNextChange)
{
    presets.setAutosaveDelay(20);
    presets.init(&functions);
    // A folder at the file's own path makes the write fail without changing any permissions.
    QDir().mkpath(Presets::lastPath());  // a folder in its place: the write fails
    structuralPatch(store, "Camera");
    QTest::qWait(150);
    // isFile() rather than exists(), because the folder standing there exists.
    EXPECT_FALSE(QFileInfo(Presets::lastPath()).isFile());

    QDir(Presets::lastPath()).removeRecursively();
    // The title is not changed again: the failed write must have left the revision marked as
    // unwritten, or this announcement would write nothing.
    store.touch();  // any announcement re-arms it while the revision differs
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Presets::lastPath()).isFile(), 3000);
}

TEST_F(PresetsTest, SaveLastIfChangedWritesOnlyAfterAChange)
{
    presets.saveLastIfChanged();
    EXPECT_FALSE(QFileInfo::exists(Presets::lastPath()));
    structuralPatch(store, "Camera");
    presets.saveLastIfChanged();
    // Checked without running the event loop: the file has to be there when the call returns.
    ASSERT_TRUE(QFileInfo::exists(Presets::lastPath()));
    const ino_t written = lastInode();
    presets.saveLastIfChanged();
    EXPECT_EQ(lastInode(), written);
}

TEST_F(PresetsTest, BackgroundWriteLandsAndCountsAsWritten)
{
    structuralPatch(store, "Camera");
    presets.writeLastInBackground();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Presets::lastPath()), 3000);
    EXPECT_EQ(lastDocument()["state"]["inputs"][0]["title"], "Camera");
    const ino_t written = lastInode();
    // The writer's result arrives through the event loop. Until it is handled, the revision does
    // not count as written, and the two calls below could write it again.
    QCoreApplication::processEvents();  // the writer's report
    presets.saveLastIfChanged();
    presets.writeLastInBackground();
    QTest::qWait(100);
    EXPECT_EQ(lastInode(), written) << "written again without a change";
}

// A show queued in the background never lands over a newer one written at once.
TEST_F(PresetsTest, WriteLastIsNotOvertakenByAQueuedShow)
{
    // Twenty shows in a row, so that some are likely still waiting when the newest is written
    // directly.
    for (int i = 0; i < 20; ++i) {
        structuralPatch(store, "Queued " + std::to_string(i));
        presets.writeLastInBackground();
    }
    structuralPatch(store, "Newest");
    ASSERT_TRUE(presets.writeLast());
    // Time for a queued write to land late; the title read afterwards must still be the newest.
    QTest::qWait(100);
    EXPECT_EQ(lastDocument()["state"]["inputs"][0]["title"], "Newest");
}

TEST_F(PresetsTest, FailedBackgroundWriteIsQueuedAgain)
{
    QDir().mkpath(Presets::lastPath());  // a folder in its place: the write fails
    structuralPatch(store, "Camera");
    presets.writeLastInBackground();
    // Lets the write fail and also runs the event loop, so the failure is reported before the next
    // attempt.
    QTest::qWait(150);
    EXPECT_FALSE(QFileInfo(Presets::lastPath()).isFile());
    QDir(Presets::lastPath()).removeRecursively();
    // A revision marked as written when it was queued, rather than when it landed, would be
    // skipped here and the file would not appear.
    presets.writeLastInBackground();  // the same revision, not yet written
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Presets::lastPath()).isFile(), 3000);
}

TEST_F(PresetsTest, OpenedShowBecomesTheLastPreset)
{
    presets.setAutosaveDelay(20);
    presets.init(&functions);
    test::writeBytes(folder + "/Opened.kavr", R"({"format": "Kavren-preset", "state": {"inputs": [{"title": "A"}]}})");
    presets.open(folder + "/Opened.kavr", false);
    // No patch follows the opening: opening a show is itself a change that arms the autosave.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Presets::lastPath()), 3000);
    const Json doc = lastDocument();
    // The show still equals the file it came from, so the Last Preset records it as saved, unlike
    // after a patch.
    EXPECT_EQ(doc["unsaved"], false);
    // The document holds no name; it is taken from the file name without its ending.
    EXPECT_EQ(doc["state"]["presetName"], "Opened");
    EXPECT_EQ(doc["state"]["inputs"][0]["title"], "A");
}

}  // namespace kvn

namespace kvn {

// An input being changed stands as a placeholder; the Last Preset keeps it
// as it was, in its current place, until it is released.
TEST_F(PresetsTest, AHeldInputIsWrittenAsItWas)
{
    store.patch([](ProductionState& s) {
        s.inputs[0].type = "Colour";
        s.inputs[0].title = "Cam";
    }, true);
    // With a single input the rotation below would move nothing, and the check of the place would
    // prove nothing.
    ASSERT_GE(store.state.inputs.size(), 2u);
    // A copy, not a reference: the patch below changes and moves the input in the store.
    const InputState asItWas = store.state.inputs[0];
    presets.holdSavedInput(asItWas);
    store.patch([](ProductionState& s) {
        s.inputs[0].type = "Blank";
        // Moves the first input to the end and the others one place forward, so the held input has
        // to be found by its key; its old index now belongs to another input.
        std::rotate(s.inputs.begin(), s.inputs.begin() + 1, s.inputs.end());
        s.inputs.back().title = "Cam meanwhile";
    }, true);
    // The rotation moves inputs but not their numbers; this brings the numbers in line with the
    // new places before the write.
    store.renumberInputs();
    ASSERT_TRUE(presets.writeLast());
    const Json held = lastDocument()["state"]["inputs"].back();
    EXPECT_EQ(held["key"], asItWas.key);
    EXPECT_EQ(held["type"], asItWas.type) << "not the placeholder";
    EXPECT_EQ(held["title"], "Cam");
    // The number is the one thing here not taken from the held copy: with n inputs the copy was
    // number 1 and is written as n.
    EXPECT_EQ(held["number"], int(store.state.inputs.size())) << "where it stands now";
    EXPECT_EQ(store.state.inputs.back().type, "Blank") << "the show itself is untouched";

    presets.releaseSavedInput(asItWas.key);
    ASSERT_TRUE(presets.writeLast());
    // After the release the same input is written from the store again, placeholder type and all.
    EXPECT_EQ(lastDocument()["state"]["inputs"].back()["type"], "Blank");
}

}  // namespace kvn

namespace kvn {

namespace {
// A plug-in slot on the master's chain with a state text of `bytes`.
void masterState(Store& store, std::size_t bytes, char fill)
{
    // Replaces the whole plug-in list of the master, so a second call swaps the state instead of
    // adding a slot. The patch is structural, so the show counts as changed.
    store.patch(
        [&](ProductionState& s) {
            PluginSlot slot;
            slot.id = "s-big";
            slot.name = "Big";
            slot.state = std::string(bytes, fill);
            s.audio.fx["master"].plugins = {slot};
        },
        true);
}

// Gives the bare file names in the states folder, and an empty list also when that folder does not
// exist.
QStringList stateFiles() { return QDir(statesFolderBeside(Presets::lastPath())).entryList(QDir::Files); }
}  // namespace

// A long plug-in state is written beside last.kavr once; a change elsewhere
// rewrites the small document only, and reading it brings the state back.
TEST_F(PresetsTest, LongPlugInStatesAreKeptBesideTheLastPreset)
{
    // 3 << 20 is 3145728 characters, three times the 1 << 20 bytes the document must stay below.
    masterState(store, 3 << 20, 'A');
    ASSERT_TRUE(presets.writeLast());
    EXPECT_LT(QFileInfo(Presets::lastPath()).size(), 1 << 20) << "the state is not inside";
    const Json slot = lastDocument()["state"]["audio"]["fx"]["master"]["plugins"][0];
    EXPECT_EQ(slot["state"], "") << "a build that knows no state files reads an empty state";
    ASSERT_EQ(stateFiles().size(), 1);
    const QString file = statesFolderBeside(Presets::lastPath()) + "/" + stateFiles()[0];
    // The document holds the file name only. The folder is supplied by whoever reads it, so a
    // state is found just where the reader is told to look.
    EXPECT_EQ(slot["stateFile"], stateFiles()[0].toStdString());
    const QDateTime written = QFileInfo(file).lastModified();
    struct stat first;
    ::stat(QFile::encodeName(file).constData(), &first);

    structuralPatch(store, "Elsewhere");
    ASSERT_TRUE(presets.writeLast());
    struct stat again;
    ::stat(QFile::encodeName(file).constData(), &again);
    // Inode and time are both compared: the inode shows a replaced file, the time also one written
    // in place.
    EXPECT_EQ(again.st_ino, first.st_ino) << "the unchanged state is not written again";
    EXPECT_EQ(QFileInfo(file).lastModified(), written);

    // The states folder is passed in, which lets the reader fill in the state. The call without
    // it, below, leaves the state empty and does not fail.
    const ReadPreset read = readPresetDocument(test::fileBytes(Presets::lastPath()).toStdString(),
                                               statesFolderBeside(Presets::lastPath()));
    EXPECT_EQ(read.show.audio.fx.at("master").plugins[0].state.size(), std::size_t(3 << 20));
    EXPECT_TRUE(readPresetDocument(test::fileBytes(Presets::lastPath()).toStdString())
                    .show.audio.fx.at("master").plugins[0].state.empty())
        << "another file than the Last Preset takes nothing from beside it";

    // A hundred characters are short enough to stay inside the document, so the next write names
    // no state file and the old one is removed.
    masterState(store, 100, 'B');
    ASSERT_TRUE(presets.writeLast());
    EXPECT_TRUE(stateFiles().isEmpty()) << "a state the file no longer names goes";
}

TEST_F(PresetsTest, AStateFileNamedElsewhereIsNotRead)
{
    test::writeBytes(folder + "/secret.state", "S0VZ");
    const std::string text = R"({"audio": {"fx": {"master": {"plugins": [{"id": "s", "state": "",
                                "stateFile": "../presets/secret.state"}]}}}})";
    // The name leads out of the states folder through "..". Such a name is passed over: the show
    // is read without an error and the slot's state stays empty.
    const ReadPreset read = readPresetDocument(text, statesFolderBeside(Presets::lastPath()));
    EXPECT_TRUE(read.show.audio.fx.at("master").plugins[0].state.empty());
}

TEST_F(PresetsTest, AShowWithAPlugInStatePastTheCapIsRefused)
{
    // One character past the cap. Plug-in and input both carry a name because the message below
    // has to point to them.
    const std::string text = R"({"inputs": [{"title": "Tone", "audio": {"plugins": [{"name": "Big", "state": ")" +
                             std::string(kMostPluginStateText + 1, 'A') + R"("}]}}]})";
    try {
        readPresetDocument(text);
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the state of the plug-in Big on Tone is larger than 16 MB");
    }
    EXPECT_NO_THROW(readPresetDocument(R"({"inputs": [{"audio": {"plugins": [{"state": ")" +
                                       std::string(kMostPluginStateText, 'A') + R"("}]}}]})"))
        << "at the cap";
}

// What the reader refuses is never written: the last good file stays, and
// the failure is the operator's to see (NOT SAVED), until a show that can
// be read again is written.
TEST_F(PresetsTest, AShowPastACapIsNotWrittenAndTheLastGoodStays)
{
    structuralPatch(store, "Good");
    ASSERT_TRUE(presets.writeLast());
    const QByteArray good = test::fileBytes(Presets::lastPath());

    // Only the count matters, so default triggers will do: 1001 where 1000 are allowed.
    store.patch([](ProductionState& s) { s.inputs[0].triggers.resize(kMostInputTriggers + 1); }, true);
    // writeLast() reports the refusal through its result and the store's save reports, while
    // save() further down throws.
    EXPECT_FALSE(presets.writeLast());
    EXPECT_EQ(test::fileBytes(Presets::lastPath()), good);
    ASSERT_EQ(store.saveReports.failures().size(), 1u);
    // The writer has the whole show at hand, so it gives the exact count and the input's title.
    // The reader stops at the cap and can say only "more than 1000".
    EXPECT_EQ(store.saveReports.failures()[0].text,
              "Unable to save " + Presets::lastPath().toStdString() + ": input 1 \"Good\" holds 1001 triggers; an input "
              "holds at most 1000: the show is not written, as it could not be opened again");
    EXPECT_THROW(presets.save(folder + "/big.kavr"), std::runtime_error) << "nor saved as a preset";
    EXPECT_FALSE(QFileInfo::exists(folder + "/big.kavr"));

    store.patch([](ProductionState& s) { s.inputs[0].triggers.resize(kMostInputTriggers); }, true);
    EXPECT_TRUE(presets.writeLast());
    // The refused save() may have left a report of its own, so the list need not be empty; what
    // counts is that its first entry is not about the Last Preset.
    EXPECT_TRUE(store.saveReports.failures().empty() ||
                store.saveReports.failures()[0].document != SavedDocument::LastPreset);
    EXPECT_EQ(readPresetDocument(test::fileBytes(Presets::lastPath()).toStdString()).show.inputs[0].triggers.size(),
              kMostInputTriggers) << "at the cap, read back whole";
}

// A preset past a cap is refused while it is read, with the cap and the
// input it was reached in; our own presets and the texts the reader gives.
TEST_F(PresetsTest, PresetsPastTheCapsAreRefusedWithTheirCount)
{
    // The member name comes with its quotes: two inputs of one trigger each give {"title": "In",
    // "triggers": [{}]} twice, separated by a comma.
    const auto inputs = [](int count, const std::string& member, std::size_t each) {
        std::string text = R"({"format": "Kavren-preset", "state": {"inputs": [)";
        for (int i = 0; i < count; ++i) {
            text += std::string(i ? "," : "") + R"({"title": "In", )" + member + ": [";
            for (std::size_t j = 0; j < each; ++j)
                text += std::string(j ? "," : "") + "{}";
            text += "]}";
        }
        return text + "]}}";
    };
    // Puts the items in a single input's List and leaves out the preset wrapper of "format" and
    // "state", so the bare form is tried as well.
    const auto listed = [](std::size_t items) {
        std::string text = R"({"inputs": [{"list": {"items": [)";
        for (std::size_t j = 0; j < items; ++j)
            text += std::string(j ? "," : "") + R"({"path": "a"})";
        return text + "]}}]}";
    };
    const auto playLists = [](std::size_t lists, std::size_t items) {
        std::string text = R"({"playLists": [)";
        for (std::size_t l = 0; l < lists; ++l) {
            text += std::string(l ? "," : "") + R"({"items": [)";
            for (std::size_t j = 0; j < items; ++j)
                text += std::string(j ? "," : "") + "{}";
            text += "]}";
        }
        return text + "]}";
    };
    // The array counts as a value too: values(3) gives [0,0,0], which is four values. A count
    // equal to the cap is therefore already one past it. The count must be at least 1, as the
    // first 0 is written regardless.
    const auto values = [](std::size_t count) {  // an array of that many, and itself
        std::string text = "[0";
        for (std::size_t i = 1; i < count; ++i)
            text += ",0";
        return text + "]";
    };
    // The second case keeps each input at its own cap of 1000 and passes only the show's: input 20
    // brings the total to exactly 20000, so the limit is met in input 21. In the first case both
    // inputs are past the cap, and the message names the one read first.
    const std::pair<std::string, std::string> cases[] = {
        {inputs(2, R"("triggers")", kMostInputTriggers + 1),
         "input 1 holds more than 1000 triggers; an input holds at most 1000"},
        {inputs(21, R"("triggers")", kMostInputTriggers),
         "the show holds more than 20000 triggers; a show holds at most 20000 (reached in input 21)"},
        {inputs(1, R"("layers")", kMostInputLayers + 1), "input 1 holds more than 64 layers; an input holds at most 64"},
        {listed(kMostListItems + 1),
         "input 1 takes the show's List items to more than 250000; the Lists of a show hold at most 250000"},
        {playLists(kMostPlayLists + 1, 0), "the show holds more than 1000 play lists; a show holds at most 1000"},
        {playLists(2, kMostPlayListItems + 1),
         "play list 1 holds more than 10000 items; a play list holds at most 10000"},
        {values(kMostPresetValues), "the file holds more than 2000000 JSON values"},
    };
    for (const auto& [text, why] : cases) {
        try {
            readPresetDocument(text);
            ADD_FAILURE() << why << ": read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), why);
        }
    }
    // 20 inputs of 1000 triggers meet both caps exactly, 1000 an input and 20000 a show, and are
    // still accepted.
    EXPECT_EQ(readPresetDocument(inputs(20, R"("triggers")", kMostInputTriggers)).show.inputs.size(), 20u)
        << "at the caps";
}

}  // namespace kvn

namespace kvn {

// A Last Preset that does not open, as a crash start finds it: kept aside
// as last.kavr.bad before anything is written in its place (the autosave
// waits for the read however long it takes), the message saying where;
// then the show is written as last.kavr again.
TEST_F(PresetsTest, ALastPresetThatDoesNotOpenIsKeptAsideBeforeAnythingIsWritten)
{
    presets.setAutosaveDelay(20);
    presets.init(&functions);
    const QString last = Presets::lastPath();
    const struct {
        const char* what;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"not JSON", "{\"format\": \"Kavren-preset\", \"state\": {", "not valid JSON"},
        {"not UTF-8", "{\"format\": \"Kavren-preset\", \"state\": {\"inputs\": [{\"title\": \"\xff\"}]}}", "not UTF-8"},
    };
    for (const auto& c : cases) {
        // Clears the file kept by the round before, so the one checked below comes from this
        // round.
        QFile::remove(last + ".bad");
        test::writeBytes(last, c.bytes);
        // Filled by the callback through a reference, so it has to live until the read has ended;
        // the wait for one outcome below sees to that.
        std::vector<std::string> outcomes;
        // Keeps the read from finishing, so that the change below falls into the time while the
        // file is being read.
        holdReaders(true);
        // The callback gets a null error when the file opened, and otherwise the message for the
        // operator.
        presets.openBeside(last, true, [&](const std::string* error, const PresetOpened&) {
            outcomes.push_back(error ? *error : "opened");
        });
        // Arms the 20 ms autosave. Its write would destroy the only copy of the file if it did not
        // wait for the read.
        structuralPatch(store, std::string("Changed while it is read: ") + c.what);
        QTest::qWait(200);  // ten autosave delays
        EXPECT_EQ(test::fileBytes(last), c.bytes) << c.what << ": written over while it was read";
        holdReaders(false);
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1u, 10000);
        const std::string error = outcomes[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("; the file is kept as " + (last + ".bad").toStdString()), std::string::npos) << error;
        EXPECT_EQ(test::fileBytes(last + ".bad"), c.bytes) << c.what;
        EXPECT_EQ(test::fileMode(last + ".bad"), 0600) << c.what;
        // The waiting autosave goes ahead once the broken file has been moved, without a further
        // change.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(last), 3000);
        // The failed read leaves the show as it was, with the change made in the meantime.
        EXPECT_EQ(lastDocument()["state"]["inputs"][0]["title"], std::string("Changed while it is read: ") + c.what);
        EXPECT_EQ(test::fileBytes(last + ".bad"), c.bytes) << c.what << ": the kept file stays";
    }
    // One that opens is not moved.
    QFile::remove(last + ".bad");
    // Puts a good file in place, so the same call now takes the path on which nothing is moved
    // aside.
    ASSERT_TRUE(presets.writeLast());
    std::vector<std::string> outcomes;
    presets.openBeside(last, true, [&](const std::string* error, const PresetOpened&) {
        outcomes.push_back(error ? *error : "opened");
    });
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1u, 10000);
    EXPECT_EQ(outcomes[0], "opened");
    EXPECT_FALSE(QFileInfo::exists(last + ".bad"));
}

}  // namespace kvn
