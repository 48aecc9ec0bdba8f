// Kavren as a user runs it, controlled from outside: the web server with a
// login whose password settings.json keeps sealed, function calls, the XML
// and JSON states, a snapshot, the TCP API; and a web port already taken.
#include "model/app_settings.h"
#include "model/json.h"
#include "model/settings_file.h"
#include "support/free_port.h"
#include "support/own_ports.h"
#include "support/serve_events.h"
#include "support/signal_child.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

// Runs the built program as a child process on a data folder of its own and reaches it only from
// outside: through its files, HTTP, the TCP API and SIGINT. Each test fills an AppSettings and
// hands it to start(), which writes settings.json and returns once the log names the TCP API. Only
// then are the ports used, and interrupt() ends the run and gives the exit code. The log and
// settings.json are read back from disk through file() and log().
constexpr int kControlWaitMs = 30000;
// The colon is deliberate: Basic authentication joins name and password with one, so only the
// first colon may be taken as the separator.
constexpr const char* kPassword = "s3cret:pass";

class ProgramControl : public ::testing::Test {
protected:
    // A failed ASSERT leaves a test before interrupt(), with the child still running and holding
    // its ports. After an orderly exit the state is NotRunning and nothing is done.
    void TearDown() override
    {
        if (kavren.state() != QProcess::NotRunning) {
            kavren.kill();
            kavren.waitForFinished(5000);
        }
    }

