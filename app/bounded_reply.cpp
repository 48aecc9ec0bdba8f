#include "app/bounded_reply.h"

#include "model/bounded_file.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace kvn {

namespace {

// What Qt's HTTP thread may hold for the reply before it stops reading the
// socket: it never runs ahead of this object's reads by more.
constexpr qint64 kReadBufferBytes = 64 * 1024;

struct Watch {
    ReplyLimits limits;
    std::function<void(const BoundedAnswer&)> done;
    BoundedAnswer answer;
    qint64 received = 0;
    bool finished = false;
};

QString deadlineText(int ms)
{
    return ms % 1000 == 0 ? QStringLiteral("no whole answer within %1 s").arg(ms / 1000)
                          : QStringLiteral("no whole answer within %1 ms").arg(ms);
}

}  // namespace

void boundReply(QNetworkReply* reply, ReplyLimits limits, std::function<void(const BoundedAnswer&)> done)
{
    auto watch = std::make_shared<Watch>();
    watch->limits = limits;
    watch->done = std::move(done);
    reply->setReadBufferSize(std::min(kReadBufferBytes, std::max<qint64>(limits.maxBytes + 1, 1)));

    const auto cut = [reply, watch](AnswerCut kind, const QString& why) {
        if (watch->finished || !watch->answer.error.isEmpty())
            return;
        watch->answer.cut = kind;
        watch->answer.error = why;
        reply->abort();  // finished follows, at once
    };
    const auto tooLarge = [cut, max = limits.maxBytes] {
        cut(AnswerCut::TooLarge, QStringLiteral("the answer is larger than ") + QString::fromStdString(byteCapText(max)));
    };
    const auto take = [reply, watch, tooLarge] {
        if (!watch->answer.error.isEmpty())
            return;
        const QVariant stated = reply->header(QNetworkRequest::ContentLengthHeader);
        if (stated.isValid() && stated.toLongLong() > watch->limits.maxBytes)
            return tooLarge();
        // A reply that failed before its answer is closed: nothing to read.
        const QByteArray chunk = reply->isOpen() ? reply->readAll() : QByteArray();
        watch->received += chunk.size();
        if (watch->received > watch->limits.maxBytes)
            return tooLarge();
        if (watch->limits.keepBody)
            watch->answer.body += chunk;
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, take);
    QObject::connect(reply, &QIODevice::readyRead, reply, take);
    if (limits.deadlineMs > 0) {
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply,
                         [cut, ms = limits.deadlineMs] { cut(AnswerCut::TooLate, deadlineText(ms)); });
        deadline->start(limits.deadlineMs);
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, watch, take] {
        if (watch->finished)
            return;
        take();
        watch->finished = true;
        watch->answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An answer cut off, or none at all, keeps no body; an error status
        // keeps the whole body it came with (a server's own error text).
        const bool whole = watch->answer.error.isEmpty() && watch->answer.status != 0;
        if (watch->answer.error.isEmpty() && reply->error() != QNetworkReply::NoError) {
            watch->answer.networkError = reply->error();
            watch->answer.error = reply->errorString();
        }
        if (!whole)
            watch->answer.body.clear();
        reply->deleteLater();
        if (watch->done)
            watch->done(watch->answer);
    });
    if (reply->isFinished())
        QMetaObject::invokeMethod(reply, "finished", Qt::QueuedConnection);
}

}  // namespace kvn
