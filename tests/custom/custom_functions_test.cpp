// The merged control and port lists, stored values, the Hub and the
// "Custom" functions, on the process-wide store.
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/custom/custom_functions.h"
#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_params.h"
#include "sources/custom/status_route.h"
#include "app/http_routes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::custom {
namespace {

// One Custom input called Synth, with controls and a port placed in the Hub as if a running script
// had declared them. Presses and reloads reach the hooks set in SetUp, which only note them.
// Store, Hub and hooks are all process-wide, so each test starts by clearing the inputs and ends
// by giving back the hooks and the Hub's record.
class CustomInputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        Store::instance().patch([](ProductionState& s) { s.inputs.clear(); }, true);
        key = add("Custom", "Synth");
        Hub::instance().update(
            key,
            [](Status& s) {
                s.controls = {parseControlDef(Json::parse(R"({"name":"speed","step":0.25,"default":0.5})"), true),
                              parseControlDef(Json::parse(R"({"name":"go","type":"button"})"), true),
                              parseControlDef(Json::parse(R"({"name":"on","type":"toggle"})"), true),
                              parseControlDef(Json::parse(R"({"name":"title","type":"text"})"), true),
                              parseControlDef(Json::parse(R"({"name":"mode","type":"choice","options":["a","b"]})"),
                                              true)};
                s.ports = {PortDef{"cam", "video", "cam", true}};
            },
            false);
        setRunningSourceHooks({.press = [this](const std::string&, const std::string& name) { presses.push_back(name); },
                               .reload = [this](const std::string& k) { reloads.push_back(k); }});
    }
    // The hooks point at this fixture, so they have to go before it does; a later press would
    // otherwise write into a destroyed object.
    void TearDown() override
    {
        setRunningSourceHooks({});
        Hub::instance().forget(key);
    }

    static std::string add(const std::string& type, const std::string& title)
    {
        // Counts on across tests, so a new input never gets a key whose Hub record or values an
        // earlier test may have left behind.
        static int next = 0;
        const std::string k = "key-" + std::to_string(++next);
        Store::instance().patch(
            [&](ProductionState& s) {
                InputState input;
                input.key = k;
                input.type = type;
                input.title = title;
                s.inputs.push_back(input);
            },
            true);
        Store::instance().renumberInputs();
        return k;
    }

    // Runs a function and gives "ok" or the text of its error, so that each check fits on one
    // line. It also expects the name to be known, which is why an unknown function is tried
    // without it. An empty input leaves the choice of input to the function.
    std::string call(const char* function, const std::string& value, const std::string& input = {})
    {
        try {
            EXPECT_TRUE(handleFunction(function, makeFunctionCall(function, input, value)));
        } catch (const ApiError& e) {
            return e.what();
        }
        return "ok";
    }
    // The value as the rest of the program sees it, stored or default, and not the raw entry in
    // the parameters.
    Json value(const std::string& name)
    {
        for (const ControlDef& c : controlsFor(key))
            if (c.name == name)
                return currentValue(customParams(key), c);
        return "(none)";
    }

    std::string key;
    std::vector<std::string> presses;
    std::vector<std::string> reloads;
};

TEST_F(CustomInputs, UserControlsAndPortsMergeByName)
{
    // A user's control of the same name takes the declared one's place in the list, a new name
    // goes to the end, and an entry without a name is left out.
    patch(key,
          Json::parse(R"({"controls":[{"name":"speed","type":"number"},{"name":"extra"},{"type":"toggle"}],
                         "ports":[{"name":"cam","kind":"audio"},{"name":"cam"},{"name":"","kind":"audio"},
                                  {"name":"mic","kind":"audio","label":"Mic"}]})"),
          true);
    const auto controls = controlsFor(key);
    ASSERT_EQ(controls.size(), 6u);
    EXPECT_EQ(controls[0].name, "speed");
    EXPECT_EQ(controls[0].type, "number");
    EXPECT_FALSE(controls[0].declared);
    EXPECT_EQ(controls[5].name, "extra");
    const auto ports = portsFor(key);
    // Ports are told apart by kind as well as name, so an audio "cam" stands beside the declared
    // video one. The "cam" without a kind adds nothing, and the nameless port is dropped, which
    // leaves three.
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[1].kind, "audio");
    EXPECT_EQ(ports[2].label, "Mic");
    EXPECT_FALSE(ports[2].declared);
}

