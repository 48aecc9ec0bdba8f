// The media negotiation over the push channel: the acceptance answers our
// lobby offer (and says whether the guest waits in the lobby), each
// renegotiation carries the service's offer for the main leg, which we
// answer with a media answer request.
#include "meetings/teams/json_read.h"
#include "meetings/teams/sdp_dialect.h"
#include "meetings/teams/teams_leg.h"

#include "platform/rtc/peer_connection.h"

#include <QFile>
#include <QLoggingCategory>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

// Each name is used twice in onAcceptance: as a key in the acknowledgement's links and as the end
// of the callback url behind it, so "transfer" gives a url that ends in "call/transfer/".
const char* const kAcknowledgedLinks[] = {"balanceUpdate", "controlVideoStreaming", "mediaRenegotiation", "replacement",
                                          "retargetCompletion", "transfer", "updateMediaDescriptions"};
// JSON kept as text on purpose: sendAnswer puts it in as a string value, so it travels as a string
// inside the JSON body and not as a nested object.
constexpr char kBandwidthSeed[] = R"({"sendSideBWSeed":{"seedValueBitsPerSec":600000}})";

// Does nothing unless KVN_TEAMS_DUMP names a folder, which has to exist already because QFile
// creates no directories. Each write replaces the file of that name, so only the latest text is
// kept. A file that cannot be opened is passed over in silence, so dumping never disturbs the
// call.
void dumpText(const char* name, const std::string& text)
{
    const QString folder = qEnvironmentVariable("KVN_TEAMS_DUMP");
    if (folder.isEmpty())
        return;
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.data(), qint64(text.size()));
}

}  // namespace

// Walks the answer's sections in their own order and describes the video sections that are neither
// rejected nor missing from the accepted mids. With "1", "2" and "5" accepted and "1" sending, the
// result is "1" as sendrecv with the label "main-video", then "2" and "5" as recvonly. An answer
// with no such section gives an empty array, not null.
Json answerDescriptions(const std::string& answer, const std::set<std::string>& acceptedVideoMids,
                        const std::string& sendingVideoMid)
{
    Json descriptions = Json::array();
    for (const SdpSection& section : parseSdp(answer)) {
        if (section.media != "video" || section.rejected || !acceptedVideoMids.count(section.mid))
            continue;
        // An empty sendingVideoMid means that no section sends; without the first test, a section
        // with an empty mid could be taken for the sending one.
        if (!sendingVideoMid.empty() && section.mid == sendingVideoMid)
            descriptions.push_back({{"direction", "sendrecv"}, {"label", "main-video"}, {"mid", section.mid}});
        else
            descriptions.push_back({{"direction", "recvonly"}, {"mid", section.mid}});
    }
    return descriptions;
}

// Needs the lobby leg's peer, since the blob is the answer to the offer that peer made. The answer
// is applied before the acknowledgement goes out, so a call whose media fails is never
// acknowledged.
void Teams::onAcceptance(const Json& body)
{
    const Json& acceptance = memberOf(body, "callAcceptance");
    const Json& links = memberOf(acceptance, "links");
    // Replaced as a whole on each acceptance, and kept an object even when the links are missing
    // or of another type, so later lookups have something to read from.
    callLinks_ = links.is_object() ? links : Json::object();
    const Json& content = memberOf(acceptance, "mediaContent");
    inLobby_ = textOf(content, "callLabel") == "lobby";
    const std::string blob = textOf(content, "blob");
    Leg& lobby = call_->lobby;
    if (blob.empty() || !lobby.peer) {
        fail("Teams accepted the call without media");
        return;
    }
    // The two dumps differ: "answer.ngc" is the blob as Teams sent it, "answer.sdp" the
    // description after translation and renaming, as the peer is given it.
    dumpText("answer.ngc", blob);
    // Both the parsing of the blob and setting it on the peer can throw; either way the attempt
    // ends through fail() instead of the exception leaving the push handler.
    try {
        rtc::Description answer = fromTeams(rtc::Description(blob, rtc::Description::Type::Answer));
        renameMid(answer, "3", "data");
        dumpText("answer.sdp", answer.generateSdp());
        // The layer takes one answer per connection; a repeated acceptance
        // keeps the answer the leg has.
        if (!lobby.peer->remoteDescription())
            lobby.peer->setRemoteDescription(std::move(answer));
    } catch (const std::exception& error) {
        fail(std::string("Teams' media answer was not accepted: ") + error.what());
        return;
    }
    // The acknowledgement is optional: with no such link in the acceptance, no request is made and
    // the call goes on.
    const std::string acknowledgement = textOf(callLinks_.get(), "acknowledgement");
    if (!acknowledgement.empty()) {
        Json ackLinks = Json::object();
        for (const char* name : kAcknowledgedLinks)
            ackLinks[name] = callbackUrl(QStringLiteral("call/") + QLatin1String(name)).toStdString();
        request(QStringLiteral("POST"), QString::fromStdString(acknowledgement),
                Json{{"callAcceptanceAcknowledgement", {{"links", ackLinks}}}},
                [](int status, const Json&, const QByteArray& raw) {
                    // A refused acknowledgement is only logged and the call continues, unlike a
                    // refused media answer in sendAnswer, which ends the attempt.
                    if (status < 200 || status > 299)
                        qWarning().noquote() << "Teams: acknowledgement refused" << status
                                             << QString::fromUtf8(raw.left(200));
                });
    }
    qInfo().noquote() << (inLobby_ ? "Teams: call accepted — waiting in the lobby" : "Teams: call accepted");
    // Only the lobby sets a status here; admission is noted later, when onMediaRenegotiation
    // brings up the main leg.
    if (inLobby_)
        setStatus("waiting", "");
}

