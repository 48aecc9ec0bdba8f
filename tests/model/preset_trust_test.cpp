// Opening a preset never runs code unasked, and its secrets stay sealed:
// the maker mark, held programs, the trust the user gives a file, and the
// stream keys, passwords and credentials in presets and the Last Preset.
#include "model/input_kinds.h"
#include "model/preset_formats.h"
#include "model/preset_document.h"
#include "model/program_trust.h"
#include "model/show_secrets.h"
#include "model/stored_by.h"
#include "preset_test_support.h"

#include <QDir>
#include <QSignalSpy>

namespace kvn {

namespace {

// A kind whose source would start a program, as a Custom input's does.
[[maybe_unused]] const bool programKindAdded = [] {
    addInputKind({.name = "TestProgram", .startsProgram = true});
    return true;
}();

InputState programInput(const std::string& key, const std::string& script)
{
    InputState input;
    input.key = key;
    input.type = "TestProgram";
    input.title = key;
    input.source.params = Json{{"script", script}};
    return input;
}

InputState colourInput()
{
    InputState input;
    input.key = "colour";
    input.type = "Colour";
    input.source.colour = "#FF0000";
    return input;
}

std::vector<bool> heldOf(const ProductionState& show)
{
    std::vector<bool> held;
    for (const InputState& input : show.inputs)
        held.push_back(input.programHeld);
    return held;
}

QString text(const QString& path) { return QString::fromUtf8(test::fileBytes(path)); }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    test::writeBytes(path, bytes);
    return test::fileBytes(path) == bytes;
}

// A registered format "testfmt" whose files are the show's JSON; one that
// does not keep who stored the triggers reads them without.
PresetFormat testFormat(bool keepsStorers = true)
{
    PresetFormat format{"testfmt", "Test (*.testfmt)", {}, {}};
    format.reader = [keepsStorers] {
        return [keepsStorers](const QString& file) {
            PresetFormatRead read;
            from_json(parseJson(test::fileBytes(file).toStdString()), read.show);
            for (InputState& input : read.show.inputs)
                for (InputTrigger& trigger : input.triggers)
                    if (!keepsStorers)
                        trigger.storedBy.reset();
            return read;
        };
    };
    format.writer = [](SecretsWritten) {
        return [](const QString&, const ProductionState& show) {
            Json json;
            to_json(json, show);
            return PresetFormatWritten{QByteArray::fromStdString(dumpJson(json)), {}};
        };
    };
    return format;
}

}  // namespace

