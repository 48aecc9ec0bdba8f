// Preset files: the document, opening and saving, the recent list, the
// preset functions and what opening asks of the engine.
#include "model/api_error.h"
#include "model/json_fields.h"
#include "model/preset_formats.h"
#include "model/production_defaults.h"
#include "preset_test_support.h"
#include "show_fixture.h"
#include "support/logged_lines.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <stdexcept>

namespace kvn {

namespace {

// Reads the file back from disk, so that a test checks the bytes a save wrote and not what the
// store still holds in memory.
Json documentAt(const QString& path) { return parseJson(test::fileBytes(path).toStdString()); }

// An empty version leaves the member out instead of writing an empty text, which is how the
// version table below gets a header without a version. The frame rate of 59.94 is there to be seen
// reset to 0 on reading.
std::string showDocument(const std::string& version, bool interlaced)
{
    Json input = {{"key", "k1"}, {"type", "Camera"}, {"interlaced", interlaced}, {"fps", 59.94}};
    Json doc = {{"format", "Kavren-preset"}, {"state", {{"inputs", {input}}}}};
    if (!version.empty())
        doc["version"] = version;
    return dumpJson(doc);
}

}  // namespace

// Goes the whole way round: a shipped preset is opened, saved under another name, checked as
// bytes, as JSON and in the settings, then opened again and compared with the show in the store.
TEST_F(PresetsTest, OpenThenSaveWritesTheDocumentAndReopensEqual)
{
    // A spy counts emissions from its construction on, so it has to exist before the open it
    // watches.
    QSignalSpy loaded(&presets, &Presets::loaded);
    // Two dots in the name on purpose: the show's name loses the last suffix alone, so
    // "Sunday.final.kavr" gives "Sunday.final" and not "Sunday".
    const QString fixture = folder + "/Sunday.final.kavr";
    ASSERT_TRUE(QFile::copy(test::dataPath("presets/show.kavr"), fixture));
    // Set beforehand, so that the false expected below proves that opening clears the mark.
    store.state.unsaved = true;
    presets.open(fixture, false);

    const ProductionState& show = store.state;
    EXPECT_EQ(show.presetName, "Sunday.final");
    EXPECT_EQ(show.presetPath, fixture.toStdString());
    EXPECT_FALSE(show.unsaved);
    EXPECT_EQ(loaded.count(), 1);
    ASSERT_EQ(show.inputs.size(), 2u);
    // The version 1.0.30 is past 1.0.23, from which interlacing is kept. The frame rate has no
    // such rule and comes back as 0 from any version.
    EXPECT_TRUE(show.inputs[0].interlaced) << "1.0.30 keeps interlacing";
    EXPECT_EQ(show.inputs[0].fps, 0.0);
    EXPECT_EQ(show.inputs[1].title, "Sunday – Grün");
    ASSERT_EQ(show.transitions.size(), 4u);
    EXPECT_EQ(show.transitions[0].effect, "Wipe");
    EXPECT_EQ(show.transitions[3].effect, "Slide");
    EXPECT_EQ(show.overlays.size(), 16u);
    EXPECT_EQ(store.settings.recentPresets, std::vector<std::string>{fixture.toStdString()});

    const QString saved = folder + "/copy.kavr";
    presets.save(saved);
    const QByteArray text = test::fileBytes(saved);
    // Compared as raw text because parsing would hide the layout. With sorted members "format"
    // comes before "saved", then "state" and "version", and one space of indent stands before
    // each.
    EXPECT_TRUE(text.startsWith("{\n \"format\": \"Kavren-preset\",\n \"saved\": \"")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains("\n \"state\": {\n  \"active\": ")) << "indent 1, members sorted";
    EXPECT_TRUE(text.contains("Sunday – Grün")) << "UTF-8, not escaped";
    const Json doc = documentAt(saved);
    EXPECT_EQ(doc["version"], "1.0.39");
    // The mark is written when document() is given its second argument, as for the Last Preset. An
    // ordinary save leaves the member out.
    EXPECT_FALSE(doc.contains("unsaved"));
    const std::string when = doc["saved"];
    EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(when), Qt::ISODate).isValid()) << when;
    // Ten characters of date, the T, eight of time and the Z make 20. Milliseconds would add to
    // that and still parse as an ISO date, so the length is checked by itself.
    EXPECT_EQ(when.size(), 20u) << "no fractions: " << when;
    EXPECT_EQ(test::fileMode(saved), 0600) << "presets carry stream keys";

    EXPECT_EQ(store.state.presetName, "copy");
    EXPECT_EQ(store.settings.recentPresets.front(), saved.toStdString());
    // The settings reach the disk some time after the save returns, so the file is waited for
    // before it is read. Both paths are expected in it, the newest first.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Store::settingsPath()), 2000);
    AppSettings onDisk;
    readSettingsFile(Store::settingsPath(), test::kDocuments, onDisk);
    EXPECT_EQ(onDisk.recentPresets,
              (std::vector<std::string>{saved.toStdString(), fixture.toStdString()}));

    // Starts from the show in memory and changes just what a save puts to rest, so that the
    // comparison after reopening covers every other compared member without naming it.
    ProductionState expected = store.state;
    expected.tbar = 0;  // saved as it rests
    expected.overlays[0].phase = "on";
    // The copy carries version 1.0.39, which keeps interlacing when read. The false therefore
    // comes from what the save wrote, not from the version rule.
    expected.inputs[0].interlaced = false;  // measured again by the running source
    presets.open(saved, false);
    EXPECT_TRUE(store.state == expected);
}

