// The teleprompter state document and the route's paths, methods, input
// choice and action answers.
#include "prompt_fixture.h"

#include "production/presenter/prompt_route.h"

namespace kvn::presenter {

namespace {

// Calls prompterRoute directly and checks its replies. The env's executor runs prompterFunction on
// the fixture's own prompters, so an action posted by a test changes the same state that state()
// and prompters.now() read back. The two short HTML strings stand for the pages, which makes it
// plain which one a path returned.
class PromptRouteTest : public PromptTest {
protected:
    HttpReply request(const std::string& method, const std::string& path,
                      std::map<std::string, std::string> query = {})
    {
        return prompterRoute(env, testRequest(method, path, std::move(query)));
    }
    static Json body(const HttpReply& reply) { return replyBody(reply); }
    // Asks prompterState without going through the route, so the result is the bare document,
    // without the "inputs" and "error" members that wrap it in a reply.
    Json state(bool full = false) { return prompterState(prompters, "tp", full); }

    // The lambda reaches the prompters through this, so env must not be used after the fixture is
    // gone.
    PrompterRouteEnv env{prompters,
                         handlerExecute([this](const std::string& name, const FunctionCall& call) {
                             return prompterFunction(prompters, name, call);
                         }),
                         "<html>remote</html>", "<html>view</html>"};
};

TEST_F(PromptRouteTest, PathsAndMethods)
{
    EXPECT_EQ(request("GET", "/prompter").body, "<html>remote</html>");
    // Paths match whatever their letter case, and HEAD is answered like GET, body included.
    EXPECT_EQ(request("HEAD", "/Prompter/VIEW").body, "<html>view</html>");
    EXPECT_EQ(request("POST", "/prompter/view"), (HttpReply{405, "text/plain", "Method Not Allowed"}));
    EXPECT_EQ(request("GET", "/prompter/view/x"), (HttpReply{404, "text/plain", "Not found"}));
    // Unlike the page paths, the action path refuses a wrong method in JSON. Play must not have
    // run either, which the playing check below proves.
    const HttpReply get = request("GET", "/prompter/action", {{"fn", "Play"}});
    EXPECT_EQ(get.status, 405);
    EXPECT_EQ(body(get), Json::parse(R"({"ok": false, "error": "Use POST"})"));
    EXPECT_FALSE(prompters.now("tp").playing);
    EXPECT_EQ(request("POST", "/prompter/state").status, 200);
}

TEST_F(PromptRouteTest, TheStateDocument)
{
    const Json s = state(true);
    EXPECT_EQ(s["key"], "tp");
    EXPECT_EQ(s["number"], 2);
    EXPECT_EQ(s["playing"], false);
    EXPECT_EQ(s["section"], 0);
    EXPECT_EQ(s["sectionName"], "Welcome");
    ASSERT_EQ(s["sections"].size(), 4u);
    EXPECT_EQ(s["sections"][3]["name"], "Close");
    // Lines count from 0, so the largest position is one less than their number.
    EXPECT_EQ(s["max"], s["lines"].get<int>() - 1);
    const Json& paras = s["paras"];
    ASSERT_EQ(paras.size(), 13u);  // 11 script lines and the end marker's two
    // Here t is the text, l the first laid-out line and n how many lines the paragraph takes.
    EXPECT_EQ(paras[0], Json::parse(R"({"t": "Welcome", "k": 1, "l": 0, "n": 1})"));
    EXPECT_EQ(paras[2]["k"], 2);
    EXPECT_EQ(paras[12]["t"], "END");
    EXPECT_EQ(paras[12]["l"], s["max"]);
    EXPECT_EQ(s["style"]["markerColour"], "#FFD800");
    EXPECT_FALSE(state().contains("paras"));
    // An unknown key gives an empty object, neither null nor an exception.
    EXPECT_EQ(prompterState(prompters, "nobody", true), Json::object());

    // Half a line before a heading already counts as in it.
    const int second = s["sections"][1]["line"];
    prompters.goTo("tp", second - 0.5);
    EXPECT_EQ(state()["section"], 1);
    prompters.goTo("tp", second - 0.6);
    EXPECT_EQ(state()["section"], 0);

    // Playing from the top starts a 3000 ms countdown, so 2000 is left after one second. "playing"
    // is true during the countdown as well.
    prompters.top("tp");
    prompters.play("tp");
    advance(1000);
    EXPECT_EQ(state()["countdown"], 2000.0);
    EXPECT_EQ(state()["playing"], true);
}

TEST_F(PromptRouteTest, TheRevisionFollowsTheLaidOutScript)
{
    const std::string rev = state()["rev"];
    // Colour and marker position move no line breaks, so rev stays while the document still shows
    // the new markerPos. A new font size does change rev.
    edit([](PrompterParams& p) {
        p.textColour = "#123456";
        p.markerPos = 50;
    });
    EXPECT_EQ(state()["rev"], rev);
    EXPECT_EQ(state()["markerPos"], 50.0);
    edit([](PrompterParams& p) { p.size = 60; });
    EXPECT_NE(state()["rev"], rev);
    edit([](PrompterParams& p) {
        p.size = 72;
        // Uppercase reaches the section names, but the paragraph text stays as written.
        p.uppercase = true;
        p.endMarker = false;
        p.text = "# Loud\nquiet words";
    });
    const Json s = state(true);
    EXPECT_EQ(s["sections"][0]["name"], "LOUD");
    EXPECT_EQ(s["paras"].back()["t"], "quiet words");
    EXPECT_EQ(s["max"], s["paras"].back()["l"].get<int>() + s["paras"].back()["n"].get<int>() - 1);
    edit([](PrompterParams& p) { p.text = "no headings"; });
    // Without headings the index is -1, since 0 would point into an empty list.
    EXPECT_EQ(state()["section"], -1);
    EXPECT_EQ(state()["sectionName"], "");
    EXPECT_EQ(state()["sections"], Json::array());
}

TEST_F(PromptRouteTest, ActionsAndTheirInput)
{
    // "cam" exists but is no Teleprompter, so the action falls to "tp". A key that belongs to no
    // input gets a 404 instead, as "nobody" shows below.
    Json reply = body(request("POST", "/prompter/action", {{"input", "cam"}, {"fn", "Play"}}));
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(reply["state"]["playing"], true);
    EXPECT_FALSE(reply["state"].contains("paras"));
    // The name works with or without its Prompter prefix, and going to the top also stops playing.
    EXPECT_EQ(body(request("POST", "/prompter/action", {{"fn", "PrompterTop"}}))["state"]["playing"], false);
    const HttpReply missing = request("POST", "/prompter/action", {{"input", "nobody"}, {"fn", "Top"}});
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(body(missing)["error"], "Input not found");
    EXPECT_EQ(body(request("POST", "/prompter/action", {{"fn", ""}}))["error"], "Missing fn");
    // A function's own refusal comes back as status 400 with its message.
    const HttpReply refused = request("POST", "/prompter/action", {{"fn", "Speed"}, {"value", ""}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(body(refused)["error"], "Missing speed");
    EXPECT_EQ(body(request("POST", "/prompter/action", {{"fn", "Mirror"}}))["state"]["mirrorH"], true);
    EXPECT_EQ(body(request("POST", "/prompter/action", {{"fn", "prompterTop"}}))["error"],
              "Function not found: prompterTop");  // passed on as given; the engine's catalogue spells it

    // full=0 leaves the paragraphs out, while a bare full with an empty value asks for them.
    const Json camera = body(request("GET", "/prompter/state", {{"input", "cam"}, {"full", "0"}}));
    EXPECT_EQ(camera["state"]["key"], "tp");
    EXPECT_FALSE(camera.contains("error"));
    EXPECT_FALSE(camera["state"].contains("paras"));
    EXPECT_TRUE(body(request("GET", "/prompter/state", {{"full", ""}}))["state"].contains("paras"));
    EXPECT_EQ(camera["inputs"], Json::parse(R"([{"key": "tp", "number": 2, "title": "Prompter"}])"));

    // Removes the show's only Teleprompter. Other inputs may remain, but there is nothing left to
    // fall back on, so state is null.
    store.state.inputs.pop_back();
    EXPECT_EQ(body(request("GET", "/prompter/state")),
              Json::parse(R"({"error": "No Teleprompter input", "inputs": [], "state": null})"));
    EXPECT_EQ(body(request("POST", "/prompter/action", {{"fn", "Top"}}))["error"], "No Teleprompter input");
}

}  // namespace

}  // namespace kvn::presenter
