// The JSON documents web pages poll, built from the fixture show.
#include "app/function_catalog.h"
#include "app/http_routes.h"
#include "model/json.h"
#include "remote/state_json.h"
#include "remote_fixture.h"
#include "server_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::net {
namespace {

// The second argument is the tally text, one digit for each input in order. It alone sets the
// inputs' tally: "102" marks input 3 with 2 although the preview is input 4. Inputs past its end
// get 0.
TEST(StateJson, InputsDocument)
{
    const ProductionState show = test::fixtureShow();
    const std::string text = inputsJson(show, "102");
    const Json doc = parseJson(text);
    // rfind with position 0 can match only at the start, so this is a test of the prefix.
    EXPECT_EQ(text.rfind("{\"active\":1,\"external\":false,", 0), 0u);  // keys in byte order, compact
    EXPECT_EQ(doc["preview"], 4);
    // Channel 2 is off, channel 3 names a key no input has; 16 channels, 8 listed.
    EXPECT_EQ(doc["overlays"], Json::parse("[3,0,0,4,0,0,0,0]"));
    EXPECT_EQ(doc["streaming"], true);
    EXPECT_EQ(doc["recording"], true);
    ASSERT_EQ(doc["inputs"].size(), show.inputs.size());
    const Json& first = doc["inputs"][0];
    EXPECT_EQ(first["title"], show.inputs[0].title);
    EXPECT_EQ(first["tally"], 1);
    EXPECT_EQ(doc["inputs"][1]["tally"], 0);
    EXPECT_EQ(doc["inputs"][2]["tally"], 2);
    EXPECT_EQ(doc["inputs"][5]["tally"], 0);  // beyond the tally text
    // Pins the number of fields, so adding or dropping one in the document shows up here.
    EXPECT_EQ(first.size(), 13u);
    ASSERT_FALSE(doc["transitions"].empty());
    EXPECT_EQ(doc["transitions"][0]["effect"], show.transitions[0].effect);
    EXPECT_EQ(doc["transitions"][0].size(), 2u);  // duration and effect

    // An empty show still gives a complete document: 0 stands for no active or preview input, the
    // lists are empty, and the overlays keep their eight places.
    EXPECT_EQ(inputsJson(ProductionState{}, ""),
              R"({"active":0,"external":false,"fadeToBlack":false,"fullscreen":false,"inputs":[],)"
              R"("master":{"muted":false,"volume":100.0},"multiCorder":false,"overlays":[0,0,0,0,0,0,0,0],)"
              R"("preview":0,"recording":false,"streaming":false,"transitions":[]})");
}

TEST(StateJson, TitlesShortcutsAndFunctions)
{
    const Json titles = parseJson(titlesJson(test::fixtureShow()));
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]["number"], 3);
    EXPECT_EQ(titles[0]["title"], "Lower Third");
    EXPECT_TRUE(titles[0]["fields"].is_array());

    AppSettings settings;
    Shortcut web;
    web.fn = "Cut";
    web.mix = 2;
    web.colour = "#ff0000";
    // The variants are copies of copies: `disabled` and `hidden` start from `web`, and
    // `telestrator` from `hidden`, so a field set earlier carries over unless it is changed again.
    Shortcut disabled = web;
    disabled.disabled = true;
    Shortcut hidden = web;
    hidden.showInWeb = false;
    Shortcut telestrator = hidden;
    // This one keeps `showInWeb` false from `hidden`, so the telestrator flag alone brings it into
    // the document.
    telestrator.showInTelestrator = true;
    telestrator.title = "Wipe it";
    telestrator.mix = 1;
    telestrator.colour.reset();
    settings.shortcuts = {web, disabled, hidden, telestrator};
    const Json shortcuts = parseJson(shortcutsJson(settings));
    // Two of the four remain, in list order: `disabled` is left out although its web flag is
    // untouched, and `hidden` because neither flag is set.
    ASSERT_EQ(shortcuts.size(), 2u);
    EXPECT_EQ(shortcuts[0]["title"], "Cut");  // no title: the function's name
    EXPECT_EQ(shortcuts[0]["mix"], 2);
    EXPECT_EQ(shortcuts[0]["colour"], "#ff0000");
    EXPECT_EQ(shortcuts[1]["title"], "Wipe it");
    // Mix 1 is the default and is left out, and so is a colour that isn't set. A page has to read
    // a missing field as that default, not expect null.
    EXPECT_FALSE(shortcuts[1].contains("mix"));
    EXPECT_FALSE(shortcuts[1].contains("colour"));

    // The entry is given as name, category and description, while the document has its keys in
    // byte order.
    EXPECT_EQ(functionsJson({{"Cut", "Transition", "Cut now"}}),
              R"([{"category":"Transition","description":"Cut now","name":"Cut"}])");
}

