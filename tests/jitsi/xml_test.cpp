/*
 * Checks the small XML tree in both directions: built by hand and written out, and parsed from
 * bytes and looked up by name and namespace. The last test fixes what the parser refuses, which
 * matters because stanzas come from the network.
 */
#include "meetings/jitsi/xml.h"

#include <gtest/gtest.h>

namespace kvn::jitsi {
namespace {

TEST(Xml, Serialises)
{
    Xml empty(QStringLiteral("x"));
    EXPECT_EQ(empty.toString(), "<x/>");
    Xml text(QStringLiteral("body"));
    text.text = QStringLiteral("<");
    EXPECT_EQ(text.toString(), "<body>&lt;</body>");
    Xml iq(QStringLiteral("iq"), QStringLiteral("jabber:client"));
    // Setting "to" again replaces its value but keeps its place, so it is still written before
    // "type". The apostrophe needs no escape between double quotes.
    iq.set("to", "a&b\"c").set("type", "get").set("to", "d'e");
    iq.add(Xml(QStringLiteral("ping"), QStringLiteral("urn:xmpp:ping")));
    EXPECT_EQ(iq.toString(), "<iq xmlns=\"jabber:client\" to=\"d'e\" type=\"get\"><ping xmlns=\"urn:xmpp:ping\"/></iq>");
}

TEST(Xml, Parses)
{
    Xml out;
    ASSERT_TRUE(parseXml("<stream:features xmlns:stream=\"http://etherx.jabber.org/streams\"><bind "
                         "xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\"/><c/></stream:features>",
                         out));
    EXPECT_EQ(out.name, "stream:features");
    EXPECT_EQ(out.attr("xmlns:stream"), "http://etherx.jabber.org/streams");
    EXPECT_NE(out.child("bind", "urn:ietf:params:xml:ns:xmpp-bind"), nullptr);
    EXPECT_NE(out.child("c"), nullptr);
    EXPECT_EQ(out.child("c", "x"), nullptr) << "a child without its own xmlns matches only an empty namespace";
    // Text around the children is gathered into one string: "a", then " b & c" with the line break
    // and space. Where the children stood is not kept.
    ASSERT_TRUE(parseXml("<m>a<b/> b &amp; c\n <b/></m>", out));
    EXPECT_EQ(out.text, "a b & c\n ");
    EXPECT_EQ(out.childrenNamed("b").size(), 2u);
}

TEST(Xml, RefusesWhatIsNotOneShallowDocument)
{
    // Builds depth elements inside each other: nested(2) is <a><a></a></a>. Depth 64 is the last
    // accepted, 65 the first refused.
    const auto nested = [](int depth) {
        return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    };
    const struct {
        QByteArray bytes;
        bool parses;
    } cases[] = {
        {"<a/><b/>", false},           // two roots
        {"<a><b></a>", false},         // malformed
        {"<a><b>", false},             // truncated
        {"", false},                   // no element
        {"text", false},
        {nested(64), true},
        {nested(65), false},
        {nested(10000), false},        // another participant's hostile presence
    };
    for (const auto& c : cases) {
        Xml out;
        EXPECT_EQ(parseXml(c.bytes, out), c.parses) << c.bytes.left(40).toStdString();
    }
}

}  // namespace
}  // namespace kvn::jitsi
