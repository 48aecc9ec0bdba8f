// Kavren as a user runs it, against single requests a hostile peer would
// send: a number that once killed the program on the next frame, and an
// XPath query that once held the GUI thread for good (every later request
// then answered 503, TCP clients got no greeting, SIGTERM went unheard).
#include "model/app_settings.h"
#include "model/json.h"
#include "model/settings_file.h"
#include "support/free_port.h"
#include "support/own_ports.h"
#include "support/serve_events.h"
#include "support/signal_child.h"
#include "support/test_env.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <csignal>
#include <gtest/gtest.h>
#include <httplib.h>

namespace kvn::test {
namespace {

constexpr int kWaitMs = 30000;
constexpr const char* kCostlyPath = "//*[//*[//*[//*[//*]]]]";

class HostilePeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ownPorts(settings.web);
        const std::optional<Json> sealed = sealedSettingsDocument(settings);
        ASSERT_TRUE(sealed);
        QFile file(data + QStringLiteral("/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(dumpJson(*sealed, 2)));
        file.close();
        kavren.start(QStringLiteral(KVN_KAVREN_BIN), {QStringLiteral("--user-data"), data});
        ASSERT_TRUE(kavren.waitForStarted(kWaitMs));
        ASSERT_TRUE(serveUntil([&] { return log().contains("TCP API: "); })) << log().constData();
    }
    void TearDown() override
    {
        if (kavren.state() != QProcess::NotRunning) {
            kavren.kill();
            kavren.waitForFinished(5000);
        }
    }

    QByteArray log() const
    {
        QFile f(data + QStringLiteral("/logs/kavren.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A GET with a 20 s answer time: the program's own hand-off gives up at 15 s.
    httplib::Result get(const std::string& path)
    {
        httplib::Client http("127.0.0.1", settings.web.port);
        http.set_read_timeout(20, 0);
        return http.Get(path);
    }
    // The TCP greeting and the answer to `command`, as lines.
    QList<QByteArray> tcp(const QByteArray& command, int lines)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(settings.web.tcpPort));
        socket.write(command);
        QByteArray received;
        QDeadlineTimer deadline(kWaitMs);
        while (received.count("\r\n") < lines && !deadline.hasExpired() &&
               socket.state() != QAbstractSocket::UnconnectedState) {
            if (socket.waitForReadyRead(200))
                received += socket.readAll();
        }
        QList<QByteArray> out = received.split('\n');
        for (QByteArray& line : out)
            line = line.trimmed();
        return out;
    }
    int terminate()
    {
        EXPECT_TRUE(signalChild(kavren, SIGTERM)) << "the program has ended already";
        EXPECT_TRUE(kavren.waitForFinished(kWaitMs));
        return kavren.exitStatus() == QProcess::NormalExit ? kavren.exitCode() : -1;
    }

    AppSettings settings;
    QString data = freshFolder(QStringLiteral("hostile-data"));
    QProcess kavren;
};

TEST_F(HostilePeer, TheLargestFrameDelayLeavesTheProgramDrawing)
{
    const auto set = get("/api?Function=SetFrameDelay&Input=1&Value=1e308");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200) << set->body;
    serveFor(1000);  // about 30 frames with the delay
    ASSERT_EQ(kavren.state(), QProcess::Running) << log().constData();
    const auto snapshot = get("/snapshot.jpg?w=320");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->status, 200);
    EXPECT_EQ(terminate(), 0);
}

TEST_F(HostilePeer, ACostlyXPathAnswersAndLeavesTheProgramServing)
{
    const auto costly = get(std::string("/api?XPath=") + kCostlyPath);
    ASSERT_TRUE(costly) << "no answer: " << httplib::to_string(costly.error());
    EXPECT_EQ(costly->status, 404);  // what a path that selects nothing answers
    const auto next = get("/statejson");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);

    const QList<QByteArray> replies = tcp(QByteArray("XMLTEXT ") + kCostlyPath + "\r\n", 2);
    ASSERT_GE(replies.size(), 2);
    EXPECT_EQ(replies[0], "VERSION OK 29.0.0.49");
    EXPECT_EQ(replies[1], "XMLTEXT ER");
    const QList<QByteArray> another = tcp("XMLTEXT vmix/version\r\n", 2);
    ASSERT_GE(another.size(), 2);
    EXPECT_EQ(another[0], "VERSION OK 29.0.0.49");
    EXPECT_EQ(another[1], "XMLTEXT OK 29.0.0.49");
    EXPECT_EQ(terminate(), 0);
}

}  // namespace
}  // namespace kvn::test
