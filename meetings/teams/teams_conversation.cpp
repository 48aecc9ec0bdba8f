// The conversation: one request puts the guest into the meeting with the
// lobby leg's offer and a callback address for every event; the push
// channel then delivers those events here.
#include "meetings/teams/camera_request.h"
#include "meetings/teams/push_body.h"
#include "meetings/teams/json_read.h"
#include "meetings/teams/teams_client.h"
#include "meetings/teams/teams_hosts.h"
#include "meetings/teams/teams_leg.h"

#include "meetings/media/video_sender.h"

#include <QLoggingCategory>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

// Each name is both the key in the request's links and the end of the callback path:
// "conversationEnd" comes back as "conversation/conversationEnd". A name changed here must still
// match its row in kCallbacks.
const char* const kConversationEvents[] = {
    "conversationEnd",     "conversationUpdate",  "localParticipantUpdate", "addParticipantSuccess", "addParticipantFailure",
    "addModalitySuccess",  "addModalityFailure",  "confirmUnmute",          "receiveMessage",
};
// Used like the list above, under "call/": "acceptance" comes back as "call/acceptance".
const char* const kCallEvents[] = {"progress", "mediaAnswer", "acceptance", "redirection", "end"};

// Both end paths share End, so the call and the conversation finish through the same code. The
// switch in onCallback has no default, so a new value needs a table row and a case of its own.
enum class Callback { Acceptance, Renegotiation, MediaAcknowledgement, ControlVideo, Roster, ConversationUpdate, End };

// The callbacks the client acts on; the others only reach the trace.
const std::pair<const char*, Callback> kCallbacks[] = {
    {"call/acceptance", Callback::Acceptance},
    {"call/mediaRenegotiation", Callback::Renegotiation},
    {"call/mediaAcknowledgement", Callback::MediaAcknowledgement},
    {"call/controlVideoStreaming", Callback::ControlVideo},
    {"conversation/rosterUpdate", Callback::Roster},
    {"conversation/conversationUpdate", Callback::ConversationUpdate},
    {"call/end", Callback::End},
    {"conversation/conversationEnd", Callback::End},
};

}  // namespace

