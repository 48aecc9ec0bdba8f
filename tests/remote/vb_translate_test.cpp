// The VB.NET translator by its worked pairs: whole scripts to JavaScript
// (statements, blocks, declarations) and single expressions with a few
// declared names, blanks exact; then the line-count and bad-input rules.
#include "remote/scripts/vb/translate_vbnet.h"
#include "remote/scripts/vb/vb_tables.h"
#include "remote/scripts/vb/vb_translator.h"

#include <gtest/gtest.h>

#include <string>

namespace kvn {
namespace {

// The whole texts are compared, blanks and line ends included.
struct Pair {
    const char* vb;
    const char* js;
};

// Counts line ends and adds one, so the empty text is one line and a line end at the very end
// opens another.
std::size_t lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n') + 1; }

// Every pair is a script of its own, so generated names start again from 1. Labels and loop bounds
// draw on one counter: the For labelled __L3 takes __to4 and __by4, and the Do inside it is __L5.
// A statement spread over several source lines comes out on the first and leaves an empty line for
// each further one.
TEST(VbTranslate, Scripts)
{
    // A name keeps the spelling of its first declaration: after total and Total, TOTAL is written
    // total. That spelling also decides whether it clashes with a JavaScript word, so class
    // becomes class_ while Class stays. Procedures are known before the lines above them are
    // translated: foo(1) comes out as FOO(1) although FOO is declared later.
    const Pair pairs[] = {
        {"Dim total As Integer\nFor i = 1 To 10 Step 2\nNext",
         "var total = 0;\n__L1: for (var i = 1, __to2 = 10, __by2 = 2; __by2 >= 0 ? i <= __to2 : i >= __to2; "
         "i += __by2) {\n}"},
        {"", ""},
        {"\n", "\n"},
        {"x = 1 + _\n  2 + _\n  3", "x = 1 + 2 + 3;\n\n"},
        {"Foo(1,\n2)\nBar(a AndAlso\nb)\ny = 1 -\n2", "Foo(1, 2);\n\nBar(a && b);\n\ny = 1 -;\n2;"},
        {"x = a + ' sum\nb", "x = a + b;\n"},
        {"Dim a(3) As Integer", "var a = __newArray((3) + 1, 0);"},
        {"Dim b() As Integer", "var b = [];"},
        {"Dim p, q As Double", "var p = 0, q = 0;"},
        {"Dim o", "var o = null;"},
        {"Dim f As Boolean\nDim s As String, c As Char", "var f = false;\nvar s = \"\", c = \"\";"},
        {"Dim class As Integer\nx = Class + CLASS", "var class_ = 0;\nx = class_ + class_;"},
        {"Dim Class As Integer", "var Class = 0;"},
        {"Dim total As Integer\nDim Total As Integer\nTOTAL = 1", "var total = 0;\nvar total = 0;\ntotal = 1;"},
        {"Private Shared total As Integer", "var total = 0;"},
        {"Public Const Limit = 5", "var Limit = 5;"},
        {"Private Sub Show()", "function Show() {"},
        {"Sub Show(ByVal a As Integer, Optional b As Integer = 2)", "function Show(a, b = 2) {"},
        {"a(i) += 1", "__setItem(a, [i], __item(a, i) + (1));"},
        {"items.Item(0) = v", "__setItem(items, [0], v);"},
        {"s &= t", "s = __cat(s, t);"},
        {"x \\= 2", "x = x / (2);"},
        {"x ^= 2", "x = x ** (2);"},
        {"Select Case v\nCase 1 To 3, 5\nCase Is > 9\nCase Else\nEnd Select",
         "var __sel1 = (v); if (false) {\n} else if ((__sel1 >= (1) && __sel1 <= (3)) || __sel1 == (5)) {\n"
         "} else if (__sel1 > (9)) {\n} else {\n}"},
        {"Try\nCatch ex As Exception\nThrow\nEnd Try",
         "try {\n} catch (__e1) { __e1 = __exc(__e1); { var ex = __e1;\nthrow __e1;\n} }"},
        {"Try\nFinally\nEnd Try", "try {\n} finally {\n}"},
        {"Try\nEnd Try", "try {\n} finally { }"},
        {"Try\nCatch\nCatch e2\nEnd Try",
         "try {\n} catch (__e1) { __e1 = __exc(__e1); {\n} if (false) { var e2 = __e1;\n} }"},
        {"Do\nLoop Until done", "__L1: do { Sleep(0);\n} while (!(done));"},
        {"Do While ok\nLoop", "__L1: while (ok) { Sleep(0);\n}"},
        {"Do While ok\nLoop While more", "__L1: while (ok) { Sleep(0);\n}"},
        {"If ok Then x = 1 Else x = 2", "if (ok) { x = 1; } else { x = 2; }"},
        {"If ok Then ' note\nEnd If", "if (ok) {\n}"},
        {"x = 1 : If ok Then y = 2", "x = 1; if (ok) {"},
        {"x = 1 : y = 2", "x = 1; y = 2;"},
        {"Option Explicit On\nImports System.Text\nREM note", "\n\n"},
        {"End\nStop", "return;\nreturn;"},
        {"Do\nLoop\nDo\nLoop\nFor i = 1 To 2\nDo\nExit For\nLoop\nNext\nExit For\nExit Select\nExit Sub",
         "__L1: do { Sleep(0);\n} while (true);\n__L2: do { Sleep(0);\n} while (true);\n"
         "__L3: for (var i = 1, __to4 = 2, __by4 = 1; __by4 >= 0 ? i <= __to4 : i >= __to4; i += __by4) {\n"
         "__L5: do { Sleep(0);\nbreak __L3;\n} while (true);\n}\nbreak;\n;\nreturn;"},
        {"For Each x In xs\nSub F()\nContinue For\nEnd Sub\nNext i, j",
         "__L1: for (var x of __each(xs)) {\nfunction F() {\ncontinue;\n}\n}"},
        {"End If\nLoop\nEnd Try", "}\n} while (true);\n} finally { }"},
        {"Call MsgBox(x)\nmsgbox x", "MsgBox(x);\nMsgBox x;"},
        {"For i = 1\nFor Each x\nCatch\nFinally\nThrow",
         "throw new Error(\"For without To\");\nthrow new Error(\"For Each without In\");\n"
         "throw new Error(\"Catch without Try\");\nthrow new Error(\"Finally without Try\");\n"
         "throw new Error(\"Throw\");"},
        {"While n < 3\nn += 1\nEnd While", "__L1: while (n < 3) { Sleep(0);\nn = n + (1);\n}"},
        {"If a Then\nElseIf b Then x = 1\nElse If c Then\nElse y = 2\nEnd If",
         "if (a) {\n} else if (b) { x = 1;\n} else if (c) {\n} else { y = 2;\n}"},
        {"Function Twice(v)\nReturn v * 2\nEnd Function\nx = twice(3)",
         "function Twice(v) {\nreturn v * 2;\n}\nx = Twice(3);"},
        {"Using w As New StringBuilder\nEnd Using", "{ var w = new StringBuilder();\n}"},
        {"x = foo(1)\n  Public Shared Function FOO(a)\nEnd Function", "x = FOO(1);\nfunction FOO(a) {\n}"},
        {"Static Sub Bar()\nEnd Sub\nbar()", "function Bar() {\n}\nbar();"},
    };
    for (const Pair& pair : pairs)
        EXPECT_EQ(translateVbNet(pair.vb), pair.js) << pair.vb;
}

// One expression with arr, n and s declared and Foo a procedure.
std::string expression(const char* vb)
{
    // A new translator for each expression, so nothing declared or counted carries over from the
    // pair before.
    vb::Translator t;
    // Being declared is what makes arr(0) an indexed read, __item(arr, 0); the undeclared f in
    // f(1)(2) stays a call.
    for (const char* name : {"arr", "n", "s"})
        t.declare(QString::fromLatin1(name));
    // The key is the name in lower case and the value the spelling to write, so a script may use
    // any case.
    t.procs.insert(QStringLiteral("foo"), QStringLiteral("Foo"));
    const vb::Tokens tokens = vb::tokenize(QString::fromUtf8(vb));
    return t.expression(tokens, 0, tokens.size()).toStdString();
}

// Neighbouring & operators fold into one __cat call, and + binds tighter, so a & b + c gives
// __cat(a, b + c). Not takes a comparison whole: Not a = b becomes !(a == b).
TEST(VbTranslate, Expressions)
{
    // A = inside an expression compares, although the same text as a statement assigns. TryParse
    // and TryGetValue write to their second argument, so a setter function is passed in its place;
    // with one argument the call stays as it is. New Integer(4) names the highest index, hence the
    // + 1 for five elements.
    const Pair pairs[] = {
        {"a & b & c", "__cat(a, b, c)"},
        {"a + b", "a + b"},
        {"a & b + c", "__cat(a, b + c)"},
        {"x = 1 AndAlso y <> 2", "x == 1 && y != 2"},
        {"a Or b And c", "a || b && c"},
        {"a Xor b", "a != b"},
        {"Not a = b", "!(a == b)"},
        {"Not Not a", "!(!(a))"},
        {"a + Not b", "a + !(b)"},
        {"a AndAlso Not b", "a && !(b)"},
        {"x Mod 2 = 0", "x % 2 == 0"},
        {"7 \\ 2", "7 / 2"},
        {"2 ^ 10", "2 ** 10"},
        {"-1", "- 1"},
        {"x IsNot Nothing", "x != null"},
        {"x Is Nothing", "x == null"},
        {"True", "true"},
        {"&HFF + &HFFL", "0xFF + 0xFF"},
        {"1.5F + 10UL + .5 + 1.5E-3 + 007", "1.5 + 10 + .5 + 1.5E-3 + 007"},
        {"x &H1", "__cat(x, H1)"},
        {"\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\""},
        {"\"a\"c & \"b\"", "__cat(\"a\", \"b\")"},
        {"\xe2\x80\x9ctypo\xe2\x80\x9d", "\"typo\""},
        {"\"it's\" ' a comment", "\"it's\""},
        {"Foo(1, 2)", "Foo(1, 2)"},
        {"arr(0)", "__item(arr, 0)"},
        {"arr()", "__item(arr)"},
        {"Len(s)", "Len(s)"},
        {"msgbox(s)", "MsgBox(s)"},
        {"Foo(1, , 3)", "Foo(1, undefined, 3)"},
        {"Foo(1, count:=2)", "Foo(1, {count: 2})"},
        {"Integer.TryParse(s, n)", "Integer.TryParse(s, function (__v) { n = __v; })"},
        {"dict.TryGetValue(k, v)", "dict.TryGetValue(k, function (__v) { v = __v; })"},
        {"Integer.TryParse(s)", "Integer.TryParse(s)"},
        {"If(c, 1, 2)", "(c ? 1 : 2)"},
        {"If(a, b)", "__coalesce(a, b)"},
        {"CType(v, Integer)", "__ctype(v, \"integer\")"},
        {"CType(v, System.Int32)", "__ctype(v, \"int32\")"},
        {"DirectCast(o, String) & TryCast(o, String)", "__cat((o), (o))"},
        {"Now & Now() & Today()", "__cat(DateTime.Now, DateTime.Now, DateTime.Today)"},
        {"Date.Today", "DateTime.Today"},
        {"Me.x", "this.x"},
        {"s.ToUpper", "s.ToUpper()"},
        {"s.Length", "s.Length"},
        {"f(1)(2)", "f(1)(2)"},
        {"(a + b) * c", "(a + b) * c"},
        {"{1, 2, 3}", "[1, 2, 3]"},
        {"New List(Of String)", "new List()"},
        {"New List(Of Integer) From {1, 2}", "__from(new List(), [1, 2])"},
        {"New Dictionary(Of String, Integer) From {{k, 1}}", "__from(new Dictionary(), [[k, 1]])"},
        {"New Integer(4) {}", "__newArray((4) + 1)"},
        {"New Integer() {1, 2}", "[1, 2]"},
        {"New StringBuilder", "new StringBuilder()"},
        {"$\"Hello {s}!\"", "(\"Hello \" + __cat(s) + \"!\")"},
        {"$\"{n:F2}\"", "(__fmt(n, \"F2\"))"},
        {"$\"{{x}} }\"", "(\"{x} }\")"},
        {"$\"a {b\"", "(\"a {b\")"},
        {"$\"\"", "\"\""},
        {"$\"{Foo(\"\"x\"\"):N0}\"", "(__fmt(Foo(\"x\"), \"N0\"))"},
        {"Function(x) x * 2", "(function (x) { return x * 2; })"},
        {"Sub(x) Console.WriteLine(x)", "(function (x) { Console.WriteLine(x); })"},
        {"' only a comment", ""},
        {"Foo((1", "Foo((1))"},
        {"AddressOf Foo", "Foo"},
    };
    for (const Pair& pair : pairs)
        EXPECT_EQ(expression(pair.vb), pair.js) << pair.vb;
}

// A table that gains or loses an entry fails here even if no pair uses the entry, so its number
// has to change along with it.
TEST(VbTranslate, TablesHoldTheirEntries)
{
    EXPECT_EQ(vb::canonicalNames().size(), 263);
    EXPECT_EQ(vb::canonicalNames().value("isnullorempty"), "IsNullOrEmpty");
    EXPECT_EQ(vb::twoCharOperators().size(), 13);
    EXPECT_EQ(vb::reservedWords().size(), 29);
    EXPECT_EQ(vb::numericTypes().size(), 16);
    // "<<=" is no operator of its own.
    const vb::Tokens tokens = vb::tokenize("a <<= 1");
    // Stops the test before the index accesses below if the count is off; the tokens are a, <<, =
    // and 1.
    ASSERT_EQ(tokens.size(), 4);
    EXPECT_EQ(tokens[1].text, "<<");
    EXPECT_EQ(tokens[2].text, "=");
}

TEST(VbTranslate, LineCountIsTheSourcesUnderEveryLineEnd)
{
    // The first three entries are one statement: the open bracket joins the second line to the
    // first, the underscore the third to the second. The string opened in the sixth has to end
    // with its line, or it would swallow End If.
    const std::string lines[] = {"Dim a = Foo(1,", "  2, _", "  3)", "", "If a Then", "x = \"open", "End If", ""};
    for (const char* end : {"\n", "\r\n", "\r"}) {
        std::string script;
        // The last entry gets a line end too, so 8 entries give 8 line ends and, as lineCount sees
        // it, 9 lines.
        for (const std::string& line : lines)
            script += line + end;
        EXPECT_EQ(lineCount(translateVbNet(script)), std::size(lines) + 1) << "line end " << int(end[0]);
        // The text must also equal that of the same script with plain newlines; the two empty
        // entries appear here as doubled line ends.
        EXPECT_EQ(translateVbNet(script), translateVbNet(lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n\n" +
                                                         lines[4] + "\n" + lines[5] + "\n" + lines[6] + "\n\n"));
    }
}

// Bad input is never reported to the caller. An open bracket or string is closed at the end of its
// statement, a block end without a start still writes its brace, and nesting that is too deep
// becomes a statement that throws when it is reached.
TEST(VbTranslate, BadInputStillGivesOneLinePerLine)
{
    // In the third pair two neighbouring curly quotes of different shape count as one doubled
    // quote, so the string holds q and a quote mark.
    const Pair pairs[] = {
        {"Foo(1, (2", "Foo(1, (2));"},
        {"x = \"never closed", "x = \"never closed\";"},
        {"x = \xe2\x80\x9cq\xe2\x80\x9c\xe2\x80\x9d\xe2\x80\x9d", "x = \"q\\\"\";"},
        {"x = y &HFF", "x = __cat(y, HFF);"},
        {"Next\nEnd Select\nLoop Until x", "}\n}\n} while (!(x));"},
        {"x = Not Not Not Not y", "x = !(!(!(!(y))));"},
    };
    for (const Pair& pair : pairs)
        EXPECT_EQ(translateVbNet(pair.vb), pair.js) << pair.vb;

    // Far past the limit of 256: the translator has to give up by counting, not by recursing until
    // the stack runs out.
    const std::string deep = "If " + std::string(200000, '(') + "\nx = 1\nEnd If";
    EXPECT_EQ(translateVbNet(deep), "throw new Error(\"Expression too deeply nested\");\n\n")
        << "the open brackets join the lines, kept as empty ones";
    // Not nests as well, without any bracket. With 257 of them, one over the limit, only this
    // statement becomes a throw and the If around it is translated as usual.
    std::string nots = "x = 1";
    for (int i = 0; i < 257; ++i)
        nots += " + Not y";
    EXPECT_EQ(translateVbNet("If a Then\n" + nots + "\nEnd If"),
              "if (a) {\nthrow new Error(\"Expression too deeply nested\");\n}");
    // Blocks nested past 256: the program fails where the 257th opens, and
    // nothing before it runs; 256 of them still translate.
    const auto ifs = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "If a Then\n";
        for (int i = 0; i < depth; ++i)
            text += "End If\n";
        return "x = 1\n" + text;
    };
    EXPECT_EQ(translateVbNet(ifs(20000)), std::string(257, '\n') + "throw new Error(\"Blocks nested deeper than 256\");");
    EXPECT_EQ(translateVbNet(ifs(256)).find("throw"), std::string::npos);
    const std::string shallow = "x = " + std::string(256, '(') + "1" + std::string(256, ')');
    EXPECT_EQ(translateVbNet(shallow).find("throw"), std::string::npos) << "256 brackets still translate";
    // Cutting 8 characters takes off the last " + Not y" and leaves 256.
    EXPECT_EQ(translateVbNet(nots.substr(0, nots.size() - 8)).find("throw"), std::string::npos) << "256 inner Nots";

    std::string wide = "x = 0";
    // Makes one line of about a million characters from short terms. It is long but not deep, so
    // the nesting limit must not stop it.
    while (wide.size() < 1000000)
        wide += " + Foo(\"a\", b(1)) & c";
    const std::string js = translateVbNet(wide + "\r\nDim y");
    // The carriage return and newline count as one line end, and the declaration after them shows
    // that translation went on past the long line.
    EXPECT_EQ(lineCount(js), 2);
    EXPECT_TRUE(js.ends_with("\nvar y = null;"));
    std::string modifiers;
    // However many modifiers stand before Sub, they are dropped just as a single one is.
    for (int i = 0; i < 100000; ++i)
        modifiers += "Private ";
    EXPECT_EQ(translateVbNet(modifiers + "Sub Go()"), "function Go() {");
}

}  // namespace
}  // namespace kvn