TEST_F(CustomInputs, CustomSetAbsoluteAndRelative)
{
    // From the default 0.5 this makes 0.8, which goes to the nearest step of 0.25. The next call
    // would give -1.25 and is held at 0.
    EXPECT_EQ(call("CustomSet", "speed+=0.3"), "ok");
    EXPECT_EQ(value("speed"), Json(0.75));
    EXPECT_EQ(call("CustomSet", "speed-=2"), "ok");
    EXPECT_EQ(value("speed"), Json(0.0));
    EXPECT_EQ(call("CustomSet", "mode+=1"), "\"mode\" is not a number");
    EXPECT_EQ(call("CustomSet", "speed+=fast"), "Value must be name+=number");
    EXPECT_EQ(call("CustomSet", "nope+=1"), "No control named \"nope\"");
    // Only the first equals sign divides name and value; later ones belong to the value.
    EXPECT_EQ(call("CustomSet", "title=a=b"), "ok");
    EXPECT_EQ(value("title"), Json("a=b"));
    // Blanks and tabs around the name and the value are cut off, while those inside the value
    // stay.
    EXPECT_EQ(call("CustomSet", "  title \t=  x y  "), "ok");
    EXPECT_EQ(value("title"), Json("x y"));
    EXPECT_EQ(call("CustomSet", "=5"), "Value must be name=value");
    EXPECT_EQ(call("CustomSet", "speed"), "Value must be name=value");
    EXPECT_EQ(call("CustomSet", ""), "Value must be name=value");
    EXPECT_EQ(call("CustomSet", "mode=B"), "ok");
    // Stored in the option's own spelling, not as it was typed.
    EXPECT_EQ(value("mode"), Json("b"));
    EXPECT_EQ(call("CustomSet", "mode=z"), "Value must be one of the control's options (or its number, from 1)");
    EXPECT_EQ(value("mode"), Json("b"));  // nothing stored on failure
    // Setting a button presses it and, as the last check shows, leaves nothing in the stored
    // values.
    EXPECT_EQ(call("CustomSet", "go=on"), "ok");
    EXPECT_EQ(presses, std::vector<std::string>{"go"});
    EXPECT_FALSE(customParams(key)["values"].contains("go"));
}

// Values are compared after they are coerced: the text "0.25" is the number already stored, so the
// store's revision stays. A real change raises it by exactly one.
TEST_F(CustomInputs, SameValueChangesNothing)
{
    setValue(key, "speed", 0.25);
    const auto revision = Store::instance().revision();
    setValue(key, "speed", "0.25");
    EXPECT_EQ(Store::instance().revision(), revision);
    setValue(key, "speed", 1);
    EXPECT_EQ(Store::instance().revision(), revision + 1);
}

// patch writes the values as they are, without checking them. They are fitted to the declaration
// when read, so a stored value can outlive a change of range or options.
TEST_F(CustomInputs, StoredValuesFollowNewDeclarations)
{
    patch(key, Json::parse(R"({"values":{"speed":5,"mode":"gone"}})"), true);
    EXPECT_EQ(value("speed"), Json(1.0));  // clamped to the declared range
    EXPECT_EQ(value("mode"), Json("a"));   // no longer an option: the default
    // Here "values" is a text where an object belongs. Reading falls back to the default, and
    // setValue has to replace the text without throwing.
    patch(key, Json::parse(R"({"values":"junk"})"), true);
    EXPECT_EQ(value("speed"), Json(0.5));
    EXPECT_NO_THROW(setValue(key, "speed", 0.25));
}

