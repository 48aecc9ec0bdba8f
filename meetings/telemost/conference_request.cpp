// The conference connection request and the reading of its answer.
#include "meetings/telemost/conference.h"

#include "meetings/common/capped_https.h"
#include "meetings/telemost/endpoints.h"
#include "model/json.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>
#include <nlohmann/json.hpp>

namespace kvn::telemost {

namespace {

constexpr const char* kClientVersion = "3.2.7";
// A conference answer is a small JSON object: past this it is no answer.
constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

// The refusal texts, in the order the checks run.
enum class Refusal {
    NoSuchMeeting, Refused, OtherPlatform, NoMediaServer, Waiting, OtherType, NoSuchLink, TooLong, Unreadable, Status, Unreachable
};

QString refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::NoSuchMeeting: return QStringLiteral("There is no such Telemost meeting");
    case Refusal::Refused: return QStringLiteral("Telemost refused: ");
    case Refusal::OtherPlatform: return QStringLiteral("This meeting runs on a media platform Kavren does not speak (%1)");
    case Refusal::NoMediaServer: return QStringLiteral("Telemost's answer has no media server");
    case Refusal::Waiting: return QStringLiteral("Waiting for the organiser to let Kavren in");
    case Refusal::OtherType: return QStringLiteral("Telemost answered with ");
    case Refusal::NoSuchLink: return QStringLiteral("There is no such Telemost meeting (check the link)");
    case Refusal::TooLong: return QStringLiteral("Telemost's answer is longer than 1 MB");
    case Refusal::Unreadable: return QStringLiteral("Telemost's answer cannot be read");
    case Refusal::Status: return QStringLiteral("Telemost answered %1");
    case Refusal::Unreachable: return QStringLiteral("Telemost cannot be reached: ");
    }
    return {};
}

std::string str(const QString& text) { return text.toStdString(); }

// A member as text: a string as it is, another JSON value written
// compactly, `fallback` when absent.
std::string answerText(const Json& object, const char* key, const std::string& fallback = std::string())
{
    const auto member = object.find(key);
    if (member == object.end())
        return fallback;
    if (member->is_string())
        return member->get<std::string>();
    return dumpJson(*member);
}

// A text member; anything else reads as empty.
std::string answerString(const Json& object, const char* key)
{
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>() : std::string();
}

std::string refusedText(const Json& answer)
{
    std::string name;
    std::string message;
    const auto error = answer.find("error");
    if (error != answer.end() && error->is_object()) {
        name = answerString(*error, "name");
        message = answerString(*error, "message");
    } else {
        name = error == answer.end() || error->is_null() ? std::string() : answerText(answer, "error");
        message = answer.contains("message") ? answerString(answer, "message") : answerString(answer, "description");
    }
    if (name == "ConferenceNotFound" || name == "NotFound")
        return str(refusalText(Refusal::NoSuchMeeting));
    std::string text = str(refusalText(Refusal::Refused)) + (name.empty() ? std::string("unknown error") : name);
    if (!message.empty())
        text += " (" + message + ")";
    return text;
}

QByteArray percentEncoded(const QString& text) { return QUrl::toPercentEncoding(text); }

QNetworkRequest connectionRequest(const QString& link, const QString& displayName, const Endpoints& endpoints,
                                  int timeoutMs)
{
    const QString name = displayName.isEmpty() ? QStringLiteral("Kavren") : displayName;
    const QByteArray address = endpoints.api.toUtf8() + "/telemost_front/v2/telemost/conferences/" +
                               percentEncoded(link) + "/connection?next_gen_media_platform_allowed=true&display_name=" +
                               percentEncoded(name) + "&waiting_room_supported=true";
    QNetworkRequest request(QUrl::fromEncoded(address, QUrl::StrictMode));
    request.setRawHeader("content-type", "application/json");
    request.setRawHeader("Client-Instance-Id", clientInstanceId().toUtf8());
    request.setRawHeader("X-Telemost-Client-Version", kClientVersion);
    request.setRawHeader("idempotency-key", randomUuid().toUtf8());
    request.setRawHeader("Origin", endpoints.origin.toUtf8());
    request.setRawHeader("Referer", endpoints.origin.toUtf8() + "/");
    request.setRawHeader("User-Agent", kBrowserUserAgent);
    request.setTransferTimeout(timeoutMs);
    return request;
}