// stateJson() takes no arguments: it reads the show through the backend that ProgramDouble
// installs, and asks the registered routes for the modules' parts. A route that fails turns its
// own part into null and leaves the rest of the document whole.
TEST(StateJson, ProductionStateEmbedsModuleRoutes)
{
    test::ProgramDouble program;
    program.show = test::fixtureShow();
    program.show.inputs.push_back(program.show.inputs[0]);
    InputState& image = program.show.inputs.back();
    // The copy has the first input's key until this line. It needs one of its own, since `active`
    // picks the input by key.
    image.key = "key-frozen";
    image.type = "Image";
    image.source.params = JsonValue(Json{{"freezeFrame", true}});
    // `frozen` tells of the active input, so the image with the freeze flag has to be the one on
    // air for the document to say true.
    program.show.active = "key-frozen";

    Json chat = Json::array();
    for (int i = 1; i <= 25; ++i)
        chat.push_back(i);
    registerHttpRoute("zoom", [&](const HttpRequest&) { return jsonReply(Json{{"chat", chat}}); });
    // The deck route is asked twice. The reply for /deck/config forms the object itself, and the
    // other reply is put inside it as "state", giving {"pages":2,"state":{"page":1}}.
    registerHttpRoute("deck", [](const HttpRequest& r) {
        return jsonReply(r.path == "/deck/config" ? Json{{"pages", 2}} : Json{{"page", 1}});
    });
    // The meters are there to be dropped: only "on" is left of "ducking" in the document.
    registerHttpRoute("automation", [](const HttpRequest&) {
        return jsonReply(Json{{"ducking", {{"meters", {1, 2}}, {"on", true}}}});
    });
    registerHttpRoute("rundown", [](const HttpRequest&) { return jsonReply(Json{{"x", 1}}, 404); });
    registerHttpRoute("clock", [](const HttpRequest&) -> HttpReply { throw std::runtime_error("no"); });
    registerHttpRoute("sdi", [](const HttpRequest&) { return HttpReply{.body = "not json"}; });
    std::string scoreboardInput;
    registerHttpRoute("scoreboard", [&](const HttpRequest& r) {
        // The route is asked on behalf of a scoreboard input, with that input's key in the query.
        // at() throws if the parameter is missing, which would cost the document this part.
        scoreboardInput = r.query.at("input");
        return jsonReply(Json{{"state", {{"home", 3}}}});
    });

    const Json doc = parseJson(stateJson());
    EXPECT_EQ(doc["app"], "Kavren");
    EXPECT_EQ(doc["api"], 1);
    EXPECT_EQ(doc["zoom"]["chat"].size(), 20u);
    EXPECT_EQ(doc["zoom"]["chat"][0], 6);  // the last 20 of 25
    EXPECT_EQ(doc["deck"], Json::parse(R"({"pages":2,"state":{"page":1}})"));
    EXPECT_EQ(doc["automation"], Json::parse(R"({"ducking":{"on":true}})"));
    EXPECT_TRUE(doc["rundown"].is_null());     // not 200
    EXPECT_TRUE(doc["studioClock"].is_null()); // threw
    EXPECT_TRUE(doc["sdi"].is_null());         // not JSON
    EXPECT_TRUE(doc["loudness"].is_null());    // no route
    // Each entry is what stood under the reply's "state", without the wrapper.
    EXPECT_EQ(doc["scoreboards"], Json::parse(R"([{"home":3}])"));
    EXPECT_EQ(scoreboardInput, "key-score");
    EXPECT_EQ(doc["frozen"], true);
    // With no presets the list is empty and not null, so a page can go through it without a check.
    EXPECT_EQ(doc["replayFly"]["presets"], Json::array());
    EXPECT_EQ(doc["genlock"], Json::parse(R"({"input":"","locked":false,"number":0,"title":""})"));
    EXPECT_EQ(doc["outputs"]["recording"], true);
    EXPECT_EQ(doc["busDelay"].size(), 8u);

    // The zoom and scoreboard handlers refer to locals of this test, so routes that answer 404
    // take their place before those locals go.
    for (const char* name : {"zoom", "deck", "automation", "rundown", "clock", "sdi", "scoreboard"})
        registerHttpRoute(name, [](const HttpRequest&) { return HttpReply{.status = 404}; });
}

}  // namespace
}  // namespace kvn::net