TEST_F(CustomInputs, TriggerTogglesAndPresses)
{
    // Nothing is stored yet, so the first trigger turns the toggle on from its default of off.
    EXPECT_EQ(call("CustomTrigger", "on"), "ok");
    EXPECT_EQ(value("on"), Json(true));
    EXPECT_EQ(call("CustomTrigger", "on"), "ok");
    EXPECT_EQ(value("on"), Json(false));
    EXPECT_EQ(call("CustomTrigger", "go"), "ok");
    EXPECT_EQ(call("CustomTrigger", "go"), "ok");
    EXPECT_EQ(presses, (std::vector<std::string>{"go", "go"}));
    EXPECT_EQ(call("CustomTrigger", "speed"), "\"speed\" is not a button");
    // The name is taken as it is, unlike in CustomSet, where blanks around it are cut off.
    EXPECT_EQ(call("CustomTrigger", " go"), "No control named \" go\"");
    EXPECT_EQ(call("CustomTrigger", ""), "Value missing: the name of a button or toggle");
    EXPECT_EQ(call("CustomReload", "ignored"), "ok");
    EXPECT_EQ(reloads, std::vector<std::string>{key});
    setRunningSourceHooks({});
    EXPECT_EQ(call("CustomTrigger", "go"), "ok");  // no running source: dropped
    // False means that the name is not one of these functions; it is not reported as an error.
    EXPECT_FALSE(handleFunction("CustomOther", makeFunctionCall("CustomOther")));
}

// A function without an input goes to the only Custom input, and other types don't count: with Red
// in the show "Synth" is still the single candidate. As soon as there is a second Custom input, a
// call has to name one.
TEST_F(CustomInputs, WhichInputAFunctionAddresses)
{
    const std::string colour = add("Colour", "Red");
    EXPECT_EQ(call("CustomTrigger", "on", "Red"), "Input is not a Custom input");
    EXPECT_EQ(call("CustomTrigger", "on", "No such input"), "Input not found");
    EXPECT_EQ(call("CustomTrigger", "on", "Synth"), "ok");
    add("Custom", "Second");
    EXPECT_EQ(call("CustomTrigger", "on"), "Input missing (there are several Custom inputs)");
    Store::instance().patch([](ProductionState& s) { s.inputs.clear(); }, true);
    EXPECT_EQ(call("CustomTrigger", ""), "No Custom input");  // the input's errors come first
}

TEST_F(CustomInputs, SourceChoices)
{
    // Buses count from 0, so 1 is bus B.
    Store::instance().patch([](ProductionState& s) { s.audio.buses.bus(1).name = "Stream"; }, true);
    const auto audio = sourceChoices(key, "audio");
    // None, Master and the seven buses A to G, which puts bus B at 3 and bus G at 8.
    ASSERT_EQ(audio.size(), 9u);
    EXPECT_EQ(audio[0].label, "None");
    EXPECT_EQ(audio[1].value, "Master");
    EXPECT_EQ(audio[3].label, "Bus B (Stream)");
    EXPECT_EQ(audio[8].value, "BusG");
    Store::instance().patch([](ProductionState& s) { s.audio.buses.bus(1).name.clear(); }, true);
    const std::string other = add("Colour", "Red");
    // The other inputs come before the outputs. The input's own picture is offered too, but last,
    // although it is number 1 in the show.
    const auto video = sourceChoices(key, "video");
    ASSERT_EQ(video.size(), 9u);
    EXPECT_EQ(video[1].label, "Input 2: Red");
    EXPECT_EQ(video[1].value, "in:" + other);
    EXPECT_EQ(video[3].value, "Output 2");
    EXPECT_EQ(video[8].value, "in:" + key);
}