// Sets values that belong to a running moment, such as a T-bar half way, a measured frame rate or
// a live call, and checks that the document holds their resting values instead.
TEST_F(PresetsTest, SavedDocumentHoldsTheShowAsItRests)
{
    store.state.tbar = 0.6;
    store.state.overlays[0].phase = "in";
    store.state.overlays[1].phase = "out";
    store.state.inputs[0].fps = 50;
    store.state.inputs[0].interlaced = true;
    store.state.inputs[0].error = "No signal";
    store.state.inputs[0].gt = TitleState{};
    store.state.inputs[0].gt->animating = true;
    store.state.inputs[1].source.call = CallSource{};
    store.state.inputs[1].source.call->connected = true;
    // Taken after the values are set and compared after document() has run: the resting values
    // must go into a copy, or a save during a transition would disturb the show on air.
    const ProductionState inMemory = store.state;

    const Json doc = parseJson(Presets::document(store.state));
    const Json& state = doc["state"];
    EXPECT_EQ(state["tbar"], 0.0);
    // Both moving phases come to rest as "on", even "out", which was on its way off. An overlay
    // that was not moving keeps its "off".
    EXPECT_EQ(state["overlays"][0]["phase"], "on");
    EXPECT_EQ(state["overlays"][1]["phase"], "on");
    EXPECT_EQ(state["overlays"][2]["phase"], "off");
    EXPECT_EQ(state["inputs"][0]["fps"], 0.0);
    EXPECT_EQ(state["inputs"][0]["interlaced"], false);
    // The error is left out altogether, not written as an empty text.
    EXPECT_FALSE(state["inputs"][0].contains("error"));
    EXPECT_EQ(state["inputs"][0]["gt"]["animating"], false);
    EXPECT_EQ(state["inputs"][1]["source"]["call"]["connected"], false);
    EXPECT_EQ(store.state, inMemory) << "the show itself keeps its values";

    // With the second argument the mark is always a member, false as well as true, so a reader can
    // tell a saved show from a document that says nothing.
    EXPECT_EQ(parseJson(Presets::document(store.state, true))["unsaved"], true);
    EXPECT_EQ(parseJson(Presets::document(store.state, false))["unsaved"], false);
}

TEST(PresetDocument, VersionDecidesWhetherInterlacingIsKept)
{
    // Three whole numbers are needed, compared with 1.0.23. Two parts, four parts, an empty part
    // or a letter count as no version, and interlacing is dropped. 99999999999 is too large for 32
    // bits but still counts as newer; the last entry is too large for 64 bits and counts as no
    // version.
    const struct {
        std::string version;
        bool kept;
    } cases[] = {
        {"1.0.22", false}, {"1.0.23", true},  {"2.0.0", true},         {"1.0.39", true},
        {"1.0", false},    {"", false},       {"99999999999.0.0", true}, {"1.0.23.1", false},
        {"1.0.x", false},  {"1..23", false},  {"v1.0.23", false},      {"99999999999999999999999.0.0", false},
    };
    for (const auto& c : cases) {
        // The document says interlaced in every case, so a false can come from nothing but the
        // version.
        const ProductionState show = Presets::readDocument(showDocument(c.version, true));
        ASSERT_EQ(show.inputs.size(), 1u);
        EXPECT_EQ(show.inputs[0].interlaced, c.kept) << '"' << c.version << '"';
        EXPECT_EQ(show.inputs[0].fps, 0.0);
    }
    // A bare show: no header, so no version.
    const ProductionState bare =
        Presets::readDocument(R"({"inputs": [{"key": "k1", "interlaced": true}], "presetName": "Bare"})");
    EXPECT_EQ(bare.presetName, "Bare");
    // Without a version the show is treated like one from before 1.0.23, and its interlacing is
    // dropped.
    EXPECT_FALSE(bare.inputs[0].interlaced);
    // Without transitions: the default show's.
    EXPECT_EQ(bare.transitions, defaultProductionState().transitions);
    // The document gives the input no number; the first one gets 1, not 0.
    EXPECT_EQ(bare.inputs[0].number, 1);
}

