// How a script's text becomes the JavaScript its engine runs.
#include "remote/scripts/script_text.h"
#include "remote/scripts/scripting.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(ScriptText, LanguageByFirstCommentAndWords)
{
    struct Case {
        const char* text;
        ScriptLanguage language;
    };
    const Case cases[] = {
        {"// JS\nDim x = 1", ScriptLanguage::JavaScript},
        {"  //js\nAPI.Function('Cut')", ScriptLanguage::JavaScript},
        {"var x = 1;", ScriptLanguage::JavaScript},
        {"const f = () => 1;", ScriptLanguage::JavaScript},
        {"let x = 1\nDim y", ScriptLanguage::VbNet},
        {"let x = 1\nIf a Then\nend if", ScriptLanguage::VbNet},
        {"Function=Cut", ScriptLanguage::FunctionLines},
        {"' intro\nFunction=Fade&Duration=500\nSleep 500\n\n// done\nFUNCTION=Cut", ScriptLanguage::FunctionLines},
        {"Sleep 500\n' nothing else", ScriptLanguage::VbNet},
        {"Function=Cut\nAPI.Function(\"Cut\")", ScriptLanguage::VbNet},
        {"API.Function(\"Cut\")", ScriptLanguage::VbNet},
        {"Letter = 1", ScriptLanguage::VbNet},
        {"function=Cut", ScriptLanguage::JavaScript},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scriptLanguage(c.text), c.language) << c.text;
}

TEST(ScriptText, FunctionLinesBecomeCalls)
{
    struct Case {
        const char* lines;
        const char* script;
    };
    const Case cases[] = {
        {"Function=SetText&Input=2&Value=Hello+World%21",
         "API.Function(\"SetText\", {\"Input\": \"2\", \"Value\": \"Hello World!\"});"},
        {"Function=Cut", "API.Function(\"Cut\", {});"},
        {"Input=1", ""},
        {"Function=Fade&Input=2&Duration=500\nSleep 500\nFunction=Cut",
         "API.Function(\"Fade\", {\"Input\": \"2\", \"Duration\": \"500\"});\nSleep(500);\nAPI.Function(\"Cut\", {});"},
        {"FUNCTION=Cut&function=Fade&&=x&Flag", "API.Function(\"Fade\", {\"Flag\": \"\"});"},
        {"Function=SetText&Value=%22a%5Cb%22%0A%C3%A9", "API.Function(\"SetText\", {\"Value\": \"\\\"a\\\\b\\\"\\né\"});"},
        {"sleep   20", "Sleep(20);"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(functionListToScript(c.lines), c.script) << c.lines;
}

TEST(ScriptText, JsonQuoteEscapesControlsAndKeepsOtherText)
{
    EXPECT_EQ(jsonQuote(std::string("a\"\\\b\f\n\r\t\x01\x1f\xc3\xa9", 12)),
              "\"a\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f\xc3\xa9\"");
    EXPECT_EQ(jsonQuote(""), "\"\"");
}

TEST(ScriptText, AwaitFollowedByBlankIsDroppedEverywhere)
{
    EXPECT_EQ(stripAwait("await Sleep(1); x = \"await  me\"; await(f); awaited; y.await\nz"),
              "Sleep(1); x = \"me\"; await(f); awaited; y.z");
}

TEST(ScriptText, VbScriptGoesThroughTheTranslatorWhenThereIsOne)
{
    setVbTranslator({});
    EXPECT_EQ(scriptToJavaScript("API.Function(\"Cut\")"), "API.Function(\"Cut\")");
    setVbTranslator([](const std::string& vb) { return "await " + vb; });
    EXPECT_EQ(scriptToJavaScript("Dim x"), "Dim x");
    setVbTranslator({});
}

TEST(ScriptText, ErrorLineNamesTheScriptLine)
{
    // The script's line n is line n + 1 of the evaluated program.
    EXPECT_EQ(scriptErrorLine("Intro", "x is not defined", "", 4), "Script \"Intro\" error: x is not defined (line 3)");
    EXPECT_EQ(scriptErrorLine("Intro", "boom", "f@prelude:40\n@kavren-script.js:2\n@kavren-script.js:9", 40),
              "Script \"Intro\" error: boom (line 1)");
    EXPECT_EQ(scriptErrorLine("%2", "%1 %3", "", 3), "Script \"%2\" error: %1 %3 (line 2)");
}

}  // namespace
}  // namespace kvn
