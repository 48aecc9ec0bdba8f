#include "model/secret_fields.h"

#include "model/app_settings.h"
#include "model/json_fields.h"
#include "model/production_state.h"
#include "model/show_secrets.h"

#include <nlohmann/json.hpp>

namespace kvn {

namespace {

Json* textAt(Json& object, const char* key)
{
    Json* value = fields::member(object, key);
    return value && value->is_string() ? value : nullptr;
}

Json* objectAt(Json& object, const char* key)
{
    Json* value = fields::member(object, key);
    return value && value->is_object() ? value : nullptr;
}

template <class Each> void eachOf(Json* list, Each&& each)
{
    if (list && list->is_array())
        for (Json& element : *list)
            each(element);
}

void place(Json& object, const char* key, const SecretVisit& visit, SecretPlace where)
{
    if (Json* value = textAt(object, key))
        visit(*value, where);
}

// One streaming destination, named after `which` ("Stream 1 key").
void destinationSecrets(Json& destination, const std::string& which, const SecretVisit& visit)
{
    place(destination, "key", visit, {which + " key"});
    place(destination, "password", visit, {which + " password"});
    place(destination, "url", visit, {which + " address", destinationAddressHoldsKey});
}

}  // namespace

void forEachSourceSecret(Json& source, const std::string& which, const SecretVisit& visit)
{
    place(source, "url", visit, {which + " address", addressHasCredentials});
    place(source, "path", visit, {which + " address", addressHasCredentials});
    if (Json* srt = objectAt(source, "srt"))
        place(*srt, "passphrase", visit, {which + " SRT passphrase"});
    if (Json* call = objectAt(source, "call")) {
        place(*call, "password", visit, {which + " call password"});
        place(*call, "connectPassword", visit, {which + " call connect password"});
        place(*call, "connectId", visit, {which + " call address", addressHasPasscode});
    }
    if (Json* params = objectAt(source, "params"))
        if (Json* meeting = objectAt(*params, "meeting")) {
            place(*meeting, "password", visit, {which + " meeting passcode"});
            place(*meeting, "link", visit, {which + " meeting link", addressHasPasscode});
        }
}

namespace {

void webSecrets(Json& web, const SecretVisit& visit)
{
    place(web, "password", visit, {"web.password"});
    place(web, "callToken", visit, {"web.callToken"});
}

void srtOutputSecrets(Json& srt, const SecretVisit& visit) { place(srt, "passphrase", visit, {"SRT passphrase"}); }

const char* const kSettingsDestination = "streaming destination";

// `record` through its JSON form with the secrets `places` visits left out.
template <class Record, class Places> void leaveOut(Record& record, Places&& places)
{
    Json json = record;
    places(json, [](Json& value, const SecretPlace& where) {
        if (!where.keptDocument)
            value = secretLeftOut(value.get_ref<const std::string&>(), where.holds);
    });
    record = json.get<Record>();
}

}  // namespace

bool alwaysSecret(std::string_view) { return true; }

void forEachShowSecret(Json& show, const SecretVisit& visit)
{
    if (!show.is_object())
        return;
    int stream = 0;
    eachOf(fields::member(show, "streamingDestinations"), [&](Json& destination) {
        destinationSecrets(destination, "Stream " + std::to_string(++stream), visit);
    });
    int input = 0;
    eachOf(fields::member(show, "inputs"), [&](Json& element) {
        const std::string which = "input " + std::to_string(++input);
        if (Json* source = objectAt(element, "source"))
            forEachSourceSecret(*source, which, visit);
    });
}

void forEachSettingsSecret(Json& settings, const SecretVisit& visit)
{
    if (!settings.is_object())
        return;
    if (Json* web = fields::member(settings, "web"))
        webSecrets(*web, visit);
    if (Json* streaming = fields::member(settings, "streaming"))
        eachOf(fields::member(*streaming, "profiles"), [&](Json& profile) {
            eachOf(fields::member(profile, "destinations"),
                           [&](Json& destination) { destinationSecrets(destination, kSettingsDestination, visit); });
        });
    if (Json* outputs = fields::member(settings, "outputs"))
        eachOf(fields::member(*outputs, "slots"), [&](Json& slot) {
            if (Json* srt = fields::member(slot, "srtSettings"))
                srtOutputSecrets(*srt, visit);
        });
    if (Json* ext = fields::member(settings, "ext"))
        if (Json* config = fields::member(*ext, "vmixConfig"))
            place(*config, "text", visit, {.name = "ext.vmixConfig.text", .holds = alwaysSecret, .keptDocument = true});
}

std::string secretLeftOut(std::string_view text, HoldsSecret holds)
{
    if (!holds(text))
        return std::string(text);
    if (holds == alwaysSecret)
        return {};
    std::string bare = addressWithoutCredentials(text);
    return holds(bare) ? std::string() : bare;
}

ProductionState withoutSecrets(const ProductionState& show)
{
    ProductionState out = show;
    int stream = 0;
    for (StreamingDestination& destination : out.streamingDestinations) {
        const std::string which = "Stream " + std::to_string(++stream);
        leaveOut(destination, [&](Json& json, const SecretVisit& visit) { destinationSecrets(json, which, visit); });
    }
    for (InputState& input : out.inputs)
        leaveOut(input.source, [](Json& json, const SecretVisit& visit) { forEachSourceSecret(json, "input", visit); });
    return out;
}

AppSettings withoutSecrets(const AppSettings& settings)
{
    AppSettings out = settings;
    leaveOut(out.web, webSecrets);
    out.web.unopenedPassword.clear();
    for (StreamingProfile& profile : out.streaming.profiles)
        for (StreamingDestination& destination : profile.destinations)
            leaveOut(destination, [](Json& json, const SecretVisit& visit) {
                destinationSecrets(json, kSettingsDestination, visit);
            });
    for (OutputSlot& slot : out.outputs.slots)
        leaveOut(slot.srtSettings, srtOutputSecrets);
    return out;
}

}  // namespace kvn