// What the request answers.
struct Outcome {
    JoinInfo info;
    QString error;
    bool waiting = false;
};

// Beside the GUI thread: the answer parsed and judged.
Outcome judge(const meeting::HttpsAnswer& reply)
{
    const Json answer = tryParseJson(std::string_view(reply.body.constData(), size_t(reply.body.size())));
    Outcome outcome;
    std::string error;
    if (answer.is_object() && parseJoinAnswer(answer, outcome.info, error))
        return outcome;
    const int status = reply.status;
    if (answer.is_object()) {
        const auto type = answer.find("connection_type");
        outcome.waiting = type != answer.end() && type->is_string() && type->get<std::string>() == "WAITING_ROOM";
        outcome.error = status == 404 ? refusalText(Refusal::NoSuchLink) : QString::fromStdString(error);
    } else if (reply.cut == AnswerCut::TooLarge) {
        outcome.error = refusalText(Refusal::TooLong);
    } else if (reply.cut == AnswerCut::TooLate) {
        // Also when the status line came in time: the answer did not.
        outcome.error = refusalText(Refusal::Unreachable) + reply.error;
    } else if (status >= 200 && status < 300) {
        outcome.error = refusalText(Refusal::Unreadable);  // a success status over a body that is no answer
    } else if (status != 0) {
        outcome.error = refusalText(Refusal::Status).arg(status);
    } else {
        outcome.error = refusalText(Refusal::Unreachable) + reply.error;
    }
    return outcome;
}

}  // namespace

QString randomUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

const QString& clientInstanceId()
{
    static const QString id = randomUuid();
    return id;
}

bool parseJoinAnswer(const Json& answer, JoinInfo& info, std::string& error)
{
    if (!answer.is_object()) {
        error = str(refusalText(Refusal::Refused)) + "unknown error";
        return false;
    }
    if (answer.contains("error") || !answer.contains("room_id")) {
        error = refusedText(answer);
        return false;
    }
    const std::string type = answerText(answer, "connection_type", "CONFERENCE");
    if (type == "WAITING_ROOM") {
        error = str(refusalText(Refusal::Waiting));
        return false;
    }
    if (type != "CONFERENCE") {
        error = str(refusalText(Refusal::OtherType)) + type;
        return false;
    }
    const std::string platform = answerText(answer, "media_platform", "GOLOOM");
    if (platform != "GOLOOM") {
        error = str(refusalText(Refusal::OtherPlatform).arg(QString::fromStdString(platform)));
        return false;
    }
    const auto configuration = answer.find("client_configuration");
    const Json client = configuration != answer.end() && configuration->is_object() ? *configuration : Json::object();
    JoinInfo read;
    read.roomId = answerString(answer, "room_id");
    read.peerId = answerString(answer, "peer_id");
    read.credentials = answerString(answer, "credentials");
    read.mediaServerUrl = answerString(client, "media_server_url");
    if (client.contains("service_name"))
        read.serviceName = answerString(client, "service_name");
    if (read.roomId.empty() || read.peerId.empty() || read.mediaServerUrl.empty()) {
        error = str(refusalText(Refusal::NoMediaServer));
        return false;
    }
    info = std::move(read);
    return true;
}

void requestConnection(QNetworkAccessManager& network, const QString& link, const QString& displayName,
                       QObject* context, ConnectionDone done)
{
    requestConnection(network, link, displayName, context, std::move(done), defaultEndpoints());
}

void requestConnection(QNetworkAccessManager& network, const QString& link, const QString& displayName,
                       QObject* context, ConnectionDone done, const Endpoints& endpoints, int timeoutMs,
                       int deadlineMs)
{
    // The answer is judged beside the GUI thread; `done` gets the outcome.
    auto outcome = std::make_shared<Outcome>();
    // The service's address is the program's own (https); a test's table may name a plain stub.
    meeting::sendCappedHttps(
        network, context, connectionRequest(link, displayName, endpoints, timeoutMs), "GET", {}, "Telemost",
        [outcome](meeting::HttpsAnswer& answer) { *outcome = judge(answer); },
        [outcome, done = std::move(done)](const meeting::HttpsAnswer&) { done(outcome->info, outcome->error, outcome->waiting); },
        meeting::Schemes::HttpOrHttps, {.maxBytes = kMaxAnswerBytes, .wholeMs = deadlineMs});
}

}  // namespace kvn::telemost