// A page's address is its source's path; earlier builds' "AddInput" stored
// it in url, and those presets still open on the page. Given both, the page
// is the url, as every loader and the preset hold take an input's address.
TEST(PresetDocument, APageAddressInEitherFieldOpensAsThePath)
{
    // Four inputs, one for each case: the address in url, in path, in both with different values,
    // and a Stream, whose url has to stay where it is.
    const ProductionState show = Presets::readDocument(
        R"({"inputs": [)"
        R"({"key": "a", "type": "Browser", "source": {"url": "http://old/"}},)"
        R"({"key": "b", "type": "Browser", "source": {"path": "http://new/"}},)"
        R"({"key": "c", "type": "Browser", "source": {"path": "http://path/", "url": "http://url/"}},)"
        R"({"key": "d", "type": "Stream", "source": {"url": "srt://camera:9000"}}]})");
    ASSERT_EQ(show.inputs.size(), 4u);
    // An empty optional, not an empty text: once the address has moved to the path, url must be
    // unset.
    const std::optional<std::string> none;
    const std::pair<std::optional<std::string>, std::optional<std::string>> expected[] = {
        {"http://old/", none}, {"http://new/", none}, {"http://url/", none}, {none, "srt://camera:9000"}};
    for (size_t i = 0; i < show.inputs.size(); ++i) {
        EXPECT_EQ(show.inputs[i].source.path, expected[i].first) << show.inputs[i].key;
        EXPECT_EQ(show.inputs[i].source.url, expected[i].second) << show.inputs[i].key;
    }
}

// Runs unreadable files of different kinds through open() one after another on the same show.
// Nothing is reset between them, so a change made by any of them would show in the checks after
// the loop.
TEST_F(PresetsTest, BadFilesLeaveTheShowAlone)
{
    // Put into several of the files, so that an error text quoting its input is caught. Presets
    // carry stream keys, and an error may be shown or logged.
    const QString secret = "stream-key-0123456789";
    // The kinds differ in where reading stops. 6e4444 is well-formed JSON but beyond the largest
    // double, about 1.8e308. The bytes C0 AF sit inside a well-formed string but are not UTF-8.
    // Valid JSON of the wrong shape, such as 42 or a state that is a text, has a message of its
    // own.
    const struct {
        const char* file;
        // A null array is not the same as an empty one: the loop writes no file for null, while an
        // empty array would create an empty file.
        QByteArray content;  // null: no file
        std::string error;   // after "Unable to open <path>"
    } cases[] = {
        {"missing.kavr", QByteArray(), ""},
        {"text.kavr", "key=" + secret.toUtf8() + " not json", ": not valid JSON (at byte 1)"},
        {"array.kavr", "[1, 2, 3]", ": not a preset document"},
        {"number.kavr", "42", ": not a preset document"},
        {"state.kavr", R"({"format": "Kavren-preset", "state": ")" + secret.toUtf8() + R"("})",
         ": not a preset document"},
        {"truncated.kavr", R"({"format": "Kavren-preset", "state": {"presetName": ")" + secret.toUtf8(),
         ": not valid JSON (at byte "},
        // Once an exception of another type that escaped every caller.
        {"overflow.kavr", R"({"format": "Kavren-preset", "state": {"inputs": [{"frameDelay": 6e4444}]}})",
         ": not valid JSON (a number out of range)"},
        {"bytes.kavr",
         "{\"format\": \"Kavren-preset\", \"state\": {\"presetName\": \"" + secret.toUtf8() + "\xC0\xAF\"}}",
         ": a text of it is not UTF-8 (at byte "},
    };
    QSignalSpy loaded(&presets, &Presets::loaded);
    // With a recording running, an open that stopped things before it had read the file would
    // leave a StopRecording in the host's calls.
    store.state.outputsStatus.recording = true;
    store.state.unsaved = true;
    const ProductionState before = store.state;
    for (const auto& c : cases) {
        const QString path = folder + "/" + c.file;
        if (!c.content.isNull())
            test::writeBytes(path, c.content);
        const std::string error = test::errorOf([&] { presets.open(path, false); });
        // Compared as a beginning, so the two messages that end in "at byte " leave the position
        // open. For the missing file, whose extra text is empty, this checks no more than the
        // common start.
        EXPECT_TRUE(error.starts_with("Unable to open " + path.toStdString() + c.error)) << error;
        EXPECT_EQ(error.find(secret.toStdString()), std::string::npos) << "file contents in an error";
    }
    EXPECT_EQ(store.state, before);
    // Revision 0 means that the store was not patched at all, which is more than the equal show
    // proves: a patch that changed nothing would still count.
    EXPECT_EQ(store.revision(), 0u);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(host.calls.empty()) << "the recording was stopped for nothing";
    EXPECT_TRUE(store.settings.recentPresets.empty());
}

// Numbers the compositor turns into counts of frames are bounded when read:
// the largest double once opened "successfully" and crashed the next frame.
TEST_F(PresetsTest, FrameDelaysBeyondWhatIsKeptAreReadAsTheLongest)
{
    // Three delays, one for each side of the rule: the largest double is cut to 60, 12 lies within
    // the range and passes unchanged, and -3 is below 0 and is not raised.
    const QString path = folder + "/delays.kavr";
    test::writeBytes(path, R"({"format": "Kavren-preset", "version": "1.0.31", "state": {"inputs": [)"
                           R"({"key": "a", "type": "Colour", "frameDelay": 1.7976931348623157e308},)"
                           R"({"key": "b", "type": "Colour", "frameDelay": 12.0},)"
                           R"({"key": "c", "type": "Colour", "frameDelay": -3.0}]}})");
    presets.open(path, false);
    ASSERT_EQ(store.state.inputs.size(), 3u);
    EXPECT_EQ(store.state.inputs[0].frameDelay, 60.0);
    EXPECT_EQ(store.state.inputs[1].frameDelay, 12.0);
    EXPECT_EQ(store.state.inputs[2].frameDelay, -3.0);  // below 0 means none, kept as read
}

