/*
 * Finds the places in a show's or the settings' JSON where a secret may stand and hands each to a
 * visitor, with a readable name and a test of whether the text there holds one. The walkers only
 * find; secretLeftOut decides what remains of a value, and the leave... helpers join the two.
 * withoutSecrets works on typed copies and sends their parts through the same small walkers. A new
 * kind of place therefore has to be added both to the walk over the whole document and to
 * withoutSecrets.
 */
#include "model/secret_fields.h"

#include "model/app_settings.h"
#include "model/json_fields.h"
#include "model/production_state.h"
#include "model/show_secrets.h"
#include "model/text.h"

#include <nlohmann/json.hpp>

#include <array>

namespace kvn {

namespace {

// Null unless the member is a string, which is what lets visitors call get_ref<const std::string&>
// on the value without a type error.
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

// Takes a null pointer or a value that is no array as an empty list, so a look-up's result can be
// passed straight in. Elements come in whatever type they have; the callbacks check for
// themselves.
template <class Each> void eachOf(Json* list, Each&& each)
{
    if (list && list->is_array())
        for (Json& element : *list)
            each(element);
}

// The visitor is called for any text found, secret or not: applying where.holds is left to it. It
// gets the value itself and may change it in place.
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

// The functions whose Value is a secret, and how it holds one.
struct SecretFunction {
    std::string_view name;
    HoldsSecret holds;
};
// A StreamingSetURL Value: the address, after the stream's number and a
// comma when it names one.
bool stepAddressHoldsKey(std::string_view value)
{
    // In "2,<address>" the first character that is no digit is the comma at 1, so "2," is dropped
    // before the test. An address with a comma further on has other characters before it and stays
    // whole, as does a value that starts with a comma.
    const std::size_t comma = value.find(',');
    if (comma != std::string_view::npos && comma > 0 && value.find_first_not_of("0123456789") == comma)
        value.remove_prefix(comma + 1);
    return destinationAddressHoldsKey(value);
}

const std::array<SecretFunction, 3> kSecretFunctions = {{
    {"StreamingSetKey", alwaysSecret},
    {"StreamingSetPassword", alwaysSecret},
    {"StreamingSetURL", stepAddressHoldsKey},
}};

// Every step of a list, named "<what> <n> value": its function under "fn"
// (macros, shortcuts, checks) or "function" (triggers, events, rundown
// steps, deck actions), its Value under "value". The name is made only for
// a step that holds one (lists of many thousand steps are walked at each
// save of the settings).
void stepsSecrets(Json* list, const std::string& what, const SecretVisit& visit)
{
    int n = 0;
    eachOf(list, [&](Json& step) {
        // Counted before the step is checked, so the number in the name is the step's position in
        // the list even when earlier entries are malformed.
        ++n;
        if (!step.is_object())
            return;
        // "fn" wins when both are there; an "fn" that is no text counts as missing.
        const Json* function = textAt(step, "fn");
        if (!function)
            function = textAt(step, "function");
        if (!function)
            return;
        if (const HoldsSecret holds = secretValueOf(function->get_ref<const std::string&>()))
            place(step, "value", visit, {what + " " + std::to_string(n) + " value", holds});
    });
}

Json* extMember(Json& owner, const char* key)
{
    Json* ext = objectAt(owner, "ext");
    return ext ? fields::member(*ext, key) : nullptr;
}

// A list held in `ext` as `key` itself or as its member `list`.
Json* extList(Json& owner, const char* key, const char* list = nullptr)
{
    // extList(show, "scheduler", "events") reads ext.scheduler.events, while extList(show,
    // "localShortcuts") takes ext.localShortcuts as the list itself.
    Json* value = extMember(owner, key);
    if (!value || !list)
        return value;
    return value->is_object() ? fields::member(*value, list) : nullptr;
}

}  // namespace

// Null means that the function's Value is no secret; callers test the result before they use it.
// Names match without regard to case, so a step written in another case is still caught.
HoldsSecret secretValueOf(std::string_view function)
{
    for (const SecretFunction& secret : kSecretFunctions)
        if (equalsIgnoreCase(secret.name, function))
            return secret.holds;
    return nullptr;
}

std::string valueShown(std::string_view function, const std::string& value)
{
    // An empty value stays empty, so the mask appears only where something is set. An address that
    // passes its test without a key is shown as it is.
    const HoldsSecret holds = secretValueOf(function);
    return holds && !value.empty() && holds(value) ? std::string("***") : value;
}

void forEachMacrosSecret(Json& macros, const SecretVisit& visit)
{
    // Takes both a bare list of macros and an object that holds the list as "macros".
    Json* list = macros.is_array() ? &macros : macros.is_object() ? fields::member(macros, "macros") : nullptr;
    int n = 0;
    eachOf(list, [&](Json& macro) {
        ++n;
        if (macro.is_object())
            stepsSecrets(fields::member(macro, "steps"), "macro " + std::to_string(n) + " step", visit);
    });
}

namespace {

// A Button Deck configuration: {"pages": [{"buttons": [{"actions": [...]}]}]}.
void forEachDeckSecret(Json& deck, const SecretVisit& visit)
{
    if (!deck.is_object())
        return;
    int page = 0;
    eachOf(fields::member(deck, "pages"), [&](Json& each) {
        ++page;
        if (!each.is_object())
            return;
        int button = 0;
        eachOf(fields::member(each, "buttons"), [&](Json& pressed) {
            ++button;
            if (pressed.is_object())
                stepsSecrets(fields::member(pressed, "actions"),
                             "deck page " + std::to_string(page) + " button " + std::to_string(button) + " action",
                             visit);
        });
    });
}

}  // namespace

void leaveSecretsOut(Json& json, void (*places)(Json&, const SecretVisit&))
{
    // A kept document is passed over and stays whole, although the walker reports it.
    places(json, [](Json& value, const SecretPlace& where) {
        if (!where.keptDocument)
            value = secretLeftOut(value.get_ref<const std::string&>(), where.holds);
    });
}

// Passwords and passphrases are secret as a whole, while address fields carry a test, so a plain
// address or file path is left as it is. `which` starts each name, as in "input 3 SRT passphrase".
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

// The stored actions a show keeps in `ext`: its Scheduler events, its
// rundown's steps and its local shortcuts.
void showActionSecrets(Json& show, const SecretVisit& visit)
{
    stepsSecrets(extList(show, "scheduler", "events"), "Scheduler event", visit);
    int segment = 0;
    eachOf(extList(show, "rundown", "segments"), [&](Json& each) {
        ++segment;
        if (each.is_object())
            stepsSecrets(fields::member(each, "steps"), "rundown segment " + std::to_string(segment) + " step", visit);
    });
    stepsSecrets(extList(show, "localShortcuts"), "local shortcut", visit);
}

// The stored actions the settings keep: shortcuts, macros, the Button
// Deck's buttons and the Signal Monitor's checks.
void settingsActionSecrets(Json& settings, const SecretVisit& visit)
{
    // Looks outside `ext` for this one list; the other three lie inside it. leaveExtOut passes an
    // owner with `ext` alone, so there this line finds nothing and the shortcuts need their own
    // pass.
    stepsSecrets(fields::member(settings, "shortcuts"), "shortcut", visit);
    if (Json* macros = extMember(settings, "macros"))
        forEachMacrosSecret(*macros, visit);
    if (Json* deck = extMember(settings, "deck"))
        forEachDeckSecret(*deck, visit);
    stepsSecrets(extList(settings, "watchdog", "checks"), "Signal Monitor check", visit);
}

void webSecrets(Json& web, const SecretVisit& visit)
{
    place(web, "password", visit, {"web.password"});
    place(web, "callToken", visit, {"web.callToken"});
}

void srtOutputSecrets(Json& srt, const SecretVisit& visit) { place(srt, "passphrase", visit, {"SRT passphrase"}); }

// Destinations in the settings share this one name with no number, whereas a show's are told apart
// as "Stream 1", "Stream 2".
const char* const kSettingsDestination = "streaming destination";

// `record` through its JSON form with the secrets `places` visits left out.
template <class Record, class Places> void leaveOut(Record& record, Places&& places)
{
    // The trip through JSON lets typed records use the walkers written for documents. The record
    // is then replaced by one read back from that JSON, so what the JSON form does not carry is
    // not kept.
    Json json = record;
    places(json, [](Json& value, const SecretPlace& where) {
        if (!where.keptDocument)
            value = secretLeftOut(value.get_ref<const std::string&>(), where.holds);
    });
    record = json.get<Record>();
}

// A step's Value without its secret.
void leaveStepOut(const std::string& function, std::string& value)
{
    if (const HoldsSecret holds = secretValueOf(function))
        value = secretLeftOut(value, holds);
}

// The stored actions' secrets `places` finds in an `ext` left out; the
// value is shared on when none was there.
void leaveExtOut(JsonValue& ext, void (*places)(Json&, const SecretVisit&))
{
    // The walkers look for a member named "ext", so the value is wrapped in an object that has
    // one.
    Json owner = Json{{"ext", ext.object()}};
    leaveSecretsOut(owner, places);
    if (owner["ext"] != ext.object())
        ext = JsonValue(std::move(owner["ext"]));
}

}  // namespace

