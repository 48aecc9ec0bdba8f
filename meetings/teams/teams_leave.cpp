// Leaving the conversation: the service is told directly (over HTTPS only)
// and given a moment to take it in before a new join goes out. Nothing
// waits for it on the GUI thread but the client's end at the program's end.
#include "meetings/teams/teams_client.h"

#include "meetings/common/capped_https.h"
#include "model/json.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

constexpr int kLeaveTimeoutMs = 5000;
constexpr int kLeaveWaitMs = 1500;

}  // namespace

QPointer<QNetworkReply> Teams::sendLeaveRequest()
{
    const Json& links = conversationLinks_.get();
    const std::string address =
        links.is_object() && links.value("leave", Json()).is_string() ? links["leave"].get<std::string>() : std::string();
    if (address.empty() || token_.empty())
        return nullptr;
    const QUrl url(QString::fromStdString(address));
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qWarning().noquote() << "Teams: the leave address is not HTTPS; not sent";
        return nullptr;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("x-skypetoken", QByteArray::fromStdString(token_));
    request.setRawHeader("x-microsoft-skype-client", clientIdentification());
    request.setRawHeader("x-microsoft-skype-chain-id", QByteArray::fromStdString(participantId_));
    request.setRawHeader("x-microsoft-skype-message-id", QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    request.setTransferTimeout(kLeaveTimeoutMs);
    const Json body{
        {"participants",
         {{"from",
           {{"id", mri_},
            {"displayName", displayName},
            {"endpointId", endpointId_},
            {"participantId", participantId_},
            {"languageId", "en-us"}}}}},
        {"conversationTransactionEnd",
         {{"reason", "noError"}, {"code", 0}, {"phrase", "ConversationEndNoModalityConnected"}}},
        {"callTransactionEnd",
         {{"code", 0},
          {"subCode", 0},
          {"phrase", "CallEndReasonLocalUserInitiated"},
          {"resultCategories", Json::array({"Success"})}}},
    };
    // Its answer is read as it comes and held to the meetings' cap; nothing of it is used.
    QNetworkReply* reply =
        meeting::sendCappedHttps(*network_, this, request, "POST",
                              QByteArray::fromStdString(dumpJson(body)),
                              "Teams", nullptr, nullptr);
    qInfo() << "Teams: leaving the meeting";
    return reply;
}

void Teams::awaitLeave(QPointer<QNetworkReply> reply)
{
    if (reply && !reply->isFinished()) {
        pendingLeave_ = reply;
        connect(reply, &QNetworkReply::finished, this, &Teams::finishLeave);
        leaveWait_.start(kLeaveWaitMs);
        return;
    }
    if (reply)
        reply->deleteLater();
    finishLeave();
}

void Teams::finishLeave()
{
    if (!leaving_)
        return;
    leaveWait_.stop();
    if (QNetworkReply* reply = pendingLeave_.data()) {
        disconnect(reply, nullptr, this, nullptr);
        reply->deleteLater();  // unanswered after the wait: given up
    }
    pendingLeave_ = nullptr;
    leaving_ = false;
    if (auto next = std::move(joinAfterLeave_)) {
        // After whatever called leave has finished, never inside it.
        joinAfterLeave_ = nullptr;
        QMetaObject::invokeMethod(this, std::move(next), Qt::QueuedConnection);
    }
}

void Teams::waitForLeave()
{
    if (!pendingLeave_)
        return;
    // The client goes with the program: what is left of the wait is spent
    // here, or the request would die with the client's network access.
    QEventLoop loop;
    connect(pendingLeave_.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&leaveWait_, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (leaveWait_.isActive())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    finishLeave();
}

}  // namespace kvn::teams
