// Leaving the conversation: the service is told directly (over HTTPS only)
// and given a moment to take it in before the client moves on.
#include "meetings/teams/teams_client.h"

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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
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
    QNetworkReply* reply = network_->post(
        request, QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace)));
    qInfo() << "Teams: leaving the meeting";
    return reply;
}

void Teams::waitForLeave(QPointer<QNetworkReply> reply)
{
    if (!reply)
        return;
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kLeaveWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (reply)
        reply->deleteLater();
}

}  // namespace kvn::teams
