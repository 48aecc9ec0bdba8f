// The store: coalesced change announcements, counters, the delayed settings
// save, input lookup, loading settings.json into the store.
#include "model/folders.h"
#include "model/input_defaults.h"
#include "model/production_defaults.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "settings_test_support.h"
#include "support/test_env.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/stat.h>

namespace kvn {

namespace {

// The inode of a file: a new one on every atomic rewrite.
ino_t inodeOf(const QString& path)
{
    // A failed stat, as for a missing file, gives 0. The word struct is needed because the type
    // and the function share the name stat.
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// Each test gets a fresh data folder, so no settings file of an earlier test is found. The
// override is process-wide state and is cleared afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { setDataFolderOverride(test::freshFolder("store-data")); }
    void TearDown() override { setDataFolderOverride({}); }
};

TEST_F(StoreTest, PatchesOfOneTurnAreAnnouncedOnceOnTheNext)
{
    Store store;
    QSignalSpy changed(&store, &Store::changed);
    // The serial is compared with its starting value, while the revision is expected to begin at 0
    // in a new store.
    const auto serial = store.serial();
    // Every patch raises the serial, but only structural ones raise the revision: i = 0, 3, 6 and
    // 9 make four.
    for (int i = 0; i < 10; ++i)
        store.patch([i](ProductionState& s) { s.tbar = i; }, /*structural*/ i % 3 == 0);
    EXPECT_EQ(changed.count(), 0) << "announced in the same turn";
    EXPECT_EQ(store.serial(), serial + 10);
    EXPECT_EQ(store.revision(), 4u);
    EXPECT_TRUE(store.state.unsaved);
    ASSERT_TRUE(changed.wait(1000));
    // One more round of events gives a second announcement, if one were queued, the chance to
    // arrive and be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(StoreTest, ValuePatchChangesNeitherRevisionNorMark)
{
    Store store;
    QSignalSpy changed(&store, &Store::changed);
    // A value patch is still announced; it only leaves the revision and the unsaved mark alone.
    store.patch([](ProductionState& s) { s.transitionProgress = 0.5; }, false);
    EXPECT_EQ(store.revision(), 0u);
    EXPECT_FALSE(store.state.unsaved);
    EXPECT_TRUE(changed.wait(1000));
}

TEST_F(StoreTest, RunStatePatchIsNeitherCountedNorAnnounced)
{
    Store store;
    QSignalSpy changed(&store, &Store::changed);
    const auto serial = store.serial();
    store.patchRunState([](ProductionState& s) {
        s.transitionProgress = 0.5;
        s.inputs.at(0).audio.volume = 40;  // a saved value moved by a timed change
    });
    EXPECT_EQ(store.state.transitionProgress, 0.5);
    EXPECT_EQ(store.state.inputs[0].audio.volume, 40);
    EXPECT_EQ(store.revision(), 0u);
    EXPECT_EQ(store.serial(), serial);
    EXPECT_FALSE(store.state.unsaved);
    // Running the event loop matters here: announcements come on a later turn, so a count taken at
    // once would be 0 in any case.
    QTest::qWait(20);
    EXPECT_EQ(changed.count(), 0) << "the tick announces its changes with touch";
}

TEST_F(StoreTest, ListenerPatchIsAnnouncedOnTheFollowingTurn)
{
    Store store;
    QSignalSpy changed(&store, &Store::changed);
    int calls = 0;
    QObject::connect(&store, &Store::changed, &store, [&] {
        // Only the first call patches; patching on each call would announce changes without end.
        if (++calls == 1)
            store.patch([](ProductionState& s) { s.tbar = 1; }, false);
    });
    store.touch();
    ASSERT_TRUE(changed.wait(1000));
    // The patch made inside the listener is not merged into the announcement being delivered. It
    // needs a turn of its own, and the last wait shows that no third one follows.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(changed.wait(1000));
    QTest::qWait(20);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(StoreTest, FailedPatchLeavesCountersAndSignals)
{
    Store store;
    QSignalSpy changed(&store, &Store::changed);
    const auto serial = store.serial();
    // The exception passes through to the caller, and the counters and the mark stay as they were.
    // Both functions throw before they change anything, so nothing is shown here about undoing a
    // half-made change.
    EXPECT_THROW(store.patch([](ProductionState&) { throw std::runtime_error("no"); }, true), std::runtime_error);
    EXPECT_THROW(store.patchSettings([](AppSettings&) { throw std::runtime_error("no"); }), std::runtime_error);
    EXPECT_EQ(store.serial(), serial);
    EXPECT_EQ(store.revision(), 0u);
    EXPECT_FALSE(store.state.unsaved);
    QTest::qWait(20);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(Store::settingsPath()));
}

TEST_F(StoreTest, SettingsPatchesOfABurstAreSavedOnce)
{
    Store store;
    store.setSettingsSaveDelay(60);
    QSignalSpy changed(&store, &Store::changed);
    QSignalSpy settingsChanged(&store, &Store::settingsChanged);
    const auto serial = store.serial();
    for (int i = 0; i < 3; ++i)
        store.patchSettings([i](AppSettings& s) { s.ffmpegPath = "/opt/ffmpeg" + std::to_string(i); });
    EXPECT_EQ(settingsChanged.count(), 3) << "emitted inside each patch";
    // Each settings patch raises the serial by two, so three patches give six.
    EXPECT_EQ(store.serial(), serial + 6);
    const QString path = Store::settingsPath();
    EXPECT_FALSE(QFileInfo::exists(path));

    ASSERT_TRUE(changed.wait(1000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 2000);
    // The inode tells whether the file was written again even when its content is the same. The
    // wait of 200 ms is more than three times the save delay of 60 ms.
    const ino_t written = inodeOf(path);
    QTest::qWait(200);
    EXPECT_EQ(inodeOf(path), written) << "written a second time";
    EXPECT_EQ(changed.count(), 1);
    // Only the owner may read or write the file.
    EXPECT_EQ(test::fileMode(path), 0600);
    AppSettings reread;
    readSettingsFile(path, test::kDocuments, reread);
    EXPECT_EQ(reread.ffmpegPath, "/opt/ffmpeg2") << "the save writes the latest settings";
}

TEST_F(StoreTest, SettingsSaveIsNotPostponedByLaterPatches)
{
    Store store;
    store.setSettingsSaveDelay(150);
    const QString path = Store::settingsPath();
    // Patches every 20 ms for far longer than the delay: a timer restarted by
    // each patch would write nothing before the burst ends.
    bool writtenDuringBurst = false;
    // The burst can last 800 ms against a delay of 150 ms, and it ends as soon as the file is
    // there. The wait inside the loop runs the event loop, without which no timer could fire.
    for (int i = 0; i < 40 && !writtenDuringBurst; ++i) {
        store.patchSettings([i](AppSettings& s) { s.vst.folders = {std::to_string(i)}; });
        QTest::qWait(20);
        writtenDuringBurst = QFileInfo::exists(path);
    }
    EXPECT_TRUE(writtenDuringBurst);
}

TEST_F(StoreTest, DefaultSaveDelayAndNoSaveOnDestruction)
{
    {
        // The inner scope destroys the store while its save is still pending. The destructor does
        // not write, so a patch made just before is lost from the file.
        Store store;
        store.patchSettings([](AppSettings& s) { s.showAdvanced = true; });
    }
    QTest::qWait(50);
    EXPECT_FALSE(QFileInfo::exists(Store::settingsPath()));
}

TEST_F(StoreTest, FindInput)
{
    Store store;
    store.state.inputs = {makeInputState("Camera", 1, "Camera 10"), makeInputState("Camera", 2, "Camera 1"),
                          makeInputState("Video", 3, "1234567"), makeInputState("Video", 4, "Intro")};
    // A fixed key: a random one may begin with eight digits, which reads as a number.
    store.state.inputs[0].key = "c0ffee00-1234-4abc-8def-0123456789ab";
    store.state.inputs[3].title = store.state.inputs[0].key;  // a title equal to another input's key
    const std::string key1 = store.state.inputs[0].key;

    // The cases fix the order of the lookup. Blanks are trimmed first; a text of digits only is a
    // number or nothing, so "1234567" does not find input 3 by its title. Then come the key, the
    // whole title without regard to case, and last the first title that begins with the text.
    const struct {
        std::string reference;
        int number;  // 0: nothing found
    } cases[] = {
        {" 2\t", 2},
        {"0002", 2},
        {"007", 0},
        {"1234567", 0},  // more than six digits is no number, never a title
        {"", 0},
        {" \t ", 0},
        {"camera 1", 2},  // the exact match beats the earlier prefix match
        {"CAMERA 1", 2},
        {"cam", 1},  // the first prefix match
        {key1, 1},   // the key beats the title of input 4
        {key1.substr(0, 8), 4},  // no key is a prefix match; input 4's title is
        {"intro", 0},  // input 4's title is now the key of input 1
        {"Camera 10 ", 1},
    };
    for (const auto& c : cases) {
        // Input numbers start at 1, so 0 can stand for a null result.
        const InputState* found = store.findInput(c.reference);
        EXPECT_EQ(found ? found->number : 0, c.number) << '"' << c.reference << '"';
    }

    // Unlike findInput, this takes a key only: a title that findInput accepts gives -1.
    EXPECT_EQ(store.inputIndex(key1), 0);
    EXPECT_EQ(store.inputIndex("CAMERA 1"), -1);
    // The pointer leads into the store's own list, not to a copy. It therefore names a place in
    // the list: after the swap below, the same place holds another input.
    EXPECT_EQ(store.inputByKey(store.state.inputs[2].key), &store.state.inputs[2]);
    EXPECT_EQ(store.inputByKey(""), nullptr);

    std::swap(store.state.inputs[0], store.state.inputs[3]);
    // Swapping moves the inputs with their old numbers. Renumbering sets them from the positions
    // again, so "4" now finds the input that was first.
    store.renumberInputs();
    EXPECT_EQ(store.state.inputs[0].number, 1);
    EXPECT_EQ(store.state.inputs[3].number, 4);
    EXPECT_EQ(store.findInput("4")->key, key1);
}

TEST_F(StoreTest, LoadAppliesTheSelectedStreamingProfile)
{
    Store store;
    // The selected profile 7 lies beyond the list of three, so the last one, "Three", is applied.
    // Its two destinations are kept in order and filled up to five.
    test::writeBytes(Store::settingsPath(), R"({"streaming": {"selectedProfile": 7, "profiles": [
        {"name": "One"}, {"name": "Two"},
        {"name": "Three", "destinations": [{"destination": "Twitch", "key": "k3"}, {"destination": "YouTube Live"}]}]}})");
    EXPECT_EQ(store.load(), SettingsRead::Loaded);
    EXPECT_EQ(store.settings.streaming.profiles.size(), 3u);
    EXPECT_EQ(store.state.streamingProfile, "Three");
    ASSERT_EQ(store.state.streamingDestinations.size(), 5u);
    EXPECT_EQ(store.state.streamingDestinations[0].destination, "Twitch");
    EXPECT_EQ(store.state.streamingDestinations[0].key, "k3");
    EXPECT_EQ(store.state.streamingDestinations[1].destination, "YouTube Live");
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(store.state.streamingDestinations[i].destination, "None");
        EXPECT_TRUE(store.state.streamingDestinations[i].useStream1Quality);
    }
}

