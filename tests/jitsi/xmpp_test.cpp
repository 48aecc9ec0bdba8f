/*
 * Drives the XMPP client against the stub: login, the ids of its requests, the order of what it
 * delivers, errors and the trace. Each client connects on construction and records its callbacks,
 * and the tests spin the event loop until a record shows the expected step. The stub is declared
 * before its client, so the server outlives the connection.
 */
#include "meetings/jitsi/xmpp.h"
#include "tests/jitsi/xmpp_stub.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace kvn::jitsi {
namespace {

using test::spinUntil;
using test::XmppStub;

struct Client {
    Xmpp xmpp{nullptr};
    int ready = 0;
    std::vector<QString> errors;
    std::vector<QString> stanzas;

    explicit Client(XmppStub& stub)
    {
        // The callbacks are set before open, so no early event can be missed.
        xmpp.onReady = [this] { ++ready; };
        xmpp.onError = [this](const QString& reason) { errors.push_back(reason); };
        xmpp.onStanza = [this](const Xml& stanza) { stanzas.push_back(stanza.toString()); };
        xmpp.open(stub.url(), QStringLiteral("meet.test"), {});
    }
};

TEST(Xmpp, LogsInBindsAndEstablishes)
{
    // The session step may fail without harm: with either reply the client becomes ready.
    for (const char* sessionType : {"result", "error"}) {
        XmppStub stub;
        stub.sessionType = sessionType;
        Client client(stub);
        ASSERT_TRUE(spinUntil([&] { return client.ready == 1; })) << sessionType;
        EXPECT_EQ(client.xmpp.jid(), "abcdefghij@meet.test/res");
        EXPECT_TRUE(stub.texts.at(0).startsWith("<iq type=\"set\" id=\"kvn1\" xmlns=\"jabber:client\"><bind"));
        EXPECT_TRUE(stub.texts.at(1).startsWith("<iq type=\"set\" id=\"kvn2\" xmlns=\"jabber:client\"><session"));

        Xml own(QStringLiteral("iq"), QStringLiteral("urn:x"));
        // The client adds the next free id, here the third, and leaves the element's own namespace
        // as it is.
        client.xmpp.sendIq(own, {});
        EXPECT_TRUE(stub.waitFor("id=\"kvn3\"").startsWith("<iq xmlns=\"urn:x\" id=\"kvn3\"/>"));
        // Sent ahead of the ping on purpose. Stanzas are handled in order, so once the ping has
        // arrived the stray result has been dealt with, and a count of one shows it was dropped.
        stub.send("<iq type=\"result\" id=\"kvn99\"/>");
        stub.send("<iq type=\"get\" id=\"s1\" from=\"meet.test\"><ping xmlns=\"urn:xmpp:ping\"/></iq>");
        ASSERT_TRUE(spinUntil([&] { return !client.stanzas.empty(); }));
        EXPECT_EQ(client.stanzas.size(), 1u) << "a result nobody waits for is dropped";
        EXPECT_TRUE(client.stanzas[0].contains("id=\"s1\""));
        // The request answered has neither id nor sender, so both come back as empty attributes.
        client.xmpp.sendResult(Xml(QStringLiteral("iq")));
        EXPECT_EQ(stub.waitFor("type=\"result\""), "<iq xmlns=\"jabber:client\" id=\"\" to=\"\" type=\"result\"/>");
    }
}

TEST(Xmpp, AnErrorToTheBindGivesNoAddress)
{
    XmppStub stub;
    // The reply then carries an empty address, and the login ends in one error without ever
    // becoming ready.
    stub.bindType = QStringLiteral("error");
    Client client(stub);
    ASSERT_TRUE(spinUntil([&] { return !client.errors.empty(); }));
    EXPECT_EQ(client.errors, std::vector<QString>{"the XMPP server gave no address"});
    EXPECT_EQ(client.ready, 0);
}

TEST(Xmpp, ServerCloseAndIdsAcrossConnections)
{
    XmppStub stub;
    Client client(stub);
    ASSERT_TRUE(spinUntil([&] { return client.ready == 1; }));
    stub.send("<close xmlns=\"urn:ietf:params:xml:ns:xmpp-framing\"/>");
    ASSERT_TRUE(spinUntil([&] { return !client.errors.empty(); }));
    EXPECT_EQ(client.errors[0], "the server closed the stream");
    XmppStub second;
    // The same object connects again after the error. Two ids were used before, so this bind is
    // kvn3; ids that do not restart cannot be confused with those of the old connection.
    client.xmpp.open(second.url(), QStringLiteral("meet.test"), {});
    ASSERT_TRUE(spinUntil([&] { return client.ready == 2; }));
    EXPECT_TRUE(second.texts.at(0).contains("id=\"kvn3\"")) << "ids keep counting: " << second.texts.at(0).toStdString();
    client.xmpp.close();
    client.xmpp.send(Xml(QStringLiteral("presence")));  // after close: nothing, no callback
    // Gives a late error time to show up; the count stays at the one from the server's close.
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(client.errors.size(), 1u);
}

TEST(Xmpp, ALargeStanzaKeepsItsPlaceBeforeTheEnd)
{
    XmppStub stub;
    Client client(stub);
    ASSERT_TRUE(spinUntil([&] { return client.ready == 1; }));
    // Above 65535 bytes a frame needs the 64-bit length form, and this one can take several reads.
    // Both messages must still be delivered, in order, before the close is reported.
    stub.send(QStringLiteral("<message id=\"big\"><body>%1</body></message>").arg(QString(200000, 'x')));
    stub.send(QStringLiteral("<message id=\"small\"/>"));
    stub.send(QStringLiteral("<close xmlns=\"urn:ietf:params:xml:ns:xmpp-framing\"/>"));
    ASSERT_TRUE(spinUntil([&] { return !client.errors.empty(); }));
    ASSERT_EQ(client.stanzas.size(), 2u);
    EXPECT_TRUE(client.stanzas[0].contains("id=\"big\"") && client.stanzas[0].size() > 200000);
    EXPECT_TRUE(client.stanzas[1].contains("id=\"small\""));
}

TEST(Xmpp, TheStreamOpenEscapesTheDomain)
{
    XmppStub stub;
    Xmpp xmpp{nullptr};
    // Written unescaped, the quote would end the attribute and the rest would become markup.
    // Parsing the open back must return exactly this string.
    const QString domain = QStringLiteral("meet.test\"/><x a=\"&");
    xmpp.open(stub.url(), domain, {});
    ASSERT_TRUE(spinUntil([&] { return !stub.opens.empty(); }));
    Xml open;
    ASSERT_TRUE(parseXml(stub.opens.front().toUtf8(), open)) << stub.opens.front().toStdString();
    EXPECT_EQ(open.name, "open");
    EXPECT_EQ(open.attr(QStringLiteral("to")), domain);
    EXPECT_EQ(open.attr(QStringLiteral("xmlns")), "urn:ietf:params:xml:ns:xmpp-framing");
}

// Qt takes a plain function as message handler, which can capture nothing, so the list is reached
// through this pointer. While it is null, messages are dropped.
std::vector<QString>* traced = nullptr;
void keepTrace(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (traced && text.startsWith(QLatin1String("Jitsi ")))
        traced->push_back(text);
}

TEST(XmppTrace, CutsAndLeavesOutPings)
{
    if (traceLimit() != 200)
        GTEST_SKIP() << "runs as jitsi.trace, with KVN_JITSI_TRACE=200";
    std::vector<QString> lines;
    traced = &lines;
    // Installed before the client exists, so the login is traced too.
    const QtMessageHandler previous = qInstallMessageHandler(keepTrace);
    XmppStub stub;
    Client client(stub);
    ASSERT_TRUE(spinUntil([&] { return client.ready == 1; }));
    stub.send("<message><body>" + QString(5000, 'x') + "</body></message>");
    Xml ping(QStringLiteral("iq"));
    ping.add(Xml(QStringLiteral("ping"), QStringLiteral("urn:xmpp:ping")));
    client.xmpp.sendIq(ping, {});
    ASSERT_TRUE(spinUntil([&] { return !client.stanzas.empty(); }));
    // The handler goes back first and the pointer is cleared next, both before the list they lead
    // to is gone.
    qInstallMessageHandler(previous);
    traced = nullptr;
    bool cut = false;
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains("urn:xmpp:ping")) << line.toStdString();
        // kvn2 is the session request, whose reply has no child elements.
        EXPECT_FALSE(line.contains("type=\"result\" id=\"kvn2\"")) << "an empty iq result is not traced";
        // The cut counts the stanza without the prefix: 9 characters of "Jitsi << " and 200 of the
        // stanza make a line of 209.
        cut |= line.startsWith("Jitsi << <message>") && line.size() == QString("Jitsi << ").size() + 200;
    }
    EXPECT_TRUE(cut) << "the long stanza is cut to 200 characters";
}

}  // namespace
}  // namespace kvn::jitsi
