// The XPath subset over the XML state document and over small trees, and the
// tree's handle operations that scripts use.
#include "remote/xml_doc.h"
#include "remote/xpath.h"
#include "remote_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <span>
#include <gtest/gtest.h>

namespace kvn::net {
namespace {

struct PathCase {
    const char* path;
    // An empty string is a different answer: something was selected but has no text. Only the
    // xmllint comparison treats the two alike.
    std::optional<std::string> value;  // nullopt: selects nothing
};

// Built on the first call and kept until the program ends, so the reference stays valid and the
// tests share one text.
const std::string& fixture()
{
    static const std::string xml = test::fixtureXml();
    return xml;
}

// Paths whose answers equal those of XPath 1.0: checked against xmllint too.
const PathCase kSharedPaths[] = {
    {"/vmix/version", "29.0.0.49"},
    {"vmix/inputs/input[1]/@title", "Red & <Blue> \"bars\" 'on'"},
    {"//input[@number='2']/@key", "key-video"},
    {"//input[@number=2]/@key", "key-video"},
    {"//input[@number='02']/@key", std::nullopt},
    {"//input[@number=02]/@key", "key-video"},
    {"//input[last()]/@key", "key-score"},
    {"//input[2]/@key", "key-video"},
    {"//overlay[.!='']", "3"},
    {"/vmix/inputs/input[@type='GT']/text[@name='Headline.Text']", "Breaking & news"},
    {"/vmix/inputs/input[2]/text()", "Clip.mp4"},
    {"/vmix/inputs/input[4]/list", "/media/a.mp4/media/b.mp4/media/c & d.mp4/media/e.mp4"},
    {"//input[@type='VideoList']/list/item[@selected='true']", "/media/c & d.mp4"},
    {"//item[@enabled='false']/../item[3]", "/media/c & d.mp4"},
    {"//input[contains(@title, 'Mix')][2]/@number", "6"},
    {"//input[starts-with(@key, 'key-mix')][last()]/@title", "Mix 3"},
    {"//input[normalize-space(@title)='Mix 3']/@number", "10"},
    {"//input[string-length(@title) = 5]/@key", "key-mix"},
    {"//*[@name='Stream mix']/@volume", "6.25"},
    {"/vmix/audio/busA/@meterF2", "1E+15"},
    {"/vmix/inputs/input[@number > 10]/@title", "Photos"},
    {"/vmix/inputs/input[@number >= 3 and @number < 5][2]/@title", "Playlist"},
    {"//input[@type='Mix' or @type='GT'][1]/@key", "key-title"},
    {"//input[not(@hasAudio) and @muted='True']/@key", "key-call"},
    {"//position[@zoomX=3]/../@title", "Clip.mp4"},
    {"/vmix/transitions/transition[@duration = 333.25]/@effect", "Zoom"},
    {"/vmix/dynamic/input4", "5"},
    {"/vmix/inputs/input[.='Score']/@number", "12"},
    {"//input[position() = count(//input)]/@key", "key-score"},
    {"/vmix/inputs/*[@number=9]/position/attribute::panX", "0"},
    {"/vmix/inputs/child::input[@key='key-video']/overlay[2]/@index", "2"},
    {"//replay/@events", "2"},
    {"/vmix/*[@number]/preview", "1"},
    {" \t/vmix/edition\n ", "4K"},
    {"/vmix/inputs/input[9]/position/@cropX2", std::nullopt},
    {"/vmix[1 = 1.0]/version", "29.0.0.49"},
    {"/vmix['abc' = 'abc']/version", "29.0.0.49"},
    {"/vmix['10' = '10.0']/version", std::nullopt},
    {"/vmix['10' <= '10.0']/version", "29.0.0.49"},
    {"/vmix[true() = 'x']/version", "29.0.0.49"},
    {"/vmix[true() < 1]/version", std::nullopt},
    {"/vmix[number('12abc') = number('12abc')]/version", std::nullopt},
    {"/vmix[normalize-space('  a   b  ') = 'a b']/version", "29.0.0.49"},
    {"/vmix[starts-with('abc', '')]/version", "29.0.0.49"},
    {"/vmix[count(//input) = 12]/version", "29.0.0.49"},
    {"/vmix[string(true()) = 'true']/version", "29.0.0.49"},
};

// Answers of this subset that XPath 1.0 gives differently (number text, bytes).
const PathCase kOwnPaths[] = {
    {"/vmix/version[contains('x29.0.0.49y')]", "29.0.0.49"},  // missing text: the context item's
    {"/vmix[string(number('x')) = '0']/version", "29.0.0.49"},
    {"/vmix[string(2.0) = '2']/version", "29.0.0.49"},
    {"/vmix[string(0.00001) = '1E-05']/version", "29.0.0.49"},
    {"/vmix[string-length('\xC3\xA9') = 2]/version", "29.0.0.49"},
    {"/vmix[number(true()) = 1]/version", std::nullopt},
    {"   ", std::nullopt},
    {"", std::nullopt},
    {"//nothing[@a = = 1]", std::nullopt},  // no candidates: the predicate is never read
};

TEST(XPath, PathsOverTheStateDocument)
{
    // The tables are arrays of different lengths and so of different types; spans let one loop
    // take both.
    for (const auto table : {std::span<const PathCase>(kSharedPaths), std::span<const PathCase>(kOwnPaths)}) {
        for (const PathCase& c : table)
            EXPECT_EQ(xpathText(fixture(), c.path), c.value) << c.path;
    }
}

TEST(XPath, DocumentRootAndItsParent)
{
    const auto doc = XmlDoc::parse(fixture());
    ASSERT_TRUE(doc);
    // Handle 0 is the document itself, one level above vmix. Elements come back as a handle with
    // empty text, a text node as -1 with its text.
    EXPECT_EQ(doc->select(0, "/"), (std::vector<XmlSelection>{{0, ""}}));
    EXPECT_EQ(doc->select(0, "/vmix/.."), (std::vector<XmlSelection>{{0, ""}}));
    EXPECT_EQ(doc->select(0, "/vmix/version/text()"), (std::vector<XmlSelection>{{-1, "29.0.0.49"}}));
    EXPECT_TRUE(xpathText(fixture(), "/")->starts_with("29.0.0.494K/home/op/Shows/Sunday & Co.kavrRed & <Blue>"));
}

TEST(XPath, StepResultsFollowTheInputItemsAndTakeEachElementOnce)
{
    const auto doc = XmlDoc::parse("<r><a><b i='1'/><b i='2'/></a><a><b i='3'/></a></r>");
    ASSERT_TRUE(doc);
    // Joins the results into one string: the text of an item without a handle, else the value of
    // the element's first attribute, which must exist. The order of the digits then shows the
    // order of the results.
    const auto attributes = [&](const char* path) {
        std::string out;
        for (const XmlSelection& s : doc->select(0, path))
            out += s.handle < 0 ? s.text : doc->attributes(s.handle)[0].second;
        return out;
    };
    // last() is counted within each a, giving 2 from the first and 3 from the second; counted over
    // all b it would give 3 alone.
    EXPECT_EQ(attributes("//b[last()]/@i"), "23");
    EXPECT_EQ(attributes("//b/../b/@i"), "123");  // the parent a is taken once per b, b's once
    // Predicates apply one after the other: [1] leaves i = 1 and i = 3, one from each a, and the
    // second keeps only the 3.
    EXPECT_EQ(attributes("//a/b[1][@i > 1]/@i"), "3");
    EXPECT_EQ(attributes("/r//b/@*"), "123");
}

// select throws on a path it cannot read, while xpathText turns the same error into nullopt.
// Predicates are read only when there are candidates: //input[@a = = 1] fails here, but the same
// predicate after //nothing in the table above selects nothing without an error.
TEST(XPath, ErrorTexts)
{
    const auto doc = XmlDoc::parse(fixture());
    ASSERT_TRUE(doc);
    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"count(//input)", "XPath: expected )"},
        {"//input[(1]", "XPath: expected )"},
        {"//input[count(//input]", "XPath: expected )"},
        {"//input/text(", "XPath: expected )"},
        {"//input[", "XPath: unbalanced ["},
        {"//input[@number='2'", "XPath: unbalanced ["},
        {"//input[1][2", "XPath: unbalanced ["},
        {"//input[foo(1)]", "XPath: unknown function foo"},
        {"//input[concat('a', 'b')]", "XPath: unknown function concat"},
        {"//input/bar()", "XPath: unexpected function bar"},
        {"//input[@number = 2 = 2]", "XPath: expected ]"},
        {"//input[@title='x]", "XPath: unterminated string"},
        {"/vmix/", "XPath: name expected"},
        {"//input/@", "XPath: name expected"},
        {"//input[@a = = 1]", "XPath: name expected"},
        {"/vmix/version]", "XPath syntax error"},
        {"/vmix | /vmix", "XPath syntax error"},
        {"/1", "XPath syntax error"},
        {"//input[$x]", "XPath: name expected"},
    };
    for (const auto& c : cases) {
        try {
            doc->select(0, c.path);
            // Reached only if select returned; the failure is recorded and the loop goes on with
            // the next path.
            ADD_FAILURE() << c.path << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error) << c.path;
        }
        EXPECT_EQ(xpathText(fixture(), c.path), std::nullopt) << c.path;
    }
}