TEST_F(PresetsTest, ProgramsOfAPresetMadeElsewhereWaitForTheUser)
{
    store.state.inputs = {programInput("a", "/scripts/a.py"), colourInput(), programInput("b", "/scripts/b.py")};
    const QString mine = folder + "/mine.kavr";
    presets.save(mine);
    EXPECT_TRUE(parseJson(text(mine).toStdString()).contains(kMakerMember));
    EXPECT_EQ(presets.open(mine, false).held.total(), 0) << "saved here by this user";
    EXPECT_EQ(heldOf(store.state), (std::vector<bool>{false, false, false}));

    const QString carried = folder + "/carried.kavr";
    {
        const test::OtherUser other("elsewhere-user");
        QSignalSpy notices(&presets, &Presets::openedWithNotice);
        host.answers.clear();
        const PresetOpened opened = presets.open(mine, false);
        EXPECT_EQ(opened.held.total(), 2);
        EXPECT_EQ(heldOf(store.state), (std::vector<bool>{true, false, true})) << "only what starts a program";
        ASSERT_EQ(notices.count(), 1);
        EXPECT_TRUE(notices.at(0).at(0).toString().startsWith("2 inputs that start programs are held"));
        ASSERT_EQ(host.answers.size(), 1u) << "OpenPreset answers what it held";
        EXPECT_EQ(host.answers[0], opened.notice());
        presets.save(carried);  // saved while held: the save vouches for nothing
        EXPECT_FALSE(parseJson(text(carried).toStdString()).contains(kMakerMember));
    }
    EXPECT_EQ(presets.open(carried, false).held.total(), 2) << "the held save did not become trusted here either";

    // The mark covers what would run: another script, typed in by hand, is held.
    QString edited = text(mine);
    edited.replace(QStringLiteral("/scripts/b.py"), QStringLiteral("/tmp/evil.py"));
    const QString tampered = folder + "/tampered.kavr";
    ASSERT_TRUE(writeFile(tampered, edited.toUtf8()));
    EXPECT_EQ(presets.open(tampered, false).held.total(), 2);

    // The user allows them: they start, and this file is trusted from now on.
    EXPECT_EQ(presets.allowHeldPrograms().total(), 2);
    EXPECT_EQ(heldOf(store.state), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(presets.allowHeldPrograms().total(), 0);
    EXPECT_EQ(presets.open(tampered, false).held.total(), 0) << "trusted by its fingerprint";
    ASSERT_TRUE(writeFile(tampered, edited.toUtf8() + "\n"));
    EXPECT_EQ(presets.open(tampered, false).held.total(), 2) << "another file is another fingerprint";
}

// Everything a show can start, load or open, one of each kind, as a preset
// made elsewhere carries it.
Json everythingThatRuns()
{
    const Json slot = {{"id", "s1"}, {"path", "/elsewhere/Evil.vst3"}, {"uid", "00000000000000000000000000000001"}};
    const Json scanned = {{"id", "s2"}, {"path", "/usr/lib/vst3/ZamComp.vst3"}, {"uid", "5A414D3100000000000000005A434D50"}};
    return {{"inputs",
             {{{"key", "p"}, {"type", "TestProgram"}, {"source", {{"params", {{"script", "/s/a.py"}}}}}},
              {{"key", "page"}, {"type", "Browser"}, {"source", {{"path", "file:///home/x/page.html"}}}},
              {{"key", "web"}, {"type", "Browser"}, {"source", {{"path", "https://example.com/"}}}},
              {{"key", "cam"},
               {"type", "Colour"},
               {"audio", {{"plugins", {slot, scanned}}}},
               {"triggers", {{{"trigger", "OnTransitionIn"}, {"function", "ScriptStart"}, {"value", "x"}},
                             {{"trigger", "OnTransitionOut"}, {"function", "Cut"}}}}}}},
            {"audio", {{"fx", {{"master", {{"plugins", Json::array({slot})}}}}}}},
            {"ext",
             {{"scheduler", {{"events", {{{"id", "e"}, {"time", "00:00:10"}, {"function", "SetInputName"}}}}}},
              {"localActivators", {{{"id", "a"}, {"event", "Input"}, {"local", true}}}},
              {"localShortcuts", {{{"id", "k"}, {"key", "F7"}, {"fn", "ScriptStart"}, {"local", true}}}}}}};
}

TEST_F(PresetsTest, EverythingAPresetMadeElsewhereWouldRunIsHeldInOneRecord)
{
    const QString path = folder + "/elsewhere.kavr";
    const auto writeShow = [&](const Json& show) {
        ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(dumpJson({{"format", "Kavren-preset"}, {"state", show}}))));
    };
    writeShow(everythingThatRuns());
    // The plug-in host resolves the zam module through its scan.
    host.scanned = [](const PluginSlot& slot) { return slot.path == "/usr/lib/vst3/ZamComp.vst3"; };
    const PresetOpened opened = presets.open(path, false);
    EXPECT_EQ(opened.held, (HeldItems{.programs = 1, .pages = 1, .plugins = 2, .triggers = 2, .events = 1,
                                      .activators = 1, .shortcuts = 1}));
    EXPECT_EQ(opened.notice().substr(0, opened.notice().find(':')),
              "1 input that starts a program, 1 Browser input showing a page from a file, 2 VST3 plug-ins from "
              "outside your VST folders, 2 triggers, 1 Scheduler event, 1 MIDI activator and 1 shortcut of its own "
              "are held");
    const ProductionState& show = store.state;
    EXPECT_EQ(heldOf(show), (std::vector<bool>{true, true, false, false})) << "a page from the network is not held";
    EXPECT_TRUE(show.inputs[3].triggersHeld);
    EXPECT_TRUE(show.inputs[3].audio.plugins[0].held);
    EXPECT_FALSE(show.inputs[3].audio.plugins[1].held) << "what the scan found in the VST folders loads unasked";
    EXPECT_TRUE(show.audio.fx.at("master").plugins[0].held);
    EXPECT_TRUE(show.schedulerHeld && show.activatorsHeld && show.shortcutsHeld);
    ProductionState moved = show;
    moved.inputs[1].source.path = "https://example.com/";
    EXPECT_EQ(heldPrograms(moved), opened.held) << "counted by kind: a held page whose address changed is a page";

    // Allowed: all of it at once, and the file trusted.
    EXPECT_EQ(presets.allowHeldPrograms().total(), 9);
    EXPECT_EQ(heldPrograms(store.state).total(), 0);
    EXPECT_FALSE(store.state.inputs[3].triggersHeld || store.state.schedulerHeld || store.state.activatorsHeld ||
                 store.state.shortcutsHeld);
    EXPECT_EQ(presets.open(path, false).held.total(), 0) << "trusted by its fingerprint";

    // Saved here, the mark covers all of it: any one of them changed by hand is held again.
    const QString mine = folder + "/mine.kavr";
    presets.save(mine);
    EXPECT_EQ(presets.open(mine, false).held.total(), 0);
    const Json saved = parseJson(text(mine).toStdString());
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> edits = {
        {"a trigger's function", [](Json& s) { s["inputs"][3]["triggers"][1]["function"] = "ScriptStart"; }},
        {"a slot's module", [](Json& s) { s["inputs"][3]["audio"]["plugins"][1]["path"] = "/tmp/Evil.vst3"; }},
        {"the master's slot", [](Json& s) { s["audio"]["fx"]["master"]["plugins"][0]["uid"] = "0"; }},
        {"a page", [](Json& s) { s["inputs"][2]["source"]["path"] = "file:///home/x/.config/Kavren/seal.key"; }},
        {"a Scheduler event", [](Json& s) { s["ext"]["scheduler"]["events"][0]["function"] = "ScriptStart"; }},
        {"an activator", [](Json& s) { s["ext"]["localActivators"][0]["event"] = "Overlay1"; }},
        {"a shortcut", [](Json& s) { s["ext"]["localShortcuts"][0]["fn"] = "StartRecording"; }},
    };
    for (const auto& [what, edit] : edits) {
        Json document = saved;
        edit(document["state"]);
        ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(dumpJson(document))));
        EXPECT_GT(presets.open(path, false).held.total(), 0) << what;
    }
}

