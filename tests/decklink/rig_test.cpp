// Rig files: what a malformed one is told, and that the driver then is not there.
#include "sim_fixture.h"

namespace kvn::decklink::test {

namespace {

// update() replaces whole top-level keys and does not merge into them: a "modes" in extra takes
// the place of the 720p50 list. Each case can thus spoil one thing in a card that is otherwise
// accepted.
json cardJson(json extra = json::object())
{
    json d = {{"name", "Card"}, {"modes", json::array({modeJson("720p50", 1280, 720, "50")})}};
    d.update(extra);
    return d;
}
json rigOf(json d) { return {{"devices", json::array({d})}}; }

}  // namespace

// SimTest supplies the folder, and its TearDown uninstalls the rig that the second test leaves in
// place.
class RigFiles : public SimTest {};

TEST_F(RigFiles, AFaultIsNamedByItsJsonPath)
{
    // A 2vuy frame of the card's only mode takes 1280 * 2 * 720 = 1843200 bytes; this file is one
    // byte short of it.
    writeFile("short.2vuy", std::vector<std::uint8_t>(1280 * 2 * 720 - 1));
    struct Case {
        std::string rig;
        std::string fault;
    };
    // Values are picked to break one rule at a time: 1281 lies within 2..8192 but is odd, 9000 is
    // even but too large, and 33 cards are one over the limit. Indices in the paths count from
    // zero, so refuse[1] is the second entry, after a name that is accepted.
    const Case cases[] = {
        {"{\"devices\": [", "rig: not a JSON document"},
        {json{{"drivers", json::object()}}.dump(), "drivers: is not a key here"},
        {json{{"driver", {{"hang", "sometimes"}}}}.dump(), "driver.hang: \"sometimes\" is not one of the choices"},
        {rigOf(cardJson({{"capture", "yes"}})).dump(), "devices[0].capture: must be true or false"},
        {rigOf(cardJson({{"colour", 1}})).dump(), "devices[0].colour: is not a key here"},
        {rigOf(cardJson({{"modes", json::array({modeJson("a", 1280, 720, "30000/0")})}})).dump(),
         "devices[0].modes[0].rate: is not a rate"},
        {rigOf(cardJson({{"modes", json::array({modeJson("a", 1281, 720, "25")})}})).dump(),
         "devices[0].modes[0].width: must be even"},
        {rigOf(cardJson({{"modes", json::array({modeJson("a", 9000, 720, "25")})}})).dump(),
         "devices[0].modes[0].width: must lie in 2..8192"},
        {rigOf(cardJson({{"signal", {{"mode", "1080i50"}}}})).dump(),
         "devices[0].signal.mode: \"1080i50\" is not a mode of this device"},
        {rigOf(cardJson({{"signal", {{"video", "missing.2vuy"}}}})).dump(), "devices[0].signal.video: cannot open"},
        {rigOf(cardJson({{"signal", {{"video", "short.2vuy"}}}})).dump(),
         "devices[0].signal.video: \"" + folder + "/short.2vuy\" holds less than one frame"},
        {rigOf(cardJson({{"signal", {{"packets", json::array({{{"did", 1}, {"line", 9}, {"bytes", json::array({256})}}})}}}}))
             .dump(),
         "devices[0].signal.packets[0].bytes[0]: must be an integer in 0..255"},
        {rigOf(cardJson({{"signal", {{"timeline", json::array({{{"at", 1}, {"mode", "4K"}}})}}}})).dump(),
         "devices[0].signal.timeline[0].mode: \"4K\" is not a mode of this device"},
        {rigOf(cardJson({{"signal", {{"timecode", "25:00:00:00"}}}})).dump(), "devices[0].signal.timecode: \"25:00:00:00\""},
        {rigOf(cardJson({{"attributes", {{"keyer", true}}}})).dump(), "devices[0].attributes.keyer: is not a four-character code"},
        {rigOf(cardJson({{"refuse", json::array({"EnableVideoInput", "Explode"})}})).dump(),
         "devices[0].refuse[1]: is not a call the driver makes"},
        {rigOf(cardJson({{"loopTo", "Card"}})).dump(), "devices[0].loopTo: a device cannot loop to itself"},
        {rigOf(cardJson({{"loopTo", "Elsewhere"}})).dump(), "devices[0].loopTo: \"Elsewhere\" is not a device of the rig"},
        {json{{"devices", json::array({cardJson({{"loopTo", "B"}, {"name", "A"}}), cardJson({{"name", "B"}, {"capture", false}})})}}
             .dump(),
         "devices[0].loopTo: \"B\" cannot capture"},
        {json{{"devices", json(std::vector<json>(33, cardJson()))}}.dump(), "devices: holds more than 32 entries"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The sim:: prefix is needed: a bare install() would be the fixture's own, which fails the
        // test when a rig is refused.
        EXPECT_FALSE(sim::install(c.rig, folder, &error)) << c.rig;
        // Only part of the message has to match, so wording around the path may change without
        // touching the table.
        EXPECT_NE(error.find(c.fault), std::string::npos) << "told: " << error << "\nwanted: " << c.fault;
    }
    // Asked once after the whole table, when every install so far has been refused.
    IDeckLinkIterator* iterator = nullptr;
    EXPECT_EQ(createIterator(&iterator), REGDB_E_CLASSNOTREG) << "a refused rig leaves no driver";
    EXPECT_FALSE(driverRegistered());
}

TEST_F(RigFiles, NamesOfFilesStartInTheRigsFolder)
{
    // Two full frames, so the rule that a file must hold at least one is met.
    writeFile("one.2vuy", std::vector<std::uint8_t>(1280 * 2 * 720 * 2));
    std::string error;
    // No folder is passed to installFile, so "one.2vuy" can be found only by way of the rig file's
    // own path. The text is kept in a local because begin() and end() must belong to the same
    // string.
    const std::string path = writeFile("rig.json", [] {
        const std::string text = rigOf(cardJson({{"signal", {{"video", "one.2vuy"}}}})).dump();
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    EXPECT_TRUE(sim::installFile(path, &error)) << error;
    EXPECT_TRUE(driverRegistered());
}

}  // namespace kvn::decklink::test
