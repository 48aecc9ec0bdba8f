// The meeting set-up record: reading with defaults, identity, how it is
// stored in the Zoom inputs, and the single-key edits of their params.
#include "meetings/zoom/meeting_setup.h"

#include "model/input_params.h"
#include "model/input_state.h"
#include "model/json_fields.h"
#include "model/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::zoom {
namespace {

// Empties the process-wide store before and after each test, since the look-ups under test go
// through all inputs in their order.
class ZoomSetupStore : public testing::Test {
protected:
    void SetUp() override { Store::instance().state.inputs.clear(); }
    void TearDown() override { Store::instance().state.inputs.clear(); }
    // Appends an input; `params` is stored as given (any JSON, or none).
    void add(const std::string& key, const std::string& type, const std::optional<Json>& params = std::nullopt)
    {
        InputState input;
        input.key = key;
        input.type = type;
        if (params)
            input.source.params = JsonValue(*params);
        Store::instance().state.inputs.push_back(input);
        // The list must be renumbered after each change to it. Nothing is looked up in between.
        Store::instance().renumberInputs();
    }
};

// A member that is missing or has the wrong type takes its default. Nothing is converted: `1` does
// not count as true, nor 7 as a name.
TEST(ZoomSetup, ReadsEveryKeyOverTheDefaults)
{
    const struct {
        const char* what;
        const char* json;
        bool blackCards;
        bool stereo;
        std::string name;
        std::string id;
    } cases[] = {
        {"no members", "{}", false, true, "Kavren", ""},
        {"given members", R"({"blackCards":true,"stereo":false,"name":"Desk","id":"123"})", true, false, "Desk", "123"},
        {"members of another type", R"({"stereo":"yes","blackCards":1,"name":7,"id":null})", false, true, "Kavren", ""},
    };
    for (const auto& c : cases) {
        MeetingSetup setup;
        // A value set beforehand shows that reading an object replaces the whole record: "{}"
        // turns "earlier" back into the default "Kavren".
        setup.name = "earlier";
        readSetup(Json::parse(c.json), setup);
        EXPECT_EQ(setup.blackCards, c.blackCards) << c.what;
        EXPECT_EQ(setup.stereo, c.stereo) << c.what;
        EXPECT_EQ(setup.name, c.name) << c.what;
        EXPECT_EQ(setup.id, c.id) << c.what;
        EXPECT_EQ(setup.capture, "Recording") << c.what;
    }
    MeetingSetup kept;
    kept.name = "earlier";
    // Unlike an empty object, a value that is no object leaves the record as it was, without
    // falling back to the defaults.
    readSetup(Json("a meeting"), kept);
    EXPECT_EQ(kept.name, "earlier") << "a value that is not an object reads nothing";
}

// The four values changed here differ from their defaults, so a key that was left out on writing
// or reading would break the equality.
TEST(ZoomSetup, WritesSixteenKeysThatReadBackTheSame)
{
    MeetingSetup setup;
    setup.type = "Host";
    setup.hostId = "abc";
    setup.echoCancel = true;
    setup.videoSource = "None";
    const Json written = writeSetup(setup);
    EXPECT_EQ(written.size(), 16u);
    MeetingSetup read;
    readSetup(written, read);
    EXPECT_EQ(read, setup);
    // The JSON library sorts an object's keys, so the text is stable. It pins each key's name and
    // default, which a round trip alone could not: a name misspelt on both sides would still read
    // back.
    EXPECT_EQ(writeSetup(MeetingSetup()).dump(),
              R"({"audioSource":"Master","blackCards":false,"capture":"Recording","echoCancel":false,"hifiMusic":false,)"
              R"("hostId":"","hostTopic":"","id":"","name":"Kavren","originalSound":true,"password":"",)"
              R"("resolution":"720P","simulate":false,"stereo":true,"type":"Join","videoSource":"Output 1"})");
}

// The identity is the type, the meeting's number, the password and an "s" for a simulated one,
// joined by colons. Name and resolution are left out, so changing them still means the same
// meeting.
TEST(ZoomSetup, TheIdentityNamesTheMeeting)
{
    MeetingSetup a;
    a.id = "123456789";
    a.password = "pw";
    EXPECT_EQ(setupIdentity(a), "Join:123456789:pw:");
    MeetingSetup renamed = a;
    renamed.name = "Studio";
    renamed.resolution = "1080P";
    EXPECT_EQ(setupIdentity(renamed), setupIdentity(a)) << "the same meeting";
    MeetingSetup otherPassword = a;
    otherPassword.password = "other";
    EXPECT_NE(setupIdentity(otherPassword), setupIdentity(a));
    MeetingSetup simulated = a;
    simulated.simulate = true;
    EXPECT_EQ(setupIdentity(simulated), "Join:123456789:pw:s");
    MeetingSetup host = a;
    host.type = "Host";
    host.hostId = "h-1";
    // `host` still holds the number 123456789 copied from `a`; for the type "Host" the host's id
    // takes its place.
    EXPECT_EQ(setupIdentity(host), "Host:h-1:pw:");
    EXPECT_EQ(soundMessage(a).dump(), R"({"echo":false,"hifi":false,"original":true,"stereo":true,"t":"sound"})");
}

TEST_F(ZoomSetupStore, StoringGivesEveryZoomInputTheSetupAndMissingResolutions)
{
    // The inputs cover no params, an input of another type, an own resolution, and params that are
    // not an object.
    add("z1", "Zoom");
    add("c1", "Colour", Json{{"colour", "red"}});
    add("z2", "Zoom", Json{{"resolution", "360P"}, {"participant", "Ben"}});
    add("z3", "Zoom", Json("not an object"));
    MeetingSetup setup;
    setup.id = "987654321";
    setup.resolution = "1080P";
    storeSetup(setup);
    // z1 had no resolution and gets the 1080P of the setup, while z2 keeps its 360P although the
    // setup was stored there too.
    EXPECT_EQ(inputParams("z1")["resolution"], "1080P");
    EXPECT_EQ(inputParams("z2")["resolution"], "360P") << "an input's own resolution stays";
    EXPECT_EQ(inputParams("z2")["participant"], "Ben");
    EXPECT_EQ(inputParams("z3")["meeting"]["id"], "987654321") << "params made an object";
    EXPECT_FALSE(inputParams("c1").contains("meeting"));
    EXPECT_EQ(setupForInput("z2").id, "987654321");
}

// The order of the inputs decides: z2 comes before z3, so z1 reads 111222333, and so does a key
// that names no input.
TEST_F(ZoomSetupStore, AnInputWithoutSetupReadsTheFirstZoomInputThatHasOne)
{
    add("z1", "Zoom");
    add("z2", "Zoom", Json{{"meeting", {{"id", "111222333"}}}});
    add("z3", "Zoom", Json{{"meeting", {{"id", "444555666"}}}});
    EXPECT_EQ(setupForInput("z1").id, "111222333");
    EXPECT_EQ(setupForInput("z3").id, "444555666");
    EXPECT_EQ(setupForInput("gone").id, "111222333");
    // A "meeting" that is present but malformed counts as the input's own. Had it been passed
    // over, the id would be z2's 111222333 and not empty.
    add("z4", "Zoom", Json{{"meeting", "a string"}});
    EXPECT_EQ(setupForInput("z4").id, "") << "a \"meeting\" that is not an object: the defaults";
    Store::instance().state.inputs.clear();
    // With no inputs left to borrow from, the result is a record of defaults.
    EXPECT_EQ(setupForInput("z1"), MeetingSetup());
}

TEST_F(ZoomSetupStore, SettingAParamTouchesOnlyThatZoomInput)
{
    add("z1", "Zoom", Json{{"data", "Video"}});
    add("c1", "Colour");
    // Counts changes from here on, because adding the inputs may have moved the revision already.
    const auto revision = Store::instance().revision();
    setParticipant("z1", "Anna");
    setParam("z1", "data", "Share");
    // Comparing the whole object also shows that the old "data" was replaced and that no other key
    // came in.
    EXPECT_EQ(inputParams("z1"), (Json{{"data", "Share"}, {"participant", "Anna"}}));
    EXPECT_EQ(Store::instance().revision(), revision + 2) << "structural patches";
    // An input of another type and a key that does not exist are both passed over in silence, and
    // the unchanged revision shows that nothing was patched.
    setParam("c1", "data", "Share");
    setParam("gone", "data", "Share");
    EXPECT_EQ(inputParams("c1"), Json::object());
    EXPECT_EQ(Store::instance().revision(), revision + 2) << "nothing to change";
}

// An array, no params and an unknown input all give an empty object, so callers can look up
// members without checking first.
TEST_F(ZoomSetupStore, InputParamsReadsOnlyAnObject)
{
    add("a", "Zoom", Json::array({1, 2}));
    add("b", "Zoom");
    add("c", "Zoom", Json{{"x", 1}});
    EXPECT_EQ(inputParams("a"), Json::object());
    EXPECT_EQ(inputParams("b"), Json::object());
    EXPECT_EQ(inputParams("c"), (Json{{"x", 1}}));
    EXPECT_EQ(inputParams("missing"), Json::object());
}

}  // namespace
}  // namespace kvn::zoom
