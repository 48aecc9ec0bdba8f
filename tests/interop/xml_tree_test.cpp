// The element tree: what a read, change and write cycle keeps, and the
// number and truth-value texts the vendor's files use.
#include "interop/xml_tree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace kvn::vmixio;

namespace {

// Runs text through parse and write and compares the result exactly, then covers failures, limits,
// edits, number texts and file reading. Most cases go through parseXml or parseXmlBytes into an
// XNode and back out through toXml or innerXml. The limit cases build documents past a cap and
// compare the whole error message, so changing the wording breaks them just as changing the cap
// does. The cases for kept elements parse the same bytes with and without a KeepWritten predicate
// and demand equal output from both.
QString textRoundTrip(const QString& text, WriteOptions options = {}) {
    XNode node;
    QString error;
    EXPECT_TRUE(parseXml(text, node, &error)) << error.toStdString();
    return toXml(node, options);
}

// The other options stay at their defaults, so expected texts can begin at the root element.
WriteOptions noDeclaration() {
    WriteOptions o;
    o.declaration = false;
    return o;
}

}  // namespace

TEST(XmlTree, NestedDocumentsWriteBackByteIdentical) {
    // Both documents are already in the writer's own form: CRLF between elements, two spaces a
    // level, a space before "/>", and line breaks as upper-case hex references in attributes but
    // raw in element text. Input laid out otherwise comes back normalised, as <a/> does in the
    // next test.
    const QString docs[] = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<a x=\"1\" b=\"&#xA;&#xD;&#x9;&quot;&amp;&lt;&gt;'\">\r\n"
                       "  <b />\r\n  <c></c>\r\n  <d> </d>\r\n  <e>line&amp;\r\nnext &lt;&gt; \"q\"</e>\r\n</a>"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\">\r\n"
                       "  <x:Name>v</x:Name>\r\n</root>"),
    };
    for (const QString& doc : docs) EXPECT_EQ(textRoundTrip(doc), doc);
}

TEST(XmlTree, EmptyFormsAndWhitespace) {
    XNode n;
    ASSERT_TRUE(parseXml(QStringLiteral("<r><a/><b></b><c>\r\n   </c><d> </d><m>x<i/>y</m></r>"), n));
    EXPECT_TRUE(n.findChild("a")->selfClosing);
    EXPECT_FALSE(n.findChild("b")->selfClosing);
    // The element exists, so the fallback is not used: whitespace holding a line break reads as
    // empty text, while the single space in d is kept.
    EXPECT_EQ(n.childText("c", "fallback"), QString());
    EXPECT_EQ(n.childText("d"), QStringLiteral(" "));
    EXPECT_EQ(n.childText("m"), QString());  // mixed text dropped
    EXPECT_EQ(n.findChild("m")->children.size(), 1u);
    // selfClosing alone keeps the forms of a and b apart. c was written with an end tag, so it
    // keeps one even though its whitespace is gone.
    EXPECT_EQ(innerXml(n), QStringLiteral("<a /><b></b><c></c><d> </d><m><i /></m>"));

    WriteOptions two = noDeclaration();
    // An empty element that is not self-closing then gets its end tag on a line of its own, at the
    // element's own indentation.
    two.closeOnNewLine = true;
    EXPECT_EQ(textRoundTrip(QStringLiteral("<r><b></b></r>"), two), QStringLiteral("<r>\r\n  <b>\r\n  </b>\r\n</r>"));
}

TEST(XmlTree, DeclarationBomCommentsAndTrailingText) {
    const QString expected = QStringLiteral("<r a=\"1\">\r\n  <c>t</c>\r\n</r>");
    // The comment and the processing instruction vanish without splitting the text t. A byte order
    // mark is skipped both before the root and after the declaration. Reading ends with the first
    // root, so neither <second/> nor the junk behind it fails the parse.
    for (const QString& doc : {QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><r a=\"1\"><!--x--><c>t<?pi x?></c></r>"),
                               QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\uFEFF<r a=\"1\"><c>t</c></r><second/>junk"),
                               QStringLiteral("\uFEFF<r a=\"1\"><c>t</c></r>")})
        EXPECT_EQ(textRoundTrip(doc, noDeclaration()), expected) << doc.toStdString();
}