TEST(XPath, DeeplyNestedExpressionsFailInsteadOfExhaustingTheStack)
{
    const auto doc = XmlDoc::parse("<a/>");
    const std::string deep = "/a[" + std::string(100000, '(') + "1" + std::string(100000, ')') + "]";
    EXPECT_THROW(doc->select(0, deep), std::runtime_error);
    // Moderate nesting must still work. Inside the brackets is the number 1, which as a predicate
    // means position 1 and so selects the single a.
    const std::string fine = "/a[" + std::string(50, '(') + "1" + std::string(50, ')') + "]";
    EXPECT_EQ(doc->select(0, fine).size(), 1u);
}

// A tree of 10 x 10 x 10 elements with text, about the size of a large show's
// state document.
std::string wideTree()
{
    // With the root r this makes 10 a, 100 b and 1000 c, 1111 elements in all. n runs from 0 to 9
    // inside each b, so each value occurs 100 times.
    std::string xml = "<r>";
    for (int a = 0; a < 10; ++a) {
        xml += "<a>";
        for (int b = 0; b < 10; ++b) {
            xml += "<b>";
            for (int c = 0; c < 10; ++c)
                xml += "<c n='" + std::to_string(c) + "'>text " + std::to_string(c) + "</c>";
            xml += "</b>";
        }
        xml += "</a>";
    }
    return xml + "</r>";
}

