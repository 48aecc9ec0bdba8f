// Function calls from the network: parameter keys, form decoding, and the
// runner that turns a call's outcome into one reply.
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "remote/api_backend.h"
#include "remote/api_function.h"
#include "remote/query_params.h"

#include <gtest/gtest.h>

namespace kvn::net {
namespace {

// U+FFFD, the Unicode replacement character, in UTF-8. Decoding puts it where the bytes are not
// valid UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(NetworkCall, CanonicalKeys)
{
    // Known parameter names match in any case and take their fixed spelling, as in vALUE to Value
    // and xmlText to XMLTEXT. Other names just get their first ASCII letter raised: query becomes
    // Query, but QUERY stays QUERY, so those two remain different keys. A digit, an accented
    // letter or an empty key is left alone.
    const std::pair<std::string, std::string> cases[] = {
        {"function", "Function"}, {"FUNCTION", "Function"},       {"Function", "Function"},
        {"input", "Input"},       {"vALUE", "Value"},             {"duration", "Duration"},
        {"selectedname", "SelectedName"}, {"selectedIndex", "SelectedIndex"}, {"MIX", "Mix"},
        {"channel", "Channel"},   {"layer", "Layer"},             {"xmlText", "XMLTEXT"},
        {"xpath", "XPath"},       {"query", "Query"},             {"QUERY", "QUERY"},
        {"fooBar", "FooBar"},     {"1abc", "1abc"},               {"", ""},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& [key, canonical] : cases)
        EXPECT_EQ(canonicalKey(key), canonical) << key;
}

TEST(NetworkCall, UrlDecoding)
{
    // Decoding is one pass from left to right. A percent sign without two hex digits after it
    // stays as text, so in "%%41" the first is kept and the rest gives A. A plus becomes a space,
    // but one that came from %2B stays a plus. The row with %00 gives its length because the zero
    // byte would otherwise end the expected text.
    const std::pair<std::string, std::string> cases[] = {
        {"a%20b+c", "a b c"},   {"100%", "100%"},     {"%zz", "%zz"},       {"%4", "%4"},
        {"a%", "a%"},           {"%%41", "%A"},       {"%41%62", "Ab"},     {"%2B+%2b", "+ +"},
        {"%e2%82%AC", "\xE2\x82\xAC"}, {"%00x", std::string("\0x", 2)},
        // Ill-formed UTF-8 is replaced, so no document written later breaks.
        {"%ff", kReplacement},  {"a%C3", "a" + kReplacement}, {"%C0%AF", kReplacement + kReplacement},
        {"\xE9t\xE9", kReplacement + "t" + kReplacement},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(urlDecode(text), decoded) << text;
}

// Takes the call by value, so a test can pass one that already holds parameters and see what the
// query does to them.
FunctionCall parsed(std::string_view query, FunctionCall call = {})
{
    parseQuery(query, call);
    return call;
}

TEST(NetworkCall, QueryParsing)
{
    using Params = std::map<std::string, std::string, std::less<>>;
    // The text is cut at each & and then at the first =, so "Value=a=b" keeps its second sign.
    // Keys are decoded before they are made canonical, which is why "%66unction" ends up as
    // Function. Of two parts with the same key the last wins, a part without = gets an empty
    // value, and a part with an empty key is dropped.
    const std::pair<std::string, Params> cases[] = {
        {"Input=1&Input=2", {{"Input", "2"}}},
        {"Function=Cut&function=Fade", {{"Function", "Fade"}}},
        {"Value=a%20b+c", {{"Value", "a b c"}}},
        {"Value=100%", {{"Value", "100%"}}},
        {"Value=%zz", {{"Value", "%zz"}}},
        {"=x&Mute&&selectedindex=3", {{"Mute", ""}, {"SelectedIndex", "3"}}},
        {"%66unction=Cut", {{"Function", "Cut"}}},
        {"Value=a=b", {{"Value", "a=b"}}},
        {"", {}},
    };
    for (const auto& [query, params] : cases)
        EXPECT_EQ(parsed(query).params, params) << query;

    // A query is laid over the call: Function is replaced, Input stays and Duration is added.
    const FunctionCall kept = parsed("function=Fade&Duration=500", makeFunctionCall("Cut", "3"));
    EXPECT_EQ(kept.params, (Params{{"Function", "Fade"}, {"Input", "3"}, {"Duration", "500"}}));

    // Guards against a length limit or a fixed buffer: both texts must come back whole, the key
    // with its first letter raised.
    const std::string longText(200000, 'k');
    EXPECT_EQ(parsed("x" + longText + "=" + longText).param("X" + longText), longText);
}

// A call from a web client on the LAN.
HttpReply run(const FunctionCall& call) { return runApiFunction(call, Caller{.origin = CallOrigin::Http, .peer = "10.0.0.7"}); }

// A fake executor and settings in place of the engine and the store.
class RunApiFunction : public ::testing::Test {
protected:
    void SetUp() override
    {
        ApiBackend backend;
        // The call is recorded before the failure is thrown, so an empty list proves that the
        // runner refused by itself and never got as far as the executor.
        backend.execute = [this](const FunctionCall& call, const Caller&) {
            calls.push_back(call);
            if (failWith)
                throw ApiError(*failWith);
            return result;
        };
        backend.settings = [this]() -> const AppSettings& { return settings; };
        setApiBackend(backend);
    }
    // Both settings are process-wide, and the lambdas point into this fixture. Left in place, they
    // would be called after it is gone.
    void TearDown() override
    {
        setApiBackend({});
        setHarnessRunning(false);
    }
    // Builds the whole expected reply, so comparisons cover the content type as well as status and
    // body.
    static HttpReply text(int status, std::string body)
    {
        return {.status = status, .contentType = "text/plain; charset=utf-8", .body = std::move(body)};
    }

    AppSettings settings;
    std::vector<FunctionCall> calls;
    std::string result;
    std::optional<std::string> failWith;
};

TEST_F(RunApiFunction, RepliesWithTheOutcome)
{
    EXPECT_EQ(run(makeFunctionCall("Cut", "2")), text(200, "Function completed successfully."));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], makeFunctionCall("Cut", "2"));