TEST_F(StoreTest, LoadWithoutFileKeepsDefaults)
{
    Store store;
    EXPECT_EQ(store.load(), SettingsRead::Missing);
    AppSettings expected = defaultSettings(documentsFolder().toStdString());
    // The expected defaults are normalized too, since the store holds repaired settings after a
    // load, even when there was no file to read.
    expected.normalize(documentsFolder().toStdString());
    EXPECT_TRUE(store.settings == expected);
    EXPECT_FALSE(QFileInfo::exists(Store::settingsPath())) << "loading writes nothing";
}

// A start from no usable settings holds the servers, and says so; setting
// the web settings again lets them go, any other change keeps them held.
TEST_F(StoreTest, ServersHeldByAnUnusableFileComeBackWithTheWebSettings)
{
    Store store;
    // The text breaks off in the middle of the object. The file exists but cannot be parsed, which
    // gives Failed and not Missing.
    test::writeBytes(Store::settingsPath(), "{\"web\": ");
    EXPECT_EQ(store.load(), SettingsRead::Failed);
    EXPECT_TRUE(store.settingsNotice().contains("servers off"));
    EXPECT_TRUE(serversHeld(store.settings));
    store.patchSettings([](AppSettings& s) { s.display.theme = "Blue"; });
    EXPECT_TRUE(serversHeld(store.settings));
    store.patchSettings([](AppSettings& s) { s.web.enabled = true; });
    EXPECT_FALSE(serversHeld(store.settings));
}

