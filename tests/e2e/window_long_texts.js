// The main window on a laptop's screen, maximised under a window manager,
// while the longest texts it shows stand: a take ended by a full disk
// (record_full_disk.peers.sh's small disk, where the Last Preset fails
// too), a stream refused by a closed port and their alert. The window stays
// within the screen (window_long_texts.check.sh, from the watcher's
// xwininfo geometry): the texts elide and say the whole of it in their tool
// tip and the log.
// screen: 1366x768 1
// peers: desktop
var disk = JSON.parse(kvn.readFile("test-peers.json"));
var asked = 0;
function geometry() {
    var name = "geometry-" + (++asked);
    kvn.writeFile("go-" + name + ".png", "");
    waitFor(function () { return kvn.fileExists("done-" + name + ".txt"); }, "the watcher's " + name, 20000);
    return kvn.readFile("done-" + name + ".txt");
}
function mainFrame(text) {
    var line = text.split("\n").filter(function (l) { return / Kavren( - |$)/.test(l); })[0] || "";
    var n = line.split(" ").map(Number);
    return {left: n[0], right: n[2], line: line};
}
if (!disk.mounted) {
    "SKIP no small disk can be mounted here: " + disk.reason;
} else {
    kvn.updateState('{"ui":{"basic":false}}');
    waitFor(function () { return mainFrame(geometry()).right > 1300; }, "the main window maximised");
    kvn.log("before: " + mainFrame(geometry()).line);

    kvn.updateSettings(JSON.stringify({
        display: {outputSize: "640x360", frameRate: "PAL 25p"},
        recording: {folder: "disk", filenameFormat: "{0}", recorders: [
            {format: "MP4", filename: "a take with a long name for the status line", size: "", frameRate: "",
             hwEncoder: false, audioBitrate: 192}]},
        streaming: {selectedProfile: 0, profiles: [{name: "Test", quality: {
            width: 320, height: 180, videoKbps: 300, audioKbps: 64, preset: "ultrafast", threads: 1}}]}}));
    kvn.exec("Cut", kvn.addInput("Colour", '{"colour":"#FF0000"}'));
    kvn.exec("AudioTestTone", "", "Master,Tone");  // what fills the disk within seconds
    expectEqual(kvn.exec("StartRecording"), "", "the start");
    waitFor(function () { return /^REC STOPPED: NO SPACE LEFT ON DEVICE/.test(kvn.widgetProperty("", "statusRec", "text")); },
            30000, "the full disk's end");
    // The Last Preset cannot be written there either.
    expectEqual(kvn.exec("SavePreset", "", "disk/a show saved where the disk is already full.kavr").indexOf("Unable to save "),
                0, "a save on the full disk");

    var closed = JSON.parse(kvn.readFile("closed-port.json")).port;
    var list = [{destination: "Custom RTMP Server", url: "rtmp://127.0.0.1:" + closed + "/live/with/a/long/path",
                 key: "k", quality: "Test", useStream1Quality: false, hwEncoder: false}];
    while (list.length < 5)
        list.push({destination: "None"});
    kvn.updateState(JSON.stringify({streamingDestinations: list}));
    // Its encoder held up longer than a frame, as on busy cores: the frames
    // it drops reach no one, so the status line counts none of them.
    expectEqual(kvn.hook("outputs.encodeDelay", "60"), "ok", "the encoder held up");
    expectEqual(kvn.exec("StartStreaming"), "", "the stream's start");
    waitFor(function () { return /CONNECTION REFUSED/.test(kvn.widgetProperty("", "statusStream", "text")); }, 20000,
            "the refusal on the status line");
    waitFor(function () {
        return JSON.parse(kvn.hook("outputs.stats")).some(function (s) { return s.kind === "stream" && s.dropped > 10; });
    }, 20000, "the stream's encoder dropping frames");
    waitFor(function () { return kvn.alert() !== ""; }, "the alert");
    var after = mainFrame(geometry());
    kvn.log("after: " + after.line);
    expectTrue(after.right <= 1366, "the main window within the screen: " + after.line);
    // Each long text elided where it stands, whole in its tool tip and the log.
    var elidedAny = false;
    [["statusRec", /^REC STOPPED: NO SPACE LEFT ON DEVICE; THE FILE KEEPS ITS FIRST [0-9.]+ S; FREE SOME SPACE ON THAT DISK OR CHOOSE ANOTHER FOLDER$/],
     ["statusStream", /^STREAM CONNECTION REFUSED$/],  // never on air: no time on air
     ["statusSaves", /^Not saved: Unable to save disk\/a show saved where the disk is already full\.kavr: No space left on device$/]
    ].forEach(function (c) {
        var whole = kvn.widgetProperty("", c[0], "text");
        expectTrue(c[1].test(whole), c[0] + ": " + whole);
        var r = rectOf("", c[0]);
        expectTrue(r.x + r.w <= 1366, c[0] + " within the window: " + JSON.stringify(r));
        var elided = kvn.widgetProperty("", c[0], "elided") === "true";
        var tip = kvn.tooltipAt("", r.x + r.w / 2, r.y + r.h / 2);
        kvn.log(c[0] + " " + JSON.stringify(r) + (elided ? " elided" : " whole") + ", tip: " + tip.replace(/\n/g, " | "));
        if (elided)
            expectTrue(tip.split("\n").indexOf(whole) >= 0 || tip.indexOf(whole.replace(/^Not saved: /, "")) >= 0,
                       c[0] + "'s whole text in its tool tip: " + tip);
        elidedAny = elidedAny || elided;
    });
    expectTrue(elidedAny, "the texts were too long for the line");
    var log = kvn.hook("outputs.log");
    expectTrue(/Recording error: disk\/a take with a long name for the status line\.mp4: No space left on device; the file keeps its first/.test(log),
               "the take's end in the log: " + log);
    expectTrue(log.indexOf("Stream 1 cannot connect: Connection refused") >= 0, "the refusal in the log: " + log);
    expectTrue(kvn.snapshotWindow("", "long-texts.png"), "the main window's picture");
    var rec = rectOf("", "statusRec");
    kvn.log("expect-text long-texts.png " + [rec.x, rec.y, rec.w, rec.h].join(",") + " REC STOPPED");
    kvn.hook("outputs.encodeDelay", "0");
    expectEqual(kvn.exec("StopStreaming"), "", "the stop");
    "window long texts ok";
}