TEST(XmlTree, ParseFailures) {
    XNode n;
    QString error;
    EXPECT_FALSE(parseXml(QString(), n, &error));
    EXPECT_EQ(error, QStringLiteral("No XML element"));
    EXPECT_FALSE(parseXml(QStringLiteral("<a><b></a>"), n, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("(line 1)"))) << error.toStdString();
    error.clear();
    EXPECT_FALSE(parseXmlText(QStringLiteral("  \r\n"), n));
    // Cut off inside the second element: the first is kept.
    ASSERT_TRUE(parseXml(QStringLiteral("<r><a>1</a><b>2"), n));
    // Input that simply ends is accepted with b and r still open, unlike the end tag above that
    // closes the wrong element.
    EXPECT_EQ(n.childText("a"), QStringLiteral("1"));
    // References: "&amp;lt;" is the text "&lt;", "&#X41;" is not a reference.
    ASSERT_TRUE(parseXml(QStringLiteral("<r>&amp;lt;</r>"), n));
    // References are decoded in one pass: "&amp;" gives "&", and the "lt;" behind it is not looked
    // at again. A second pass would turn the text into "<".
    EXPECT_EQ(n.text, QStringLiteral("&lt;"));
    // The number is 2^32, which would wrap to 0 in 32 bits, so the overflow has to be noticed
    // instead of yielding character 0.
    EXPECT_FALSE(parseXml(QStringLiteral("<r>&#4294967296;</r>"), n));
}

// The bytes are decoded as the reader goes, in pieces: a character across
// two pieces, a byte that is no UTF-8 and a declaration that names another
// encoding all read as the text the file holds.
TEST(XmlTree, BytesAreDecodedAsTheyAreRead) {
    for (int shift = 0; shift < 4; ++shift) {
        // The 6 bytes of the opening and the filler put the first byte of the four-byte character
        // at 65534 - shift. Around offset 65536 that splits it 2+2 at shift 0 and 3+1 at shift 1,
        // leaves it whole at shift 2, and at shift 3 splits the two-byte character behind it
        // instead.
        const QByteArray head = "<r a=\"" + QByteArray(65536 - 6 - 2 - shift, 'x');
        const QByteArray bytes = head + "\xF0\x9F\x98\x80\xC3\xA9\xFF\"><c>\xE2\x82\xAC</c></r>";
        XNode n;
        ASSERT_TRUE(parseXmlBytes(bytes, n)) << shift;
        // The lone 0xFF becomes a single U+FFFD, and the quote right after it still closes the
        // attribute.
        EXPECT_TRUE(n.attribute("a").endsWith(QStringLiteral("x\U0001F600\u00E9\uFFFD"))) << shift;
        EXPECT_EQ(n.childText("c"), QStringLiteral("\u20AC")) << shift;
    }
    XNode n;
    ASSERT_TRUE(parseXmlBytes("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<r a=\"\xC3\xA9\" />", n));
    EXPECT_EQ(n.attribute("a"), QStringLiteral("\u00E9"));
}

// Outside an open a document has a budget of its own: past it, it is none.
TEST(XmlTree, ADocumentPastTheElementCapAloneIsNone) {
    XNode n;
    QString error;
    // The root counts too, so this is one element past the cap. The last check of this test has
    // one child fewer, lands exactly on the cap and parses.
    const QByteArray many = "<r>" + QByteArray("<a/>").repeated(int(kMaxVendorElements)) + "</r>";
    EXPECT_FALSE(parseXmlBytes(many, n, &error));
    EXPECT_EQ(error, QStringLiteral("the file holds more than 1000000 XML elements"));
    {
        // While a VendorOpen is in scope, passing the cap throws CapReached instead of returning
        // false. The braces end it before the last parse, which is counted on its own again.
        VendorOpen open;
        EXPECT_THROW(parseXmlBytes(many, n), CapReached) << "an open ends";
    }
    EXPECT_TRUE(parseXmlBytes("<r>" + QByteArray("<a/>").repeated(int(kMaxVendorElements) - 1) + "</r>", n));
}