// The order matters to the engine: the recording ends and the old sources stop while the old show
// is still in the store, then the new show is installed, and sources and mix are set up from it.
TEST_F(PresetsTest, OpeningAsksTheEngineInOrder)
{
    // The name inside the document is "x", but the show takes its name from the file, which is why
    // "next" is expected further down.
    test::writeBytes(folder + "/next.kavr", R"({"format": "Kavren-preset", "state": {"presetName": "x"}})");
    QSignalSpy loaded(&presets, &Presets::loaded);
    // Writes the signal into the same list as the host's calls, so that its place after them can
    // be checked. A spy would count it without telling when it came.
    QObject::connect(&presets, &Presets::loaded, [&] { host.calls.push_back("loaded"); });
    store.state.outputsStatus.recording = true;
    // Three of these four window choices are carried from the old show into the new one. The
    // fourth, basic, is set to show that the others are not simply copied along with it.
    store.state.ui.audioMixerVisible = true;
    store.state.ui.replayVisible = true;
    store.state.ui.bottomTab = "Replay";
    store.state.ui.basic = true;
    const std::string old = store.state.presetName;

    presets.open(folder + "/next.kavr", false);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"StopRecording", "stopAllSources", "syncSources",
                                                     "applyMixConfig", "loaded"}));
    // One entry for each call to the host: StopRecording and stopAllSources see the old name,
    // syncSources and applyMixConfig the new one. The signal adds none, since it is recorded in
    // the calls alone.
    EXPECT_EQ(host.shows, (std::vector<std::string>{old, old, "next", "next"}))
        << "sources stop on the old show and start on the new one";
    // Installing a show is one change to the store, however much of it differs, so nobody watching
    // the revision sees a half-opened show.
    EXPECT_EQ(store.revision(), 1u);
    EXPECT_TRUE(store.state.ui.audioMixerVisible);
    EXPECT_TRUE(store.state.ui.replayVisible);
    EXPECT_EQ(store.state.ui.bottomTab, "Replay");
    EXPECT_FALSE(store.state.ui.basic) << "only three window choices carry over";
    EXPECT_FALSE(store.state.outputsStatus.recording);

    host.calls.clear();
    presets.open(folder + "/next.kavr", false);
    EXPECT_EQ(host.calls.front(), "stopAllSources") << "no recording to stop";
}

// Eleven paths go in, 0 to 10, and the oldest, 0, falls off at ten. Adding 5 again moves it to the
// front instead of adding a second entry, so 10 comes next, 1 stays last and nothing else is lost.
TEST_F(PresetsTest, RecentListKeepsTenDistinctNewestFirst)
{
    for (int i = 0; i < 11; ++i)
        presets.addRecent(QString("/shows/%1.kavr").arg(i));
    presets.addRecent("/shows/5.kavr");
    const std::vector<std::string>& recent = store.settings.recentPresets;
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent[0], "/shows/5.kavr");
    EXPECT_EQ(recent[1], "/shows/10.kavr");
    EXPECT_EQ(recent[9], "/shows/1.kavr");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "/shows/5.kavr"), 1);
}

TEST_F(PresetsTest, FailedSaveKeepsPathNameMarkAndRecentList)
{
    store.state.unsaved = true;
    store.state.presetPath = "/old/place.kavr";
    // The file is written as a temporary beside its target and then renamed. Without the folder
    // the first step fails already.
    const std::string path = (folder + "/missing/show.kavr").toStdString();
    EXPECT_EQ(test::errorOf([&] { presets.save(QString::fromStdString(path)); }),
              "Unable to save " + path + ": cannot create a temporary file beside " + path +
                  ": No such file or directory");
    // Here the temporary can be created and the rename is what fails, which gives the other
    // message.
    QDir().mkpath(folder + "/folder.kavr");  // a folder where the file would go
    const std::string onFolder = (folder + "/folder.kavr").toStdString();
    EXPECT_EQ(test::errorOf([&] { presets.save(QString::fromStdString(onFolder)); }),
              "Unable to save " + onFolder + ": cannot replace " + onFolder + ": Is a directory");
    // Name, path, mark and recent list change after the file is in place, so neither failure may
    // have touched them.
    EXPECT_TRUE(store.state.unsaved);
    EXPECT_EQ(store.state.presetPath, "/old/place.kavr");
    EXPECT_EQ(store.state.presetName, "Untitled");
    EXPECT_TRUE(store.settings.recentPresets.empty());
}