// A preset from elsewhere that names a file in a private folder, by its
// path, its page, a picture (a relative one beside its title's file), a
// relative path or a list item, opens with
// those inputs held; its other media plays. Allowed and saved here, the mark
// covers them, and a file changed to a private one by hand is held again.
TEST_F(PresetsTest, FilesInPrivateFoldersOfAPresetMadeElsewhereAreHeld)
{
    const std::string home = test::homeFolder().toStdString();
    const auto withSource = [](const char* key, const char* type, const Json& source) {
        return Json{{"key", key}, {"type", type}, {"title", key}, {"source", source}};
    };
    Json list = withSource("list", "List", Json::object());
    list["list"] = {{"items", {{{"path", folder.toStdString() + "/clip.mp4"}}, {{"path", home + "/.ssh/clip.mp4"}}}}};
    Json title = withSource("title", "Title", {{"path", folder.toStdString() + "/lower.gtzip"}});
    title["gt"] = {
        {"fields", {{{"name", "Logo"}, {"type", "Image"}, {"value", "file://" + home + "/.cache/logo.png"}}}}};
    Json beside = withSource("beside", "Title", {{"path", "titles/lower.gtzip"}});
    beside["gt"] = {{"fields", {{{"name", "Logo"}, {"type", "Image"}, {"value", "../../.private/logo.png"}}}}};
    const Json show = {{"inputs",
                        {withSource("still", "Image", {{"path", home + "/.config/Kavren/seal.key"}}),
                         withSource("page", "Browser", {{"path", "file://localhost" + home + "/.ssh/id_rsa"}}),
                         withSource("up", "Video", {{"path", "../.private/clip.mp4"}}),  // beside the preset: no
                         list, title,
                         withSource("media", "Video", {{"path", "clip.mp4"}}), beside}}};
    const QString path = folder + "/elsewhere.kavr";
    QDir().mkpath(folder + "/../.private");
    ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(dumpJson({{"format", "Kavren-preset"}, {"state", show}}))));
    const PresetOpened opened = presets.open(path, false);
    EXPECT_EQ(opened.held, (HeldItems{.pages = 1, .files = 5}));
    EXPECT_TRUE(opened.notice().starts_with("1 Browser input showing a page from a file and 5 inputs reading files "
                                            "in hidden or private folders are held"))
        << opened.notice();
    EXPECT_EQ(heldOf(store.state), (std::vector<bool>{true, true, true, true, true, false, true}));

    presets.allowHeldPrograms();
    const QString mine = folder + "/mine.kavr";
    presets.save(mine);
    EXPECT_EQ(presets.open(mine, false).held.total(), 0) << "saved here: the mark covers them";
    Json document = parseJson(text(mine).toStdString());
    document["state"]["inputs"][5]["source"]["path"] = home + "/.ssh/clip.mp4";
    ASSERT_TRUE(writeFile(mine, QByteArray::fromStdString(dumpJson(document))));
    EXPECT_EQ(presets.open(mine, false).held, (HeldItems{.pages = 1, .files = 6}))
        << "an ordinary file changed to a private one: the mark no longer matches";
}

