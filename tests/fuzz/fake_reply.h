#pragma once
// A network reply whose answer comes from the fuzzer, with no network: its
// status and stated length, its body in pieces, its end with an error or
// none. Abort ends it as Qt's own replies end.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace kvn::fuzz {

class FakeReply : public QNetworkReply {
public:
    FakeReply() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    FakeReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request) : FakeReply()
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
    }
    // The head: a status (0: none) and a stated length (below 0: none).
    void head(int status, qint64 length)
    {
        if (status != 0)
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        if (length >= 0)
            setHeader(QNetworkRequest::ContentLengthHeader, length);
        Q_EMIT metaDataChanged();
    }
    void deliver(QByteArray bytes)
    {
        waiting_ += bytes;
        Q_EMIT readyRead();
    }
    void end(NetworkError error = NoError)
    {
        if (isFinished())
            return;
        if (error != NoError)
            setError(error, QStringLiteral("failed"));
        setFinished(true);
        Q_EMIT finished();
    }
    void abort() override
    {
        setError(OperationCanceledError, QStringLiteral("aborted"));
        end(OperationCanceledError);
    }
    qint64 bytesAvailable() const override { return waiting_.size() + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 most) override
    {
        const qint64 n = std::min<qint64>(most, waiting_.size());
        std::copy_n(waiting_.constData(), n, out);
        waiting_.remove(0, n);
        return n;
    }

private:
    QByteArray waiting_;
};

}  // namespace kvn::fuzz
