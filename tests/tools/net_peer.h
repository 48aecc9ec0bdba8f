#pragma once
// A loopback stand-in for a speed-test server: answers the probe list,
// "/ping", "/__down?bytes=N" (N bytes of "0") and "/__up" (reads the body),
// one request per connection. Transfers are paced: bodies are read at a
// bounded rate and download answers come after a short delay. Paths can be
// refused with a status, after a number of good answers, or left without
// an answer. GUI thread.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <map>

namespace kvn::test {

class NetPeer : public QObject {
public:
    NetPeer();
    QString address() const;  // "http://127.0.0.1:<port>"

    // Requests whose path starts with `prefix` get `status` once `after`
    // of them were answered normally.
    void refuse(const QString& prefix, int status, int after = 0);
    // Requests whose path starts with `prefix` are never answered.
    void hang(const QString& prefix) { hung_ = prefix; }
    // The body of the probe list ("/internet/api/v0/get-probes").
    void setProbes(const QByteArray& json) { probes_ = json; }
    // Bytes a "/__down?bytes=N" answer sends at most.
    void setDownloadCap(qint64 bytes) { downloadCap_ = bytes; }

    // Requests seen (their head in) by path prefix ("/ping", "/__down?bytes=0", "/__up").
    int seen(const QString& prefix) const;
    // Bytes of the largest upload body received.
    qint64 largestUpload() const { return largestUpload_; }

private:
    struct Refusal {
        int status;
        int after;
        int answered = 0;
    };
    void serve(class QTcpSocket* socket);

    QTcpServer server_;
    std::map<QString, Refusal> refusals_;
    QString hung_;
    QByteArray probes_;
    qint64 downloadCap_ = 1 << 20;
    QStringList paths_;
    qint64 largestUpload_ = 0;
};

}  // namespace kvn::test
