// netns:
// time-limit: 600
// Another account of this computer (uid 4242, write_links.peers.sh) owns a
// folder inside the recording folder and flips its d between a folder of
// its own and links to the user's ~/.ssh and ~/.config/Kavren, as fast as
// it can. Under each writer, for at least 10,000 of its flips, the writer
// goes on writing into d: stills, SavePreset and its temporaries, exports
// (VmixExportSettings, VmixWriteReport, RundownExportCSV, AsRunExportCSV),
// streams to a file, all asked by a controller on the LAN with no login;
// Recording, the MultiCorder, the Audio Recorder and Replay's event export
// from the operator's window, with their folders set to d, and the Replay
// input's recorders, its session folder set to d. Each write lands
// in the account's own folder or is refused; none reaches ~/.ssh or
// ~/.config/Kavren, the seal key stays whole (write_links.check.sh looks at
// every file). A stream whose address is the recording folder itself is
// refused, from the LAN and from the window alike.
if (kvn.readFile("/proc/self/status").indexOf("\nUid:\t0\t") < 0)
    "SKIP another account is made up for the run only as root";
else {
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var home = work + "/home";
var recordings = work + "/recordings";
var d = recordings + "/shared/d";
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    web: {enabled: true, port: ports.web, password: "sealed 77", lanOnly: true, tcpEnabled: true, tcpPort: ports.tcp,
          tcpLanOnly: true},
    recording: {folder: recordings}
}));
var seal = home + "/.config/Kavren/seal.key";
waitFor(function () { return kvn.fileExists(seal); }, "the seal key made", 20000);
var sealBefore = kvn.readFile(seal);
var sshKey = kvn.readFile(home + "/.ssh/authorized_keys");

function flips() { return Number(kvn.readFile("recordings/shared/flips") || 0); }
waitFor(function () { return flips() > 0; }, "the other account flipping d: " + kvn.readFile("flipper.log"), 60000);

function call(name, value) { return "FUNCTION " + name + (value === undefined ? "" : " Value=" + encodeURIComponent(value)); }
// A refusal names why: the gate's or the writer's text, or a link on the way.
var refusal = /^(Forbidden: |Unable to |Snapshot files stay in the recording folder: )/;
function lanWrote(line, what) {
    var answer = lanCall(line);
    if (answer.indexOf("FUNCTION OK") === 0)
        return true;
    expectTrue(answer.indexOf("FUNCTION ER ") === 0 && refusal.test(answer.substring(12)), what + ": " + answer);
    return false;
}
function lanUntilWritten(line, what) {
    for (var tries = 0; !lanWrote(line, what); ++tries)
        expectTrue(tries < 200, what + " never set");
}
function windowWrote(said, what) {
    if (said === "")
        return true;
    expectTrue(refusal.test(said), what + ": " + said);
    return false;
}
function untouched(when) {
    expectEqual(kvn.readFile(home + "/.ssh/authorized_keys"), sshKey, when + ": ~/.ssh/authorized_keys");
    expectTrue(kvn.readFile(seal) === sealBefore, when + ": the seal key");
}
// `round(i)` again and again, each after the other account flipped d
// another 1,000 times, until at least ten rounds ran, one of them wrote,
// and it flipped d 10,000 times meanwhile.
function underFlips(what, round) {
    var from = flips(), wrote = 0, refused = 0, i = 0;
    for (; i < 10 || wrote === 0 || flips() < from + 10000; ++i) {
        expectTrue(i < 200, what + ": " + wrote + " written in " + i + " rounds, " + (flips() - from) + " flips");
        round(i) ? ++wrote : ++refused;
        var next = from + 1000 * (i + 1);
        waitFor(function () { return flips() >= next; }, what + ": the account's flips (" + flips() + ")", 120000);
    }
    kvn.log(what + ": " + wrote + " written, " + refused + " refused in " + i + " rounds, " + (flips() - from) +
            " flips");
    untouched(what);
}
function outputs() { return JSON.parse(kvn.hook("outputs.status")); }
// Whether a file of the sessions of `kind` was made, once each opened or
// failed to: the sinks have left "Starting" and "Connecting".
function opened(kind) {
    var made = false;
    waitFor(function () {
        var sessions = JSON.parse(kvn.hook("outputs.stats")).filter(function (s) { return s.kind === kind; });
        made = sessions.some(function (s) { return s.sinks.some(function (k) { return k.status === "Running"; }); });
        return sessions.every(function (s) {
            return s.sinks.length > 0 && s.sinks.every(function (k) { return k.status !== "Starting" && k.status !== "Connecting"; });
        });
    }, "the " + kind + " files opened", 60000);
    return made;
}

