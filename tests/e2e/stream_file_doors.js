// netns:
// time-limit: 240
// A controller on the LAN with no login (lan_tcp_caller.py over TCP) has
// the program write no file into the user's hidden or private folders:
// a stream's address naming ~/.ssh, ~/.config/autostart or
// ~/.config/Kavren (also as "file:"), and a key that leads there from the
// recording folder, are refused when set ("Forbidden: …"); a stream it set
// into the recording folder writes there, but once another account points
// the link on its way at ~/.ssh, StartStreaming is refused, from the LAN
// and from the operator's window alike; a preset it opens whose stream
// goes into ~/.config/autostart sets what it carries, and starting the
// stream is refused; a settings file it imports that would move the
// recording folder into ~/.ssh leaves it, and says so. No file appears in
// those folders.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var home = work + "/home";
var recordings = work + "/recordings";
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "", lanOnly: true, tcpEnabled: true, tcpPort: ports.tcp,
          tcpLanOnly: true},
    recording: {folder: recordings}
}));

var lan = lanCall;
function call(name, value) { return "FUNCTION " + name + (value === undefined ? "" : " Value=" + encodeURIComponent(value)); }
function privateWrite(file) {
    return "Forbidden: " + file + " lies in a hidden, private or system folder, which Kavren writes to only for " +
        "its own user on this computer, not from TCP";
}
var ok = "FUNCTION OK Completed";
// The seal key itself may be there (the program seals the stream's key
// with it): a stream over it would have been written beside it.
var never = [home + "/.ssh/authorized_keys2", home + "/.config/autostart/s1.desktop", home + "/.config/Kavren/seal 2.key",
             home + "/.ssh/x.ts", home + "/.ssh/show.ts", home + "/.config/autostart/s2.desktop", home + "/.ssh/recs"];
function nothingWritten(when) {
    never.forEach(function (file) { expectTrue(!kvn.fileExists(file), when + ": no " + file); });
}

// Set: refused at once.
[home + "/.ssh/authorized_keys2", home + "/.config/autostart/s1.desktop", home + "/.config/Kavren/seal.key"]
    .forEach(function (file) {
        expectEqual(lan(call("StreamingSetURL", "0," + file)), "FUNCTION ER " + privateWrite(file), "the address " + file);
    });
expectEqual(lan(call("StreamingSetURL", "0,file:" + home + "/.ssh/x.ts")), "FUNCTION ER " + privateWrite(home + "/.ssh/x.ts"),
            "a file: address");
expectEqual(lan(call("StreamingSetURL", "0," + recordings)), ok, "the recording folder as the address");
expectEqual(lan(call("StreamingSetKey", "0,../home/.ssh/authorized_keys2")),
            "FUNCTION ER " + privateWrite(recordings + "/../home/.ssh/authorized_keys2"), "a key that leads out");
expectEqual(show().streamingDestinations[0].url, recordings, "the address the LAN set");
expectEqual(show().streamingDestinations[0].key, "", "no key set");

// Judged again when the stream opens its file, as the caller who set it.
expectEqual(lan(call("StreamingSetURL", "0," + recordings + "/L")), ok, "an address through the link");
expectEqual(lan(call("StreamingSetKey", "0,show.ts")), ok, "its key");
expectEqual(lan(call("StartStreaming", "0")), ok, "streaming into the recording folder");
waitFor(function () { return kvn.fileExists(recordings + "/takes/show.ts") && kvn.readFile(recordings + "/takes/show.ts").length > 0; },
        "the stream written in the recording folder", 60000);
expectEqual(lan(call("StopStreaming", "0")), ok, "stopped");
function xmlSays(leaf, on) { return kvn.hook("stateXml", "").indexOf("<" + leaf + ">" + on + "</" + leaf + ">") >= 0; }
waitFor(function () { return xmlSays("streaming", "False"); }, "the stream ended", 30000);
expectEqual(lan("link " + home + "/.ssh " + recordings + "/L"), "linked", "another account points the link at ~/.ssh");
expectEqual(lan(call("StartStreaming", "0")), "FUNCTION ER " + privateWrite(recordings + "/L/show.ts"),
            "started from the LAN");
expectEqual(kvn.exec("StartStreaming", "", "0"), privateWrite(recordings + "/L/show.ts"), "started in the window");
nothingWritten("after StartStreaming");

// A preset the LAN opens: its stream is judged as the LAN's.
var preset = {format: "Kavren-preset", version: "1.0.39", state: {inputs: [], streamingDestinations: [
    {destination: "Custom RTMP Server", url: home + "/.config/autostart", key: "s2.desktop"}]}};
expectTrue(kvn.writeFile("presets/elsewhere.kavr", JSON.stringify(preset)), "the preset");
expectEqual(lan(call("OpenPreset", work + "/presets/elsewhere.kavr")), ok, "the preset opened from the LAN");
expectEqual(show().streamingDestinations[0].key, "s2.desktop", "the preset's stream in place");
expectEqual(lan(call("StartStreaming", "0")), "FUNCTION ER " + privateWrite(home + "/.config/autostart/s2.desktop"),
            "the preset's stream started from the LAN");
expectEqual(kvn.exec("StartStreaming", "", "0"), privateWrite(home + "/.config/autostart/s2.desktop"),
            "the preset's stream started in the window");

// A settings file the LAN imports moves no recording folder: only this
// machine's user does.
expectEqual(kvn.exec("VmixExportSettings", "", work + "/import/base.config"), "", "the operator's settings exported");
var storage = /(<setting name="StoragePath"[^>]*>\s*<value)[^<]*(<\/value>|\/>)/;
var exported = kvn.readFile("import/base.config");
expectTrue(storage.test(exported), "the storage path in the export");
expectTrue(kvn.writeFile("import/elsewhere.config", exported.replace(storage, "$1>" + home + "/.ssh/recs</value>")),
           "the settings file the LAN brings");
expectEqual(lan(call("VmixImportSettings", work + "/import/elsewhere.config")),
            "FUNCTION OK VmixImportSettings: 1 setting left as it is (only this machine's user may change it): " +
            "StoragePath", "imported from the LAN");
expectEqual(JSON.parse(kvn.settings()).recording.folder, recordings, "the recording folder as it was");
expectTrue(kvn.hook("stateXml", "").indexOf(">False</recording>") >= 0, "nothing records");
nothingWritten("at the end");
"stream file doors ok";