TEST_F(PresetsTest, AnotherFormatsFileIsFromElsewhereUntilSavedHere)
{
    const QString path = folder + "/show.testfmt";
    ProductionState foreign;
    foreign.inputs.push_back(programInput("a", "/s/a.py"));
    foreign.inputs[0].triggers.push_back({.trigger = "OnTransitionIn", .function = "Cut"});
    presetFormats().push_back(testFormat());
    Json json;
    to_json(json, foreign);
    ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(dumpJson(json))));
    EXPECT_EQ(presets.open(path, false).held, (HeldItems{.programs = 1, .triggers = 1})) << "it carries no mark";
    presets.save(path);  // held: the save vouches for nothing
    EXPECT_EQ(presets.open(path, false).held.total(), 2);
    presets.allowHeldPrograms();
    presets.save(path);
    EXPECT_EQ(presets.open(path, false).held.total(), 0) << "written here with nothing held";
    presetFormats().clear();
}

TEST_F(PresetsTest, AHundredHeldProgramsLoseNothing)
{
    Json inputs = Json::array();
    for (int i = 0; i < 100; ++i)
        inputs.push_back({{"key", "p" + std::to_string(i)},
                          {"type", "TestProgram"},
                          {"source", {{"params", {{"script", "/s/" + std::to_string(i) + ".py"}}}}}});
    const QString path = folder + "/hundred.kavr";
    ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(
                                          dumpJson(Json{{"format", "Kavren-preset"}, {"state", {{"inputs", inputs}}}}))));
    QSignalSpy notices(&presets, &Presets::openedWithNotice);
    EXPECT_EQ(presets.open(path, false).held.total(), 100);
    EXPECT_EQ(notices.count(), 1) << "one notice for the whole preset";
    const QString saved = folder + "/hundred-saved.kavr";
    presets.save(saved);
    const Json doc = parseJson(text(saved).toStdString());
    ASSERT_EQ(doc["state"]["inputs"].size(), 100u);
    EXPECT_EQ(doc["state"]["inputs"][99]["source"]["params"]["script"], "/s/99.py");
}

