// peers: rtmp
// Opening a file never runs code unasked, and no secret is kept or logged
// in the clear. A preset with a Custom input, made by another user
// (preset_trust.setup.sh), opened over the web API (preset_trust.peers.sh)
// shows its input held: its script never runs until AllowPresetProcesses
// from this computer's own side (over the API it is refused); one with a
// hundred Custom inputs holds them all and loses none when saved. Then a
// stream key, a stream password, a key typed into an RTMP address and an
// rtsp address with credentials go through streaming to nginx, the as-run
// log, a history version, a saved preset and the Last Preset:
// preset_trust.check.sh greps for them everywhere and opens the saved preset
// again on a fresh data folder with another seal key.
// time-limit: 150
var work = kvn.readFile("work-folder.txt");
var rtmp = JSON.parse(kvn.readFile("peers.json")).rtmp.url;
var small = {width: 640, height: 360, videoKbps: 800, audioKbps: 96, source: "Output", format: "H264",
             profile: "Baseline", preset: "ultrafast", channels: "Master", aspect: "Original"};
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: {keyframe: "1", threads: 2},
                                                qualities: [small, small]}]},
    web: {enabled: true, port: JSON.parse(kvn.readFile("test-peers.json")).web},
    ext: {custom: {python: "/usr/bin/python3"}}
}));
function custom(key) {
    return JSON.parse(kvn.route("custom")).filter(function (i) { return i.key === key; })[0];
}
function numberOf(key) { return show().inputs.filter(function (i) { return i.key === key; })[0].number; }
// A point of the picture in the held card's red band, clear of its text.
function centre(key) { return kvn.viewPixels("Input " + numberOf(key), "70,158"); }

// Over the web API: opened, its program held, and said so.
waitFor(function () { return kvn.fileExists("api.json"); }, "the API client's answers", 60000);
var api = JSON.parse(kvn.readFile("api.json"));
kvn.log("api: " + JSON.stringify(api));
expectEqual(api.exception, undefined, "the API client ran through");
expectEqual(api.open[0], 200, "OpenPreset over the API");
expectTrue(api.open[1].indexOf("1 input that starts a program is held") === 0, "the answer says so: " + api.open[1]);
expectEqual(api.allow, [500, "AllowPresetProcesses runs only from Kavren's own window on this computer, not from HTTP"],
            "allowing is this computer's own");
expectEqual(show().presetName, "elsewhere", "the preset is open");
// Its card is on the input (a red band across the middle), no child runs.
waitFor(function () { return nearHex(centre("marker").split(",").map(Number), "8B0000", 40); },
        "the held card on the input", 20000);
expectEqual(kvn.hook("custom.kill", "marker"), "0", "no Python child for the held input");
expectTrue(!kvn.fileExists("started-marker.py.txt"), "the script never ran");

// Allowed here: the script runs.
expectEqual(kvn.exec("AllowPresetProcesses"), "", "allowed from this computer");
waitFor(function () { return kvn.fileExists("started-marker.py.txt"); }, "the script loaded", 30000);
waitFor(function () { var c = custom("marker"); return c && c.state === "running"; }, "the script running", 20000);
waitFor(function () { return nearHex(centre("marker").split(",").map(Number), "00C800", 40); },
        "the script's green on the input", 20000);

// A hundred Custom inputs from elsewhere: all held, none lost.
expectEqual(kvn.exec("OpenPreset", "", work + "/hundred.kavr"), "", "the hundred open");
expectEqual(show().inputs.length, 100, "a hundred inputs");
waitFor(function () { return nearHex(centre("h99").split(",").map(Number), "8B0000", 40); },
        "the held card on the last one", 20000);
expectEqual(kvn.exec("SavePreset", "", work + "/hundred-saved.kavr"), "", "saved while held");
expectTrue(!kvn.fileExists("started-hundred.py.txt"), "none of the hundred ran");

// Secrets through every place that keeps or logs them.
expectEqual(kvn.exec("OpenPreset", "", work + "/elsewhere.kavr"), "", "back to the small preset");
expectEqual(kvn.exec("AllowPresetProcesses"), "", "trusted by now: nothing to allow");
kvn.updateState(JSON.stringify({streamingDestinations: [
    {destination: "Custom RTMP Server", url: rtmp, quality: "Test", useStream1Quality: false, hwEncoder: false},
    {destination: "Custom RTMP Server", url: rtmp + "/Path-Key-55", quality: "Test", useStream1Quality: false,
     hwEncoder: false},
    {destination: "None"}, {destination: "None"}, {destination: "None"}]}));
expectEqual(kvn.exec("StreamingSetKey", "", "0,Key-Zq81"), "", "the stream key");
expectEqual(kvn.exec("StreamingSetUsername", "", "0,ann"), "", "the user name");
expectEqual(kvn.exec("StreamingSetPassword", "", "0,Pw-Stream-77"), "", "the stream password");
expectEqual(kvn.exec("AddInput", "", "Stream|rtsp://viewer:Rtsp-Pass-9@127.0.0.1:9/live"), "", "the rtsp input");
var camera = show().inputs[show().inputs.length - 1];
expectEqual(camera.title, "rtsp://127.0.0.1:9/live", "its title without the credentials");
expectEqual(kvn.exec("Cut", camera.key), "", "the rtsp input on air, in the as-run log");
expectEqual(kvn.exec("StartStreaming"), "", "streaming to nginx");
waitFor(function () {
    var sessions = JSON.parse(kvn.hook("outputs.stats"));
    var sinks = [].concat.apply([], sessions.map(function (e) { return e.sinks; }));
    return sinks.length === 2 && sinks.every(function (k) { return k.status === "Running"; }) &&
        sessions.every(function (e) { return e.frames > 25; });
}, "both streams running", 40000);
expectEqual(kvn.exec("StopStreaming"), "", "the streams stop");
expectEqual(kvn.exec("Cut", "1"), "", "back to the Custom input");
expectEqual(kvn.exec("PresetSnapshot", "", "secrets"), "", "a history version");
expectEqual(kvn.exec("SavePreset", "", work + "/secrets.kavr"), "", "the saved preset");
waitFor(function () { return kvn.hook("outputs.log").indexOf("Stream 1 finished") >= 0; }, "the stop logged", 10000);
kvn.log("outputs log: " + kvn.hook("outputs.log"));
"preset trust ok";
