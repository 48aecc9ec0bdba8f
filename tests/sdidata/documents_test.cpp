// What the show reads of the SDI records: the per-input document's packet
// table, captions, badge options and card; the CAM REC and timecode badges
// of the input cards; the "SDI Data" data source.
#include "sdi_fixture.h"
#include "devices/sdi/data/data_source_feed.h"
#include "devices/sdi/data/sdi_documents.h"
#include "devices/sdi/data/tile_badges.h"
#include "devices/sdi/output_packets.h"
#include "model/data_source.h"
#include "model/preset_ext.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi::test {
namespace {

using SdiDocuments = SdiShow;

// The packets go in as 6101, 4107, 4105 and must come out as 4105, 4107, 6101, so the table
// follows the id (DID, then SDID) and not the order of arrival. Each id is those two bytes in hex.
TEST_F(SdiDocuments, PacketKindsInDidSdidOrderWithTheirRates)
{
    addInput("K", "DeckLink");
    ingest("K", {rp188(1, 0, 0, 0)}, {packet(0x61, 0x01, buildCdp({}, 3, 0, nullptr), 9),
                                      packet(0x41, 0x07, {0x08, 0xFF, 0xFF}), packet(0x41, 0x05, buildAfd(9, 1, 0, 0, 0))});
    nowMs += 1000;
    ingest("K", {rp188(1, 0, 0, 1)}, {packet(0x41, 0x05, buildAfd(9, 1, 0, 0, 0), 11)});
    Json doc = inputJson(store, "K");
    ASSERT_EQ(doc["anc"].size(), 3u);
    EXPECT_EQ(doc["anc"][0]["id"], "4105");
    EXPECT_EQ(doc["anc"][1]["id"], "4107");
    EXPECT_EQ(doc["anc"][2]["id"], "6101");
    const Json& afd = doc["anc"][0];
    EXPECT_EQ(afd["count"], 2);
    EXPECT_EQ(afd["lines"], Json::parse("[9, 11]"));
    EXPECT_EQ(afd["length"], 8);
    // The first byte holds the AFD code shifted up by three bits plus the aspect flag at bit 2: 9
    // * 8 + 4 = 76 = 0x4C.
    EXPECT_EQ(afd["bytes"], "4C 00 00 00 00 00 00 00");
    EXPECT_FALSE(afd["text"].get<std::string>().empty());
    EXPECT_EQ(afd["info"]["text"], afd["text"]);
    // The two packets came 1000 ms apart, and the second came just now: both count, which makes
    // 2.0 a second.
    EXPECT_DOUBLE_EQ(afd["perSecond"].get<double>(), 2.0);
    // Two seconds later the rate reads 0 but the count stays.
    nowMs += 2000;
    doc = inputJson(store, "K");
    EXPECT_EQ(doc["anc"][0]["perSecond"], 0.0);
    EXPECT_EQ(doc["anc"][0]["count"], 2);
    // The age runs from the latest packet of the kind, not from the first: the AFD last came 2000
    // ms ago, at the second frame.
    EXPECT_DOUBLE_EQ(doc["anc"][0]["ageMs"].get<double>(), 2000);
}

// The input's own parameters decide two things here: which sign counts as recording, and which
// tile badges are offered. Options that are not given show their defaults, camRec on and
// camRecBlink off.
TEST_F(SdiDocuments, CaptionsAndBadgeOptions)
{
    addInput("K", "DeckLink", {{"sdiCamRecFrom", "Timecode"}, {"sdiTileTimecode", false}});
    ingest("K", {rp188(1, 0, 0, 0, true)});
    Json doc = inputJson(store, "K");
    // All the channel keys are present even though no caption packet ever came, so a reader of the
    // document can look them up without testing for them first.
    EXPECT_EQ(doc["captions"], Json::parse(R"({"CC1": "", "CC2": "", "CC3": "", "CC4": "", "S1": "", "S2": "",
        "S3": "", "S4": "", "S5": "", "S6": "", "active": [], "teletext": "", "teletextPage": 0, "teletextPages": []})"));
    EXPECT_EQ(doc["camRecFrom"], "Timecode");
    EXPECT_EQ(doc["tile"], Json::parse(R"({"camRec": true, "camRecBlink": false, "timecode": false})"));
    EXPECT_EQ(doc["camRecording"], true);  // the timecode just started
    nowMs += 600;                          // and has not moved since
    ingest("K", {rp188(1, 0, 0, 0, true)});
    // The second frame repeats the same timecode with the recording flag still set. The answer is
    // false all the same, because "Timecode" looks at whether the value moves, and 600 ms without
    // a change is beyond the 500 ms limit.
    EXPECT_EQ(inputJson(store, "K")["camRecording"], false);
}

// dump() throws on strings that are not valid UTF-8, so one bad byte in a signal would cost the
// whole document. The bytes go straight into the record here, and inputJson and statusJson must
// both replace them with U+FFFD.
TEST_F(SdiDocuments, TextsFromTheSignalAreMadeValid)
{
    addInput("K", "DeckLink");
    ingest("K", {rp188(1, 0, 0, 0)});
    {
        // The record is changed under its mutex, and the block ends before inputJson runs, so the
        // lock is not held while the document is built.
        const std::lock_guard lock(inputsMutex);
        InputRecord& r = inputRecord("K");
        r.scte104Events.push_back(JsonValue(Json{{"at", nowMs}, {"text", "bad \xC3("}, {"info", {{"\xFF", 1}}}}));
        r.packets[0x4444].decoded = JsonValue(Json{{"text", std::string("\xE2\x82")}});
        r.tally = JsonValue(Json{{"text", "\xF8"}});
    }
    const Json doc = inputJson(store, "K");
    EXPECT_NO_THROW(doc.dump());
    // 0xC3 opens a two-byte sequence, but "(" cannot continue it. Only the stray byte is replaced,
    // and the bracket after it stays.
    EXPECT_EQ(doc["scte104"][0]["text"], "bad \xEF\xBF\xBD(");
    // Object keys need the same treatment as values, since dump() checks them too.
    EXPECT_EQ(doc["scte104"][0]["info"].begin().key(), "\xEF\xBF\xBD");
    // E2 82 is a three-byte sequence cut short. The two bytes together become a single replacement
    // character.
    EXPECT_EQ(doc["anc"][0]["text"], "\xEF\xBF\xBD");
    EXPECT_NO_THROW(statusJson(store, 25).dump());
}

// The "card" member exists only while a hook is set, and the hook is given the output's index, 2
// here. Without the hook the key is absent rather than null, so contains() is the right question.
TEST_F(SdiDocuments, TheCardOfAnOutputOnlyWithTheHook)
{
    {
        const std::lock_guard lock(outputsMutex);
        outputRecord(2);
    }
    Json status = statusJson(store, 25);
    ASSERT_EQ(status["outputs"].size(), 1u);
    EXPECT_FALSE(status["outputs"][0].contains("card"));
    EXPECT_EQ(status["outputs"][0]["caps"], Json::object());
    setOutputCardHook([](int index) { return Json{{"index", index}}; });
    status = statusJson(store, 25);
    // The hook outlives the test body, so it is cleared before the last check: a failure there
    // cannot leave it set for later tests.
    setOutputCardHook({});
    EXPECT_EQ(status["outputs"][0]["card"], Json::parse(R"({"index": 2})"));
}

class CardBadges : public SdiShow {
protected:
    // Turns the bool and out parameter of tileBadges into an optional, so that a tile without
    // badges reads as an empty value and not as a default TileBadges.
    std::optional<TileBadges> badges(const std::string& key)
    {
        TileBadges out;
        return tileBadges(store, key, out) ? std::optional(out) : std::nullopt;
    }
};

TEST_F(CardBadges, RedWhileTheCameraRecordsGreyOtherwise)
{
    addInput("K", "DeckLink");
    EXPECT_FALSE(badges("K"));  // no signal yet
    ingest("K", {rp188(10, 0, 0, 0, true)});
    std::optional<TileBadges> b = badges("K");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->camRec);
    EXPECT_TRUE(b->recording);
    EXPECT_FALSE(b->blink);
    EXPECT_EQ(b->timecode, "10:00:00:00");
    nowMs += 400;
    ingest("K", {rp188(10, 0, 0, 10)});
    b = badges("K");
    ASSERT_TRUE(b);
    // The flag was last set 400 ms ago and the newest frame lacks it, so the badge turns grey. The
    // timecode goes on with that frame.
    EXPECT_FALSE(b->recording);
    EXPECT_EQ(b->timecode, "10:00:00:10");
}

