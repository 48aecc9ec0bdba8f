// A TCP API client's bytes through its link as the API takes them: cut into
// reads of any size, the client's sending side closed at the end; each
// line framed as the API frames it and answered on the same link. Every
// byte arrives once, in order, the replies go out before the link closes,
// and it closes exactly once.
#include "fuzz_check.h"
#include "remote/http_head.h"
#include "remote/tcp_lines.h"
#include "remote/tcp_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    if (size == 0)
        return 0;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends) != 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const QByteArray sent(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    QByteArray received, pending, replies;
    char sink[4096];
    int closed = 0;
    qsizetype answered = 0;
    {
        kvn::net::TcpLink link(ends[1]);
        QObject::connect(&link, &kvn::net::TcpLink::received, [&](const QByteArray& bytes) {
            received += bytes;
            pending += bytes;
            qsizetype start = 0;
            while (const std::optional<QString> line = kvn::net::nextTcpLine(pending, start)) {
                if (kvn::net::httpLikeLine(line->toStdString()))
                    continue;
                link.write("OK " + QByteArray::number(line->size()) + "\r\n");
                ++answered;
            }
            pending = pending.mid(start);
        });
        QObject::connect(&link, &kvn::net::TcpLink::closed, [&] { ++closed; });
        link.holdLaterWrites(0);

        std::size_t at = 0;
        QElapsedTimer timer;
        timer.start();
        bool shut = false;
        while (closed == 0 && timer.elapsed() < 5000) {
            if (at < std::size_t(sent.size())) {
                const ssize_t n = ::send(ends[0], sent.constData() + at, std::min<std::size_t>(chunk, std::size_t(sent.size()) - at), MSG_NOSIGNAL);
                if (n > 0)
                    at += std::size_t(n);
            } else if (!shut) {
                ::shutdown(ends[0], SHUT_WR);
                shut = true;
            }
            for (ssize_t n; (n = ::recv(ends[0], sink, sizeof sink, 0)) > 0;)
                replies.append(sink, n);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        QCoreApplication::processEvents();
        check(closed == 1 && !link.isOpen());
    }
    for (ssize_t n; (n = ::recv(ends[0], sink, sizeof sink, 0)) > 0;)
        replies.append(sink, n);
    ::close(ends[0]);
    check(received == sent);
    check(replies.count("\r\n") == answered);
    return 0;
}
