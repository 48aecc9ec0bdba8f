// The SDI settings: the record's JSON, the live record's changes through
// applySettings, and its rebuild on every settings change.
#include "sdi_fixture.h"
#include "devices/sdi/data/settings_store.h"
#include "model/settings_ext.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi::test {
namespace {

using Settings = SdiData;

// SetUp has put the record back to its defaults. The whole object is compared, so a setting that
// is added, renamed or given another default fails here until this list follows.
TEST_F(Settings, AFreshRecordWritesAllTwentyFiveDefaults)
{
    const Json j = settingsJson();
    EXPECT_EQ(j.size(), 25u);
    EXPECT_EQ(j, Json::parse(R"({"tcMode": "Time of Day", "tcInput": "", "tcStart": "00:00:00:00", "userBits": "Off",
        "dropFrame": true, "recordTrigger": true, "recordingTimecode": true, "passAnc": true, "passCamera": false,
        "cea608": true, "teletext": false, "teletextPage": 888, "afd": "Off", "afdWide": true, "hdr": "Off",
        "maxCll": 1000.0, "maxFall": 400.0, "maxLum": 1000.0, "minLum": 0.0001, "tally": true, "cameraControl": true,
        "tenBit": true, "tileCamRec": true, "tileCamRecBlink": false, "tileTimecode": true})"));
}

TEST_F(Settings, ReadingKeepsWhatIsAbsentOrOfAnotherTypeAndClampsThePage)
{
    struct Case {
        const char* stored;
        int page;
        std::string tcMode;
        bool tally;
    };
    // The page is held to 100-899, so 50 becomes 100 and 1000 becomes 899. 1e300 also ends at 899,
    // which needs the limit applied before the number is made an int. A member of another type is
    // passed over by itself, and a document that is no object changes nothing.
    const Case cases[] = {
        {R"({"teletextPage": 50})", 100, "Time of Day", true},
        {R"({"teletextPage": 1000})", 899, "Time of Day", true},
        {R"({"teletextPage": 899, "tcMode": "Free Run"})", 899, "Free Run", true},
        {R"({"teletextPage": "777", "tcMode": 3, "tally": "no"})", 888, "Time of Day", true},
        {R"({"tally": false, "teletextPage": 1e300})", 899, "Time of Day", false},
        {R"([{"teletextPage": 200}])", 888, "Time of Day", true},
        {R"("sdi")", 888, "Time of Day", true},
    };
    for (const Case& c : cases) {
        // A new record for each case, so that a member left out shows its default and not the
        // value of the case before.
        SdiSettings s;
        readSettings(Json::parse(c.stored), s);
        EXPECT_EQ(s.teletextPage, c.page) << c.stored;
        EXPECT_EQ(s.tcMode, c.tcMode) << c.stored;
        EXPECT_EQ(s.tally, c.tally) << c.stored;
    }
}

class SettingsStore : public SdiData {
protected:
    Store store;
    // Replaces the whole stored "decklink" value. The tests then call reloadSettings or
    // loadStoredSettings to bring the live record into line with it.
    void setDeckLink(const char* json) { setSettingsExt(store, "decklink", Json::parse(json)); }
};

TEST_F(SettingsStore, APatchChangesItsKeysAloneAndKeepsTheOtherDeckLinkMembers)
{
    setDeckLink(R"({"genlock": 3, "sdi": {"tcMode": "Free Run", "userBits": "1A2B"}})");
    reloadSettings(store);
    // The patch is laid over the live record, and the full record is then stored under "sdi". The
    // stored object thus gains the settings it lacked, while genlock beside it must survive.
    applySettings(store, Json::parse(R"({"afd": "9"})"));
    const SdiSettings s = settingsCopy();
    EXPECT_EQ(s.afd, "9");
    EXPECT_EQ(s.tcMode, "Free Run");
    EXPECT_EQ(s.userBits, "1A2B");
    const Json stored = settingsExt(store, "decklink");
    EXPECT_EQ(stored["genlock"], 3);
    EXPECT_EQ(stored["sdi"], writeSettings(s));
}

// A reload starts from the defaults, not from the live record as a patch does. Page 300 must
// therefore go back to 888 once the stored object no longer names it.
TEST_F(SettingsStore, ReloadTakesDefaultsForKeysTheStoredObjectLeavesOut)
{
    applySettings(store, Json::parse(R"({"tcMode": "Free Run", "afd": "9", "teletextPage": 300})"));
    setDeckLink(R"({"sdi": {"afd": "10"}})");  // an import: only afd stored
    reloadSettings(store);
    const SdiSettings s = settingsCopy();
    EXPECT_EQ(s.afd, "10");
    EXPECT_EQ(s.tcMode, "Time of Day");
    EXPECT_EQ(s.teletextPage, 888);
    setDeckLink(R"({"sdi": {}})");
    reloadSettings(store);
    EXPECT_EQ(settingsJson(), writeSettings(SdiSettings{}));
}

// A "decklink" value without an "sdi" member, or one that is no object, says nothing about these
// settings, so the live Record Run has to stay. Falling back to the defaults here would lose the
// mode.
TEST_F(SettingsStore, WithoutAnSdiMemberAReloadChangesNothing)
{
    applySettings(store, Json::parse(R"({"tcMode": "Record Run"})"));
    for (const char* deckLink : {R"({"genlock": 1})", R"([1, 2])", R"("sdi")"}) {
        setDeckLink(deckLink);
        reloadSettings(store);
        EXPECT_EQ(settingsCopy().tcMode, "Record Run") << deckLink;
    }
    setDeckLink(R"({"sdi": [1]})");  // a stored "sdi" of another type: the defaults
    reloadSettings(store);
    EXPECT_EQ(settingsCopy().tcMode, "Time of Day");
}

// Settings that the stored object does not name, such as userBits, come from the defaults.
TEST_F(SettingsStore, TheStoredObjectIsReadAtTheStartOverTheDefaults)
{
    setDeckLink(R"({"sdi": {"tcMode": "Free Run", "tcStart": "10:00:00:00"}})");
    loadStoredSettings(store);
    EXPECT_EQ(settingsCopy().tcStart, "10:00:00:00");
    EXPECT_EQ(settingsCopy().userBits, "Off");
}

// A jam restarts the count, so a change to another setting must not cause one. The total goes 0
// for userBits, 1 for a new start, still 1 for the same start again, and 2 when the reload changes
// the mode but not the start.
TEST_F(SettingsStore, OnlyAChangedModeOrStartReJamsTheClock)
{
    applySettings(store, Json::parse(R"({"userBits": "Date"})"));
    EXPECT_EQ(jamCount(), 0u);
    applySettings(store, Json::parse(R"({"tcStart": "01:00:00:00"})"));
    EXPECT_EQ(jamCount(), 1u);
    applySettings(store, Json::parse(R"({"tcStart": "01:00:00:00"})"));
    EXPECT_EQ(jamCount(), 1u);
    setDeckLink(R"({"sdi": {"tcMode": "Free Run", "tcStart": "01:00:00:00"}})");
    reloadSettings(store);
    EXPECT_EQ(jamCount(), 2u);
}

TEST_F(SettingsStore, RunningOutputsTakeTheNewTeletextPage)
{
    {
        // Held only while the records are made, because applySettings reaches them itself. Indices
        // 0 and 2 leave a gap, so the update has to go by the records present.
        const std::lock_guard lock(outputsMutex);
        outputRecord(0);
        outputRecord(2);
    }
    applySettings(store, Json::parse(R"({"teletextPage": 50})"));
    const std::lock_guard lock(outputsMutex);
    // Outputs get the page after it has been limited, 100, not the 50 of the patch.
    EXPECT_EQ(outputs.at(0).teletextEncoder.page, 100);
    EXPECT_EQ(outputs.at(2).teletextEncoder.page, 100);
}

}  // namespace
}  // namespace kvn::sdi::test
