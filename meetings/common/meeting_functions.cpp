// The six named functions of a meeting module and the state document of
// its HTTP route.
#include "app/http_routes.h"
#include "engine/function_context.h"
#include "meetings/common/meeting_module.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_params.h"
#include "model/json.h"
#include "model/show_secrets.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/main/notices.h"

#include <nlohmann/json.hpp>

namespace kvn::meeting {

namespace {

const FunctionParams kInputAndValue{FunctionParam::Input, FunctionParam::Value};

std::string text(const QString& value) { return value.toStdString(); }

}  // namespace

// The key of the input a function call acts on: the named one if it belongs to this module,
// otherwise the module's first input. Throws the module's own text when it has no inputs, so
// callers need no check for an empty key.
std::string MeetingModule::targetInput(const FunctionCall& call) const
{
    const InputState* named = store().findInput(call.param("Input"));
    if (named && named->type == table_.typeName)
        return named->key;
    const std::vector<std::string> keys = moduleInputs();
    if (keys.empty())
        throw ApiError(table_.texts.noInput);
    return keys.front();  // also when "Input" names an input of another kind
}

// Each name is the module's prefix plus a fixed verb, and the help texts are taken by position, so
// the table's help entries must keep this order. The callbacks capture this module and must not be
// run after it is gone.
std::vector<FunctionRegistration> MeetingModule::functions()
{
    const std::string& p = table_.prefix;
    const ModuleTexts& t = table_.texts;
    return {
        {.name = p + "JoinMeeting",
         .category = "Input",
         .help = t.help[0],
         .params = kInputAndValue,
         .run =
             [this](FunctionContext& c) {
                 // Everything that can fail on bad input comes before saveSetup: a link that does
                 // not normalise throws and leaves the stored setup as it was. join() takes no
                 // arguments, so the setup is saved first.
                 const std::string key = targetInput(c.call);
                 MeetingSetup setup = loadSetup(key);
                 const std::string value = c.call.value();
                 // Without a value the link already stored for this input is used.
                 if (!value.empty()) {
                     const QString link = table_.normalizeLink(QString::fromStdString(value));
                     if (link.isEmpty())
                         throw ApiError(table_.texts.invalidLink);
                     setup.link = link.toStdString();
                 }
                 // Reached with an empty link only when the call gave no value and none was
                 // stored.
                 if (setup.link.empty())
                     throw ApiError(table_.texts.noLink);
                 saveSetup(setup, true);
                 join();
             }},
        {.name = p + "LeaveMeeting", .category = "Input", .help = t.help[1], .run = [this](FunctionContext&) { leave(); }},
        {.name = p + "MuteSelf", .category = "Input", .help = t.help[2], .run = [this](FunctionContext&) { setMuted(true); }},
        {.name = p + "UnMuteSelf",
         .category = "Input",
         .help = t.help[3],
         .run = [this](FunctionContext&) { setMuted(false); }},
        {.name = p + "SelectParticipantByName",
         .category = "Input",
         .help = t.help[4],
         .params = kInputAndValue,
         .run = [this](FunctionContext& c) { selectParticipant(targetInput(c.call), c.call.value()); }},
        {.name = p + "ManagerShowHide",
         .category = "General",
         .help = t.help[5],
         .run = [this](FunctionContext&) { openOrNotice(table_.managerDialog, table_.managerName); }},
    };
}

// Gathers the meeting's status, its participants, this module's inputs and the session's media
// figures into one object. The status is read once at the top, so the fields taken from it belong
// together; the other parts are read later and may already be newer.
Json MeetingModule::stateDocument() const
{
    const MeetingStatus s = statusSnapshot();
    Json doc{{"state", text(s.state)},   {"error", text(s.error)},     {"text", text(s.text)},
             {"meeting", text(s.meeting)}, {"mutedSelf", s.mutedSelf}, {"direct", s.direct}};
    // At most one extra member is added, chosen by the module's table; a module with neither kind
    // gets none.
    if (table_.extra == StatusExtra::Deployment)
        doc["ktalk"] = s.kontur;
    else if (table_.extra == StatusExtra::ConnectionRating)
        doc["network"] = text(s.network);
    Json participants = Json::array();
    for (const MeetingParticipant& p : this->participants()) {
        Json entry{{"id", p.id}, {"name", p.name}, {"video", p.video}, {"muted", p.muted}, {"share", p.share}};
        // An entry carries either a rating or the talking flag, never both, so a reader must not
        // count on either being there.
        if (table_.extra == StatusExtra::ConnectionRating)
            entry["network"] = p.network;
        else
            entry["talking"] = p.talking;
        participants.push_back(std::move(entry));
    }
    doc["participants"] = std::move(participants);
    Json inputs = Json::array();
    for (const InputState& input : store().state.inputs) {
        // The store holds the inputs of the whole show; those of other types are left out.
        if (input.type != table_.typeName)
            continue;
        // The list of name and value pairs becomes one JSON object. The two counters are read
        // under separate locks, so they may be a moment apart, and each restarts when its stream
        // or sound choice changes. The parameters go through maskedParams because this document
        // leaves by HTTP.
        inputs.push_back({{"key", input.key},
                          {"number", input.number},
                          {"title", input.title},
                          {"participant", shownParticipant(input.key).name},
                          {"frames", bindings_.framesOf(input.key)},
                          {"audioFrames", bindings_.audioFramesOf(input.key)},
                          {"width", input.width},
                          {"height", input.height},
                          {"params", maskedParams(inputParams(store(), input.key))}});
    }
    doc["inputs"] = std::move(inputs);
    // Before there is a service, "media" is an empty object. The check below gives the same for
    // statistics that are no object, so readers can look up members in either case.
    doc["media"] = service_ ? service_->session().mediaStats() : Json::object();
    if (!doc["media"].is_object())
        doc["media"] = Json::object();
    return doc;
}

HttpReply MeetingModule::stateReply() const
{
    return jsonReply(stateDocument());
}

}  // namespace kvn::meeting
