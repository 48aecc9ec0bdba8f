// The one list of the operator's secrets, as a file written for a caller
// past this user leaves them out: nothing secret of a show or the settings
// stays, and what is not secret stays as it was.
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/secret_fields.h"
#include "model/show_secrets.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

const std::vector<std::string> kShowSecrets = {"stream-key",    "stream-password", "url-password",
                                               "url-key",       "rtsp-password",   "srt-passphrase",
                                               "call-password", "connect-password", "address-password",
                                               "meeting-passcode", "link-passcode"};

ProductionState showWithEverySecret()
{
    ProductionState show;
    show.streamingDestinations.resize(3);
    show.streamingDestinations[0] = {.url = "rtmp://ann:url-password@ingest.example/live",
                                     .key = "stream-key",
                                     .username = "ann",
                                     .password = "stream-password"};
    show.streamingDestinations[1].url = "rtmp://ingest.example/live/url-key";
    show.streamingDestinations[2].url = "rtmp://ingest.example/live";
    InputState camera;
    camera.key = "cam";
    camera.type = "Stream";
    camera.source.url = "rtsp://viewer:rtsp-password@cam.example/stream";
    camera.source.srt = SrtSourceSettings{.hostname = "srt.example", .passphrase = "srt-passphrase"};
    InputState guest;
    guest.key = "guest";
    guest.type = "VideoCall";
    guest.source.call = CallSource{.password = "call-password", .videoSource = "Output 2",
                                   .connectPassword = "connect-password",
                                   .connectId = "https://host.example/call?pw=address-password"};
    InputState meeting;
    meeting.key = "teams";
    meeting.type = "Teams";
    meeting.source.params = Json{{"meeting", {{"link", "https://teams.live.com/meet/93?p=link-passcode"},
                                              {"password", "meeting-passcode"}, {"name", "Kavren"}}}};
    show.inputs = {camera, guest, meeting};
    return show;
}

std::string dumped(const auto& record)
{
    Json json;
    to_json(json, record);
    return json.dump();
}

TEST(SecretFields, AShowWithoutSecretsKeepsAllElse)
{
    const ProductionState show = showWithEverySecret();
    const ProductionState bare = withoutSecrets(show);
    const std::string text = dumped(bare);
    for (const std::string& secret : kShowSecrets)
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;

    ProductionState expected = show;
    expected.streamingDestinations[0].url = "rtmp://ingest.example/live";
    expected.streamingDestinations[0].key = expected.streamingDestinations[0].password = "";
    expected.streamingDestinations[1].url = "";  // the key stands in the address: nothing of it is left
    expected.inputs[0].source.url = "rtsp://cam.example/stream";
    expected.inputs[0].source.srt->passphrase = "";
    CallSource& call = *expected.inputs[1].source.call;
    call.password = call.connectPassword = call.connectId = "";
    expected.inputs[2].source.params = Json{{"meeting", {{"link", ""}, {"password", ""}, {"name", "Kavren"}}}};
    EXPECT_EQ(text, dumped(expected));
}

