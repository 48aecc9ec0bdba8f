// The behaviours of the JSON library (nlohmann json 3.11.2, as Debian 12
// ships it) that the model's documents rely on.
#include "model/json.h"
#include "support/logged_lines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {

TEST(JsonDocument, LibraryBehavioursTheModelReliesOn)
{
    // Doubles keep a fraction; integers stay plain; non-finite doubles are null.
    EXPECT_EQ(dumpJson(Json{{"d", 5.0}, {"i", 5}, {"n", std::nan("")}}), R"({"d":5.0,"i":5,"n":null})");
    EXPECT_EQ(dumpJson(Json(0.1)), "0.1");
    EXPECT_EQ(dumpJson(Json(1e300)), "1e+300");
    // Members in ascending byte order, upper case first.
    EXPECT_EQ(dumpJson(parseJson(R"({"outputs":1,"audioRev":2,"Zed":3})")), R"({"Zed":3,"audioRev":2,"outputs":1})");
    // The later of two duplicate members counts.
    EXPECT_EQ(parseJson(R"({"a":1,"a":2})")["a"], 2);
    // Non-ASCII stays UTF-8, unescaped; indentation with spaces.
    EXPECT_EQ(dumpJson(Json{{"t", "é"}}, 1), "{\n \"t\": \"é\"\n}");
}

TEST(JsonDocument, StrictParsingRejectsWhatIsNotOneDocument)
{
    for (const char* text : {"{} // c", "/* c */ {}", "{} {}", "", "{", "[1,]", "{'a':1}"})
        EXPECT_THROW(parseJson(text), std::exception) << text;
}

TEST(JsonDocument, DeepNestingIsAParseErrorNotACrash)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    try {
        parseJson(deep);
        FAIL() << "parsed";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than 512"), std::string::npos) << e.what();
    }
    // Brackets inside strings do not count; the limit itself is accepted.
    EXPECT_NO_THROW(parseJson("[\"" + std::string(1000, '[') + "\"]"));
    EXPECT_NO_THROW(parseJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']')));
    EXPECT_THROW(parseJson(std::string(kMaxJsonDepth + 1, '{')), std::exception);
    // Refused while read, without exceptions too, whatever follows the limit.
    EXPECT_TRUE(tryParseJson(std::string(1000000, '[')).is_discarded());
    EXPECT_TRUE(tryParseJson(std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']')).is_discarded());
    EXPECT_EQ(jsonDepth(tryParseJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'))), kMaxJsonDepth);
    EXPECT_EQ(jsonDepth(Json(3)), 0);
    EXPECT_EQ(jsonDepth(Json{{"a", {1, {2}}}, {"b", 1}}), 3);
}

// Limits stop the read at the value or element past them, wherever the
// counted arrays stand, and say where: the element of each array above.
TEST(JsonDocument, LimitsStopTheReadAtTheirCount)
{
    const JsonLimits limits{.mostValues = 40,
                            .counts = {{.path = {"inputs", "triggers"}, .mostEach = 2, .mostAll = 3}}};
    struct Case {
        const char* text;
        int count;  // -2: read whole
        bool all;
        std::vector<std::size_t> places;
        std::size_t reached;
    };
    const Case cases[] = {
        {R"({"inputs": [{"triggers": [1, 2]}, {"triggers": [3]}]})", -2, false, {}, 0},
        {R"({"inputs": [{}, {"triggers": [1, 2, 3]}]})", 0, false, {1}, 3},
        {R"({"state": {"inputs": [{"triggers": [1, 2]}, {"x": 1, "triggers": [{}, []]}]}})", 0, true, {1}, 4},
        // Another member's "triggers", an "inputs" that is no array, a nested array: not counted.
        {R"({"triggers": [1, 2, 3], "inputs": {"triggers": [1, 2, 3]}, "x": [{"inputs": 1, "triggers": [1, 2, 3]}]})", -2, false, {}, 0},
        {R"({"inputs": [{"a": {"triggers": [1, 2, 3]}}]})", 0, false, {0}, 3},
        {R"([[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
              28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39]])", -1, false, {}, 41},
    };
    for (const Case& c : cases) {
        try {
            parseJson(c.text, limits);
            EXPECT_EQ(c.count, -2) << c.text;
        } catch (const JsonLimitReached& limit) {
            EXPECT_EQ(limit.count, c.count) << c.text;
            EXPECT_EQ(limit.all, c.all) << c.text;
            EXPECT_EQ(limit.places, c.places) << c.text;
            EXPECT_EQ(limit.reached, c.reached) << c.text;
        }
    }
    EXPECT_EQ(jsonValueCount(parseJson(R"({"a": [1, {"b": null}], "c": "d"})")), 6u);
    EXPECT_THROW(parseJson(std::string(600, '[') + std::string(600, ']'), limits), std::runtime_error) << "the depth too";
}

