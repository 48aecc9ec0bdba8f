// The web route "rundown" with the "Rundown…" functions behind it: paths,
// actions and their errors, and replies that survive text that is not UTF-8.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "production/showctl/showctl.h"
#include "showctl_fixture.h"
#include "support/later_answers.h"

#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

using showctl::routeSubPath;

// Calls the web route with hand-made requests and checks status, body and the effect on the
// rundown. The fixture's dispatch hook is filled with the registered "Rundown…" functions, so
// calls the rundown sends to its engine come back to the same rundown through them. Error texts
// are tested by calling that hook directly, without the route. Two tests at the start cover the
// path, query and reply helpers on their own.
TEST(ShowctlRoute, SubPaths)
{
    // The part after the prefix is lowercased and loses its slashes at both ends, but keeps those
    // inside: "/rundown//a/b//" gives "a/b". A path outside the prefix gives an empty result, just
    // as the bare prefix does.
    const struct {
        const char* path;
        const char* sub;
    } cases[] = {{"/rundown", ""},          {"/rundown/", ""},          {"/rundown//", ""},
                 {"/Rundown/INDEX.HTML", "index.html"}, {"/rundown/state/", "state"}, {"/rundown/GO", "go"},
                 {"/rundown//a/b//", "a/b"}, {"/other", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(routeSubPath(c.path, "/rundown"), c.sub) << c.path;
    // The parameter's name matches in any letter case but only as a whole, so "values" is not
    // taken for "value".
    const auto valueOf = [](std::map<std::string, std::string> query) {
        HttpRequest request;
        request.query = std::move(query);
        return showctl::queryValue(request);
    };
    EXPECT_EQ(valueOf({{"VALUE", "3"}}), "3");
    EXPECT_EQ(valueOf({{"Value", "x"}, {"other", "y"}}), "x");
    EXPECT_EQ(valueOf({{"values", "x"}}), "");
}

TEST(ShowctlRoute, RepliesReplaceBadUtf8)
{
    // The byte 0xFF never occurs in UTF-8, and nlohmann's dump() throws on it by default. The
    // reply must hold U+FFFD (EF BF BD) in its place and leave the valid "é" as it was.
    const HttpReply reply = showctl::jsonReplyUtf8(Json{{"name", "ok \xFF é"}}, 201);
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(reply.body, "{\"name\":\"ok \xEF\xBF\xBD é\"}");
}

class ShowctlRouteTest : public ShowctlTest {
protected:
    // The base class is built first, so store and rundown exist when the engine and the functions
    // are made from them.
    ShowctlRouteTest() : engine(store), functions(showctl::rundownFunctions(rundown))
    {
        // Once set, this replaces the fixture's own answers, including its short cut for
        // "RundownNext". An ApiError becomes false plus its message; an unknown name fails with
        // the same wording the fixture uses.
        dispatch = [this](const FunctionCall& call, std::string* error) {
            for (const FunctionRegistration& f : functions) {
                if (f.name != call.function())
                    continue;
                FunctionContext context{engine, call, f.name, "main", call.value(), ""};
                try {
                    test::answerOf([&] { f.run(context); });  // a file read beside the GUI thread is waited for
                    return true;
                } catch (const ApiError& e) {
                    *error = e.what();
                    return false;
                }
            }
            *error = "Function not found: " + call.function();
            return false;
        };
    }

    HttpReply get(const std::string& path, std::map<std::string, std::string> query = {},
                  const std::string& method = "GET")
    {
        HttpRequest request;
        request.method = method;
        request.path = path;
        request.query = std::move(query);
        return showctl::rundownRoute(rundown, request);
    }
    HttpReply post(const std::string& path, std::map<std::string, std::string> query = {})
    {
        return get(path, std::move(query), "POST");
    }
    std::string errorOf(const std::string& function, const std::string& value)
    {
        std::string error;
        // A call that succeeds fails the test here, and the returned text is then empty.
        EXPECT_FALSE(dispatch(makeFunctionCall(function, {}, value), &error)) << function << " " << value;
        return error;
    }

    Engine engine;
    std::vector<FunctionRegistration> functions;
};

TEST_F(ShowctlRouteTest, PagesStateAndActions)
{
    const HttpReply page = get("/rundown/");
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("<title>Rundown · Kavren</title>"), std::string::npos);
    EXPECT_EQ(get("/rundown/foo").status, 404);
    EXPECT_EQ(get("/rundown/foo").body, "Not found");

    // There are no segments yet, so the action is refused with 400 and a JSON error, not with a
    // page.
    HttpReply empty = post("/rundown/go");
    EXPECT_EQ(empty.status, 400);
    EXPECT_EQ(empty.body, "{\"error\":\"The rundown is empty\"}");

    segments({60, 30, 10});
    rundown.edit([](showctl::RundownData& d) { d.segments[2].name = "Bad \xFF"; });
    const HttpReply refused = get("/rundown/GO");  // never on a GET, which any page can make a browser send
    EXPECT_EQ(refused.status, 405);
    EXPECT_EQ(refused.body, "{\"error\":\"Use POST for actions\"}");
    // The index is still -1, so the refused GET had no effect on the show.
    EXPECT_EQ(rundown.liveIndex(), -1);
    HttpReply go = post("/rundown/GO");
    EXPECT_EQ(go.status, 200);
    EXPECT_EQ(nlohmann::json::parse(go.body)["index"], 0);
    // The value counts segments from 1 and the reply's index from 0, so "3" gives 2. The capital
    // in "Value" is accepted too.
    EXPECT_EQ(nlohmann::json::parse(post("/rundown/select", {{"Value", "3"}}).body)["index"], 2);
    // A comma works as the decimal sign: "1,5" is 1.5 s, reported as 1500 ms.
    EXPECT_EQ(nlohmann::json::parse(post("/rundown/addtime", {{"value", "1,5"}}).body)["current"]["extra"], 1500.0);
    HttpReply select = post("/rundown/select");
    EXPECT_EQ(select.status, 400);
    EXPECT_EQ(select.body, "{\"error\":\"Value = segment number or name\"}");
    const HttpReply state = get("/rundown/state");
    EXPECT_EQ(state.status, 200);
    EXPECT_NE(state.body.find("Bad \xEF\xBF\xBD"), std::string::npos) << "one bad name does not break the state";
}

TEST_F(ShowctlRouteTest, FunctionErrors)
{
    for (const char* name : {"RundownStart", "RundownStartStop", "RundownNext", "RundownPrevious"})
        EXPECT_EQ(errorOf(name, ""), "The rundown is empty") << name;
    segments({60});
    // With a segment present but none on air the message differs from that of an empty rundown.
    EXPECT_EQ(errorOf("RundownAddTime", "5"), "No segment on air");
    // Puts the segment on air, so that the failures below come from the value and not from a
    // missing segment.
    rundown.next();
    // Besides text that is no number, this covers values that are not finite, "1e400", which is
    // beyond the range of a double, and a second comma.
    for (const char* value : {"", "abc", "nan", "inf", "1e400", "1,5,5", "-inf"})
        EXPECT_EQ(errorOf("RundownAddTime", value), "Value = seconds (e.g. 30 or -30)") << value;
    EXPECT_EQ(rundown.addedMs(), 0) << "a failure changes nothing";
    EXPECT_EQ(errorOf("RundownSelect", "Weather"), "Segment not found: Weather");
    EXPECT_EQ(errorOf("RundownImportCSV", " "), "Value = full path of the CSV file");
    EXPECT_EQ(errorOf("RundownExportCSV", ""), "Value = full path of the CSV file");
    // The path is checked in steps, and each case gets one step further: a wrong extension, then
    // "..", then a well-formed path that cannot be opened.
    EXPECT_EQ(errorOf("RundownImportCSV", "/etc/passwd"), "Unable to use /etc/passwd: not a CSV file (.csv)");
    EXPECT_EQ(errorOf("RundownExportCSV", "/tmp/../x.csv"), "Unable to use /tmp/../x.csv: the path holds \"..\"");
    EXPECT_EQ(errorOf("RundownImportCSV", "/nowhere/x.csv"), "Unable to open /nowhere/x.csv");
    // The failed imports left the one segment in place.
    EXPECT_EQ(rundown.data().segments.size(), 1u);
}

}  // namespace
}  // namespace kvn::test