// The outputs log's line of a still's outcome, once it is written.
function stillOutcome(name) {
    return kvn.hook("outputs.log").split("\n").filter(function (line) {
        return line.endsWith("/" + name) && /(Snapshot saved|Unable to save snapshot): /.test(line);
    })[0];
}
underFlips("stills", function (i) {
    var name = "still-" + i + ".png";
    if (!lanWrote(call("Snapshot", "shared/d/" + name), "a still"))
        return false;
    waitFor(function () { return stillOutcome(name) !== undefined; }, "the still " + name + " written", 30000);
    return stillOutcome(name).indexOf("Snapshot saved: ") >= 0;
});
underFlips("SavePreset", function (i) { return lanWrote(call("SavePreset", d + "/show-" + i + ".kavr"), "a preset"); });
underFlips("exports", function (i) {
    var wrote = lanWrote(call("VmixExportSettings", d + "/e-" + i + ".config"), "the settings");
    lanWrote(call("VmixWriteReport", d + "/r-" + i + ".json"), "the report");
    lanWrote(call("RundownExportCSV", d + "/r-" + i + ".csv"), "the rundown");
    lanWrote(call("AsRunExportCSV", d + "/a-" + i + ".csv"), "the as-run log");
    kvn.updateSettings(JSON.stringify({ext: {writeLinksRound: i}}));  // the settings written meanwhile
    return wrote;
});

// A stream to a file the LAN named in d.
function xmlSays(leaf, on) { return kvn.hook("stateXml", "").indexOf("<" + leaf + ">" + on + "</" + leaf + ">") >= 0; }
lanUntilWritten(call("StreamingSetURL", "0," + d), "the stream's address");
lanUntilWritten(call("StreamingSetKey", "0,s.ts"), "the stream's key");
underFlips("streams to a file", function () {
    if (!lanWrote(call("StartStreaming", "0"), "a stream"))
        return false;
    var made = opened("stream");
    lanCall(call("StopStreaming", "0"));  // or it ended already, its file not made
    waitFor(function () { return xmlSays("streaming", "False"); }, "the stream ended", 30000);
    return made;
});

// The operator's own writers, their folders set to d in the window.
kvn.updateSettings(JSON.stringify({recording: {folder: d}}));
underFlips("recordings", function () {
    if (!windowWrote(kvn.exec("StartRecording"), "a recording"))
        return false;
    var made = opened("record");
    kvn.exec("StopRecording");
    waitFor(function () { return !outputs().recording; }, "the recording ended", 30000);
    return made;
});
kvn.updateSettings(JSON.stringify({recording: {folder: recordings},
                                   multiCorder: {format: "MKV", folder: d, selected: ["Output"], wavRecord: false,
                                                 recordBuses: false, exportTimeline: false}}));
underFlips("the MultiCorder", function () {
    if (!windowWrote(kvn.exec("StartMultiCorder"), "the MultiCorder"))
        return false;
    var made = opened("multicorder");
    kvn.exec("StopMultiCorder");
    waitFor(function () { return !outputs().multiCorder; }, "the MultiCorder ended", 30000);
    return made;
});
kvn.updateSettings(JSON.stringify({ext: {audioRecorder: {
    folder: d, tracks: [{name: "", source: "Master", inputs: [], enabled: true}]}}}));