TEST(XPath, QueriesWhoseCostExplodesStopAtTheWorkLimit)
{
    const auto root = parseXmlTree(wideTree());
    ASSERT_TRUE(root);
    for (const char* path : {"//*[//*[//*[//*[//*]]]]", "//*[. = //*]", "//*[count(//*[//*]) > 0]",
                             "//c[//c[//c]]/..", "//*[contains(//*, //*)]"}) {
        SCOPED_TRACE(path);
        std::size_t work = 0;
        try {
            evaluateXPath(*root, *root, path, &work);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "XPath: query too complex");
        }
        // The count is filled in even though the evaluation ended with an exception, so it can be
        // read here.
        EXPECT_GT(work, kXPathWorkLimit);
        EXPECT_LT(work, kXPathWorkLimit + 2000);  // stops right after the limit
        EXPECT_EQ(xpathText(wideTree(), path), std::nullopt);
    }
    // Ordinary queries over the whole tree stay far below the limit.
    for (const char* path : {"//c[@n='7']", "/r/a[3]/b[last()]/c[position() < 4]", "//b[c = 'text 9']",
                             "//*[starts-with(., 'text 1')]", "count(//c)"}) {
        SCOPED_TRACE(path);
        std::size_t work = 0;
        // Another kind of error is accepted: count(//c) is refused as a path, just as
        // count(//input) is in the error table. It only must not fail because of the limit.
        try {
            evaluateXPath(*root, *root, path, &work);
        } catch (const std::runtime_error& e) {
            EXPECT_STRNE(e.what(), "XPath: query too complex");
        }
        EXPECT_LT(work, kXPathWorkLimit / 10);
    }
    // One c with n = 7 in each of the 100 b elements.
    EXPECT_EQ(evaluateXPath(*root, *root, "//c[@n='7']").size(), 100u);
}

// xmllint evaluates the same paths on the same document.
TEST(XPath, SharedPathsAgreeWithXmllint)
{
    // On a machine without the tool the test is skipped, not failed.
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint not installed (Debian package libxml2-utils)";
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(QByteArray::fromStdString(fixture()));
    // The other process reads the file by name, so the bytes have to leave the buffer before it
    // starts. The file object must also outlive the loop, as the file is removed with it.
    file.flush();
    for (const PathCase& c : kSharedPaths) {
        QProcess process;
        // The path goes inside string(), so blanks around it are taken off first.
        const QString path = QString::fromUtf8(c.path).trimmed();
        // string() gives the text of the first selected node, or an empty text if there is none.
        // The arguments are passed as a list without a shell, so quotes in the paths arrive as
        // written.
        process.start(xmllint, {"--xpath", "string(" + path + ")", file.fileName()});
        ASSERT_TRUE(process.waitForFinished(30000)) << c.path;
        QByteArray answer = process.readAllStandardOutput();
        // Takes off just the one newline that ends the printed answer; a further one would belong
        // to the value and has to show up as a difference.
        if (answer.endsWith('\n'))
            answer.chop(1);
        // nullopt becomes the empty string because string() cannot tell an empty selection from
        // empty text.
        EXPECT_EQ(answer.toStdString(), c.value.value_or("")) << c.path << "\n" << process.readAllStandardError().toStdString();
    }
}

