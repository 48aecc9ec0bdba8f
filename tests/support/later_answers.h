#pragma once
// Runs a function step the way a caller that waits for its answer does:
// a step that answers later (model/later_reply.h) is waited for here, the
// event loop turning, and its failure thrown as the step's own would be.
#include "model/api_error.h"
#include "model/later_reply.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <optional>
#include <string>

namespace kvn::test {

// The step's answer text; throws kvn::ApiError with its failure.
template <class Step> std::string answerOf(Step&& step, int timeoutMs = 20000)
{
    std::shared_ptr<LaterReply> reply;
    {
        LaterScope scope;
        step();
        reply = scope.reply();
    }
    if (!reply)
        return {};
    auto outcome = std::make_shared<std::optional<LaterReply::Outcome>>();
    reply->then([outcome](const LaterReply::Outcome& o) { *outcome = o; });
    const QDeadlineTimer deadline(timeoutMs);
    while (!*outcome && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    if (!*outcome)
        throw ApiError("no answer within " + std::to_string(timeoutMs) + " ms");
    if (!(*outcome)->ok)
        throw ApiError((*outcome)->text);
    return (*outcome)->text;
}

}  // namespace kvn::test