// Builds the request without sending it. The callback addresses lie under the push channel's base
// and the sender fields come from the attempt's identity, so both must be set before this runs.
Json Teams::joinBody(const std::string& offer)
{
    Json conversationLinks = Json::object();
    for (const char* name : kConversationEvents)
        conversationLinks[name] = callbackUrl(QStringLiteral("conversation/") + QLatin1String(name)).toStdString();
    Json callLinks = Json::object();
    for (const char* name : kCallEvents)
        callLinks[name] = callbackUrl(QStringLiteral("call/") + QLatin1String(name)).toStdString();
    const Json from{{"id", mri_},
                    {"displayName", displayName},
                    {"endpointId", endpointId_},
                    {"participantId", participantId_},
                    {"languageId", "en-us"}};
    // A starting bandwidth of 600000 bits per second, or 600 kbit/s. It is sent as JSON text
    // inside a string field, which is why compactJson wraps it below, and the "*" applies it to
    // every media line.
    const Json bandwidthSeed{{"sendSideBWSeed", {{"seedValueBitsPerSec", 600000}}}};

    // The offer travels in mediaContent's blob, and isMuted is the reverse of sendAudio_.
    // Json::array is written out where the shape matters, since nlohmann reads a braced list of
    // string-keyed pairs as an object and empty braces as null. The null groupChat and meetingInfo
    // are placeholders that a thread link fills in below.
    Json body{
        {"conversationRequest",
         {{"conversationType", nullptr},
          {"subject", ""},
          {"suppressDialout", true},
          {"applicationType", link_.consumer ? "TFL" : "Teams"},
          {"roster", {{"type", "Delta"}, {"rosterUpdate", callbackUrl(QStringLiteral("conversation/rosterUpdate")).toStdString()}}},
          {"properties",
           {{"allowConversationWithoutHost", true},
            {"enableGroupCallEventMessages", true},
            {"enableGroupCallUpgradeMessage", false},
            {"enableGroupCallMeetupGeneration", false}}},
          {"links", conversationLinks}}},
        {"contentSharing", nullptr},
        {"participants", {{"from", from}, {"to", Json::array()}}},
        {"capabilities", nullptr},
        {"endpointCapabilities", 71415},
        {"clientEndpointCapabilities", 67900163},
        {"endpointMetadata", Json::object()},
        {"groupContext", nullptr},
        {"groupChat", nullptr},
        {"meetingInfo", nullptr},
        {"endpointState", {{"endpointStateSequenceNumber", 1}, {"state", {{"isMuted", !sendAudio_}}}}},
        {"callInvitation",
         {{"callModalities", {"Audio", "Video", "ScreenViewer"}},
          {"replaces", nullptr},
          {"transferor", nullptr},
          {"clientTransferContext", nullptr},
          {"customContext", nullptr},
          {"links", callLinks},
          {"clientContentForMediaController",
           {{"controlVideoStreaming", callbackUrl(QStringLiteral("call/controlVideoStreaming")).toStdString()},
            {"csrcInfo", callbackUrl(QStringLiteral("call/csrcInfo")).toStdString()}}},
          {"pstnContent", {{"emergencyCallCountry", ""}, {"platformName", clientIdentification()}, {"publicApiCall", false}}},
          {"emergencyContent", nullptr},
          {"mediaContent",
           {{"blob", offer},
            {"contentType", "application/sdp-ngc-1.0"},
            {"clientLocation", "DE"},
            {"mediaDescriptions",
             {{"descriptions",
               Json::array({{{"mid", "1"}, {"direction", "recvonly"}}, {{"mid", "2"}, {"direction", "recvonly"}}})},
              {"requestId", 1}}},
            {"applyChannelParameters",
             {{"multiChannelParameter", {{"mids", Json::array({"*"})}, {"mediaParameter", compactJson(bandwidthSeed)}}}}},
            {"mediaLegId", mediaLegId_}}},
          {"voicemailSettings", Json::object()},
          {"locationContent", nullptr},
          {"networkContent", nullptr},
          {"areaContent", nullptr}}},
        {"debugContent", Json::object()},
    };
    // A link with a meeting code identifies the meeting by code and passcode, and groupChat and
    // meetingInfo stay null.
    if (!link_.meetingId.isEmpty()) {
        body["meetingData"] = {{"meetingUrl", link_.url.toStdString()},
                               {"meetingCode", link_.meetingId.toStdString()},
                               {"passcode", link_.passcode.toStdString()}};
    } else {
        // Without a code the meeting is named by its thread and message, together with the
        // organizer and the tenant; these assignments replace the nulls set above.
        body["groupChat"] = {{"threadId", link_.threadId.toStdString()}, {"messageId", link_.messageId.toStdString()}};
        body["meetingInfo"] = {{"tenantId", link_.tenantId.toStdString()}, {"organizerId", link_.organizerId.toStdString()}};
    }
    return body;
}

// Consumer and enterprise meetings live on different hosts and paths, and joinBody makes the
// matching choice of application type from the same link_.consumer. The handler can capture this
// directly because request drops replies from an older attempt.
void Teams::sendJoin(const std::string& offer)
{
    const TeamsHosts& hosts = teamsHosts();
    const QString url = link_.consumer ? QStringLiteral("https://%1/api/v2/cpconv").arg(hosts.consumerConversation)
                                       : QStringLiteral("https://%1/api/v2/epconv").arg(hosts.enterpriseConversation);
    request(QStringLiteral("POST"), url, joinBody(offer),
            [this](int status, const Json& reply, const QByteArray& raw) { onJoinReply(status, reply, raw); });
}