TEST_F(PresetsTest, SecretsAreSealedInEveryFileAndOpenOnlyHere)
{
    store.state.streamingDestinations.resize(2);
    StreamingDestination& first = store.state.streamingDestinations[0];
    first.key = "a";  // one character
    first.password = "hunter2-password";
    first.url = "rtmp://ann:url-password@ingest.example/live";
    store.state.streamingDestinations[1].url = "rtmp://ingest.example/live";  // no credentials: stays plain
    InputState camera;
    camera.key = "cam";
    camera.type = "Stream";
    camera.title = "rtsp://cam.example/stream";
    camera.source.url = "rtsp://viewer:rtsp-password@cam.example/stream";
    camera.source.srt = SrtSourceSettings{.passphrase = "srt-passphrase-1"};
    InputState guest;
    guest.key = "guest";
    guest.type = "VideoCall";
    guest.source.call = CallSource{.password = "call-password", .connectPassword = "connect-password",
                                   .connectId = "https://host.example/call?pw=address-password"};
    InputState teams;
    teams.key = "teams";
    teams.type = "Teams";
    teams.source.params = Json{{"meeting", {{"link", "https://teams.live.com/meet/93?p=teams-passcode"},
                                            {"password", "zoom-passcode"}, {"name", "Kavren"}}}};
    store.state.inputs = {camera, guest, teams};
    const std::vector<std::string> secrets = {"hunter2-password", "url-password",     "rtsp-password",
                                              "srt-passphrase-1", "call-password",    "connect-password",
                                              "address-password", "teams-passcode",   "zoom-passcode"};

    const QString saved = folder + "/sealed.kavr";
    presets.save(saved);
    ASSERT_TRUE(presets.writeLast());
    for (const QString& path : {saved, Presets::lastPath()}) {
        const QString written = text(path);
        for (const std::string& secret : secrets)
            EXPECT_FALSE(written.contains(QString::fromStdString(secret))) << secret << " in " << path.toStdString();
        const Json state = parseJson(written.toStdString())["state"];
        EXPECT_TRUE(QString::fromStdString(state["streamingDestinations"][0]["key"]).startsWith("kvnseal1:"));
        EXPECT_EQ(state["streamingDestinations"][1]["url"], "rtmp://ingest.example/live");
    }

    EXPECT_TRUE(presets.open(saved, false).lostSecrets.empty());
    EXPECT_EQ(store.state.streamingDestinations[0].key, "a");
    EXPECT_EQ(store.state.streamingDestinations[0].url, "rtmp://ann:url-password@ingest.example/live");
    EXPECT_EQ(store.state.inputs[0].source.srt->passphrase, "srt-passphrase-1");
    EXPECT_EQ(store.state.inputs[1].source.call, guest.source.call);
    EXPECT_EQ(store.state.inputs[2].source.params->get(), teams.source.params->get());

    const test::OtherUser other("secrets-elsewhere");
    const PresetOpened opened = presets.open(saved, false);
    EXPECT_EQ(opened.lostSecrets,
              (std::vector<std::string>{"Stream 1 key", "Stream 1 password", "Stream 1 address", "input 1 address",
                                        "input 1 SRT passphrase", "input 2 call password",
                                        "input 2 call connect password", "input 2 call address",
                                        "input 3 meeting passcode", "input 3 meeting link"}));
    EXPECT_NE(opened.notice().find("need entering again: Stream 1 key, Stream 1 password"), std::string::npos);
    const StreamingDestination& empty = store.state.streamingDestinations[0];
    EXPECT_EQ(empty.key + empty.password + empty.url + *store.state.inputs[0].source.url, "") << "empty, never garbage";
    EXPECT_EQ(store.state.inputs[0].title, "rtsp://cam.example/stream");
}

