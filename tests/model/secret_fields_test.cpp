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
