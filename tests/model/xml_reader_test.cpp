#include "model/xml_gate.h"
#include "model/xml_reader.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kvn {
namespace {

// Every event as one line: "<qualified|local a=v ...>", "</>", "'text'".
class EventLog : public XmlTreeBuilder {
public:
    std::string lines;
    int elements = 0;

    void startElement(const XmlElementView& element) override
    {
        ++elements;
        lines += "<" + element.qualifiedName.toString().toStdString() + "|" + element.name.toString().toStdString();
        for (const XmlAttributeView& a : element.attributes)
            lines += " " + a.qualifiedName.toString().toStdString() + "|" + a.name.toString().toStdString() + "=" +
                     a.value.toString().toStdString();
        lines += ">";
    }
    void endElement(bool emptyElement) override { lines += emptyElement ? "</.>" : "</>"; }
    void characters(QStringView text) override { lines += "'" + text.toString().toStdString() + "'"; }
};

// Elements and their text, each run of text as one piece however the
// parser cuts it.
class TextLog : public XmlTreeBuilder {
public:
    QString lines;

    void startElement(const XmlElementView& element) override { lines += "<" + element.name.toString() + ">"; }
    void endElement(bool) override { lines += "</>"; }
    void characters(QStringView text) override { lines += text; }
};

QByteArray nested(int depth)
{
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

TEST(XmlReader, SendsElementsAttributesAndTextWithBothNames)
{
    EventLog log;
    const XmlReadResult read = readXml(QByteArray(R"(<?xml version="1.0"?><!-- note -->
<r xmlns:n="urn:n" n:x="1&amp;2" y='3'>t<![CDATA[<c>]]><n:b/><?pi data?></r>)"),
                                       log);
    EXPECT_EQ(read.end, XmlEnd::Complete);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(log.lines, "<r|r n:x|x=1&2 y|y=3>'t''<c>'<n:b|b></.></>");

    EventLog decoded;
    EXPECT_EQ(readXml(QStringLiteral("<p>\u00E9t\u00E9</p>"), decoded).end, XmlEnd::Complete);
    EXPECT_EQ(decoded.lines, "<p|p>'\u00E9t\u00E9'</>");
}

TEST(XmlReader, OneNestingCapThatATreeMayOnlyLower)
{
    const struct {
        int depth;
        int maxDepth;
        XmlEnd end;
        int elementsSent;
    } cases[] = {
        {kMaxXmlDepth, kMaxXmlDepth, XmlEnd::Complete, kMaxXmlDepth},
        {kMaxXmlDepth + 1, kMaxXmlDepth, XmlEnd::TooDeep, kMaxXmlDepth},
        {100000, kMaxXmlDepth, XmlEnd::TooDeep, kMaxXmlDepth},  // an error, not a stack overflow
        {65, 65, XmlEnd::Complete, 65},
        {66, 65, XmlEnd::TooDeep, 65},
        {kMaxXmlDepth + 1, kMaxXmlDepth * 2, XmlEnd::TooDeep, kMaxXmlDepth},  // never above the cap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " levels, cap " + std::to_string(c.maxDepth));
        EventLog log;
        const XmlReadResult read = readXml(nested(c.depth), log, {.maxDepth = c.maxDepth});
        EXPECT_EQ(read.end, c.end);
        EXPECT_EQ(log.elements, c.elementsSent);
        if (c.end == XmlEnd::TooDeep)
            EXPECT_EQ(read.error, "XML elements nest deeper than " + std::to_string(std::min(c.maxDepth, kMaxXmlDepth)) +
                                      " levels");
    }
}

TEST(XmlReader, BrokenDocumentsStopWithTheReadersText)
{
    const struct {
        const char* text;
        XmlEnd end;
        int elementsSent;
    } cases[] = {
        {"", XmlEnd::Cut, 0},
        {"not xml at all", XmlEnd::Malformed, 0},
        {"<a><b>one</b><c>tw", XmlEnd::Cut, 3},  // the events before the break were sent
        {"<a/><b/>", XmlEnd::Malformed, 1},      // two document elements
        {"<a>&nbsp;</a>", XmlEnd::Malformed, 1}, // an undeclared entity
        {"<a x='1' x='2'/>", XmlEnd::Malformed, 0},  // an attribute twice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EventLog log;
        const XmlReadResult read = readXml(QByteArray(c.text), log);
        EXPECT_EQ(read.end, c.end);
        EXPECT_FALSE(read.error.empty());
        EXPECT_EQ(log.elements, c.elementsSent);
    }
}

// The reader's pieces grow past a comment, CDATA section or instruction,
// and stay small among short elements: what follows the long ones, and
// characters of every width cut at any piece's end
// (elements of surrogate pairs that the small pieces cut at each place in
// turn), come through whole in each of the reader's encodings.
TEST(XmlReader, CharactersAndTokensCutAcrossPieces)
{
    const QString wide = QStringLiteral("a\u00E9\u20AC\U0001D11E");  // 1, 2, 3 and 4 bytes in UTF-8
    const QString pair = QStringLiteral("\U0001D11E");
    const QString text = wide.repeated(200000) + pair.repeated(200000);  // 3.2 MB
    const auto utf16 = [](const QString& t) {
        return "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    };
    const struct {
        const char* what;
        QString document;
        QString events;
    } documents[] = {
        {"long tokens",
         "<r><!--" + wide.repeated(200000) + "--><a>" + text + "</a><![CDATA[" + text + "]]><?step " +
             wide.repeated(100000) + "?><b/></r>",
         "<r><a>" + text + "</>" + text + "<b></></>"},
        {"short elements", "<r>" + ("<e>" + pair + pair + "</e>").repeated(40000) + "</r>",
         "<r>" + ("<e>" + pair + pair + "</>").repeated(40000) + "</>"},
    };
    for (const auto& d : documents) {
        const struct {
            const char* what;
            std::function<XmlReadResult(TextLog&)> read;
        } encodings[] = {
            {"UTF-8 bytes", [&](TextLog& log) { return readXml(d.document.toUtf8(), log); }},
            {"UTF-8 bytes repaired",
             [&](TextLog& log) { return readXml(d.document.toUtf8(), log, {.bytes = XmlBytes::Utf8}); }},
            {"UTF-16 bytes", [&](TextLog& log) { return readXml(utf16(d.document), log); }},
            {"a decoded text", [&](TextLog& log) { return readXml(d.document, log); }},
        };
        for (const auto& e : encodings) {
            SCOPED_TRACE(std::string(d.what) + " as " + e.what);
            TextLog log;
            const XmlReadResult read = e.read(log);
            EXPECT_EQ(read.end, XmlEnd::Complete) << read.error;
            qsizetype same = 0;
            while (same < std::min(log.lines.size(), d.events.size()) && log.lines[same] == d.events[same])
                ++same;
            EXPECT_EQ(same, d.events.size()) << "the events differ from character " << same << " of "
                                             << log.lines.size();
        }
    }
}

// The pieces the parser is handed, as a tree that counts its memory sees them.
class PieceLog : public XmlTreeBuilder {
public:
    std::vector<qsizetype> pieces;

    void startElement(const XmlElementView&) override {}
    void endElement(bool) override {}
    void characters(QStringView) override {}
    void handing(qsizetype bytes) override { pieces.push_back(bytes); }
};

// The parser scans an unfinished comment again from its start at each
// piece: a long one is handed in a few pieces (not 64 KB at a time, which
// cost its length squared), while a document of short elements is handed
// in small pieces all through (not in pieces that grow to the whole
// document, which the parser would hold three times over).
TEST(XmlReader, ALongCommentGoesInFewPiecesAndShortElementsInSmallOnes)
{
    const QByteArray comment = "<a><!--" + QByteArray(16 << 20, 'x') + "--></a>";
    const QByteArray elements = "<a>" + QByteArray("<e>x</e>").repeated(1 << 19) + "</a>";  // 4 MB
    for (const bool decoded : {false, true}) {
        SCOPED_TRACE(decoded ? "a decoded text" : "bytes");
        PieceLog long_, short_;
        EXPECT_EQ((decoded ? readXml(QString::fromLatin1(comment), long_) : readXml(comment, long_)).end, XmlEnd::Complete);
        EXPECT_EQ((decoded ? readXml(QString::fromLatin1(elements), short_) : readXml(elements, short_)).end,
                  XmlEnd::Complete);
        EXPECT_LE(long_.pieces.size(), 16u) << "the pieces of a 16 MB comment";
        EXPECT_LE(*std::max_element(short_.pieces.begin(), short_.pieces.end()), elements.size() / 32)
            << "the largest piece among short elements";
    }
}

// What the gate refuses before the parser sees it, whichever way the
// document is spelt or encoded: the parser expands entities and applies
// attribute defaults by itself, and compares an element's attributes pair
// by pair.
TEST(XmlReader, DocumentsThatWouldGrowInTheParserAreRefusedUnparsed)
{
    const std::string entities = "the document declares entities, which Kavren does not read";
    const std::string ownType = "the document declares a document type of its own, which Kavren does not read";
    const auto utf16 = [](const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    // One entity of 65,000 characters a thousand times: 65 MB from 66 KB.
    const QByteArray large = "<!DOCTYPE t [<!ENTITY e \"" + QByteArray(65000, 'x') + "\">]><t Text=\"" +
                             QByteArray("&e;").repeated(1000) + "\"/>";
    const struct {
        const char* what;
        QByteArray bytes;
        std::string error;
    } cases[] = {
        {"an entity used in an attribute", large, entities},
        {"a parameter entity", "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY e 'hi'>\"> %p;]><a>&e;</a>", entities},
        {"an entity after another declaration", "<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY e 'x'>]><a/>", entities},
        {"an attribute default", "<!DOCTYPE a [<!ATTLIST a x CDATA 'dflt'>]><a/>", ownType},
        {"a lower-case document type", "<!doctype a [<!ENTITY e 'x'>]><a/>", entities},
        {"UTF-16 with its mark", "\xFF\xFE" + utf16(QStringLiteral("<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>")), entities},
        {"UTF-16 without one", utf16(QStringLiteral("<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>")), entities},
        {"UTF-7 that hides its brackets", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-!DOCTYPE a +AFs-+ADw-!ENTITY e 'x'+AD4-+AF0-+AD4-+ADw-a/+AD4-", entities},
        {"an entity past a piece of the reader",
         "<!--" + QByteArray(64 * 1024 - 20, ' ') + "--><!DOCTYPE a [<!ENTITY e 'x'>]><a/>", entities},
        {"1,025 attributes", "<a" + [] {
             QByteArray list;
             for (int i = 0; i <= kMaxXmlAttributes; ++i)
                 list += " a" + QByteArray::number(i) + "=''";
             return list;
         }() + "/>",
         "an element has more than 1024 attributes"},
        {"a start tag over 64 MB", "<a v='" + QByteArray(int(kMaxXmlStartTagBytes), 'v') + "'/>", "a start tag is longer than 64 MB"},
        // The parser looks a prefix up through every namespace in scope.
        {"257 namespaces in scope", [] {
             QByteArray nested;
             for (int i = 0; i <= kMaxXmlNamespaces; ++i)
                 nested += "<e xmlns:p" + QByteArray::number(i) + " = 'u'>";
             return nested;
         }(),
         "the document declares more than 256 namespaces at once"},
        {"257 on one empty element", "<r xmlns='u'>" + [] {
             QByteArray list = "<e";
             for (int i = 0; i < kMaxXmlNamespaces; ++i)
                 list += " xmlns:p" + QByteArray::number(i) + "='u'";
             return list + " />";
         }() + "</r>",
         "the document declares more than 256 namespaces at once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventLog log;
        const XmlReadResult read = readXml(c.bytes, log);
        EXPECT_EQ(read.end, XmlEnd::Refused);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(log.elements, 0);
    }
    EventLog text;
    EXPECT_EQ(readXml(QString::fromUtf8(large), text).error, entities) << "a decoded text alike";

    // What only looks like them, and a document type without declarations, is read.
    QByteArray most = "<a";
    for (int i = 0; i < kMaxXmlAttributes; ++i)
        most += " a" + QByteArray::number(i) + "=\"=\"";
    most += "/>";
    const struct {
        const char* what;
        QByteArray bytes;
        std::string lines;
    } allowed[] = {
        {"in a comment, an instruction and CDATA",
         "<!-- <!DOCTYPE x [<!ENTITY e 'x'>]> --><?pi <!DOCTYPE y [ ?><a v='[&lt;!ENTITY'><![CDATA[<!DOCTYPE b [ ]]></a>",
         "<a|a v|v=[<!ENTITY>'<!DOCTYPE b [ '</>"},
        {"an outside document type", "<!DOCTYPE a SYSTEM \"a[.dtd\"><a/>", "<a|a></.>"},
        {"an empty subset", "<!DOCTYPE a [ ]><a/>", "<a|a></.>"},
        {"declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", "<a|a>'\xC3\xA9'</>"},
    };
    for (const auto& c : allowed) {
        SCOPED_TRACE(c.what);
        EventLog log;
        const XmlReadResult read = readXml(c.bytes, log);
        EXPECT_EQ(read.end, XmlEnd::Complete) << read.error;
        EXPECT_EQ(log.lines, c.lines);
    }
    EventLog atCap;
    EXPECT_EQ(readXml(most, atCap).end, XmlEnd::Complete) << "1,024 attributes, '=' in their values";
    // Namespaces leave scope with their elements: siblings of 200 each are read.
    QByteArray siblings = "<r>";
    for (int e = 0; e < 3; ++e) {
        siblings += "<e";
        for (int i = 0; i < 200; ++i)
            siblings += " xmlns:p" + QByteArray::number(i) + "='u' xmlnsish" + QByteArray::number(i) + "='x'";
        siblings += e == 1 ? "/>" : "></e>";
    }
    EventLog scoped;
    EXPECT_EQ(readXml(siblings + "</r>", scoped).end, XmlEnd::Complete);
}

}  // namespace
}  // namespace kvn