// A save killed between writing its temporary and renaming it leaves the
// temporary: the next save of that file removes it, and nothing else.
TEST_F(PresetsTest, ASaveRemovesTheTemporariesAnInterruptedSaveLeft)
{
    // A temporary is the target's full name, ".tmp-" and exactly six letters or digits. The names
    // to keep each miss by one point: five characters, a "!" among the six, another file's name,
    // more text after the six, or more text before the name.
    const QStringList stale = {"show.kavr.tmp-Ab12Cd", "show.kavr.tmp-000000"};
    const QStringList kept = {"show.kavr.tmp-Ab12C", "show.kavr.tmp-Ab12C!", "other.kavr.tmp-Ab12Cd",
                              "show.kavr.tmp-Ab12Cd.txt", "xshow.kavr.tmp-Ab12Cd"};
    for (const QString& name : stale + kept)
        test::writeBytes(folder + "/" + name, "partial");
    presets.save(folder + "/show.kavr");
    for (const QString& name : stale)
        EXPECT_FALSE(QFile::exists(folder + "/" + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(folder + "/" + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(folder + "/show.kavr"));
}

// Registers a format whose reader and writer record what they are given, then opens and saves
// through the usual calls. The suffix alone chooses the format.
TEST_F(PresetsTest, RegisteredFormatsOpenAndSaveByTheirSuffix)
{
    std::vector<std::string> written;
    bool writtenOnGui = true;
    std::vector<std::string> after;  // the writer's steps back on the GUI thread
    // Each entry holds functions that make the reader and the writer. The outer one can collect
    // what it needs on the GUI thread; the one it returns does the work and may run on another
    // thread.
    presetFormats().push_back(
        {"vmix", "vMix presets (*.vmix)",
         [] {
             return [](const QString& path) {
                 ProductionState show = defaultProductionState();
                 show.presetName = "imported " + path.toStdString();
                 return PresetFormatRead{.show = show};
             };
         },
         [&](SecretsWritten) {
             // Taken on the GUI thread: what the writer needs of the program.
             return [&, taken = store.state.presetName](const QString& path, const ProductionState& show) {
                 writtenOnGui = QThread::currentThread() == qApp->thread();
                 written.push_back(path.toStdString() + " " + show.presetName);
                 // The writer returns bytes and leaves the file to Presets, so a format gets the
                 // same replacing of files as a .kavr. The second member is run later, back on the
                 // GUI thread.
                 return PresetFormatWritten{
                     "the format's own bytes",
                     [&, taken] { after.push_back(taken + (QThread::currentThread() == qApp->thread() ? " on GUI" : "")); }};
             };
         }});
    // In capitals, because the suffix is matched whatever its case.
    const QString path = folder + "/Other.VMIX";
    presets.open(path, false);
    // The reader named the show "imported ..."; the file's name replaces that, as it does for the
    // program's own format.
    EXPECT_EQ(store.state.presetName, "Other");
    EXPECT_EQ(store.state.inputs.size(), 2u);
    // No path is given, so the show goes back to the file it was opened from, and in that file's
    // format.
    EXPECT_TRUE(call("SavePreset"));
    EXPECT_EQ(written, std::vector<std::string>{path.toStdString() + " Other"});
    EXPECT_FALSE(writtenOnGui) << "written beside the GUI thread";
    EXPECT_EQ(after, std::vector<std::string>{"Other on GUI"});
    EXPECT_EQ(test::fileBytes(path), "the format's own bytes") << "the format's bytes, in the preset's folder";
    // The last suffix decides, so ".vmix" in the middle of a name does not select the format.
    EXPECT_EQ(findPresetFormat("a.vmix.kavr"), nullptr);
    // The list outlives this test, and its functions hold references to the local variables above.
    // Left in place they would dangle and would also be found by later tests.
    presetFormats().clear();
}

// Reading happens beside the GUI thread, so several opens can be under way at once. Each request
// gets one answer, but a read that a later request has overtaken must not install its show.
TEST_F(PresetsTest, OpenBesideInstallsTheLastOneAskedFor)
{
    presets.save(folder + "/First.kavr");
    store.patch([](ProductionState& s) { s.inputs[0].title = "Second"; }, true);
    presets.save(folder + "/Second.kavr");
    std::vector<std::string> outcomes;
    // A null error means success; otherwise it is the text of the failure.
    const auto record = [&](const std::string* error, const PresetOpened&) {
        outcomes.push_back(error ? *error : std::string("opened"));
    };
    // All three are asked for before the event loop runs again, so the first two are already
    // overtaken when their answers arrive.
    presets.openBeside(folder + "/Second.kavr", false, record);
    presets.openBeside(folder + "/First.kavr", false, record);
    presets.openBeside(folder + "/none.kavr", false, record);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 3u, 10000);
    // Each answered; the last one asked for is the one that counts: the
    // earlier reads installed nothing, the failed one left the show alone.
    std::sort(outcomes.begin(), outcomes.end());
    // The answers may come in any order, hence the sorting. The paths differ from the file name
    // on, and capitals sort before small letters: First, Second, none.
    EXPECT_EQ(outcomes[0], "Unable to open " + (folder + "/First.kavr").toStdString() + ": another preset was opened meanwhile");
    EXPECT_EQ(outcomes[1], "Unable to open " + (folder + "/Second.kavr").toStdString() + ": another preset was opened meanwhile");
    EXPECT_EQ(outcomes[2], "Unable to open " + (folder + "/none.kavr").toStdString());
    EXPECT_EQ(store.state.inputs[0].title, "Second") << "nothing installed";

    outcomes.clear();
    // Asked for alone, the same file opens, so the refusal above was due to the later requests and
    // not to the file.
    presets.openBeside(folder + "/First.kavr", false, record);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1u, 10000);
    EXPECT_EQ(outcomes[0], "opened");
    EXPECT_EQ(store.state.presetName, "First");
}