// Also a marker: secretLeftOut compares against this function's address to know that the whole
// value is the secret. Another function that returns true would be handled as an address test.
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
        // Counted for each element, with or without a source, so the name gives the input's
        // position in the list, starting at 1.
        const std::string which = "input " + std::to_string(++input);
        if (Json* source = objectAt(element, "source"))
            forEachSourceSecret(*source, which, visit);
        if (element.is_object())
            stepsSecrets(fields::member(element, "triggers"), which + " trigger", visit);
    });
    showActionSecrets(show, visit);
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
    // Reported as one secret text but marked as a kept document, which the functions that leave
    // secrets out do not touch.
    if (Json* ext = fields::member(settings, "ext"))
        if (Json* config = fields::member(*ext, "vmixConfig"))
            place(*config, "text", visit, {.name = "ext.vmixConfig.text", .holds = alwaysSecret, .keptDocument = true});
    settingsActionSecrets(settings, visit);
}

std::string secretLeftOut(std::string_view text, HoldsSecret holds)
{
    if (!holds(text))
        return std::string(text);
    if (holds == alwaysSecret)
        return {};
    // For an address, the credentials go first and the test runs again on the rest. If it still
    // finds a secret, as with a key elsewhere in the address, nothing of the text is kept.
    std::string bare = addressWithoutCredentials(text);
    return holds(bare) ? std::string() : bare;
}