TEST(ApplySettings, ChoosesAProfileWithinTheList)
{
    AppSettings settings;
    settings.streaming.profiles.resize(3);
    for (int i = 0; i < 3; ++i)
        settings.streaming.profiles[size_t(i)].name = "P" + std::to_string(i);
    settings.streaming.profiles[0].destinations = {defaultDestination(true)};
    settings.streaming.profiles[0].destinations[0].url = "rtmp://first";

    // The selection is limited to the list: with three profiles, 7 becomes index 2 and -1 becomes
    // index 0. Only the first profile has a destination, yet the show has five in each case.
    const struct {
        int selected;
        std::string profile;
    } cases[] = {{7, "P2"}, {-1, "P0"}, {1, "P1"}};
    for (const auto& c : cases) {
        ProductionState show = defaultProductionState();
        settings.streaming.selectedProfile = c.selected;
        show.applySettings(settings);
        EXPECT_EQ(show.streamingProfile, c.profile) << c.selected;
        EXPECT_EQ(show.streamingDestinations.size(), 5u);
    }

    ProductionState show = defaultProductionState();
    // The changed address marks the entry, so a list rebuilt from defaults would be noticed.
    show.streamingDestinations[0].url = "rtmp://kept";
    show.applySettings(AppSettings{});  // no profiles: nothing happens
    EXPECT_EQ(show.streamingDestinations[0].url, "rtmp://kept");
    EXPECT_EQ(show.streamingProfile, "Default");
}

TEST_F(StoreTest, SettingsExtMemberIsPatchedIn)
{
    Store store;
    // The member starts as an array, which cannot hold named members. The first call replaces it
    // with an object, and the second adds its name beside the first one.
    store.settings.ext = JsonValue(Json::array({1, 2}));
    QSignalSpy settingsChanged(&store, &Store::settingsChanged);
    setSettingsExt(store, "monitors", Json{{"centreMeter", "Off"}});
    setSettingsExt(store, "decklink", Json{{"latency", "Low"}});
    EXPECT_EQ(settingsChanged.count(), 2);
    EXPECT_EQ(store.settings.ext.get(),
              (Json{{"monitors", {{"centreMeter", "Off"}}}, {"decklink", {{"latency", "Low"}}}}));
    EXPECT_EQ(settingsExt(store, "decklink"), (Json{{"latency", "Low"}}));
    // Reading a name that is not there gives a null value and does not throw.
    EXPECT_TRUE(settingsExt(store, "absent").is_null());
}

}  // namespace kvn
