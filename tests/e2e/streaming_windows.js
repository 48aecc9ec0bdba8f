// peers: rtmp
// The Streaming Settings window as an operator uses it: "YouTube" fills its
// server and focuses the key; Stream 1 set to the RTMP peer and started
// from its row goes on air; Streaming Status shows it with the key masked
// and "View Log Files" saves that; profiles are added and deleted, and
// "Save and Close" writes the profile and the show's destinations.
// streaming_windows.check.sh judges the peer's recording (ffprobe),
// settings.json (jq) and the saved log.
function waitFor(test, ms, what) {
    for (var waited = 0; waited < ms; waited += 100) {
        if (test())
            return;
        kvn.sleep(100);
    }
    throw new Error("timed out: " + what + "; log: " + kvn.hook("outputs.log") + "; stats: " + kvn.hook("outputs.stats"));
}
var W = "Streaming Settings";
function prop(name, property) { return kvn.widgetProperty(W, name, property); }

var KEY = "kvnsecret42";
var rtmp = JSON.parse(kvn.readFile("peers.json")).rtmp.url;
var work = kvn.readFile("work-folder.txt");
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "1280x720", frameRate: "PAL 25p"},
    recording: {folder: work + "/rec"},
    streaming: {selectedProfile: 7, profiles: [{name: "Main", quality: {preset: "ultrafast", threads: 2,
                                                                        keyframe: "1 seconds"}}]}
}));
// The show's streams replace the selected profile's when the window opens.
kvn.updateState(JSON.stringify({streamingDestinations: [{destination: "Custom RTMP Server", key: "oldkey",
                                                         useStream1Quality: false, hwEncoder: false}]}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");

expectEqual(kvn.clickTip("", "Configure Streaming settings"), true, "the bottom bar's gear");
waitFor(function () { return kvn.windows().split("|").indexOf(W) >= 0; }, 3000, "the window");
expectEqual(prop("streamRow1", "styleSheet").indexOf("#1F3A24") >= 0, true, "Stream 1 is the one shown");

// --- YouTube: the preset server, the focus in the key field ---
expectEqual(kvn.click(W, "YouTube"), true, "the YouTube button");
expectEqual(prop("streamServer", "text"), "rtmp://a.rtmp.youtube.com/live2", "the preset server");
expectEqual(kvn.focusClass(W), "QLineEdit:streamKey", "the key field has the focus");
expectEqual(kvn.widgetTexts(W).indexOf("Stream key: YouTube Studio") >= 0, true, "the key hint");

// --- The peer as the server, a key with blanks around it ---
expectEqual(kvn.typeInto(W, "rtmp://a.rtmp.youtube.com/live2", rtmp, "tab"), true, "the server typed");
expectEqual(kvn.typeInto(W, "oldkey", "  " + KEY + " ", "tab"), true, "the key typed over the show's");
expectEqual(prop("streamStatus1", "text").indexOf("Off \u00B7 16:9 1280\u00D7720, 2.5 Mbit/s") >= 0, true,
            "the row before the start: " + prop("streamStatus1", "text"));
expectEqual(kvn.clickButton(W, "Start"), true, "Stream 1's Start");
var started = Date.now();
waitFor(function () { return /On air 00:00:0\d<\/span> .*Mbit\/s/.test(prop("streamStatus1", "text")); }, 3000,
        "on air within 3 s: " + prop("streamStatus1", "text"));
kvn.log("on air after " + (Date.now() - started) + " ms");
expectEqual(JSON.parse(kvn.state()).streamingDestinations[0].key, KEY, "the key stored trimmed");
// Counted from the connection, once a second.
waitFor(function () { return /On air 00:00:0[2-9]<\/span> <span style='color:#8A939C'>\d+\.\d Mbit\/s/.test(prop("streamStatus1", "text")); },
        8000, "the time on air moving");

// --- Streaming Status and its log file ---
expectEqual(kvn.clickButton(W, "View Status"), true, "View Status");
waitFor(function () { return kvn.windows().split("|").indexOf("Streaming Status") >= 0; }, 3000, "the status window");
waitFor(function () {
    return kvn.widgetProperty("Streaming Status", "streamingStatusText", "plainText")
        .indexOf("Stream 1: Running YouTube Live " + rtmp + "/**** (") >= 0;
}, 5000, "the running line: " + kvn.widgetProperty("Streaming Status", "streamingStatusText", "plainText"));
expectEqual(kvn.widgetProperty("Streaming Status", "streamingStatusText", "plainText").indexOf(KEY), -1,
            "the key in the status text");
kvn.captureUrls();
expectEqual(kvn.clickButton("Streaming Status", "View Log Files"), true, "View Log Files");
expectEqual(kvn.openedUrls().indexOf("file://" + work + "/rec") >= 0, true, "the folder opened: " + kvn.openedUrls());
kvn.sleep(4000);
expectEqual(kvn.clickButton(W, "Stop"), true, "Stream 1's Stop");
waitFor(function () { return kvn.hook("outputs.log").indexOf("Stream 1 finished") >= 0; }, 10000, "the stream ends");

// --- Profiles: a second one added and deleted leaves one ---
whenWindow("Profile", 'kvn.typeInto("Profile", "", "Second", "return")');
expectEqual(kvn.clickButton(W, "Add"), true, "Add");
expectEqual(prop("streamProfile", "currentText"), "Second", "the new profile shown");
kvn.answerModal("&Yes", 600);
expectEqual(kvn.clickButton(W, "Delete"), true, "Delete");
expectEqual(prop("streamProfile", "currentText"), "Main", "the profile before it");
expectEqual(prop("streamProfile", "count"), "1", "one profile left");
whenWindow("Kavren", 'kvn.clickButton("Kavren", "OK")');
expectEqual(kvn.clickButton(W, "Delete"), true, "Delete of the last profile");

// --- Stream 2 to Twitch, then Save and Close ---
var row2 = kvn.widgetRects(W, "streamRow2").split(",").map(Number);
kvn.mouse(W, row2[0] + 20, row2[1] + 8, "click");
expectEqual(prop("streamRow2", "styleSheet").indexOf("#1F3A24") >= 0, true, "Stream 2 in the editor");
expectEqual(kvn.click(W, "Twitch"), true, "the Twitch button");
expectEqual(prop("streamStatus2", "text").indexOf("Off") >= 0, true, "Twitch is ready by its preset server");
kvn.snapshotWindow(W, "settings.png");
expectEqual(kvn.clickButton(W, "Save and Close"), true, "Save and Close");
waitFor(function () { return kvn.windows().split("|").indexOf(W) < 0; }, 3000, "the window closed");
var show = JSON.parse(kvn.state());
expectEqual(show.streamingProfile, "Main", "the show's profile");
expectEqual(show.streamingDestinations[0].url, rtmp, "the show's Stream 1 server");
waitFor(function () { return kvn.readFile("data/settings.json").indexOf("Twitch") >= 0; }, 5000, "settings.json saved");
"streaming_windows ok";