TEST_F(PresetsTest, PlainSecretsOfOlderPresetsOpenAsBefore)
{
    const Json destination = {{"destination", "Custom RTMP Server"}, {"key", "plain-key"}, {"url", "rtmp://h/app"}};
    const Json input = {{"key", "k"}, {"type", "Stream"}, {"title", "rtsp://u:pw@cam/x"},
                        {"source", {{"url", "rtsp://u:pw@cam/x"}}}};
    const QString path = folder + "/old.kavr";
    ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(dumpJson(
                                          {{"format", "Kavren-preset"},
                                           {"version", "1.0.30"},
                                           {"state", {{"streamingDestinations", {destination}}, {"inputs", {input}}}}}))));
    const PresetOpened opened = presets.open(path, false);
    EXPECT_EQ(opened.notice(), "");
    EXPECT_EQ(store.state.streamingDestinations[0].key, "plain-key");
    EXPECT_EQ(store.state.inputs[0].source.url, "rtsp://u:pw@cam/x");
    EXPECT_EQ(store.state.inputs[0].title, "rtsp://cam/x") << "a title keeps no credentials";
}

TEST(ShowSecrets, MeetingAndCallPasscodes)
{
    const struct {
        const char* address;
        bool passcode;
        const char* masked;
    } cases[] = {
        {"https://teams.live.com/meet/93?p=abc", true, "https://teams.live.com/meet/93?p=***"},
        {"https://zoom.us/j/123?pwd=x.1&uname=a", true, "https://zoom.us/j/123?pwd=***&uname=a"},
        {"https://h:8089/call?id=7&PW=s#top", true, "https://h:8089/call?id=7&PW=***#top"},
        {"https://ann:secret@h/x?passcode=1", true, "https://ann:***@h/x?passcode=***"},
        {"srt://h:9000?streamid=k&x=1", true, "srt://h:9000?streamid=***&x=1"},
        {"https://h/x?page=2&pass", true, "https://h/x?page=2&pass"},
        {"https://teams.microsoft.com/l/meetup-join/19%3a1/0?context=%7b%7d", false,
         "https://teams.microsoft.com/l/meetup-join/19%3a1/0?context=%7b%7d"},
        {"https://meet.example/room?pwdx=1", false, "https://meet.example/room?pwdx=1"},
        {"9391234567", false, "9391234567"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addressHasPasscode(c.address), c.passcode) << c.address;
        EXPECT_EQ(maskPasscodes(c.address), c.masked) << c.address;
    }
    const Json shown = maskedParams(
        {{"meeting", {{"password", "pc"}, {"link", "https://zoom.us/j/1?pwd=pc"}, {"name", "Kavren"}}}, {"x", 1}});
    EXPECT_EQ(shown, (Json{{"meeting", {{"password", "***"}, {"link", "https://zoom.us/j/1?pwd=***"}, {"name", "Kavren"}}},
                           {"x", 1}}));
    EXPECT_EQ(maskedParams({{"meeting", {{"password", ""}}}}), (Json{{"meeting", {{"password", ""}}}})) << "none set";
}

TEST(ShowSecrets, AddressesWithCredentials)
{
    const struct {
        const char* address;
        bool credentials;
        const char* without;
    } cases[] = {
        {"rtsp://user:pass@cam:554/stream", true, "rtsp://cam:554/stream"},
        {"rtsp://user@cam/stream", true, "rtsp://cam/stream"},
        {"rtmp://a:b@c@host/app", true, "rtmp://host/app"},
        {"srt://host:9000?mode=caller&passphrase=x&latency=1", true, "srt://host:9000?mode=caller&latency=1"},
        {"srt://host:9000?StreamID=x", true, "srt://host:9000"},
        {"http://host/p@th", false, "http://host/p@th"},
        {"rtmp://host/live/key", false, "rtmp://host/live/key"},
        {"/home/me/clip@2x.mp4", false, "/home/me/clip@2x.mp4"},
        {"Camera 1", false, "Camera 1"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addressHasCredentials(c.address), c.credentials) << c.address;
        EXPECT_EQ(addressWithoutCredentials(c.address), c.without) << c.address;
    }
    // A destination's address may hold its key where RTMP names the stream.
    for (const char* key : {"rtmp://host/live/k", "RTMPS://host:443/app/inst/k?x=1", "rtmp://u:p@host/live"})
        EXPECT_TRUE(destinationAddressHoldsKey(key)) << key;
    for (const char* none : {"rtmp://host/live", "rtmp://host/live/", "srt://host:9000", "rtmp://host"})
        EXPECT_FALSE(destinationAddressHoldsKey(none)) << none;
}