// Either builds the main leg from the offer or, when that leg exists and the offer is not new,
// sends its stored answer again. A message without a blob or without a url to answer to is ignored
// and leaves the call as it is.
void Teams::onMediaRenegotiation(const Json& body)
{
    const Json& negotiation = memberOf(body, "mediaNegotiation");
    const Json& content = memberOf(negotiation, "mediaContent");
    const std::string blob = textOf(content, "blob");
    const std::string url = textOf(memberOf(negotiation, "links"), "mediaAnswer");
    if (blob.empty() || url.empty())
        return;
    const std::string legId = memberOf(content, "mediaLegId").is_string() ? textOf(content, "mediaLegId") : mediaLegId_;
    // Only a JSON true counts as a new offer; a missing value, a number or the text "true" does
    // not.
    const bool newOffer = memberOf(content, "newOffer") == Json(true);
    if (newOffer || !call_->main.peer) {
        // The first offer for the main leg is what marks the guest as let in. The lobby leg is
        // closed before its successor starts.
        admitted_ = true;
        closeLeg(call_->lobby);
        startAnsweringLeg(blob, QString::fromStdString(url), legId);
        return;
    }
    // The answer is the one stored with the leg, but the url and leg id are those of this message,
    // so a repeated request is answered where it asks.
    sendAnswer(QString::fromStdString(url), call_->main.answer, legId);
}

// Takes the accepted and sending mids from the main leg, not from its arguments, so that leg's
// fields have to be filled in before this is called.
void Teams::sendAnswer(const QString& url, const std::string& answer, const std::string& legId)
{
    const Leg& leg = call_->main;
    Json descriptions = answerDescriptions(answer, leg.acceptedVideoMids, leg.sendingVideoMid);
    const Json sender{{"displayName", displayName},
                      {"endpointId", endpointId_},
                      {"id", mri_},
                      {"languageId", "en-us"},
                      {"participantId", participantId_}};
    const Json body{
        {"debugContent", {{"callId", participantId_}, {"endpointId", endpointId_}}},
        {"mediaAnswer",
         {{"callModalities", {"Audio", "Video", "ScreenViewer"}},
          {"clientContentForMediaController",
           {{"controlVideoStreaming", callbackUrl(QStringLiteral("call/controlVideoStreaming")).toStdString()},
            {"csrcInfo", callbackUrl(QStringLiteral("call/csrcInfo")).toStdString()}}},
          {"links", {{"mediaAcknowledgement", callbackUrl(QStringLiteral("call/mediaAcknowledgement")).toStdString()}}},
          {"mediaContent",
           {{"applyChannelParameters",
             {{"multiChannelParameter", {{"mediaParameter", kBandwidthSeed}, {"mids", Json::array({"*"})}}}}},
            {"blob", answer},
            {"clientLocation", "DE"},
            {"contentType", "application/sdp-ngc-1.0"},
            {"mediaDescriptions", {{"descriptions", std::move(descriptions)}, {"requestId", 2}}},
            {"mediaLegId", legId}}},
          {"sender", sender}}},
    };
    // Without an accepted answer the main leg has no media, so any status outside 200 to 299 fails
    // the attempt, with up to 160 bytes of the reply in the message.
    request(QStringLiteral("POST"), url, body, [this](int status, const Json&, const QByteArray& raw) {
        if (status < 200 || status > 299)
            fail("Teams refused Kavren's media answer (HTTP " + std::to_string(status) + ") " +
                 raw.left(160).toStdString());
    });
}

}  // namespace kvn::teams
