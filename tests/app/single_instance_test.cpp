/*
 * Checks how a second start of the program hands its files to the first over a local socket. The
 * server name is derived from the data folder, the request carries one line per file, and
 * forwardToRunningInstance() returns false when nobody answers, which tells the caller to start up
 * itself. The fixture then talks to InstanceServer through a raw client, so it can send pieces and
 * sizes that instanceRequest() would not. Server and client share the test's thread, so requests
 * arrive while the spy's wait() runs the event loop.
 */
#include "app/single_instance.h"
#include "support/test_env.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvn {

namespace {
// A socket file left behind by a killed process: bound, never listening.
void leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()) + 1);
    // The bind creates the file, and closing the descriptor does not remove it, so a later connect
    // finds a path that nobody listens on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

QStringList filesOf(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).toStringList();
}
}  // namespace

TEST(SingleInstance, ServerNameHashesTheDataFolderAsWritten)
{
    EXPECT_EQ(instanceServerName(QStringLiteral("/home/ann/.local/share/Kavren")),
              QStringLiteral("Kavren-66db2f05d2e858b3"));
    EXPECT_EQ(instanceServerName(QStringLiteral("C:/Users/Ann/AppData/Roaming/Kavren")),
              QStringLiteral("Kavren-d12f136dcdaa3053"));
    EXPECT_EQ(instanceServerName(QStringLiteral("/home/ann/.local/share/Kavren/")),
              QStringLiteral("Kavren-f4cbe83b41a1ad71"));  // no normalisation
    // The server name starts with the seven characters "Kavren-"; mid(7) leaves the hash, so the
    // socket file must carry that same hash.
    const QString path = instanceSocketPath(QStringLiteral("/data"));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Kavren-") + instanceServerName(QStringLiteral("/data")).mid(7)));
    // Qt's permission flags are hex digits: 0x0070 is the group and 0x0007 the others.
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & 0x0077, 0);  // nobody else may enter
}

TEST(SingleInstance, RequestIsOneLinePerFileEndedByALineFeed)
{
    EXPECT_EQ(instanceRequest({}), QByteArray("\n"));
    EXPECT_EQ(instanceRequest({QStringLiteral("show.kavr"), QStringLiteral("../b c.kavrz")}),
              QByteArray("show.kavr\n../b c.kavrz\n"));
}

TEST(SingleInstance, NobodyListeningMeansNoRunningInstance)
{
    const QString path = test::freshFolder(QStringLiteral("sock")) + QStringLiteral("/Kavren-none");
    EXPECT_FALSE(forwardToRunningInstance(path, "\n"));
    leaveStaleSocket(path);
    EXPECT_FALSE(forwardToRunningInstance(path, "\n"));
}

TEST(SingleInstance, ServerReplacesAStaleSocketAndReceivesTrimmedLines)
{
    const QString path = test::freshFolder(QStringLiteral("sock")) + QStringLiteral("/Kavren-stale");
    leaveStaleSocket(path);
    // A plain bind to an existing path fails, so listen() has to clear the leftover file first.
    InstanceServer server;
    ASSERT_TRUE(server.listen(path));
    QSignalSpy spy(&server, &InstanceServer::requestReceived);

    ASSERT_TRUE(forwardToRunningInstance(path, "  first.kavr \n   \n\nsecond.kavr\n"));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(filesOf(spy, 0), (QStringList{QStringLiteral("first.kavr"), QStringLiteral("second.kavr")}));

    ASSERT_TRUE(forwardToRunningInstance(path, "\n"));  // a bare second start: only to the front
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_TRUE(filesOf(spy, 1).isEmpty());
}

// A listening server and one connected client.
class InstanceConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = test::freshFolder(QStringLiteral("sock")) + QStringLiteral("/Kavren-test");
        ASSERT_TRUE(server.listen(path));
        client.connectToServer(path);
        ASSERT_TRUE(client.waitForConnected(2000));
    }

    void send(const QByteArray& bytes)
    {
        client.write(bytes);
        client.flush();
    }

    InstanceServer server;
    // Declared after the server because its initialiser takes the server's address.
    QSignalSpy spy{&server, &InstanceServer::requestReceived};
    QLocalSocket client;
};

TEST_F(InstanceConnection, APathSplitAcrossReadsIsNeverOpenedTruncated)
{
    send("/shows/mor");
    // This wait also lets the server read the first half on its own, so the split is real.
    EXPECT_FALSE(spy.wait(300));  // half a line opens nothing
    // Completes the first line and leaves "/shows/eve" buffered, which must not show up in the
    // first signal.
    send("ning.kavr\n/shows/eve");
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(filesOf(spy, 0), QStringList{QStringLiteral("/shows/morning.kavr")});
    send("ning.kavr");
    client.disconnectFromServer();  // the unterminated tail counts once the peer is gone
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(filesOf(spy, 1), QStringList{QStringLiteral("/shows/evening.kavr")});
}

TEST_F(InstanceConnection, AnOversizedRequestIsDropped)
{
    QSignalSpy gone(&client, &QLocalSocket::disconnected);
    // Ten bytes over the limit and without a line feed. The server has to hang up, and the rule
    // for an unterminated tail must not turn these bytes into a path.
    send(QByteArray(InstanceServer::kMaxRequestBytes + 10, 'a'));
    ASSERT_TRUE(gone.wait(5000));
    EXPECT_EQ(spy.count(), 0);
}

}  // namespace kvn