ProductionState withoutSecrets(const ProductionState& show)
{
    // All changes are made to this copy; the caller's show keeps its secrets.
    ProductionState out = show;
    int stream = 0;
    for (StreamingDestination& destination : out.streamingDestinations) {
        const std::string which = "Stream " + std::to_string(++stream);
        leaveOut(destination, [&](Json& json, const SecretVisit& visit) { destinationSecrets(json, which, visit); });
    }
    for (InputState& input : out.inputs) {
        // leaveOut does not use the place's name, so a plain "input" without a number is enough.
        leaveOut(input.source, [](Json& json, const SecretVisit& visit) { forEachSourceSecret(json, "input", visit); });
        // Triggers are typed members beside the source, so the source's walk does not reach them
        // and each Value is handled directly.
        for (InputTrigger& trigger : input.triggers)
            leaveStepOut(trigger.function, trigger.value);
    }
    leaveExtOut(out.ext, showActionSecrets);
    return out;
}

AppSettings withoutSecrets(const AppSettings& settings)
{
    AppSettings out = settings;
    leaveOut(out.web, webSecrets);
    // webSecrets does not name this member, so it has to be cleared by hand.
    out.web.unopenedPassword.clear();
    for (StreamingProfile& profile : out.streaming.profiles)
        for (StreamingDestination& destination : profile.destinations)
            leaveOut(destination, [](Json& json, const SecretVisit& visit) {
                destinationSecrets(json, kSettingsDestination, visit);
            });
    for (OutputSlot& slot : out.outputs.slots)
        leaveOut(slot.srtSettings, srtOutputSecrets);
    for (Shortcut& shortcut : out.shortcuts)
        leaveStepOut(shortcut.fn, shortcut.value);
    // Covers the macros, the deck and the Signal Monitor's checks, which the settings keep in
    // `ext`.
    leaveExtOut(out.ext, settingsActionSecrets);
    return out;
}

}  // namespace kvn