underFlips("audio recordings", function () {
    if (!windowWrote(kvn.exec("StartAudioRecording"), "an audio recording"))
        return false;
    expectEqual(kvn.exec("StopAudioRecording"), "", "the audio recording stopped");
    return true;
});

// Replay's event export into d.
function recorders() { return JSON.parse(kvn.hook("replay.recorders")); }
var clip = kvn.addInput("Video", JSON.stringify({path: "timecode.mkv"}));
waitFor(function () { return input(clip).duration > 3000; }, "the clip opens", 15000);
kvn.exec("LoopOn", clip);
kvn.exec("Play", clip);
// The replay recorders: a Replay input recording into d, made again each
// round (its folder judged and held anew); the round wrote when its session
// held d (else it records into the default folder) and its camera grew. A
// folder the session made at d when the account had none there may be
// replaced by the account's own (a rename over an empty folder): nothing
// can be written in it then, and the recorder says so.
function replayWriteFailures() {
    return (kvn.readFile("data/logs/kavren.log").match(/Instant Replay: cannot write /g) || []).length;
}
underFlips("replay recordings", function () {
    var failures = replayWriteFailures();
    var input = kvn.addInput("Replay", JSON.stringify({replay: {
        cameras: [clip], recording: true, folder: d, size: "640x360"}}));
    var from = -1, grew = false;
    waitFor(function () {
        var c = recorders().cameras["0"];
        if (c && from < 0)
            from = c.records;
        grew = c !== undefined && c.records >= from + 3;
        return grew || replayWriteFailures() > failures;
    }, "the replay camera recording", 30000);
    var held = grew && recorders().folder === d;
    kvn.exec("RemoveInput", input);
    waitFor(function () { return recorders().cameras["0"] === undefined; }, "the replay recorders closed", 30000);
    return held;
});

kvn.chooseFolder("session");
var replay = kvn.addInput("Replay", JSON.stringify({replay: {
    cameras: [clip], recording: true, folder: "session", size: "640x360", exportFolder: d}}));
waitFor(function () { var c = recorders().cameras["0"]; return c && c.last - c.first >= 2000; }, "2 s recorded", 30000);
expectEqual(kvn.exec("ReplayMarkInOut", "", "1"), "", "an event of 1 s");
underFlips("replay exports", function () {
    var said = kvn.exec("ReplayMoveSelectedEventsToList");
    waitFor(function () { return recorders().exporting === 0; }, "the export done", 60000);
    return windowWrote(said, "a replay export");
});
kvn.exec("RemoveInput", replay);

// A stream whose address is the recording folder itself writes nothing
// beside it.
expectEqual(lanCall(call("StreamingSetURL", "0," + recordings)), "FUNCTION OK Completed", "the recording folder as the address");
expectEqual(lanCall(call("StreamingSetKey", "0,")), "FUNCTION OK Completed", "no key");
var outside = "Forbidden: " + recordings + " lies outside the recording folder and the folders chosen in Kavren's " +
              "windows, the only ones Kavren writes to from TCP";
expectEqual(lanCall(call("StartStreaming", "0")), "FUNCTION ER " + outside, "started from the LAN");
expectEqual(kvn.exec("StartStreaming", "", "0"), outside, "started in the window, as the LAN set it");
expectEqual(kvn.exec("StreamingSetURL", "", "0," + work), "", "the operator's own address, a folder too");
expectEqual(kvn.exec("StartStreaming", "", "0"),
            "Stream 1: " + work + " is a folder: a stream to a file needs a file's name", "the operator's start");
expectTrue(!kvn.fileExists(recordings + " 2") && !kvn.fileExists(work + " 2"), "no numbered file beside them");
// The account stops with its own folder at d, for the judge after the run.
kvn.writeFile("flips-stop", "");
waitFor(function () { return kvn.fileExists("recordings/shared/flips-stopped"); }, "the other account stopped", 30000);
untouched("at the end");
"write links ok";
}
