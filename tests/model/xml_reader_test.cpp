#include "model/xml_reader.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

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
    void endElement() override { lines += "</>"; }
    void characters(QStringView text) override { lines += "'" + text.toString().toStdString() + "'"; }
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
    EXPECT_EQ(log.lines, "<r|r n:x|x=1&2 y|y=3>'t''<c>'<n:b|b></></>");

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
        const XmlReadResult read = readXml(nested(c.depth), log, c.maxDepth);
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
        int elementsSent;
    } cases[] = {
        {"", 0},
        {"not xml at all", 0},
        {"<a><b>one</b><c>tw", 3},     // the events before the break were sent
        {"<a/><b/>", 1},               // two document elements
        {"<a>&nbsp;</a>", 1},          // an undeclared entity
        {"<a x='1' x='2'/>", 0},       // an attribute twice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EventLog log;
        const XmlReadResult read = readXml(QByteArray(c.text), log);
        EXPECT_EQ(read.end, XmlEnd::Malformed);
        EXPECT_FALSE(read.error.empty());
        EXPECT_EQ(log.elements, c.elementsSent);
    }

    // Entity expansion is bounded: ten levels of ten references stop early.
    QByteArray bomb = "<!DOCTYPE b [<!ENTITY e0 \"0123456789\">";
    for (int i = 1; i <= 9; ++i)
        bomb += "<!ENTITY e" + QByteArray::number(i) + " \"" +
                QByteArray("&e" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    bomb += "]><b>&e9;</b>";
    EventLog log;
    EXPECT_EQ(readXml(bomb, log).end, XmlEnd::Malformed);
    EXPECT_LT(log.lines.size(), std::size_t(1) << 20);
}

}  // namespace
}  // namespace kvn