TEST_F(CardBadges, OptionsOfTheSettingsAndTheInput)
{
    // shown is what tileBadges returns: it is false only when both badges are off, as in the first
    // and third rows. A badge can be turned off by the settings or by the input's sdiTile members,
    // and blinking can be turned on by either.
    const struct {
        const char* settings;
        Json params;
        bool shown;
        bool camRec;
        bool timecode;
        bool blink;
    } cases[] = {
        {R"({"tileCamRec": false, "tileTimecode": false})", nullptr, false, false, false, false},
        {"{}", {{"sdiTileTimecode", false}}, true, true, false, false},
        {"{}", {{"sdiTileTimecode", false}, {"sdiTileCamRec", false}}, false, false, false, false},
        {R"({"tileCamRec": false})", nullptr, true, false, true, false},
        {"{}", {{"sdiTileCamRecBlink", true}}, true, true, true, true},
        {R"({"tileCamRecBlink": true})", nullptr, true, true, true, true},
        // Members of another type count as their defaults.
        {"{}", {{"sdiTileCamRec", "yes"}, {"sdiCamRecFrom", 3}, {"sdiTileTimecode", nullptr}}, true, true, true, false},
        {"{}", "not an object", true, true, true, false},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh start because setSettings changes only the members it is given.
        // Without this, the fourth row's tileCamRec false would still hold in the fifth, whose
        // settings are "{}".
        SetUp();
        setSettings(c.settings);
        addInput("K", "DeckLink", c.params);
        ingest("K", {rp188(10, 0, 0, 0)});
        const std::optional<TileBadges> b = badges("K");
        ASSERT_EQ(b.has_value(), c.shown) << c.settings << " " << c.params.dump();
        // Rows without badges end here; b is empty and must not be dereferenced below.
        if (!b)
            continue;
        EXPECT_EQ(b->camRec, c.camRec) << c.params.dump();
        EXPECT_EQ(!b->timecode.empty(), c.timecode) << c.params.dump();
        EXPECT_EQ(b->blink, c.blink) << c.params.dump();
    }
}