// A save beside the GUI thread writes the show as it was when asked for: a
// change meanwhile keeps the unsaved mark, a show that replaced it meanwhile
// does not become the file's, and a failure comes back as its text.
TEST_F(PresetsTest, SavesBesideTheGuiThreadTakeTheShowAsItWasAskedFor)
{
    std::vector<std::string> outcomes;
    const auto record = [&](const std::string* error) { outcomes.push_back(error ? *error : "saved"); };
    store.patch([](ProductionState& s) { s.inputs[0].title = "Asked"; }, true);
    // The show is taken at this call. The patch on the next line comes before the save is
    // finished, yet "Later" must not reach the file.
    presets.saveBeside(folder + "/A.kavr", record);
    store.patch([](ProductionState& s) { s.inputs[0].title = "Later"; }, true);
    // Waits for the saves under way and delivers their answers, so the outcomes can be checked at
    // once without running the event loop.
    presets.finishSaves();
    ASSERT_EQ(outcomes, std::vector<std::string>{"saved"});
    EXPECT_NE(test::fileBytes(folder + "/A.kavr").indexOf("Asked"), -1);
    EXPECT_EQ(test::fileBytes(folder + "/A.kavr").indexOf("Later"), -1);
    EXPECT_EQ(store.state.presetName, "A");
    EXPECT_TRUE(store.state.unsaved) << "the later change is in no file";

    presets.saveBeside(folder + "/B.kavr", record);
    // Replaces the show while B is being saved. The file is still written and reported as saved,
    // but its name and path must not go to the new show, or the next save would overwrite B with
    // it.
    presets.newPreset();
    presets.saveBeside(folder + "/missing/C.kavr", record);
    presets.finishSaves();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[1], "saved");
    EXPECT_TRUE(outcomes[2].starts_with("Unable to save " + (folder + "/missing/C.kavr").toStdString() + ": "))
        << outcomes[2];
    EXPECT_TRUE(QFileInfo::exists(folder + "/B.kavr"));
    EXPECT_NE(store.state.presetName, "B") << "the new show is not the one in the file";
    // A alone is listed: B's show was replaced before its save finished, and C was never written.
    EXPECT_EQ(store.settings.recentPresets, std::vector<std::string>{(folder + "/A.kavr").toStdString()});

}