TEST(JsonDocument, CommentsOnlyWhereAsked)
{
    EXPECT_TRUE(tryParseJson("{} // c").is_discarded());
    EXPECT_EQ(tryParseJson("/* c */ {\"a\": 1} // c", JsonComments::Skipped), (Json{{"a", 1}}));
}

TEST(JsonDocument, EscapedSizeIsWhatTheWriterWrites)
{
    for (const std::string& text : {std::string("plain"), std::string("quote \" and \\"), std::string("\n\t\b\f\r"),
                                    std::string("\x01\x1f"), std::string("é ✓"), std::string("\x7f")})
        EXPECT_EQ(jsonEscapedSize(text) + 2, dumpJson(Json(text)).size()) << text;
}

// The reader refuses a text that is not UTF-8; the writer repairs each one
// it meets, names where it was, and writes the rest as it is.
TEST(JsonDocument, InvalidUtf8)
{
    EXPECT_THROW(parseJson("\"\xc3\x28\""), std::exception);
    test::LoggedLines log;
    EXPECT_EQ(dumpJson(Json("\xc3\x28")), "\"\xEF\xBF\xBD(\"");
    const Json show{{"inputs", Json::array({Json{{"title", "Cam \xFF\xFE"}, {"number", 1}},
                                            Json{{"title", "fine"}, {"bad \xC0\xAF", "kept"}}})},
                    {"name", "Sunday"}};
    EXPECT_EQ(parseJson(dumpJson(show, 1)),
              (Json{{"inputs", Json::array({Json{{"title", "Cam \xEF\xBF\xBD\xEF\xBF\xBD"}, {"number", 1}},
                                            Json{{"title", "fine"}, {"bad \xEF\xBF\xBD\xEF\xBF\xBD", "kept"}}})},
                    {"name", "Sunday"}}));
    EXPECT_TRUE(log.text().contains("/inputs/0/title")) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("/inputs/1/bad ")) << log.text().toStdString();
}

// The strict reader's faults in texts made good, and nothing else touched:
// what stays refused (a truncated escape, text outside a string) stays so.
TEST(JsonDocument, RepairedTextsReadAsReplacementCharacters)
{
    const struct {
        std::string text, repaired;
        std::size_t count;
    } cases[] = {
        {R"(["\ud800", "x"])", R"(["\ufffd", "x"])", 1},
        {R"(["\uD83D\uDE00"])", R"(["\uD83D\uDE00"])", 0},
        {R"(["\udc00\ud800"])", R"(["\ufffd\ufffd"])", 2},
        {R"(["\\ud800"])", R"(["\\ud800"])", 0},            // an escaped backslash, then letters
        {R"(["\"\ud800"])", R"(["\"\ufffd"])", 1},          // an escaped quote does not end the text
        {R"({"\ud800": 1})", R"({"\ufffd": 1})", 1},          // member names too
        {R"(["\ud8"])", R"(["\ud8"])", 0},                    // truncated: still refused
        {"[\"\xff\", \"\xe2\x82\"]", "[\"\xEF\xBF\xBD\", \"\xEF\xBF\xBD\"]", 2},
    };
    for (const auto& c : cases) {
        std::size_t count = 0;
        EXPECT_EQ(repairedJsonText(c.text, count), c.repaired) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    std::size_t count = 0;
    EXPECT_EQ(parseJson(repairedJsonText("{\"a\": \"\\ud800\xff\"}", count))["a"], "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(JsonValue, CopiesShareUntilEdited)
{
    JsonValue a(Json{{"x", 1}});
    JsonValue b = a;
    EXPECT_EQ(&a.get(), &b.get());
    b.edit()["x"] = 2;
    EXPECT_EQ(a.get()["x"], 1);
    EXPECT_EQ(b.get()["x"], 2);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(JsonValue() == JsonValue(Json()));
    EXPECT_TRUE(JsonValue().isNull());
}

TEST(JsonValue, ValuesUsedAsObjectsTreatOtherValuesAsEmpty)
{
    for (const JsonValue& v : {JsonValue(), JsonValue(Json(5)), JsonValue(Json::array({1})), JsonValue(Json("x"))}) {
        EXPECT_EQ(v.object(), Json::object());
        EXPECT_FALSE(v.object().contains("rundown"));
        JsonValue edited = v;
        edited.editObject()["rundown"] = 1;
        EXPECT_EQ(edited.get(), (Json{{"rundown", 1}}));
    }
    JsonValue shared(Json{{"keep", true}});
    JsonValue copy = shared;
    copy.editObject()["more"] = 2;
    EXPECT_EQ(shared.get(), (Json{{"keep", true}}));
    EXPECT_EQ(copy.get(), (Json{{"keep", true}, {"more", 2}}));
}

}  // namespace kvn