// The NDI input gets the same frames as the DeckLink one and still has no badges, so the type of
// the input decides and not the presence of a record. An unknown key gives none either.
TEST_F(CardBadges, NoneWithoutALiveSignalOrOnOtherInputs)
{
    addInput("K", "DeckLink", {{"sdiCamRecFrom", "Timecode"}});
    addInput("N", "NDI");
    ingest("K", {rp188(10, 0, 0, 0, true)});
    ingest("N", {rp188(10, 0, 0, 0, true)});
    EXPECT_FALSE(badges("N"));
    EXPECT_FALSE(badges("nobody"));
    // A stopped timecode with the recording flag set: grey after 500 ms.
    nowMs += 600;
    ingest("K", {rp188(10, 0, 0, 0, true)});
    ASSERT_TRUE(badges("K"));
    EXPECT_FALSE(badges("K")->recording);
    // Frames stop: 1.5 s later none, although the timecode is younger than 2 s.
    ingest("K", {rp188(10, 0, 0, 1, true)});
    // The age of the last frame is a separate limit from the 2 s a timecode lives: here both are
    // 1500 ms old, and the missing frames alone take the badges away.
    nowMs += 1500;
    EXPECT_FALSE(badges("K"));
}

// publish() hands the feed a sink that checks the fixed id, type and name and stores the tables.
// fed therefore holds one entry per delivery, and fed[n][0] is the SDI table of delivery n. The
// result says whether anything was delivered.
class SdiDataSource : public SdiShow {
protected:
    DataSourceFeed feed;
    std::vector<std::vector<DataTable>> fed;
    bool publish()
    {
        return feed.publish(store, 25, [this](const std::string& id, const std::string& type, const std::string& name,
                                              const std::vector<DataTable>& tables) {
            EXPECT_EQ(id, "sdi-data");
            EXPECT_EQ(type, "SDI");
            EXPECT_EQ(name, "SDI Data");
            fed.push_back(tables);
        });
    }
};

TEST_F(SdiDataSource, NothingWithoutADeckLinkInputOrTheSource)
{
    addInput("N", "NDI");
    EXPECT_FALSE(publish());
    EXPECT_TRUE(fed.empty());
    // A show that holds the source keeps it fed: the Output row alone.
    store.patch([](ProductionState& show) { DataSource source;
        source.id = "sdi-data";
        show.dataSources.push_back(source); }, true);
    // This must be an ASSERT, because fed[0] below does not exist unless the sink was called.
    ASSERT_TRUE(publish());
    ASSERT_EQ(fed[0][0].rows.size(), 1u);
    EXPECT_EQ(fed[0][0].rows[0][0], "Output");
}

TEST_F(SdiDataSource, ARowPerDeckLinkInputThenTheOutput)
{
    // With the clock off, the Output row's timecode cell stays empty. A running clock would fill
    // it and could change it between two publish() calls.
    setSettings(R"({"tcMode": "Off"})");
    addInput("A", "DeckLink");
    addInput("N", "NDI");
    addInput("B", "DeckLink");
    ingest("B", {rp188(10, 0, 0, 5, true)}, {packet(0x41, 0x05, buildAfd(9, 1, 0, 0, 0))});
    ASSERT_TRUE(publish());
    const DataTable& table = fed[0][0];
    EXPECT_EQ(table.name, "SDI");
    EXPECT_EQ(table.columns, (std::vector<std::string>{"Input", "Timecode", "Captions CC1", "Captions 708", "Teletext",
                                                        "AFD", "SCTE-104", "Tally", "Cam Rec"}));
    ASSERT_EQ(table.rows.size(), 3u);
    // The number in the name is the place among all inputs: the NDI input N has no row but still
    // takes 2, so B is "3 Cam B". A has sent no frame, and its row is there with empty cells.
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"1 Cam A", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(table.rows[1][0], "3 Cam B");
    EXPECT_EQ(table.rows[1][1], "10:00:00:05");
    EXPECT_FALSE(table.rows[1][5].empty());
    EXPECT_EQ(table.rows[1][8], "REC");
    EXPECT_EQ(table.rows[2], (std::vector<std::string>{"Output", "", "", "", "", "", "", "", ""}));  // clock off
    // The same cells again: fed once.
    EXPECT_FALSE(publish());
    nowMs += 400;  // the recording flag is older than 300 ms
    // Only the passing of time changed a cell: no new frame came, but "REC" went out, and one
    // different cell is enough for the table to be fed again.
    EXPECT_TRUE(publish());
    EXPECT_EQ(fed[1][0].rows[1][8], "");
}

}  // namespace
}  // namespace kvn::sdi::test