// Texts that are not UTF-8 in the show, whatever road brought them: every
// save writes the show with each such text repaired and names where it was;
// the file opens again.
TEST_F(PresetsTest, OneBadTextKeepsNoSaveFromWritingTheRest)
{
    // FF and FE occur nowhere in UTF-8, ED A0 80 encodes half of a surrogate pair, and 80 is a
    // continuation byte with nothing before it. They go into plain members and an array, so that
    // the repair has to reach nested texts too.
    store.patch(
        [](ProductionState& s) {
            s.inputs[0].title = "Cam \xFF\xFE";
            s.dynamic.value[0] = "\xED\xA0\x80 dynamic";
            s.presetName = "\x80";
        },
        true);
    // Has to exist before the saves, as it collects the lines they log.
    test::LoggedLines log;
    const QString path = folder + "/bad.kavr";
    presets.save(path);
    ASSERT_TRUE(presets.writeLast());
    // A repaired text is no failure: the callback gets null, and the place of the bad text goes to
    // the log instead.
    presets.saveBeside(folder + "/beside.kavr", [](const std::string* error) { EXPECT_EQ(error, nullptr); });
    presets.finishSaves();
    EXPECT_TRUE(log.text().contains("/state/inputs/0/title")) << log.text().toStdString();
    // The three ways to write a show: a plain save, the Last Preset and a save beside the GUI
    // thread.
    for (const QString& file : {path, Presets::lastPath(), folder + "/beside.kavr"}) {
        const Json doc = documentAt(file);
        // Each bad byte becomes one replacement character, EF BF BD in UTF-8: two for FF FE, and
        // three for ED A0 80 below.
        EXPECT_EQ(doc["state"]["inputs"][0]["title"], "Cam \xEF\xBF\xBD\xEF\xBF\xBD") << file.toStdString();
        EXPECT_EQ(doc["state"]["dynamic"]["value"][0], "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD dynamic");
    }
    presets.open(path, false);
    EXPECT_EQ(store.state.inputs[0].title, "Cam \xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(store.saveReports.failures().empty());
}

// A failed save stands in the store's reports, its reason with it, until
// the same document is written again.
TEST_F(PresetsTest, FailedSavesStandUntilTheirDocumentIsWritten)
{
    // Asks the store anew at each use, since the list changes from step to step.
    const auto failures = [this] { return store.saveReports.failures(); };
    const std::string missing = (folder + "/missing/show.kavr").toStdString();
    const std::string refused = "Unable to save " + missing + ": cannot create a temporary file beside " + missing +
                                ": No such file or directory";
    EXPECT_EQ(test::errorOf([&] { presets.save(QString::fromStdString(missing)); }), refused);
    QDir().mkpath(Presets::lastPath());  // a folder in its place: the write fails
    EXPECT_FALSE(presets.writeLast());
    // One entry for each kind of document that failed, here the preset and the Last Preset.
    ASSERT_EQ(failures().size(), 2u);
    EXPECT_EQ(failures()[0], (SaveFailure{SavedDocument::Preset, refused}));
    EXPECT_EQ(failures()[1].document, SavedDocument::LastPreset);
    EXPECT_TRUE(failures()[1].text.starts_with("Unable to save " + Presets::lastPath().toStdString() + ": "))
        << failures()[1].text;

    QDir(Presets::lastPath()).removeRecursively();
    store.patch([](ProductionState& s) { s.inputs[0].title = "Camera"; }, true);
    presets.writeLastInBackground();
    // The Last Preset is written in the background, so its entry disappears a little later. The
    // preset's entry stays, as no preset has been written yet.
    QTRY_COMPARE_WITH_TIMEOUT(failures().size(), std::size_t(1), 3000);
    // Fails for another path, and still there is one entry: the new reason takes the place of the
    // old, because entries belong to the kind of document and not to the file.
    presets.saveBeside(folder + "/missing/again.kavr", [](const std::string*) {});
    presets.finishSaves();
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_TRUE(failures()[0].text.starts_with("Unable to save " + (folder + "/missing/again.kavr").toStdString() + ": "))
        << failures()[0].text;
    // For the same reason a preset written to any other place clears the entry of the failed one.
    presets.saveBeside(folder + "/here.kavr", [](const std::string*) {});
    presets.finishSaves();
    EXPECT_TRUE(failures().empty());

    // A folder where the settings file belongs makes the write fail, the same trick as for the
    // Last Preset above.
    QDir().mkpath(Store::settingsPath());
    EXPECT_FALSE(store.save());
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_EQ(failures()[0].document, SavedDocument::Settings);
    QDir(Store::settingsPath()).removeRecursively();
    store.patchSettings([](AppSettings& s) { s.display.theme = "Blue"; });  // saved beside, after the delay
    QTRY_VERIFY_WITH_TIMEOUT(failures().empty(), 3000);
}

TEST_F(PresetsTest, PresetFunctions)
{
    presets.init(&functions);
    ASSERT_EQ(functions.functions().size(), 4u) << "the four are registered with the program's";
    EXPECT_EQ(functions.find("Cut"), nullptr);
    // Found in small letters, though it is called as "OpenPreset" below: names are matched without
    // regard to case.
    ASSERT_NE(functions.find("openpreset"), nullptr);
    EXPECT_EQ(functions.find("openpreset")->category, "Preset");

    QSignalSpy loaded(&presets, &Presets::loaded);
    // Without a path there is nothing to open. The call succeeds and leaves the show alone, as the
    // spy's 0 confirms.
    EXPECT_TRUE(call("OpenPreset"));
    EXPECT_TRUE(call("SavePreset")) << "never saved: nothing to do";
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(QDir(folder).isEmpty());

    const std::string last = Presets::lastPath().toStdString();
    try {
        call("LastPreset");
        ADD_FAILURE() << "LastPreset without last.kavr";
    } catch (const ApiError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to open " + last);
    }

    const std::string path = (folder + "/Show.KAVR").toStdString();
    EXPECT_TRUE(call("SavePreset", path));
    EXPECT_TRUE(call("OpenPreset", path));
    EXPECT_EQ(loaded.count(), 1);
    store.patch([](ProductionState& s) { s.inputs[0].title = "Changed"; }, true);
    // Opening made the path the show's own, so a save without a path goes there. The changed title
    // in the file proves that it was written again.
    EXPECT_TRUE(call("SavePreset")) << "back to the opened file";
    EXPECT_NE(test::fileBytes(QString::fromStdString(path)).indexOf("Changed"), -1);
    EXPECT_FALSE(store.state.unsaved);
}

// Callers of these functions choose the path, so the name is checked before the disk is touched,
// for reading as well as writing. The last suffix counts, which is why "show.kavr.txt" is refused.
TEST_F(PresetsTest, PresetFunctionsTouchOnlyPresetFiles)
{
    test::writeBytes(folder + "/notes.txt", "private notes");
    const struct {
        const char* function;
        QString path;
    } cases[] = {
        {"OpenPreset", folder + "/notes.txt"},
        {"OpenPreset", "/etc/passwd"},
        {"SavePreset", folder + "/notes.txt"},
        {"SavePreset", folder + "/.bashrc"},
        {"SavePreset", folder + "/show.kavr.txt"},
    };
    for (const auto& c : cases) {
        const std::string action = std::string(c.function) == "OpenPreset" ? "open" : "save";
        try {
            call(c.function, c.path.toStdString());
            ADD_FAILURE() << c.function << " " << c.path.toStdString();
        } catch (const ApiError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to " + action + " " + c.path.toStdString() +
                                                 ": not a preset file (.kavr, .kavrz)");
        }
    }
    EXPECT_EQ(test::fileBytes(folder + "/notes.txt"), "private notes");
    EXPECT_FALSE(QFileInfo::exists(folder + "/.bashrc"));
    EXPECT_TRUE(host.calls.empty());

    // Failures of an accepted name come back as the function's error.
    test::writeBytes(folder + "/broken.kavr", "secret-value");
    // This name is accepted and the content is not JSON, so the error comes from reading. It must
    // still not quote what the file holds.
    try {
        call("OpenPreset", (folder + "/broken.kavr").toStdString());
        ADD_FAILURE();
    } catch (const ApiError& e) {
        EXPECT_EQ(std::string(e.what()).find("secret-value"), std::string::npos) << e.what();
    }
}