// Success needs both a 2xx status and a JSON object. A 200 with any other body counts as a failure
// and is reported with the start of that body.
void Teams::onJoinReply(int status, const Json& reply, const QByteArray& raw)
{
    if (status >= 200 && status <= 299 && reply.is_object()) {
        // Missing links become an empty object, so conversationLinks_ holds no null after a
        // successful join.
        const Json links = memberOf(reply, "links");
        conversationLinks_ = links.is_null() ? Json::object() : links;
        // The reply may already carry a roster. The status is not changed here: the guest is in
        // the conversation, but the call itself still has to be accepted through onAcceptance.
        if (reply.contains("roster"))
            applyRoster(reply["roster"]);
        qInfo() << "Teams: joined the conversation, waiting for the call to be accepted";
        return;
    }
    std::string message = "Teams did not open the meeting (HTTP " + std::to_string(status) + ")";
    if (reply.is_object()) {
        // The service's message is read only when the reply has no phrase. Status 403 with the
        // phrase "Denied" gives "Teams did not open the meeting (HTTP 403): Denied".
        const std::string phrase = reply.contains("phrase") ? textOf(reply, "phrase") : textOf(reply, "message");
        if (!phrase.empty())
            message += ": " + phrase;
    } else if (!raw.isEmpty()) {
        // A body that is not a JSON object could be a whole web page, so no more than its first
        // 120 bytes reach the user.
        message += ": " + raw.left(120).toStdString();
    }
    // Replaces the text built so far, including any phrase from the service.
    if (status == 404)
        message = "There is no such Teams meeting";
    fail(message);
}

// Paths are compared whole, so a path with a longer ending does not match. The body can be any
// JSON, and each handler checks the shape it needs.
void Teams::onCallback(const std::string& path, const Json& body)
{
    const auto* found = std::find_if(std::begin(kCallbacks), std::end(kCallbacks),
                                     [&path](const auto& row) { return path == row.first; });
    if (found == std::end(kCallbacks)) {
        if (traceLevel() > 0)
            qInfo().noquote() << "Teams: unhandled callback" << QString::fromStdString(path);
        return;
    }
    switch (found->second) {
    case Callback::Acceptance:
        onAcceptance(body);
        return;
    case Callback::Renegotiation:
        onMediaRenegotiation(body);
        return;
    case Callback::MediaAcknowledgement:
        sendCapabilities(body);
        return;
    case Callback::ControlVideo:
        applyCameraRequest(body);
        return;
    case Callback::Roster:
        applyRoster(body);
        return;
    case Callback::ConversationUpdate:
        // Here the roster is nested in a larger update, while a rosterUpdate body is the roster
        // itself. An update without one is ignored.
        if (body.is_object() && body.contains("roster"))
            applyRoster(body["roster"]);
        return;
    case Callback::End:
        endCall(body);
        return;
    }
}

// Tells the service what camera picture this client can send, once per main leg. The address in
// the acknowledgement is preferred, with the stored call links as the fallback.
void Teams::sendCapabilities(const Json& body)
{
    std::string address = textOf(memberOf(body, "links"), "applyChannelParameters");
    if (address.empty())
        address = textOf(callLinks_.get(), "applyChannelParameters");
    Leg& leg = call_->main;
    // Returning here leaves capabilitiesSent false, so a later acknowledgement can still send them
    // once the address and the camera's line are known.
    if (address.empty() || leg.sendingVideoMid.empty() || leg.capabilitiesSent)
        return;
    // Set before the reply is known, so a refused request is logged but not repeated on this leg.
    leg.capabilitiesSent = true;
    // The sequence number is raised before use, so a count of 0 sends 1. It belongs to the client
    // rather than the leg, so a new leg continues the count.
    const Json caps{{"maxVideoSendCapabilities",
                     {{"caps",
                       {{"max-width", 1280},
                        {"max-height", 1280},
                        {"max-fps", 30},
                        {"max-streams", 1},
                        {"max-layers", 1},
                        {"sequence-number", ++capabilitySeq_}}}}}};
    const Json request{{"applyChannelParameters",
                        {{"multiChannelParameter", {{"mids", Json::array({leg.sendingVideoMid})}, {"mediaParameter", compactJson(caps)}}}}}};
    // The this-> is needed because the local Json named request hides the method of the same name.
    this->request(QStringLiteral("POST"), QString::fromStdString(address), request,
                  [](int status, const Json&, const QByteArray& raw) {
                      if (status < 200 || status > 299)
                          qWarning().noquote() << "Teams: camera capabilities refused" << status
                                               << QString::fromUtf8(raw.left(160));
                  });
}

