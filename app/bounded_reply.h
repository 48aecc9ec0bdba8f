#pragma once
// Answers of outside HTTP servers (cameras, data sources, the update
// service, pictures of titles) held to a byte cap and a deadline for the
// whole answer, not only for silence: a server that answers forever, or a
// byte a second, ends with an error. The body is read as it comes, so
// that nothing is buffered past the cap. The caps are listed in
// docs/limits.md. The reply's thread (the GUI thread for most).
#include "app/answer_cut.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace kvn {

struct ReplyLimits {
    qint64 maxBytes = 0;  // the body, and a stated Content-Length, may not be larger
    int deadlineMs = 0;   // for the whole answer, from now; 0: none (the request's own time-out only)
    bool keepBody = true;  // false: the body is read and dropped (counted all the same)
};

// What came of a bounded reply: the body (when kept; also the whole body of
// an answer with an error status) and the error text, empty when the
// answer came whole, in time, within the cap and with no error status.
struct BoundedAnswer {
    QByteArray body;
    QString error;
    int status = 0;  // the HTTP status, 0 when none came
    AnswerCut cut = AnswerCut::None;  // why it was cut off here, if it was
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;  // the reply's own, when not cut
};

// Watches `reply` from now on and calls `done` once, when it finished or was
// cut off ("the answer is larger than <cap>", "no whole answer within
// <n> s", or the reply's own error text). The reply is deleted later.
void boundReply(QNetworkReply* reply, ReplyLimits limits, std::function<void(const BoundedAnswer&)> done);

}  // namespace kvn