TEST(XmlTree, DeepNestingIsAnErrorNotACrash) {
    // The depth limit has to stop the parse early, since recursing once a level this deep could
    // exhaust the stack.
    const int depth = 100000;
    QString doc = QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
    XNode n;
    QString error;
    EXPECT_FALSE(parseXml(doc, n, &error));
    EXPECT_EQ(error, QStringLiteral("XML elements nest deeper than 512 levels (line 1)"));
    // The root is the first level, so exactly kMaxXmlDepth elements inside one another still
    // parse.
    const QString ok = QStringLiteral("<a>").repeated(kMaxXmlDepth) + QStringLiteral("</a>").repeated(kMaxXmlDepth);
    EXPECT_TRUE(parseXml(ok, n));
}

// The one XML reader's rules hold in the file and in the documents its
// values hold, for elements kept as written text as for trees; and the
// levels its elements stand at are counted, as their written form repeats
// the indentation once a level.
TEST(XmlTree, KeptElementsAndNestedDocumentsReadByTheOneReadersRules) {
    // The predicate accepts any name, so the limits below have to hold for content that is kept as
    // text and gets no nodes of its own.
    const KeepWritten all{.kept = [](QStringView) { return true; }};
    const QByteArray deepKept = "<r><keep>" + QByteArray("<a>").repeated(20000) + QByteArray("</a>").repeated(20000) + "</keep></r>";
    // Expanded, 1,000 references to 65,000 characters would make a value of 65 million. The
    // declaration itself is what gets the document refused.
    const QByteArray entities = "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(65000, 'x') + "\">]><r v=\"" +
                                QByteArray("&e;").repeated(1000) + "\"/>";
    QByteArray manyAttributes = "<r><keep";
    // The names all differ, so it is their number that refuses the element and not a repeated
    // name.
    for (int i = 0; i < 100000; ++i) manyAttributes += " a" + QByteArray::number(i) + "=\"\"";
    manyAttributes += "/></r>";
    // The 40,000 <b/> stand about 500 levels deep, some 20 million levels in all against the 16
    // million allowed. The 40,500 elements and the depth of 501 are each within their own caps, so
    // only the sum can refuse this document.
    const QByteArray standingDeep = "<r>" + QByteArray("<a>").repeated(499) + QByteArray("<b/>").repeated(40000) +
                                    QByteArray("</a>").repeated(499) + "</r>";
    const struct {
        const char* what;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"a kept element 20,000 deep", deepKept, QStringLiteral("XML elements nest deeper than 512 levels (line 1)")},
        {"entities", entities, QStringLiteral("the document declares entities, which Kavren does not read")},
        {"100,000 attributes", manyAttributes, QStringLiteral("an element has more than 1024 attributes")},
        {"40,000 elements 500 levels deep", standingDeep,
         QStringLiteral("the file's XML elements stand more than 16000000 levels deep in all")},
    };
    for (const auto& c : cases) {
        XNode n;
        QString error;
        EXPECT_FALSE(parseXmlBytes(c.bytes, n, all, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // A value's document that declares entities reads as no document, inside an open too.
    VendorOpen open;
    XNode nested;
    EXPECT_FALSE(parseXml(QString::fromUtf8(entities), nested));
    // The refusal comes before any element is counted, so the nested document uses up nothing of
    // the open's budget.
    EXPECT_EQ(open.elements(), 0);
}

TEST(XmlTree, ChildAndAttributeEdits) {
    XNode n;
    ASSERT_TRUE(parseXml(QStringLiteral("<r Key=\"k\" Title=\"t\"><open></open><empty /><kids><k /></kids></r>"), n));
    // Four cases in turn: an empty text leaves open in its two-tag form, a text opens up the
    // self-closing empty, a text replaces the children of kids, and a missing child is appended,
    // self-closing because its text is empty.
    n.setChildText("open", QString());
    n.setChildText("empty", QStringLiteral("v"));
    n.setChildText("kids", QStringLiteral("w"));
    n.setChildText("fresh", QString());
    EXPECT_EQ(innerXml(n), QStringLiteral("<open></open><empty>v</empty><kids>w</kids><fresh />"));

    // The first listed name that exists decides the place: Missing is skipped and Number lands
    // after Key, not after Title. Title already exists and stays where it is, now behind Number.
    // None matches nothing, so Last goes to the end.
    setAttributeAfter(n, "Number", "3", {"Missing", "Key", "Title"});
    setAttributeAfter(n, "Title", "t", {"Key"});
    setAttributeAfter(n, "Last", "x", {"None"});
    // Removing an absent name does nothing, and setting an existing one changes its value without
    // moving it.
    n.removeAttribute("Gone");
    n.setAttribute("Key", "k2");
    QStringList names;
    for (const auto& a : n.attributes) names << a.first + "=" + a.second;
    EXPECT_EQ(names, (QStringList{"Key=k2", "Number=3", "Title=t", "Last=x"}));

    XNode holder;
    holder.setAttribute("doc", QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<d v=\"1\" />"));
    XNode fallback, out;
    fallback.name = "fallback";
    attributeXml(holder, "doc", fallback, out);
    EXPECT_EQ(out.attribute("v"), QStringLiteral("1"));
    // out still holds the d element from the call before, which the fallback must replace when the
    // attribute is absent.
    attributeXml(holder, "none", fallback, out);
    EXPECT_EQ(out.name, QStringLiteral("fallback"));

    XNode frag;
    frag.name = "f";
    // A fragment may have several top-level elements. Text beside them is dropped, like the mixed
    // text of a parsed element.
    ASSERT_TRUE(setInnerXml(QStringLiteral("top<a/>text<b>1</b>"), frag));
    EXPECT_EQ(innerXml(frag), QStringLiteral("<a /><b>1</b>"));
    // A fragment that does not parse leaves the element as it was, with the two children of the
    // call before.
    EXPECT_FALSE(setInnerXml(QStringLiteral("<a>"), frag));
    EXPECT_EQ(frag.children.size(), 2u);
    // An empty fragment is no failure, unlike an empty document: it clears the children and makes
    // the element self-closing.
    ASSERT_TRUE(setInnerXml(QString(), frag));
    EXPECT_TRUE(frag.selfClosing);
}

TEST(XmlTree, NumberAndTruthTexts) {
    // seven is the text with at most seven significant digits, exact the one that reads back to
    // the same float. 16777217 is 2^24 + 1, which a float cannot hold, so its exact text is
    // 16777216. 0.1 stays "0.1" because that already reads back; nine digits would give
    // 0.100000001.
    struct Row { double value; const char* seven; const char* exact; };
    const Row rows[] = {
        {0.1, "0.1", "0.1"}, {100, "100", "100"}, {1e10, "1E+10", "1E+10"}, {0.000025, "2.5E-05", "2.5E-05"},
        {1.0 / 3, "0.3333333", "0.333333343"}, {16777217, "1.677722E+07", "16777216"}, {12345678, "1.234568E+07", "12345678"},
        {-0.0, "0", "0"}, {std::numeric_limits<double>::infinity(), "Infinity", "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity", "-Infinity"}, {std::nan(""), "NaN", "NaN"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(floatText(r.value), QString::fromLatin1(r.seven)) << r.value;
        EXPECT_EQ(roundTripFloatText(r.value), QString::fromLatin1(r.exact)) << r.value;
    }
    // The first two calls pass the opposite of the expected answer as the fallback, so the text
    // itself must have decided. Case and surrounding spaces do not matter.
    EXPECT_TRUE(parseBool(" TRUE ", false));
    EXPECT_FALSE(parseBool("0", true));
    EXPECT_TRUE(parseBool("yes", true));
    EXPECT_FALSE(parseBool("maybe", false));
    EXPECT_EQ(parseNumber(" 5E+02 ", 0), 500);
    EXPECT_EQ(parseNumber("0.50000", 0), 0.5);
    // A trailing letter spoils the whole text, so the fallback is returned and not the 80 in front
    // of it.
    EXPECT_EQ(parseNumber("80a", -1), -1);
    EXPECT_EQ(parseNumber("", -1), -1);
    EXPECT_EQ(parseNumber("inf", -1), -1);
    // Widened to double, 0.1f differs from 0.1, so the comparison has to happen in float. NaN
    // stays unequal to itself.
    EXPECT_TRUE(sameFloat(0.1, 0.1f));
    EXPECT_FALSE(sameFloat(std::nan(""), std::nan("")));
}

TEST(XmlTree, ReadTextFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This puts 13 bytes on disk: the byte order mark 3, <a> 3, CRLF 2, the stray byte 1 and </a>
    // 4. The cap counts raw bytes, mark included, so 13 passes and 12 is refused further down.
    f.write("\xEF\xBB\xBF<a>\r\n\xFF</a>");
    f.close();
    EXPECT_EQ(readTextFile(path, 13), QStringLiteral("<a>\r\n\uFFFD</a>"));
    // Gives the message of the exception, or "read" when none was thrown, so a missing failure
    // shows as a text that does not match.
    const auto error = [](const QString& file, std::int64_t cap) {
        try {
            readTextFile(file, cap);
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("read");
    };
    EXPECT_EQ(error(dir.filePath("none"), 64), "Unable to open " + dir.filePath("none"));
    EXPECT_EQ(error(path, 12), "Unable to open " + path + ": the file is larger than 12 bytes");
    EXPECT_EQ(error(dir.path(), 64), "Unable to open " + dir.path() + ": not a file");
    // The device reports a size of 0, so comparing sizes alone would let it through.
    EXPECT_EQ(error("/dev/zero", 64), "Unable to open /dev/zero: not a file") << "a device never ends";

    // The element cap, on the raw bytes: end tags, comments, declarations
    // and a "<" at the very end are no elements; a tag inside a comment
    // counts (the count never falls below what a reader finds).
    for (const auto& [text, tags] : std::vector<std::pair<QByteArray, std::int64_t>>{
             {"<?xml version=\"1.0\"?><a><!-- <b> --><c x=\"&lt;\"/></a>", 3}, {"", 0}, {"text<", 0}, {"</a></b>", 0}})
        EXPECT_EQ(startTagCount(text), tags) << text.toStdString();
    const QString many = dir.filePath("many.vmix");
    QFile m(many);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("<XML>" + QByteArray("<a/>").repeated(int(kMaxVendorElements) - 1) + "</XML>");
    m.close();
    // With N elements in all, the length is 5 for <XML>, 4 * (N - 1) for the children and 6 for
    // </XML>, which makes 4N + 7.
    EXPECT_EQ(readTextFile(many, 8 << 20).size(), 4 * kMaxVendorElements + 7) << "at the cap";
    ASSERT_TRUE(m.open(QIODevice::Append));
    // This element stands behind the root's end tag, where a parse would no longer look. The count
    // runs over the raw bytes and includes it.
    m.write("<b/>");
    m.close();
    EXPECT_EQ(error(many, 8 << 20), "Unable to open " + many + ": the file holds more than 1000000 XML elements");
}

// An element of the root kept as its written text is written back as its
// tree would be, at the depth and with the options it was kept for, and
// with others through its tree again; the elements it holds count against
// the budget as a tree's do.
TEST(XmlTree, ElementsKeptAsWrittenTextWriteAsTheirTrees) {
    // The first keep gathers what reading changes: stray text, <b/>, whitespace with a line break,
    // CDATA and a comment. Copying the source bytes unchanged would show up as a difference from
    // the tree's output.
    const QByteArray doc =
        "<r a=\"1\"><keep x=\"&quot;q&quot; &#xA;\" y=\"\">lead<b/><c></c><d> </d><e>\r\n   </e>"
        "<f>t&amp;u\r\nv &lt;w&gt;</f><g><![CDATA[<z>]]></g><!-- c --><h><i><j k=\"2\"/></i></h>tail</keep>"
        "<read><n/></read><keep>only text</keep><keep/><keep></keep></r>";
    XNode tree;
    ASSERT_TRUE(parseXmlBytes(doc, tree));
    for (const bool closeOnNewLine : {false, true}) {
        const WriteOptions options{.declaration = false, .closeOnNewLine = closeOnNewLine};
        XNode kept;
        // The options go in at parse time because the kept text is already laid out with them.
        // Writing with the same ones later can then use it as it stands.
        ASSERT_TRUE(parseXmlBytes(doc, kept, KeepWritten{.kept = [](QStringView n) { return n == u"keep"; }, .options = options}));
        ASSERT_EQ(kept.children.size(), 5u);
        // A kept element has its content only as text and no child nodes. Code that walks children
        // finds nothing there, unlike in read, which the predicate turns down.
        EXPECT_TRUE(kept.children[0].written && kept.children[0].children.empty());
        EXPECT_FALSE(kept.children[1].written);
        EXPECT_EQ(kept.children[1].children.size(), 1u);
        EXPECT_EQ(toXml(kept, options), toXml(tree, options));
        EXPECT_EQ(toXmlUtf8(kept, options), toXml(tree, options).toStdString());
        // Written for other options, or below another element: through the tree.
        const WriteOptions other{.indent = QStringLiteral("\t"), .declaration = true, .closeOnNewLine = !closeOnNewLine};
        EXPECT_EQ(toXml(kept, other), toXml(tree, other));
        EXPECT_EQ(innerXml(kept), innerXml(tree));
        XNode holder;
        holder.name = QStringLiteral("holder");
        // The kept elements now stand one level deeper than when they were read, so the
        // indentation in their text no longer fits and they have to be laid out anew.
        holder.children.push_back(kept);
        XNode treeHolder = holder;
        treeHolder.children[0] = tree;
        EXPECT_EQ(toXml(holder, options), toXml(treeHolder, options));
    }
    // A document cut off inside a kept element keeps what was read of it.
    XNode cut, cutTree;
    // The unfinished "<c" is dropped, the elements before it stay, and the missing end tags of
    // keep and r are supplied on writing.
    ASSERT_TRUE(parseXmlBytes("<r><keep><a>x</a><b/><c", cut, KeepWritten{.kept = [](QStringView) { return true; }}));
    ASSERT_TRUE(parseXmlBytes("<r><keep><a>x</a><b/><c", cutTree));
    EXPECT_EQ(toXml(cut, noDeclaration()), QStringLiteral("<r>\r\n  <keep>\r\n    <a>x</a>\r\n    <b />\r\n  </keep>\r\n</r>"));
    EXPECT_EQ(toXml(cut, noDeclaration()), toXml(cutTree, noDeclaration()));
    // The budget counts them.
    QByteArray many = "<r><keep>";
    // The <a/> elements alone are one more than the cap allows. They sit inside a kept element and
    // get no nodes, yet they must count.
    for (int i = 0; i <= kMaxVendorElements; ++i) many += "<a/>";
    many += "</keep></r>";
    XNode past;
    QString error;
    EXPECT_FALSE(parseXmlBytes(many, past, KeepWritten{.kept = [](QStringView) { return true; }}, &error));
    EXPECT_EQ(error, QStringLiteral("the file holds more than 1000000 XML elements"));
}