    void start(const AppSettings& settings)
    {
        const std::optional<Json> sealed = sealedSettingsDocument(settings);
        ASSERT_TRUE(sealed);
        QFile file(data + QStringLiteral("/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(dumpJson(*sealed, 2)));
        // Closing flushes the buffered text, so the child started next reads a whole file.
        file.close();
        kavren.start(QStringLiteral(KVN_KAVREN_BIN), {QStringLiteral("--user-data"), data});
        ASSERT_TRUE(kavren.waitForStarted(kControlWaitMs));
        // waitForStarted() tells only that the process exists; the log line tells that startup got
        // as far as the TCP API. While there is no log file yet, log() is empty and the wait goes
        // on.
        ASSERT_TRUE(serveUntil([&] { return log().contains("TCP API: "); })) << log().constData();
    }

    int interrupt()
    {
        // EXPECT and not ASSERT, as ASSERT can only be used in functions that return void.
        EXPECT_TRUE(signalChild(kavren, SIGINT)) << "the program has ended already";
        EXPECT_TRUE(kavren.waitForFinished(kControlWaitMs));
        // The exit code means nothing after a crash, so a crash gives -1 and cannot pass for the 0
        // the tests expect.
        return kavren.exitStatus() == QProcess::NormalExit ? kavren.exitCode() : -1;
    }

    QByteArray file(const QString& name) const
    {
        // The name is appended as it is, so it must begin with a slash.
        QFile f(data + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray log() const { return file(QStringLiteral("/logs/kavren.log")); }

    // One line of the TCP API after the greeting, for `command`.
    QList<QByteArray> tcp(int port, const QByteArray& command, int lines)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        QByteArray received;
        // Sent before the connection is up: the socket keeps the bytes and writes them once
        // connected.
        socket.write(command);
        QDeadlineTimer deadline(kControlWaitMs);
        // One line more than asked for, for the greeting: lines = 3 waits for four line ends. A
        // closed connection or the deadline ends the wait with whatever came.
        while (received.count("\r\n") < lines + 1 && !deadline.hasExpired() &&
               socket.state() != QAbstractSocket::UnconnectedState) {
            // Short waits let the deadline and the socket's state be looked at again; a timeout
            // here is not yet an end.
            if (socket.waitForReadyRead(200))
                received += socket.readAll();
        }
        // Trimming takes off the \r left by the split. Text that ends in a line end leaves an
        // empty last element, so greeting and one reply give three.
        QList<QByteArray> out = received.split('\n');
        for (QByteArray& line : out)
            line = line.trimmed();
        return out;
    }

    QString data = freshFolder(QStringLiteral("control-data"));
    QProcess kavren;
};

TEST_F(ProgramControl, WebServerWithLoginAndTcpApi)
{
    AppSettings settings;
    ownPorts(settings.web);
    settings.web.password = kPassword;
    settings.web.allowLocal = false;
    start(settings);
    EXPECT_TRUE(log().contains(QStringLiteral("Web Controller / HTTP API: http://").toUtf8())) << log().constData();
    EXPECT_FALSE(file(QStringLiteral("/settings.json")).contains(kPassword));

    httplib::Client http("127.0.0.1", settings.web.port);
    // The result is false when no answer came at all; a 401 is an answer and passes the ASSERT.
    const auto refused = http.Get("/statejson");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(refused->get_header_value("WWW-Authenticate"), "Basic realm=\"Kavren\"");

    http.set_basic_auth("admin", kPassword);
    const QString preset = data + QStringLiteral("/saved.kavr");
    const auto saved = http.Get("/api/?function=savepreset&value=" + preset.toStdString());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200) << saved->body;
    EXPECT_EQ(saved->body, "Function completed successfully.");
    EXPECT_TRUE(QFile::exists(preset));
    // The path just saved to must now be the show's current preset.
    const auto xml = http.Get("/api?XPath=vmix/preset");
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->body, preset.toStdString());
    const auto state = http.Get("/statejson");
    ASSERT_TRUE(state);
    const Json doc = parseJson(state->body);
    EXPECT_EQ(doc["active"], 1);
    EXPECT_EQ(doc["preview"], 2);
    // Only the width is given; the height follows the 16:9 picture: 640 * 9 / 16 = 360.
    const auto snapshot = http.Get("/snapshot.jpg?w=640");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->status, 200);
    EXPECT_EQ(snapshot->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(snapshot->body), "jpeg").size(), QSize(640, 360));

    // Two commands in one write give three lines: the XML header, the document on a single line,
    // and the PONG.
    const QList<QByteArray> replies = tcp(settings.web.tcpPort, "XML\r\nPING\r\n", 3);
    ASSERT_GE(replies.size(), 4);
    EXPECT_EQ(replies[0], "VERSION OK 29.0.0.49");
    // The announced length counts the \r\n that tcp() trimmed off: a document of 1000 bytes is
    // announced as 1002.
    EXPECT_EQ(replies[1], "XML " + QByteArray::number(replies[2].size() + 2));
    EXPECT_EQ(replies[3], "PING OK PONG");

    EXPECT_EQ(interrupt(), 0);
    EXPECT_FALSE(file(QStringLiteral("/settings.json")).contains(kPassword));  // still sealed when saved at exit
}

TEST_F(ProgramControl, AWebPortInUseIsReportedAndTheProgramRunsOn)
{
    QTcpServer holder;
    // Port 0 lets the system pick a free one. The holder stays open to the end of the test, so the
    // program cannot get that port.
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    AppSettings settings;
    ownPorts(settings.web);
    // Set after ownPorts(), which would otherwise overwrite the taken port.
    settings.web.port = holder.serverPort();
    // start() returns only at the TCP API line, so this already needs the program to go on after
    // the failed listen.
    start(settings);
    EXPECT_TRUE(log().contains(
        QStringLiteral("warning Web Controller: Unable to listen on port %1").arg(settings.web.port).toUtf8()))
        << log().constData();
    // A bare \n ends a command as well as \r\n does; reply 0 is the greeting.
    const QList<QByteArray> replies = tcp(settings.web.tcpPort, "PING\n", 1);
    ASSERT_GE(replies.size(), 2);
    EXPECT_EQ(replies[1], "PING OK PONG");
    EXPECT_EQ(interrupt(), 0);
}

}  // namespace
}  // namespace kvn::test
