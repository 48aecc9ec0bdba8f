// The prelude in an engine of its own, over a recording "__api" whose Sleep
// moves a virtual clock; its XML calls reach a real script API object.
#include "remote/scripts/script_api.h"
#include "remote/scripts/script_prelude.h"

#include <QJSEngine>

#include <gtest/gtest.h>

#include <memory>

namespace kvn {
namespace {

constexpr const char* kFakeApi = R"(
var __calls = [], __printed = [], __now = 0;
var __api = {
    Function: function () { __calls.push(JSON.stringify(Array.prototype.slice.call(arguments))); },
    XML: function () { return "<vmix><active>3</active><inputs><input number=\"1\" key=\"k1\">Cam</input>"
                              + "<input number=\"2\" key=\"k2\"/></inputs></vmix>"; },
    Sleep: function (ms) { __now += ms; },
    print: function (s) { __printed.push(s); },
    findInput: function (r) { return r === "1" ? {Number: 1, Title: "Cam", Key: "k1", State: "Paused",
                                                 fields: {"Headline.Text": "Hi"}} : undefined; },
    dynamicValue: function (n) { return n === 2 ? "two" : ""; },
    xmlParse: function (t) { return __native.xmlParse(t); },
    xmlFree: function (h) { return __native.xmlFree(h); },
    xmlSelect: function (h, c, p) { return __native.xmlSelect(h, c, p); },
    xmlInfo: function (h, n) { return __native.xmlInfo(h, n); },
    xmlNodeText: function (h, n, w) { return __native.xmlNodeText(h, n, w); }
};
)";

class Prelude : public ::testing::Test {
protected:
    void SetUp() override
    {
        run_ = std::make_shared<Scripting::Run>();
        native_ = std::make_unique<ScriptApi>(run_, &engine_);
        engine_.globalObject().setProperty("__native", engine_.newQObject(native_.get()));
        ASSERT_FALSE(engine_.evaluate(kFakeApi).isError());
        const QJSValue result = engine_.evaluate(scriptPrelude(), "prelude", 1);
        ASSERT_FALSE(result.isError()) << result.toString().toStdString() << " line "
                                       << result.property("lineNumber").toInt();
    }
    // The text of what `code` gives, or "throws: " and the error's message.
    std::string eval(const std::string& code)
    {
        const QJSValue value = engine_.evaluate(QString::fromStdString(code));
        if (value.isError())
            return "throws: " + value.property("message").toString().toStdString();
        return value.toString().toStdString();
    }

    struct EvalCase {
        const char* code;
        const char* result;
    };
    void check(std::initializer_list<EvalCase> cases)
    {
        for (const EvalCase& c : cases)
            EXPECT_EQ(eval(c.code), c.result) << c.code;
    }