// A save after last.kavr was written: the quit writes it again, so that
// the Last Preset reopens as the saved show, not as an unsaved one.
TEST_F(PresetsTest, LastPresetFollowsASave)
{
    store.patch([](ProductionState& show) { show.inputs[0].title = "Changed"; }, true);
    // Written while the show is unsaved and has no file of its own. The save below changes its
    // name, path and mark but not its content, and that must be enough for saveLastIfChanged() to
    // write again.
    ASSERT_TRUE(presets.writeLast());
    const QString saved = folder + "/Evening.kavr";
    presets.save(saved);
    presets.saveLastIfChanged();

    // Clears the name and path from the store, so that the values checked below must come from
    // last.kavr.
    presets.newPreset();
    presets.open(Presets::lastPath(), true);
    EXPECT_EQ(store.state.presetName, "Evening");
    EXPECT_EQ(store.state.presetPath, saved.toStdString());
    EXPECT_FALSE(store.state.unsaved);
    EXPECT_EQ(store.state.inputs[0].title, "Changed");
}

TEST_F(PresetsTest, LastPresetTakesItsNameFromTheFileItCameFrom)
{
    const QString named = folder + "/Evening.kavr";
    // The file just has to exist: its content is never taken, as the title "From last" shows
    // below.
    test::writeBytes(named, "{}");
    // Puts a last.kavr in place as an earlier run would have left it, with the path of the show's
    // own file and the unsaved mark inside the document.
    const auto writeLast = [&](const std::string& presetPath, bool unsaved) {
        ProductionState show = defaultProductionState();
        show.presetPath = presetPath;
        show.inputs[0].title = "From last";
        test::writeBytes(Presets::lastPath(), QByteArray::fromStdString(Presets::document(show, unsaved)));
    };

    writeLast(named.toStdString(), true);
    EXPECT_TRUE(call("LastPreset"));
    EXPECT_EQ(store.state.presetName, "Evening");
    EXPECT_EQ(store.state.presetPath, named.toStdString());
    EXPECT_TRUE(store.state.unsaved);
    EXPECT_EQ(store.state.inputs[0].title, "From last");
    EXPECT_TRUE(store.settings.recentPresets.empty()) << "the Last Preset is not a recent preset";

    // The file named in the document is gone, so the show gets no path and the name "Last Preset".
    // The mark is dropped as well, although the document says true.
    writeLast((folder + "/Deleted.kavr").toStdString(), true);
    presets.open(Presets::lastPath(), true);
    EXPECT_EQ(store.state.presetName, "Last Preset");
    EXPECT_FALSE(store.state.presetPath);
    EXPECT_FALSE(store.state.unsaved);
}

// A new preset is the default show except for the streaming profile, which comes from this
// machine's settings: the name of the first profile there.
TEST_F(PresetsTest, NewPresetIsTheDefaultShowWithTheMachineProfile)
{
    store.settings.streaming.profiles.resize(1);
    store.settings.streaming.profiles[0].name = "Church";
    store.state.presetPath = "/x.kavr";
    QSignalSpy loaded(&presets, &Presets::loaded);
    presets.newPreset();
    EXPECT_EQ(store.state.streamingProfile, "Church");
    EXPECT_FALSE(store.state.presetPath);
    EXPECT_EQ(store.state.presetName, "Untitled");
    EXPECT_EQ(store.state.inputs.size(), 2u);
    // Like opening, this replaces the show in one change and emits loaded once.
    EXPECT_EQ(store.revision(), 1u);
    EXPECT_EQ(loaded.count(), 1);
}

}  // namespace kvn