// Items are applied in order, so a later one overrides an earlier one. Values of zero or less
// leave the previous ask standing.
void Teams::applyCameraRequest(const Json& body)
{
    const Json items = memberOf(memberOf(body, "controlVideoStreaming"), "controlInfo");
    if (!items.is_array())
        return;
    for (const Json& item : items) {
        const std::string fmt = textOf(item, "fmtParams");
        if (traceLevel() > 0)
            qInfo().noquote() << "Teams: camera asked" << QString::fromStdString(fmt);
        const CameraAsk ask = readCameraAsk(fmt);
        // The video sender is also reached from sendVideo, which may run on another thread, so the
        // sender and the asked values are touched only under this lock.
        std::lock_guard lock(senders_.mutex);
        // The ask is remembered even when no sender exists yet; askedFramePixels() makes it
        // available for one created later.
        if (ask.framePixels > 0) {
            askedFramePixels_ = ask.framePixels;
            if (senders_.video)
                senders_.video->maxPixels = ask.framePixels;
        }
        if (ask.kbps > 0)
            askedKbps_ = ask.kbps;
        if (ask.fps > 0)
            askedFps_ = ask.fps;
        // With kbps_ at 1500, an ask of 800 gives 800, an ask of 2500 gives 1500, and no ask gives
        // 1500.
        if (senders_.video) {
            // Asked values only ever lower what the service side set.
            senders_.video->targetKbps = std::min(askedKbps_ > 0 ? askedKbps_ : kbps_, kbps_);
            // The same rule for the frame rate: with fps_ at 30, an ask of 15 gives 15 and an ask
            // of 60 stays at 30.
            senders_.video->fps = std::min(askedFps_ > 0 ? askedFps_ : fps_, fps_);
            // The flag is only raised here; an item without the key-frame ask does not cancel an
            // earlier one.
            if (ask.keyFrame)
                senders_.video->keyframeRequested = true;
        }
    }
}

// Serves both end events, whose details sit under callEnd or conversationEnd. With neither present
// the code is 0, the phrase is empty and the plain sentence is used.
void Teams::endCall(const Json& body)
{
    Json end = memberOf(body, "callEnd");
    if (!end.is_object())
        end = memberOf(body, "conversationEnd");
    const Json code = memberOf(end, "code");
    const int number = code.is_number() ? code.get<int>() : 0;
    const std::string phrase = textOf(end, "phrase");
    std::string message = "The meeting ended";
    // Ending while still in the lobby means that nobody admitted the guest, which says more than
    // that the meeting ended.
    if (inLobby_ && !admitted_)
        message = "Nobody let Kavren into the meeting";
    // Checked last, so these codes override the lobby sentence as well. Code 410 with the phrase
    // "Gone" gives "Kavren was removed from the meeting (Gone)".
    if (number == 403 || number == 410)
        message = "Kavren was removed from the meeting";
    if (!phrase.empty())
        message += " (" + phrase + ")";
    // fail also leaves the attempt and reports once per attempt, so when both end events arrive
    // the first one supplies the sentence the user sees.
    fail(message);
}

}  // namespace kvn::teams
