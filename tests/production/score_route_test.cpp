// The scoreboard state document and the route's paths, methods, input
// choice and action answers.
#include "score_fixture.h"

#include "production/presenter/presenter.h"
#include "production/presenter/score_route.h"

namespace kvn::presenter {

namespace {

// Calls the route function directly with made-up requests, so no server or socket takes part. The
// scoreboards come from the base fixture and params() reads the outcome back.
class RouteTest : public ScoreTest {
protected:
    HttpReply request(const std::string& method, const std::string& path,
                      std::map<std::string, std::string> query = {})
    {
        return scoreboardRoute(env, testRequest(method, path, std::move(query)));
    }
    static Json body(const HttpReply& reply) { return replyBody(reply); }

    // Initialised after the base class, so boards already exists when it is handed over. The last
    // value is the page text that the page paths must return unchanged.
    ScoreRouteEnv env{boards,
                      handlerExecute([this](const std::string& name, const FunctionCall& call) {
                          // Runs the function on the fixture's scoreboards without an engine, so
                          // just the Scoreboard functions can be reached.
                          return scoreboardFunction(boards, name, call);
                      }),
                      "<html>page</html>"};
};

TEST_F(RouteTest, PathsAndMethods)
{
    // Paths match without regard to case, and the page also answers under index.html.
    for (const char* path : {"/scoreboard", "/Scoreboard/INDEX.html"}) {
        EXPECT_EQ(request("GET", path).body, "<html>page</html>") << path;
        EXPECT_EQ(request("HEAD", path).status, 200) << path;
        EXPECT_EQ(request("POST", path), (HttpReply{405, "text/plain", "Method Not Allowed"})) << path;
    }
    const HttpReply get = request("GET", "/scoreboard/action", {{"fn", "HomeAdd"}});
    EXPECT_EQ(get.status, 405);
    EXPECT_EQ(body(get), Json::parse(R"({"ok": false, "error": "Use POST"})"));
    // The refusal must come before the function runs, so the score is still 0.
    EXPECT_EQ(params().home.score, 0);
    EXPECT_EQ(request("POST", "/scoreboard/state").status, 200);
    EXPECT_EQ(request("GET", "/scoreboard/other"), (HttpReply{404, "text/plain", "Not found"}));
}

TEST_F(RouteTest, TheStateDocument)
{
    EXPECT_EQ(run("ScoreboardHomeAdd", "3"), "");
    const Json state = body(request("GET", "/scoreboard/state", {{"input", "cam"}}));  // another type: the first
    EXPECT_EQ(state["inputs"], Json::parse(R"([{"key": "sb", "number": 1, "title": "Game"}])"));
    EXPECT_FALSE(state.contains("error"));
    const Json& s = state["state"];
    // The exact sizes here and for the team make the test fail when a key is added to the document
    // or dropped from it.
    EXPECT_EQ(s.size(), 19u);
    EXPECT_EQ(s["home"]["score"], 3);
    EXPECT_EQ(s["home"]["display"], "3");
    EXPECT_EQ(s["home"].size(), 12u);
    EXPECT_EQ(s["clock"], Json::parse(R"({"ms": 600000.0, "running": false, "down": true, "text": "10:00",
                                          "enabled": true, "tenths": true})"));
    EXPECT_EQ(s["shot"]["text"], "24");
    EXPECT_EQ(s["periodLabel"], "Q1");
    EXPECT_EQ(s["periodName"], "1ST QUARTER");
    EXPECT_EQ(s["history"], Json::array());
    EXPECT_EQ(s["features"]["shot"], true);
    EXPECT_EQ(s["sportLabel"], "Basketball");
    // An unknown key gives an empty object, while the route answers with a null state when there
    // is no scoreboard at all.
    EXPECT_EQ(scoreboardState(boards, "nobody"), Json::object());

    boards.clockStart("sb");
    pump();
    advance(1000);
    // The document carries the live clock, so one second of running shows at once: 600000 - 1000 =
    // 599000.
    EXPECT_DOUBLE_EQ(scoreboardState(boards, "sb")["clock"]["ms"].get<double>(), 599000);

    // Removes the first input, which is the fixture's only scoreboard.
    store.state.inputs.erase(store.state.inputs.begin());
    const Json none = body(request("GET", "/scoreboard/state"));
    EXPECT_EQ(none, Json::parse(R"({"inputs": [], "state": null, "error": "No Scoreboard input"})"));
}

TEST_F(RouteTest, Actions)
{
    // The short name gets the prefix Scoreboard before it is looked up, so HomeAdd runs
    // ScoreboardHomeAdd.
    const Json added = body(request("POST", "/scoreboard/action", {{"fn", "HomeAdd"}, {"value", "3"}}));
    EXPECT_EQ(added["ok"], true);
    EXPECT_EQ(added["state"]["home"]["score"], 3);
    EXPECT_EQ(body(request("POST", "/scoreboard/action", {{"fn", "ScoreboardHomeAdd"}, {"value", ""}}))["state"]
                  ["home"]["score"],
              4);  // a full name passes as it is; an empty value is no value
    const HttpReply cut = request("POST", "/scoreboard/action", {{"fn", "Cut"}});
    EXPECT_EQ(cut.status, 400);
    // The prefix is added to any name without it, so a function outside the Scoreboard group
    // cannot be called through this route.
    EXPECT_EQ(body(cut)["error"], "Function not found: ScoreboardCut");
    EXPECT_EQ(body(request("POST", "/scoreboard/action", {{"fn", "SetScore"}, {"value", "1,-1"}}))["error"],
              "Scores cannot be negative");
    EXPECT_EQ(request("POST", "/scoreboard/action", {{"fn", ""}}).status, 400);
    // An input key that does not exist is refused with 404. An existing input of another type, as
    // with cam below, falls back to the first scoreboard.
    const HttpReply missing = request("POST", "/scoreboard/action", {{"fn", "HomeAdd"}, {"input", "nothing"}});
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(body(missing)["error"], "Input not found");
    EXPECT_EQ(request("POST", "/scoreboard/action", {{"fn", "HomeAdd"}, {"input", "cam"}}).status, 200);
    // 3 from the first call, 1 from the one with an empty value and 1 from the call naming cam;
    // the refused calls added nothing.
    EXPECT_EQ(params().home.score, 5);
}

TEST_F(RouteTest, EnsureDefaultsFillsEmptyAndMalformedParamsOnly)
{
    // Three forms of unusable parameters: an empty object, a string and null. The fourth input has
    // one valid key and must be left alone.
    add("empty", "Scoreboard", "Empty", Json::object());
    add("text", "Scoreboard", "Text", Json("x"));
    add("none", "Scoreboard", "None", Json());
    add("tennis", "Scoreboard", "Tennis", Json{{"sport", "Tennis"}});
    // The result tells whether anything was changed, so the second call at the end, with nothing
    // left to fill, returns false.
    EXPECT_TRUE(ensureDefaults(store));
    for (const char* key : {"empty", "text", "none"}) {
        EXPECT_EQ(params(key).home.name, "HOME") << key;
        EXPECT_EQ(store.inputByKey(key)->source.params->get(), scoreParamsJson(defaultScoreParams("Basketball")))
            << key;
    }
    // The stored JSON still holds just the sport; nothing is merged into parameters that are
    // already an object with content.
    EXPECT_EQ(store.inputByKey("tennis")->source.params->get(), (Json{{"sport", "Tennis"}}));
    EXPECT_EQ(params("tennis").sport, "Tennis");
    EXPECT_FALSE(ensureDefaults(store));
}

}  // namespace

}  // namespace kvn::presenter