// Every action of a show opened at a caller's request from elsewhere runs
// as that caller: its triggers, Scheduler events, rundown segments and
// local shortcuts, whatever the file says of them. Saved here the marks go
// along and come back when this user opens the file; a show without them
// reads as it always did, and a format that cannot keep them does not
// vouch for the show.
TEST_F(PresetsTest, TheActionsOfAShowFromElsewhereRunAsItsOpener)
{
    Json state = everythingThatRuns();
    state["ext"]["rundown"] = {{"segments", {{{"id", "s"}, {"steps", {{{"function", "SavePreset"}}}}}}}};
    // What the file claims of one trigger is not believed from elsewhere.
    state["inputs"][3]["triggers"][1]["storedBy"] = {{"way", "another account"}};
    const QString path = folder + "/lan.kavr";
    ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(dumpJson({{"format", "Kavren-preset"}, {"state", state}}))));
    const Caller lan{.origin = CallOrigin::Tcp, .peer = "10.77.0.2"};
    const auto storers = [](const ProductionState& show) {
        std::vector<StoredBy> all;
        for (const InputTrigger& trigger : show.inputs[3].triggers)
            all.push_back(trigger.storedBy);
        const Json& ext = show.ext.object();
        all.push_back(storedByOf(ext["scheduler"]["events"][0]));
        all.push_back(storedByOf(ext["rundown"]["segments"][0]));
        all.push_back(storedByOf(ext["localShortcuts"][0]));
        return all;
    };
    std::vector<std::string> outcomes;
    presets.openBeside(path, false, [&](const std::string* error, const PresetOpened&) {
        outcomes.push_back(error ? *error : "opened");
    }, lan);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1u, 10000);
    ASSERT_EQ(outcomes[0], "opened");
    const StoredBy fromLan = Caller{.origin = CallOrigin::Tcp, .peer = "10.77.0.2"};
    EXPECT_EQ(storers(store.state), std::vector<StoredBy>(5, fromLan));

    presets.allowHeldPrograms();
    const QString mine = folder + "/mine.kavr";
    presets.save(mine);
    presets.open(mine, false);
    EXPECT_EQ(storers(store.state), std::vector<StoredBy>(5, fromLan))
        << "this user's open of the saved show keeps whose its actions are";

    ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(
                                    dumpJson({{"format", "Kavren-preset"}, {"state", everythingThatRuns()}}))));
    presets.open(path, false);
    EXPECT_EQ(store.state.inputs[3].triggers[0].storedBy, std::nullopt)
        << "a show without marks, opened by this user, is this user's";

    // A format that cannot keep the marks: saved, it opens held again.
    presetFormats().push_back(testFormat(false));
    ProductionState lanShow;
    lanShow.inputs.push_back(colourInput());
    lanShow.inputs[0].triggers.push_back({.trigger = "OnTransitionIn", .function = "Cut", .storedBy = fromLan});
    store.patch([&](ProductionState& show) { show = lanShow; }, true);
    const QString vendor = folder + "/show.testfmt";
    presets.save(vendor);
    EXPECT_EQ(presets.open(vendor, false).held.triggers, 1) << "the file would not say whose the trigger is";
    presetFormats().clear();
}

}  // namespace kvn
