// The field-kind rules of the model's JSON mapping, shown on a probe record
// that holds one field of every kind.
#include "model/json_fields.h"

#include <gtest/gtest.h>

namespace kvn::probe {

// Both defaults are non-zero and non-empty, so the tests can tell a sub-record reset to its
// defaults, {1, "x"}, from a zeroed one.
struct Sub {
    int a = 1;
    std::string b = "x";
    bool operator==(const Sub&) const = default;
};
KVN_DECLARE_RECORD(Sub);
KVN_RECORD(Sub, a, b)

struct Probe {
    bool flag = false;
    int integer = 7;
    double number = 1.5;
    std::string text = "t";
    std::optional<bool> optFlag;
    std::optional<int> optInt;
    std::optional<double> optNumber;
    std::optional<std::string> optText;
    JsonValue ext = Json::object();
    std::optional<JsonValue> params;
    Sub sub;
    std::optional<Sub> optSub;
    std::vector<bool> flags;
    // The lists, triple and map that start filled are there to show whether a refused value keeps
    // the old content: a kept list reads {1, 2}, a cleared one {}.
    std::vector<int> ints{1, 2};
    std::vector<double> numbers;
    std::vector<std::string> texts{"old"};
    std::optional<std::vector<std::string>> optTexts;
    std::vector<std::optional<std::string>> optionalTexts{std::string("keep")};
    std::vector<std::vector<double>> numberRows;
    std::vector<std::vector<std::string>> textRows;
    std::vector<Sub> subs;
    std::array<double, 3> triple{1, 2, 3};
    std::map<std::string, double> numberMap{{"k", 1.0}};
    std::map<std::string, Sub> subMap;
    bool operator==(const Probe&) const = default;
};
KVN_DECLARE_RECORD(Probe);
KVN_RECORD(Probe, flag, integer, number, text, optFlag, optInt, optNumber, optText, ext, params, sub,
           optSub, flags, ints, numbers, texts, optTexts, optionalTexts, numberRows, textRows, subs,
           triple, numberMap, subMap)

namespace {

// Lays the document over a copy of the start record, so the caller's record stays as it was.
// Members the document lacks show what the mapping does on absence; a text that is no valid JSON
// throws out of the test.
Probe read(const std::string& doc, Probe start = {})
{
    from_json(parseJson(doc), start);
    return start;
}

std::string write(const Probe& p)
{
    Json j;
    to_json(j, p);
    return dumpJson(j);
}

// Each field differs from its default, also where the value looks empty: optInt is 0 rather than
// unset, optText is "", ints is {} against the default {1, 2}. A field lost on the way through
// JSON therefore breaks the comparison with a record read from defaults. Give a new field a
// non-default value here too.
Probe fullySet()
{
    Probe p;
    p.flag = true;
    p.integer = -3;
    p.number = 2.25;
    p.text = "héllo";
    p.optFlag = false;
    p.optInt = 0;
    p.optNumber = 0.5;
    p.optText = "";
    p.ext = Json{{"z", 1}, {"a", Json::array({1, "two", nullptr})}};
    p.params = Json("free");
    p.sub = {5, "five"};
    p.optSub = Sub{};
    p.flags = {true, false};
    p.ints = {};
    p.numbers = {0.1, 3.0};
    p.texts = {"a", ""};
    p.optTexts = std::vector<std::string>{};
    p.optionalTexts = {std::string("a"), std::nullopt};
    p.numberRows = {{1.0}, {}};
    p.textRows = {{"r"}};
    p.subs = {Sub{2, "y"}};
    p.triple = {7, 8, 9};
    p.numberMap = {{"B", 2.0}, {"a", 1.0}};
    p.subMap = {{"m", Sub{3, "z"}}};
    return p;
}

}  // namespace

TEST(JsonMapping, PlainFieldsTakeOnlyTheirOwnKind)
{
    // What the four plain fields hold after the document is read into a default Probe. A field
    // expected at 7, 1.5, false or "t" was left alone.
    struct Case {
        const char* doc;
        int integer;
        double number;
        bool flag;
        std::string text;
    };
    // The integer is the lenient kind: fractions are cut towards zero (-2.5 gives -2), booleans
    // give 1 or 0, and numbers out of range stop at INT_MAX or INT_MIN. The double takes no
    // boolean, the flag no number, and null changes nothing.
    const Case cases[] = {
        {R"({"integer": 1280.9})", 1280, 1.5, false, "t"},
        {R"({"integer": -2.5})", -2, 1.5, false, "t"},
        {R"({"integer": true})", 1, 1.5, false, "t"},
        {R"({"integer": false})", 0, 1.5, false, "t"},
        {R"({"integer": "12"})", 7, 1.5, false, "t"},
        {R"({"integer": 1e300})", INT_MAX, 1.5, false, "t"},
        {R"({"integer": -1e300})", INT_MIN, 1.5, false, "t"},
        {R"({"integer": 18446744073709551615})", INT_MAX, 1.5, false, "t"},
        {R"({"integer": -9223372036854775808})", INT_MIN, 1.5, false, "t"},
        {R"({"number": true})", 7, 1.5, false, "t"},
        {R"({"number": 5})", 7, 5.0, false, "t"},
        {R"({"number": "5"})", 7, 1.5, false, "t"},
        {R"({"flag": 1})", 7, 1.5, false, "t"},
        {R"({"flag": "true"})", 7, 1.5, false, "t"},
        {R"({"flag": true})", 7, 1.5, true, "t"},
        {R"({"text": 42})", 7, 1.5, false, "t"},
        {R"({"text": ""})", 7, 1.5, false, ""},
        {R"({"text": null, "integer": null})", 7, 1.5, false, "t"},
    };
    for (const Case& c : cases) {
        const Probe p = read(c.doc);
        EXPECT_EQ(p.integer, c.integer) << c.doc;
        EXPECT_EQ(p.number, c.number) << c.doc;
        EXPECT_EQ(p.flag, c.flag) << c.doc;
        EXPECT_EQ(p.text, c.text) << c.doc;
    }
}

TEST(JsonMapping, OptionalFieldsAreUnsetByAbsenceNullOrWrongType)
{
    // Starts with the optionals set, since an unset one could not show whether reading cleared it
    // or left it alone.
    Probe set;
    set.optInt = 4;
    set.optText = "x";
    set.optSub = Sub{9, "q"};
    set.params = Json(1);
    set.optTexts = std::vector<std::string>{"a"};
    // Absent, null and wrong type in turn. In the last document a single number among the texts is
    // enough to unset the whole optional list.
    for (const char* doc : {R"({})", R"({"optInt": null, "optText": null, "optSub": null, "params": null, "optTexts": null})",
                            R"({"optInt": "4", "optText": 4, "optTexts": [1]})"}) {
        const Probe p = read(doc, set);
        EXPECT_FALSE(p.optInt) << doc;
        EXPECT_FALSE(p.optText) << doc;
        EXPECT_FALSE(p.optTexts) << doc;
    }
    EXPECT_FALSE(read(R"({})", set).optSub);
    EXPECT_FALSE(read(R"({"params": null})", set).params);

    // An optional sub-record of another type becomes a default sub-record.
    EXPECT_EQ(read(R"({"optSub": 5})", set).optSub, Sub{});
    // The set value {9, "q"} does not show through: a comes out as the default 1, because an
    // optional sub-record is built anew. A plain sub-record is merged instead, as
    // SubRecordsAndListsOfThem shows.
    EXPECT_EQ(read(R"({"optSub": {"b": "w"}})", set).optSub, (Sub{1, "w"}));
    EXPECT_EQ(read(R"({"optInt": 2.7})").optInt, 2);
}

TEST(JsonMapping, WritersNeverEmitNullForUnsetOptionals)
{
    const std::string doc = write(Probe{});
    for (const char* key : {"optFlag", "optInt", "optNumber", "optText", "params", "optSub", "optTexts"})
        EXPECT_EQ(doc.find(std::string("\"") + key + "\""), std::string::npos) << key;
    // This holds for the whole text only because ext starts as an object and optionalTexts holds a
    // text; a null in either is written as null.
    EXPECT_EQ(doc.find("null"), std::string::npos) << doc;
    EXPECT_EQ(read(doc), Probe{});
}

TEST(JsonMapping, FreeJsonValueIsCopiedWholeAndNullKeepsIt)
{
    Probe p = read(R"({"ext": {"b": [1, {"c": null}]}})");
    EXPECT_EQ(p.ext.get(), parseJson(R"({"b": [1, {"c": null}]})"));
    // Null means "no value given" for the field itself, while a null deeper inside, as under "c"
    // above, is data and is kept.
    EXPECT_EQ(read(R"({"ext": null})", p).ext, p.ext);
    EXPECT_EQ(read(R"({"ext": 5})", p).ext.get(), Json(5));
    p.ext = JsonValue();
    // A null ext is written, unlike an unset optional. Read back, it leaves the start value in
    // place, so a null ext does not survive the round trip into a default Probe.
    EXPECT_NE(write(p).find(R"("ext":null)"), std::string::npos);
}

TEST(JsonMapping, ListsReplaceWholeOrNotAtAll)
{
    // One wrong element refuses the list: the result is the old {1, 2}, neither {1, 3} nor {1}.
    EXPECT_EQ(read(R"({"ints": [1, "x", 3]})").ints, (std::vector<int>{1, 2}));
    EXPECT_EQ(read(R"({"ints": {"a": 1}})").ints, (std::vector<int>{1, 2}));
    // An empty array is a valid list and clears the old one, which is why empty lists are also
    // written out, as the last check here shows.
    EXPECT_EQ(read(R"({"ints": []})").ints, std::vector<int>{});
    // Elements follow the rules of a single integer: 3.9 is cut to 3 and true counts as 1.
    EXPECT_EQ(read(R"({"ints": [3.9, true]})").ints, (std::vector<int>{3, 1}));
    EXPECT_EQ(read(R"({"texts": ["a", 1]})").texts, std::vector<std::string>{"old"});
    EXPECT_EQ(read(R"({"numberRows": [[1, 2], 3]})").numberRows, std::vector<std::vector<double>>{});
    EXPECT_EQ(read(R"({"textRows": [["a"], []]})").textRows,
              (std::vector<std::vector<std::string>>{{"a"}, {}}));
    EXPECT_NE(write(Probe{}).find(R"("numbers":[])"), std::string::npos);
}

TEST(JsonMapping, ListOfOptionalTexts)
{
    // Here a wrong element does not refuse the list. The 7 becomes an unset entry, so the later
    // entries keep their positions.
    const Probe p = read(R"({"optionalTexts": ["a", null, 7]})");
    EXPECT_EQ(p.optionalTexts, (std::vector<std::optional<std::string>>{"a", std::nullopt, std::nullopt}));
    EXPECT_NE(write(p).find(R"("optionalTexts":["a",null,null])"), std::string::npos);
    EXPECT_EQ(read(R"({"optionalTexts": 7})", p).optionalTexts, p.optionalTexts);
    EXPECT_EQ(read(R"({"optionalTexts": null})", p).optionalTexts, p.optionalTexts);
}

TEST(JsonMapping, SubRecordsAndListsOfThem)
{
    Probe start;
    start.sub = {5, "five"};
    // Merged member by member: a keeps the 5 it had, as the document names only b.
    EXPECT_EQ(read(R"({"sub": {"b": "new"}})", start).sub, (Sub{5, "new"}));
    EXPECT_EQ(read(R"({"sub": 3})", start).sub, (Sub{5, "five"}));

    const Probe p = read(R"({"subs": [{"a": 4}, 5]})");
    // List elements start from a default Sub, not from an old element: {"a": 4} gives {4, "x"},
    // and the 5, no object, gives {1, "x"}.
    EXPECT_EQ(p.subs, (std::vector<Sub>{{4, "x"}, {}}));
    EXPECT_EQ(read(R"({"subs": "no"})", p).subs, p.subs);
}

TEST(JsonMapping, FixedTripleStoresUntilTheFirstFailure)
{
    EXPECT_EQ(read(R"({"triple": [7, 8]})").triple, (std::array<double, 3>{7, 8, 3}));
    // Elements are stored one at a time, so the 7 stays although "x" fails, and the 9 behind it is
    // not reached. Lists of free length differ: they change whole or not at all.
    EXPECT_EQ(read(R"({"triple": [7, "x", 9]})").triple, (std::array<double, 3>{7, 2, 3}));
    EXPECT_EQ(read(R"({"triple": 4})").triple, (std::array<double, 3>{1, 2, 3}));
    EXPECT_NE(write(Probe{}).find(R"("triple":[1.0,2.0,3.0])"), std::string::npos);
}

TEST(JsonMapping, Maps)
{
    EXPECT_EQ(read(R"({"numberMap": {"x": 2, "y": 0.5}})").numberMap,
              (std::map<std::string, double>{{"x", 2.0}, {"y", 0.5}}));
    // A bad value refuses the whole map, the good "x" included, and the old "k" stays. A map that
    // is accepted replaces the old one, so "k" is gone above.
    EXPECT_EQ(read(R"({"numberMap": {"x": 2, "y": "bad"}})").numberMap,
              (std::map<std::string, double>{{"k", 1.0}}));
    EXPECT_EQ(read(R"({"numberMap": [1]})").numberMap, (std::map<std::string, double>{{"k", 1.0}}));
    // Records as map values are not refused: "t", a number, becomes a default Sub.
    EXPECT_EQ(read(R"({"subMap": {"s": {"a": 2}, "t": 1}})").subMap,
              (std::map<std::string, Sub>{{"s", {2, "x"}}, {"t", {}}}));
}

TEST(JsonMapping, NonObjectDocumentsLeaveTheRecordAlone)
{
    const Probe full = fullySet();
    for (const char* doc : {"[]", "5", "null", "\"x\"", "true"})
        EXPECT_EQ(read(doc, full), full) << doc;
}

TEST(JsonMapping, WriteReadWriteIsStable)
{
    const Probe full = fullySet();
    const std::string once = write(full);
    EXPECT_EQ(read(once), full);
    // Compares the texts as well, so member order and number format have to be stable, not just
    // the values.
    EXPECT_EQ(write(read(once)), once);
}

TEST(JsonMapping, UnknownMembersAreDropped)
{
    EXPECT_EQ(write(read(R"({"unknown": 1})")).find("unknown"), std::string::npos);
}

TEST(JsonMapping, MembersAreWrittenInByteOrder)
{
    Json j;
    to_json(j, fullySet());
    const std::string doc = dumpJson(j["numberMap"]);
    EXPECT_EQ(doc, R"({"B":2.0,"a":1.0})");
    // Probe declares flag before ext, yet ext is written first: the order comes from the member
    // names, not from the field list.
    EXPECT_LT(write(Probe{}).find("\"ext\""), write(Probe{}).find("\"flag\""));
}

TEST(JsonMapping, InvalidUtf8IsWrittenRepaired)
{
    Probe p;
    // The byte 0xFF occurs nowhere in valid UTF-8. The record carries it unchanged, and dumpJson
    // puts U+FFFD, three bytes, in its place.
    p.text = "bad \xff byte";
    Json j;
    to_json(j, p);  // writing the record never fails
    EXPECT_EQ(parseJson(dumpJson(j))["text"], "bad \xEF\xBF\xBD byte");
}

}  // namespace kvn::probe