    QJSEngine engine_;
    std::shared_ptr<Scripting::Run> run_;
    std::unique_ptr<ScriptApi> native_;
};

TEST_F(Prelude, ThrownTexts)
{
    check({
        {"__item(null, 1)", "throws: Object reference not set to an instance of an object"},
        {"__setItem(undefined, [0], 1)", "throws: Object reference not set to an instance of an object"},
        {"__each(null)", "throws: Object reference not set to an instance of an object"},
        {"__item([1, 2], 2)", "throws: Index was outside the bounds of the array: 2"},
        {"List([1]).Item(0.5)", "throws: Index was outside the bounds of the array: 0.5"},
        {"__each(5)", "throws: For Each: the value is not a collection"},
        {"Dictionary().Add(null, 1)", "throws: Dictionary: the key is Nothing"},
        {"Dictionary().Item('x')", "throws: The given key was not present in the dictionary: x"},
        {"var d = Dictionary(); d.Add('a', 1); d.Add('a', 2)", "throws: An item with the same key has already been added: a"},
        {"CInt('abc')", "throws: Conversion from string \"abc\" to a number is not valid"},
        {"Integer.Parse('2147483648')", "throws: Input string was not in a correct format: 2147483648"},
        {"Double.Parse('x1')", "throws: Input string was not in a correct format: x1"},
        {"Boolean.Parse('yes')", "throws: String was not recognized as a valid Boolean: yes"},
        {"CDate('not a date')", "throws: String was not recognized as a valid DateTime: not a date"},
        {"'abc'.Substring(2, 5)", "throws: Substring: index and length must refer to a location within the string"},
        {"Replace('abc', '', 'x')", "throws: Replace: the text to find is empty"},
        {"new XmlDocument().LoadXml('<a>')", "throws: XmlDocument.LoadXml: the text is not well-formed XML"},
        {"Exception().Message", "Exception"},
        {"new Exception('boom').Message", "boom"},
    });
}

TEST_F(Prelude, ParsersNeverThrow)
{
    check({
        {"var v; [Integer.TryParse('12.0', function (x) { v = x; }), v].join()", "false,0"},
        {"var v; [Integer.TryParse(' -42 ', function (x) { v = x; }), v].join()", "true,-42"},
        {"Integer.TryParse('2147483648')", "false"},
        {"var v; [Long.TryParse('9007199254740991', function (x) { v = x; }), v].join()", "true,9007199254740991"},
        {"Byte.TryParse('256')", "false"},
        {"Integer.TryParse(null)", "false"},
        {"var v; Double.TryParse('1,5', function (x) { v = x; }); v", "1.5"},
        {"var v; Double.TryParse('.5', function (x) { v = x; }); v", "0.5"},
        {"var v; Double.TryParse('1e3', function (x) { v = x; }); v", "1000"},
        {"var v = 9; [Double.TryParse('abc', function (x) { v = x; }), v].join()", "false,0"},
        {"var v; [Boolean.TryParse(' TRUE ', function (x) { v = x; }), v].join()", "true,true"},
        {"Boolean.TryParse(undefined)", "false"},
        {"Val('12abc')", "12"},
        {"Val('abc')", "0"},
        {"Val('  -3.5e2x')", "-350"},
        {"Val(null)", "0"},
        {"[IsNumeric('1,5'), IsNumeric('x'), IsNumeric(null), IsNumeric(3)].join()", "true,false,false,true"},
    });
}

TEST_F(Prelude, ConversionsAndText)
{
    check({
        {"__cat(null, true, 1.5)", "True1.5"},
        {"__cat()", ""},
        {"CStr(false)", "False"},
        {"[CInt(2.5), CInt(3.5), CInt(-2.5), CInt('1,5'), CInt(true), CByte(300)].join()", "2,4,-2,2,-1,300"},
        {"[Math.Round(2.5), Math.Round(0.125, 2)].join()", "2,0.12"},
        {"[CBool('True'), CBool(' false '), CBool('2'), CBool(0)].join()", "true,false,true,false"},
        {"[Mid('Hello', 2, 3), Mid('Hello', 2), Left('Hi', 5), Right('Hello', 2)].join()", "ell,ello,Hi,lo"},
        {"[InStr('abc', 'c'), InStr(2, 'abcabc', 'a'), InStr(null, 'x'), InStrRev('abab', 'b')].join()", "3,4,0,4"},
        {"'[' + Trim(' \\ta ') + '|' + ' \\ta '.Trim() + ']'", "[\ta|a]"},
        {"'a,b,,c'.Split(',').length + ' ' + 'a,b,,c'.Split(',', StringSplitOptions.RemoveEmptyEntries).length",
         "4 3"},
        {"'a b'.Split().length", "2"},
        {"'Hello'.StartsWith('he', StringComparison.OrdinalIgnoreCase)", "true"},
        {"'Hello'.IndexOf('L', true)", "2"},
        {"__item('abc', 1)", "b"},
        {"JSON.stringify(__newArray(3))", "[null,null,null]"},
        {"UBound([])", "-1"},
        {"[Hex(255), Hex(-10.5), Len(null), Chr(65), Asc('')].join()", "FF,-A,0,A,0"},
        {"String.Join('-', [1, 'a', null])", "1-a-"},
        {"new StringBuilder('a').Append(1).AppendFormat('{0}!', 'b').ToString()", "a1b!"},
        {"(5).ToString('D3') + ' ' + true.ToString()", "005 True"},
    });
}

TEST_F(Prelude, Formats)
{
    check({
        {"Format(1234.567, 'N2')", "1,234.57"},
        {"Format(0.256, 'P1')", "25.6%"},
        {"Format(255, 'X')", "FF"},
        {"Format(255, 'x4')", "00ff"},
        {"Format(-7, 'D3')", "-007"},
        {"Format(3.14159, '0.00')", "3.14"},
        {"Format(1234.5, '#,##0.0#')", "1,234.5"},
        {"Format(-0.001, '0.00')", "0.00"},
        {"Format('12', 'F2')", "12"},
        {"Format(3.7, 'G')", "4"},
        {"Format(-2, 'F1')", "-2.0"},
        {"String.Format('{0,5}|{1:N2}', 1, 1234.567)", "    1|1,234.57"},
        {"String.Format('{0,-4}|', 'a')", "a   |"},
        {"String.Format('{{{0}}}{1}', 'x')", "{x}"},
        {"String.Format('{0}-{1}', ['a', 'b'])", "a-b"},
        {"__dateFmt(new Date(2009, 0, 2, 0, 5, 7), '')", "02.01.2009 00:05:07"},
        {"__dateFmt(new Date(2009, 0, 2, 0, 5, 7), 'h:mm tt')", "12:05 AM"},
        {"__dateFmt(new Date(2009, 0, 2, 13, 5, 7, 45), 'yy hh fff ff f')", "09 01 045 04 0"},
        {"DateTime(2024, 2, 30).Day + '/' + DateTime(2024, 2, 30).Month", "1/3"},
        {"(DateTime(2024, 1, 1, 0, 0, 10) - DateTime(2024, 1, 1)).TotalSeconds", "10"},
        {"DateTime(2024, 1, 1, 0, 1).Subtract(DateTime(2024, 1, 1)).TotalMinutes", "1"},
    });
}

TEST_F(Prelude, Collections)
{
    check({
        {"var d = Dictionary(StringComparer.OrdinalIgnoreCase); d.Add('A', 1); d.__set('a', 2);"
         "[d.Count, d('A'), d.Keys(0), d.ContainsKey('a')].join()",
         "1,2,A,true"},
        {"var d = Dictionary(); var got = 1; [d.TryGetValue('x', function (v) { got = v; }), got].join()", "false,"},
        {"var l = List([1, 2, 3]); [l.Remove(9), l.Count].join()", "false,3"},
        {"List([1, 2, 3]).RemoveAt(5)", "throws: Index was outside the bounds of the array: 5"},
        {"var l = List([1, 2]); var seen = 0; for (var x of __each(l)) { seen++; l.Add(x); } seen + ',' + l.Count",
         "2,4"},
        {"var l = __from(List(), [3, 1, 2]); l.Sort(); l.ToArray().join()", "1,2,3"},
        {"var d = __from(Dictionary(), [['a', 1], ['b', 2]]); var s = ''; for (var e of d) s += e.Key + e.Value; s",
         "a1b2"},
        {"Object.keys(List([1])).length + Object.keys('x'.Length === 1 ? {} : {a: 1}).length", "0"},
    });
}

TEST_F(Prelude, ScriptObjectsReachTheApi)
{
    check({
        {"API.Function('Fade', {Input: 2, Duration: 1000}); Sleep(500.7); API.Function('Cut');"
         "__calls.join('|') + ' ' + __now",
         "[\"Fade\",{\"Input\":2,\"Duration\":1000}]|[\"Cut\"] 500"},
        {"Console.WriteLine(String.Format('{0,5}|{1:N2}', 1, 1234.567)); Console.Write('{0}+{1}', 1, 2);"
         "Console.WriteLine(null); console.log('a', 1, true); MsgBox(false); JSON.stringify(__printed)",
         "[\"    1|1,234.57\",\"1+2\",\"\",\"a 1 true\",\"False\"]"},
        {"var i = Input.Find(1); [i.Title, i.Text('Headline.Text'), i.Text('None'), Input.Find('x')].join()",
         "Cam,Hi,,"},
        {"Dynamic.Value(2) + '|' + Dynamic.Value(7)", "two|"},
        {"var x = new XmlDocument(); x.LoadXml(API.XML()); x.SelectSingleNode('/vmix/active').InnerText", "3"},
        {"var x = new XmlDocument(); x.LoadXml(API.XML()); var n = x.SelectNodes('//input');"
         "[n.Count, n(0).GetAttribute('key'), n(1).Attributes.Item('number').Value, n(0).InnerText,"
         " n(0).NextSibling.GetAttribute('key'), n(0).ParentNode.Name, x.DocumentElement.Name].join()",
         "2,k1,2,Cam,k2,inputs,vmix"},
        {"var x = new XmlDocument(); [x.HasChildNodes, x.InnerText, x.SelectSingleNode('//a')].join()", "false,,"},
        {"var x = new XmlDocument(); x.LoadXml('<a/>'); x.SelectNodes('/a[')", "throws: XPath: unbalanced [ in \"/a[\""},
    });
}

TEST_F(Prelude, XmlDocumentParsesAgainAfterTheNativeSideReleasedIt)
{
    // 24 documents at most per run: the 25th releases the first.
    EXPECT_EQ(eval("var first = new XmlDocument(); first.LoadXml('<r><c>x</c></r>');"
                   "for (var i = 0; i < 24; i++) new XmlDocument().LoadXml('<o/>');"
                   "[__api.xmlInfo(1, 0), first.SelectSingleNode('/r/c').InnerText].join()"),
              ",x");
    EXPECT_EQ(native_->xmlParse("<a"), 0);
}

}  // namespace
}  // namespace kvn