// The web route: custom inputs only (the type compared exactly), in the
// show's order, whatever the request; ports with their wiring, controls
// with their values; members sorted and written compactly.
TEST_F(CustomInputs, StatusRouteListsCustomInputsInOrder)
{
    add("Colour", "Red");
    add("custom", "Lower case");
    // Together with Synth this makes four inputs, of which two have the exact type and may be
    // listed.
    const std::string second = add("Custom", "Second");
    Store::instance().patch(
        [&](ProductionState& s) {
            // Written straight into the input's parameters, so the wiring appears in the reply
            // even though "in:x" names no input.
            s.inputs[0].source.params = JsonValue(Json{{"script", "example:solid.py"}, {"assign", {{"video:cam", "in:x"}}}});
        },
        true);
    Hub::instance().update(key, [](Status& st) { st.state = "running", st.fps = 25; }, false);
    const HttpReply reply = statusRoute(HttpRequest{.method = "POST", .path = "/custom/any", .query = {}, .body = "x"});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "application/json");
    const Json list = Json::parse(reply.body);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["key"], key);
    EXPECT_EQ(list[0]["number"], 1);
    EXPECT_EQ(list[0]["script"], "example:solid.py");
    EXPECT_EQ(list[0]["state"], "running");
    EXPECT_EQ(list[0]["ports"], Json::parse(R"([{"declared":true,"kind":"video","label":"cam","name":"cam","source":"in:x"}])"));
    EXPECT_EQ(list[0]["controls"][0]["value"], 0.5);  // the default, nothing stored
    EXPECT_EQ(list[0]["controls"][0]["declared"], true);
    EXPECT_EQ(list[1]["key"], second);
    EXPECT_EQ(list[1]["state"], "");  // no Hub record yet
    EXPECT_EQ(list[1]["script"], "");
    EXPECT_EQ(list[1]["ports"], Json::array());
    // Compact output has no blanks of its own and no text in this reply holds one, so a single
    // blank would mean that the writing had changed.
    EXPECT_EQ(reply.body.find(' '), std::string::npos);
    EXPECT_LT(reply.body.find("\"audio\""), reply.body.find("\"controls\""));

    Store::instance().patch([](ProductionState& s) { s.inputs.clear(); }, true);
    EXPECT_EQ(statusRoute(HttpRequest{}).body, "[]");
}

// Uses a key of its own that no input has: the Hub keeps logs and records without asking the
// store.
TEST(CustomHub, LogLinesAndStatus)
{
    Hub& hub = Hub::instance();
    QSignalSpy logged(&hub, &Hub::logged);
    QSignalSpy changed(&hub, &Hub::changed);
    // Each line loses its carriage return, and the newline at the end leaves an empty last line.
    hub.appendLog("h", "a\r\nb\n");
    EXPECT_EQ(hub.log("h"), (QStringList{"a", "b", ""}));
    for (int i = 0; i < 400; ++i)
        hub.appendLog("h", QString::number(i));
    const QStringList lines = hub.log("h");
    // 3 + 400 lines were added and the log keeps the newest 400.
    EXPECT_EQ(lines.size(), 400);
    EXPECT_EQ(lines.front(), "0");  // a, b and the empty line went first
    EXPECT_EQ(lines.back(), "399");
    // One signal for each call, not for each line: the first call brought three lines and counts
    // once.
    EXPECT_EQ(logged.count(), 401);

    // Asking for an unknown key gives a blank status and not an error.
    EXPECT_EQ(hub.status("none").revision, 0u);
    // The last argument says whether the change is announced. Without it the state is kept, but
    // the revision stays and changed is not sent, so the two updates together make one revision
    // and one signal.
    hub.update("h", [](Status& s) { s.state = "running"; }, false);
    hub.update("h", [](Status& s) { s.fps = 25; }, true);
    EXPECT_EQ(hub.status("h").revision, 1u);
    EXPECT_EQ(hub.status("h").state, "running");
    EXPECT_EQ(changed.count(), 1);
    hub.forget("h");
    EXPECT_TRUE(hub.log("h").isEmpty());
    EXPECT_EQ(hub.status("h").state, "");
}

}  // namespace
}  // namespace kvn::custom
