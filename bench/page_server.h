#pragma once
// A real http server on loopback for the page benchmarks: python3's,
// serving a folder, on a port the kernel chose.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QUrl>

namespace kvn::bench {

class PageServer {
public:
    explicit PageServer(const QString& folder)
    {
        server_.setProgram(QStringLiteral("python3"));
        server_.setArguments({QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                              QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), folder, QStringLiteral("0")});
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start();
        // "Serving HTTP on 127.0.0.1 port <n> (http://…) ..."
        QElapsedTimer waited;
        waited.start();
        QByteArray said;
        while (port_ == 0 && waited.elapsed() < 10000 && server_.waitForReadyRead(10000)) {
            said += server_.readAll();
            const qsizetype at = said.indexOf(" port ");
            if (at >= 0)
                port_ = said.mid(at + 6).split(' ').value(0).toInt();
        }
    }
    ~PageServer()
    {
        server_.kill();
        server_.waitForFinished(5000);
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    bool serving() const { return port_ > 0; }
    QUrl page(const QString& name) const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_) + name); }

private:
    QProcess server_;
    int port_ = 0;
};

}  // namespace kvn::bench
