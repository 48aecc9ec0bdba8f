// What any client sends the call port, through the call server itself on
// loopback: the first byte chooses plain HTTP (the client then closes its
// sending side) or, one time in four, TLS (a handshake first, which takes
// far longer), the rest is sent as it stands.
// The server answers at most once, every answer is a whole HTTP answer, and
// a route only ever sees a body of exactly its stated length, within the cap.
#include "fuzz_check.h"
#include "meetings/call/certificate.h"
#include "meetings/call/https_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using kvn::call::HttpReply;
using kvn::call::HttpRequest;
using kvn::fuzz::check;

kvn::call::HttpsServer* server = nullptr;

QByteArray plainExchange(quint16 port, const QByteArray& bytes)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval wait{0, 200000};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    QByteArray answer;
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::send(s, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            at += n;
        }
        ::shutdown(s, SHUT_WR);
        char buffer[65536];
        for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, n);
    }
    ::close(s);
    return answer;
}

QByteArray tlsExchange(quint16 port, const QByteArray& bytes)
{
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!socket.waitForEncrypted(2000))
        return {};
    socket.write(bytes);
    socket.flush();
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(200))
        answer += socket.readAll();
    return answer + socket.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static QTemporaryDir root;
    QFile index(root.filePath(QStringLiteral("index.html")));
    index.open(QIODevice::WriteOnly);
    index.write("<p>guest page</p>");
    index.close();
    QByteArray certificate, key;
    QString error;
    if (!kvn::call::makeCertificate({}, &certificate, &key, &error))
        std::abort();
    server = new kvn::call::HttpsServer;
    // Short deadlines: a request that never ends costs a few tenths of a second.
    server->setLimits({.lifetimeMs = 150, .headMs = 80, .perGroup = 64, .total = 256});
    server->route("/call/join", [](const HttpRequest& request, std::shared_ptr<HttpReply> reply) {
        check(request.body.size() == kvn::call::contentLength(request) &&
              request.body.size() <= kvn::call::kMaxBodyBytes);
        reply->sendJson(200, "{\"got\":" + QByteArray::number(request.body.size()) + "}");
    });
    server->route("/call/throws", [](const HttpRequest&, std::shared_ptr<HttpReply>) {
        throw std::runtime_error("thrown");
    });
    if (!server->start(0, QSslCertificate(certificate, QSsl::Pem), QSslKey(key, QSsl::Rsa, QSsl::Pem),
                       QDir::cleanPath(root.path()), &error))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool tls = (data[0] & 3) == 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const quint16 port = server->port();
    std::atomic<bool> done{false};
    QByteArray answer;
    std::thread client([&] {
        answer = tls ? tlsExchange(port, bytes) : plainExchange(port, bytes);
        done = true;
    });
    // The routes run on this thread, as on the program's GUI thread.
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    client.join();
    QCoreApplication::processEvents();
    if (answer.isEmpty())
        return 0;
    check(answer.startsWith("HTTP/1.1 ") && answer.contains("\r\n\r\n"));
    check(answer.count("HTTP/1.1 ") == 1);
    return 0;
}