TEST(SecretFields, SettingsWithoutSecretsKeepTheirKeptVendorFile)
{
    AppSettings settings;
    settings.web.password = "web-password";
    settings.web.callToken = "relay-token";
    settings.web.username = "producer";
    settings.streaming.profiles.resize(1);
    settings.streaming.profiles[0].destinations.push_back(
        {.url = "rtmp://ingest.example/live/profile-key", .key = "profile-key", .password = "profile-password"});
    settings.outputs.slots[1].srtSettings.passphrase = "output-passphrase";
    settings.ext.editObject()["vmixConfig"] = Json{{"text", "<configuration>kept</configuration>"}};

    const AppSettings bare = withoutSecrets(settings);
    const std::string text = dumped(bare);
    for (const char* secret : {"web-password", "relay-token", "profile-key", "profile-password", "output-passphrase"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_EQ(bare.web.username, "producer");
    EXPECT_EQ(bare.streaming.profiles[0].destinations[0].url, "");
    EXPECT_EQ(bare.ext.get()["vmixConfig"]["text"], "<configuration>kept</configuration>")
        << "its writer puts the web password in from the settings";
}

// A stored action's step that sets a stream's key, password or keyed
// address holds a secret in its Value, wherever the action is kept; every
// other step, and every other field of such a step, stays as it is.
TEST(SecretFields, StoredStepsOfSecretFunctionsLeaveTheirValuesOut)
{
    const Json keyStep = Json{{"function", "StreamingSetKey"}, {"value", "step-key"}, {"input", "1"}};
    const Json other = Json{{"function", "SetText"}, {"value", "StreamingSetKey"}};
    ProductionState show;
    InputState input;
    input.key = "cam";
    input.triggers = {{.trigger = "OnTransitionIn", .function = "streamingsetkey", .value = "trigger-key"},
                      {.trigger = "OnTransitionIn", .function = "StreamingSetURL",
                       .value = "1,rtmp://ingest.example/live/url-step-key"},
                      {.trigger = "OnTransitionIn", .function = "StreamingSetURL", .value = "rtmp://ingest.example/live"},
                      {.trigger = "OnTransitionOut", .function = "Fade", .value = "500"}};
    show.inputs = {input};
    show.ext = JsonValue(Json{
        {"scheduler", {{"events", Json::array({{{"function", "StreamingSetPassword"}, {"value", "event-password"}}, other})}}},
        {"rundown", {{"segments", Json::array({{{"name", "Open"}, {"steps", Json::array({keyStep, other})}}})}}},
        {"localShortcuts", Json::array({{{"fn", "StreamingSetKey"}, {"value", "local-key"}, {"key", "F1"}}})}});

    const std::string bare = dumped(withoutSecrets(show));
    for (const char* secret : {"trigger-key", "url-step-key", "event-password", "step-key", "local-key"})
        EXPECT_EQ(bare.find(secret), std::string::npos) << secret;
    for (const char* kept : {"rtmp://ingest.example/live\"", "\"500\"", "\"F1\"", "\"name\":\"Open\""})
        EXPECT_NE(bare.find(kept), std::string::npos) << kept;
    EXPECT_EQ(withoutSecrets(show).ext.object()["scheduler"]["events"][1], other);

    // The seal of our own files visits the same places.
    Json json;
    to_json(json, show);
    std::vector<std::string> names;
    forEachShowSecret(json, [&](Json&, const SecretPlace& place) {
        if (place.name.find("value") != std::string::npos)
            names.push_back(place.name);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"input 1 trigger 1 value", "input 1 trigger 2 value",
                                               "input 1 trigger 3 value", "Scheduler event 1 value",
                                               "rundown segment 1 step 1 value", "local shortcut 1 value"}));

    AppSettings settings;
    settings.shortcuts = {{.key = "F2", .fn = "StreamingSetPassword", .value = "shortcut-password"},
                          {.key = "F3", .fn = "Cut", .value = "kept-value"}};
    settings.ext = JsonValue(Json{
        {"macros", {{"macros", Json::array({{{"name", "m"}, {"steps", Json::array({{{"fn", "StreamingSetKey"}, {"value", "macro-key"}}})}}})}}},
        {"deck", {{"pages", Json::array({{{"buttons", Json::array({{{"actions", Json::array({keyStep})}}})}}})}}},
        {"watchdog", {{"checks", Json::array({{{"fn", "StreamingSetKey"}, {"value", "check-key"}}})}}}});
    const std::string bareSettings = dumped(withoutSecrets(settings));
    for (const char* secret : {"shortcut-password", "macro-key", "step-key", "check-key"})
        EXPECT_EQ(bareSettings.find(secret), std::string::npos) << secret;
    EXPECT_NE(bareSettings.find("kept-value"), std::string::npos);
    Json settingsJson;
    to_json(settingsJson, settings);
    int visited = 0;
    forEachSettingsSecret(settingsJson, [&](Json& value, const SecretPlace&) { visited += !value.get<std::string>().empty(); });
    EXPECT_EQ(visited, 4) << "settings.json seals them too";
}

TEST(SecretFields, LeavingOutAnAddressKeepsWhatIsNotSecret)
{
    const struct {
        const char* text;
        HoldsSecret holds;
        const char* left;
    } cases[] = {
        {"hunter2", alwaysSecret, ""},
        {"", alwaysSecret, ""},
        {"rtsp://u:p@cam/x", addressHasCredentials, "rtsp://cam/x"},
        {"srt://h:9000?passphrase=x&latency=1", addressHasCredentials, "srt://h:9000?latency=1"},
        {"rtmp://h/live/key", destinationAddressHoldsKey, ""},
        {"rtmp://u:p@h/live", destinationAddressHoldsKey, "rtmp://h/live"},
        {"rtmp://h/live", destinationAddressHoldsKey, "rtmp://h/live"},
        {"https://zoom.us/j/1?pwd=x", addressHasPasscode, ""},
        {"9391234567", addressHasPasscode, "9391234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secretLeftOut(c.text, c.holds), c.left) << c.text;
}

}  // namespace
}  // namespace kvn