// Only the document and the elements have handles: 0 is the document, 1 is a, 2 is b and 3 is c.
// The text before c takes no number.
TEST(XmlDoc, HandlesNumberElementsInDocumentOrder)
{
    const auto doc = XmlDoc::parse("<a x=\"1\" y='&lt;'> <b>t&amp;u</b>text<c/></a>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->handleCount(), 4);
    EXPECT_EQ(doc->parent(0), -1);
    EXPECT_EQ(doc->parent(1), 0);
    EXPECT_EQ(doc->parent(3), 1);
    EXPECT_EQ(doc->name(0), "");
    EXPECT_EQ(doc->name(3), "c");
    EXPECT_EQ(doc->children(0), std::vector<int>{1});
    EXPECT_EQ(doc->children(1), (std::vector<int>{2, 3}));
    EXPECT_EQ(doc->attributes(1), (std::vector<std::pair<std::string, std::string>>{{"x", "1"}, {"y", "<"}}));
    EXPECT_EQ(doc->text(1), " t&utext");
    // The output is written from the tree, not copied from the source: attributes get double
    // quotes, < and & are escaped again, and an empty element closes with a blank before the
    // slash.
    EXPECT_EQ(doc->xml(1, false), "<a x=\"1\" y=\"&lt;\"> <b>t&amp;u</b>text<c /></a>");
    // With true the element's own tags are left out, which is why c gives an empty text below.
    EXPECT_EQ(doc->xml(1, true), " <b>t&amp;u</b>text<c />");
    EXPECT_EQ(doc->xml(0, false), doc->xml(1, false));
    EXPECT_EQ(doc->xml(3, true), "");
    EXPECT_EQ(doc->select(1, "node()"), (std::vector<XmlSelection>{{-1, " "}, {2, ""}, {-1, "text"}, {3, ""}}));
    EXPECT_EQ(doc->select(1, "*"), (std::vector<XmlSelection>{{2, ""}, {3, ""}}));
    EXPECT_EQ(doc->select(2, "../c"), (std::vector<XmlSelection>{{3, ""}}));
    // One below the first handle and one past the last. Each call answers with its empty value,
    // and parent with -1, the same as for the document.
    for (const int invalid : {-1, 4}) {
        EXPECT_EQ(doc->parent(invalid), -1);
        EXPECT_EQ(doc->name(invalid), "");
        EXPECT_TRUE(doc->children(invalid).empty());
        EXPECT_TRUE(doc->attributes(invalid).empty());
        EXPECT_EQ(doc->xml(invalid, false), "");
        EXPECT_TRUE(doc->select(invalid, "*").empty());
    }
    // A blank path is no error; it selects nothing.
    EXPECT_TRUE(doc->select(1, " \n").empty());
}

TEST(XmlDoc, TextsThatAreNotWellFormedGiveNoDocument)
{
    std::string nested, closing;
    // Runs one time more than kMaxXmlDepth, which makes the nesting one level too deep.
    for (int i = 0; i <= kMaxXmlDepth; ++i) {
        nested += "<a>";
        closing += "</a>";
    }
    // In turn: no element, one left open, two roots, an entity XML does not define, a closing tag
    // that does not match, text without an element, and one attribute given twice.
    for (const std::string text : {"", "<a>", "<a/><b/>", "<a>&nbsp;</a>", "<a></b>", "text", "<a x='1' x='2'/>"})
        EXPECT_FALSE(XmlDoc::parse(text)) << text;
    EXPECT_FALSE(XmlDoc::parse(nested + closing));
    // Taking off the 3 characters of an opening tag and the 4 of a closing one leaves exactly
    // kMaxXmlDepth levels, the deepest accepted.
    EXPECT_TRUE(XmlDoc::parse(nested.substr(3) + closing.substr(4)));
    EXPECT_EQ(xpathText("<a>", "/a"), std::nullopt);
    // A declaration, a comment and line ends may stand around the single root element.
    EXPECT_TRUE(XmlDoc::parse("<?xml version=\"1.0\"?>\n<!-- note -->\n<a/>\n"));
}

}  // namespace
}  // namespace kvn::net
