// The client's HTTP: every request goes over HTTPS only (the token rides on
// most of them), its answer is read up to 16 MiB and parsed beside the GUI
// thread, and its completion runs only for the attempt that asked.
#include "meetings/teams/teams_client.h"
#include "model/json.h"

#include <QNetworkRequest>
#include <QUuid>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

constexpr int kRequestTimeoutMs = 30000;

// The client identification the service expects of a browser guest.
constexpr char kClientId[] =
    "SkypeSpaces/1415/26110101442/os=macos; osVer=10.15.7; deviceType=computer; browser=chrome; "
    "browserVer=152.0.7977.167; experienceName=lime/TsCallingVersion=2026.42.01.12";

}  // namespace

const char* clientIdentification() { return kClientId; }

void Teams::send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body, meeting::HttpsRead read,
                 Finished done)
{
    const std::uint64_t stamp = generation_.load();
    const QString host = request.url().host();
    meeting::sendCappedHttps(*network_, this, std::move(request), verb, body, "Teams", std::move(read),
                          [this, stamp, host, done = std::move(done)](const meeting::HttpsAnswer& answer) {
                              if (generation_.load() != stamp)
                                  return;
                              // Not Teams' answer: the network's, told as such.
                              if (answer.nameNotFound)
                                  fail("DNS lookup of " + host.toStdString() + " failed", "unreachable");
                              else if (done)
                                  done(answer);
                          });
}

void Teams::request(const QString& method, const QString& url, const Json& body, Completion done)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("x-microsoft-skype-client", kClientId);
    request.setRawHeader("x-microsoft-skype-chain-id", QByteArray::fromStdString(participantId_));
    request.setRawHeader("x-microsoft-skype-message-id", QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    request.setRawHeader("ms-teams-ring", "general");
    if (!token_.empty())
        request.setRawHeader("x-skypetoken", QByteArray::fromStdString(token_));
    request.setTransferTimeout(kRequestTimeoutMs);
    const QByteArray text =
        body.is_null() ? QByteArray()
                       : QByteArray::fromStdString(dumpJson(body));
    send(request, method.toUtf8(), text, meeting::readJson, [done = std::move(done)](const meeting::HttpsAnswer& answer) {
        if (done)
            done(answer.status, answer.json.get(), answer.body);
    });
}

}  // namespace kvn::teams
