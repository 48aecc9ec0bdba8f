// The SDI data store seen from outside: queueing on the outputs, the event
// logs, the records of vanished inputs, the documents and the "sdi" route.
#include "sdi_fixture.h"
#include "devices/sdi/data/input_options.h"
#include "devices/sdi/data/sdi_documents.h"
#include "devices/sdi/data/sdi_route.h"
#include "model/preset_ext.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi::test {
namespace {

class DataStore : public SdiData {
protected:
    Store store;
    void SetUp() override
    {
        SdiData::SetUp();
        // Starts from a show without inputs, so that input numbers begin at 1 and the status lists
        // just what a test adds.
        store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
    }
    void addInput(const std::string& key, const std::string& type, Json params = nullptr)
    {
        store.patch(
            [&](ProductionState& show) {
                InputState input;
                input.key = key;
                input.type = type;
                input.title = "Cam " + key;
                input.number = int(show.inputs.size()) + 1;
                input.source.deviceLabel = "DeckLink " + key;
                // Left out, params stay as InputState makes them, which is the case of an input
                // that was never given a capture mode.
                if (!params.is_null())
                    input.source.params = JsonValue(params);
                show.inputs.push_back(input);
            },
            true);
    }
    // Takes the input out of the show alone. Its record in inputs stays until dropVanishedInputs
    // runs.
    void removeInput(const std::string& key)
    {
        store.patch([&](ProductionState& show) { std::erase_if(show.inputs, [&](auto& i) { return i.key == key; }); },
                    true);
    }
    // Sends a GET to the handler directly, with no server between. Errors must come as JSON too,
    // so the content type is checked whatever the status.
    Json route(const std::string& path, int status = 200)
    {
        const HttpReply reply = handleHttp(store, 25, {"GET", path, {}, {}});
        EXPECT_EQ(reply.status, status) << path;
        EXPECT_EQ(reply.contentType, "application/json");
        return Json::parse(reply.body);
    }
};

TEST_F(DataStore, APacketIsQueuedOnEveryRunningOutput)
{
    const Packet p{0x51, 0x54, 12, 0, {1, 2, 3}};
    int queued = 0;
    // No output is no error here: the count just stays 0, and it is left to the caller to report
    // it.
    queuePacketOnOutputs(p, queued);
    EXPECT_EQ(queued, 0);
    {
        const std::lock_guard lock(outputsMutex);
        outputRecord(0);
        outputRecord(3);
    }
    queuePacketOnOutputs(p, queued);
    // One for each record, whatever its index: outputs 0 and 3 make 2.
    EXPECT_EQ(queued, 2);
    const std::lock_guard lock(outputsMutex);
    EXPECT_EQ(outputs.at(3).packetQueue.back().data, (Bytes{1, 2, 3}));
}

TEST_F(DataStore, ClearingCaptionsReachesEveryOutput)
{
    {
        // The two outputs hold their old text in different encoders, so the clear has to visit
        // both records and both kinds of caption.
        const std::lock_guard lock(outputsMutex);
        outputRecord(0).teletextEncoder.setLines({"Old"});
        outputRecord(1).captionEncoder.sendText("Old");
    }
    clearCaptionsOnOutputs();
    const std::lock_guard lock(outputsMutex);
    EXPECT_TRUE(outputs.at(0).teletextEncoder.lines.empty());
    EXPECT_FALSE(outputs.at(1).captionEncoder.queue608.empty());  // the erase commands wait to go out
}

// The age is the given time less "at", 1250 - 1000 = 250 ms, and "at" itself is not passed on. An
// entry without a time gets age 0.
TEST_F(DataStore, TheLogGivesAgesInPlaceOfTimes)
{
    const std::deque<JsonValue> log{JsonValue(Json{{"at", 1000.0}, {"text", "one"}}),
                                    JsonValue(Json{{"text", "no time"}})};
    EXPECT_EQ(packetLogJson(1250, log),
              Json::parse(R"([{"ageMs": 250.0, "text": "one"}, {"ageMs": 0, "text": "no time"}])"));
}

TEST_F(DataStore, RecordsOfVanishedInputsGoAtTheNextChange)
{
    addInput("K", "DeckLink");
    ingest("K", {rp188(1, 0, 0, 0)});
    // Ingesting does not ask whether the show has the key, so this makes a record that only
    // dropVanishedInputs removes.
    ingest("stray", {rp188(1, 0, 0, 0)});
    dropVanishedInputs(store);
    {
        const std::lock_guard lock(inputsMutex);
        EXPECT_EQ(inputs.count("K"), 1u);
        EXPECT_EQ(inputs.count("stray"), 0u);
    }
    removeInput("K");
    dropVanishedInputs(store);
    // With both the input and its record gone, the answer is the short one for an unknown key,
    // without number, title or device.
    EXPECT_EQ(route("/sdi/input/K"), Json::parse(R"({"captureMode": "Auto", "camera": 0, "capturing": false})"));
}

TEST_F(DataStore, TheInputDocument)
{
    addInput("K", "DeckLink", {{"sdiData", "Everything"}});
    setPresetExt(store, "sdiCameras", {{"K", 7}}, true);
    // An input that has delivered nothing yet still answers with its place in the show and its
    // options.
    EXPECT_EQ(route("/sdi/input/K"), Json::parse(R"({"key": "K", "number": 1, "title": "Cam K",
        "device": "DeckLink K", "captureMode": "Everything", "camera": 7, "capturing": false})"));
    ingest("K", {rp188(10, 0, 0, 0)});
    // Half a second after the only frame its timecode still counts as current, and it is given as
    // received, not run on.
    nowMs += 500;
    const Json doc = route("/sdi/input/K");
    EXPECT_EQ(doc["capturing"], true);
    EXPECT_EQ(doc["frames"], 1);
    EXPECT_EQ(doc["timecode"], "10:00:00:00");
    EXPECT_EQ(doc["timecodes"][0]["kind"], "RP188 VITC1");
    EXPECT_EQ(doc["timecodes"][0]["userBits"], "00 00 00 00");
    nowMs += 1500;  // 2 s: no current timecode, not capturing
    EXPECT_EQ(route("/sdi/input/K")["timecode"], "");
    EXPECT_EQ(route("/sdi/input/K")["capturing"], false);
}

TEST_F(DataStore, BadKeysAndParams)
{
    addInput("P", "DeckLink", {{"sdiData", 3}});
    // A capture mode that is no text reads as Auto.
    EXPECT_EQ(route("/sdi/input/P")["captureMode"], "Auto");
    // An empty, overlong, escaped or path-like key is only looked up and not found. It gets the
    // unknown-input answer with status 200.
    for (const std::string& key : {std::string(), std::string(10000, 'k'), std::string("%00"), std::string("../x")})
        EXPECT_EQ(route("/sdi/input/" + key), Json::parse(R"({"captureMode": "Auto", "camera": 0, "capturing": false})"));
    // A signal's text that is not UTF-8 is replaced, not thrown.
    RecordHooks().setInputSignal("P", nlohmann::ordered_json{{"mode", std::string("\xff\xfe")}});
    // Two invalid bytes give two replacement characters, each three bytes long in UTF-8.
    EXPECT_EQ(route("/sdi/input/P")["format"]["mode"], "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Unlike an unknown input, an unknown device is an error. The name is echoed as it was asked for,
// even when empty.
TEST_F(DataStore, DevicesTheRigDoesNotHaveAnswer404)
{
    for (const char* name : {"nope", "", "name:Nobody#1"})
        EXPECT_EQ(route(std::string("/sdi/device/") + name, 404),
                  (Json{{"error", std::string("DeckLink device not found: ") + name}}));
}

TEST_F(DataStore, AnyOtherPathAnswersTheStatus)
{
    addInput("K", "DeckLink");
    addInput("N", "NDI");
    setSettings(R"({"teletextPage": 50, "tcMode": "Free Run", "tcStart": "01:00:00:00"})");
    {
        const std::lock_guard lock(outputsMutex);
        // This record is index 1, which the document shows as external 2, counting from one.
        OutputRecord& out = outputRecord(1);
        out.device = "DeckLink Duo (1)";
        out.packetCounts["6101"] = 4;
        out.cameraCommandQueue.push_back({1, 2});
    }
    // "/sdi/inputs/K" is in the list because only the singular "/sdi/input/" leads to an input's
    // document.
    for (const char* path : {"/sdi", "/sdi/", "/sdi/anything", "/sdi/inputs/K"}) {
        const Json status = route(path);
        // K alone is expected, as N is not a DeckLink input. The check stops the test on failure
        // because the next line reads element 0.
        ASSERT_EQ(status["inputs"].size(), 1u) << path;
        EXPECT_EQ(status["inputs"][0]["key"], "K");
        EXPECT_EQ(status["settings"]["teletextPage"], 100);
        // Free Run shows exactly its start, since the test's steady clock has not moved.
        EXPECT_EQ(status["timecode"], "01:00:00:00");
        ASSERT_EQ(status["outputs"].size(), 1u);
        EXPECT_EQ(status["outputs"][0]["external"], 2);
        EXPECT_EQ(status["outputs"][0]["packets"]["6101"], 4);
        EXPECT_EQ(status["outputs"][0]["cameraCommandsQueued"], 1);
        EXPECT_FALSE(status["outputs"][0].contains("card"));
        EXPECT_TRUE(status["devices"].is_array());
    }
}

}  // namespace
}  // namespace kvn::sdi::test