    result = "Input not ready";  // a returned text counts as success
    EXPECT_EQ(run(makeFunctionCall("Cut")), text(200, "Input not ready"));

    // A thrown error is what makes a reply a 500; the text returned just above was also bad news,
    // yet it went out with 200.
    failWith = "Input not found";
    EXPECT_EQ(run(makeFunctionCall("Cut", "99")), text(500, "Input not found"));
}

TEST_F(RunApiFunction, OnlyStandardExceptionsBecomeReplies)
{
    ApiBackend backend;
    // The exception's text goes into the body as it is, line break included.
    backend.execute = [](const FunctionCall&, const Caller&) -> std::string { throw std::out_of_range("index\r\n3"); };
    setApiBackend(backend);
    EXPECT_EQ(run(makeFunctionCall("X")), text(500, "index\r\n3"));
    backend.execute = [](const FunctionCall&, const Caller&) -> std::string { throw 42; };
    setApiBackend(backend);
    // Something thrown that is not a standard exception passes through to the caller instead of
    // becoming a reply.
    EXPECT_THROW(run(makeFunctionCall("X")), int);
}

TEST_F(RunApiFunction, EnhancedSecurityRefusesOnlyScriptStartDynamic)
{
    const HttpReply refused = text(500, "Function not available with enhanced security enabled");
    // The settings were not touched, so the refusal is on by default. The name is compared without
    // regard to case, or a different spelling would get past it.
    for (const char* name : {"ScriptStartDynamic", "scriptstartdynamic", "SCRIPTSTARTDYNAMIC"})
        EXPECT_EQ(run(makeFunctionCall(name, {}, "x=1")), refused) << name;
    EXPECT_TRUE(calls.empty());
    // The whole name has to match: one that is shorter or longer goes through, and so does an
    // empty one.
    for (const char* name : {"ScriptStart", "ScriptStartDynamicX", ""})
        EXPECT_EQ(run(makeFunctionCall(name)).status, 200) << name;
    EXPECT_EQ(run(FunctionCall{}).status, 200);  // no name at all still reaches the executor
    // Three names from the loop and the call without a name; the refused ones left no trace.
    EXPECT_EQ(calls.size(), 4u);

    settings.web.enhancedSecurity = false;
    EXPECT_EQ(run(makeFunctionCall("ScriptStartDynamic")).status, 200);
}

TEST_F(RunApiFunction, InternalFunctionsOnlyWhileTheHarnessRuns)
{
    // A name with two leading underscores is internal. Its refusal reads the same as for an
    // unknown function, while one underscore, as in _Single, is an ordinary name.
    EXPECT_EQ(run(makeFunctionCall("__TitleRender", {}, "id|/tmp/x.png")),
              text(500, "Function not found: __TitleRender"));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(run(makeFunctionCall("_Single")).status, 200);
    setHarnessRunning(true);
    EXPECT_EQ(run(makeFunctionCall("__TitleRender")).status, 200);
    EXPECT_EQ(calls.size(), 2u);
}

// Stands outside the fixture on purpose: it needs the empty back end that the fixture's TearDown
// leaves behind.
TEST(NetworkCallWithoutBackend, EveryFunctionIsUnknown)
{
    EXPECT_EQ(run(makeFunctionCall("Cut")),
              (HttpReply{.status = 500, .contentType = "text/plain; charset=utf-8", .body = "Function not found: Cut"}));
}

}  // namespace
}  // namespace kvn::net
