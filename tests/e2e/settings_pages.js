// peers: browser
// The Settings window's Audio, Audio Outputs, Options, Performance,
// Decoders, Recording, Web Controller and Tally Lights pages driven like an
// operator. For each page of the table its controls are set through the
// harness, then Cancel (settings.json copied before and after, compared
// with cmp by settings_pages.check.sh), then set again and OK (the copy
// judged by jq). "Show Advanced Settings" shows the advanced rows at once.
// The Recording page's folder and pattern then name a 1 s recording (its
// name and ffprobe judged by the check); the Web Controller page serves on
// the browser peer's port with a password and the exception "Tally" (open
// beyond the LAN, as this machine's address may be in no private range), whose
// page chromium loads at the address the Tally Lights page shows
// (tests/browser/settings_pages.js); the address buttons' URLs are captured.
var W = "Settings";
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectEqual(port > 0, true, "a port for the web server from the browser peer");

function settingsOpen() { return kvn.windows().split("|").indexOf(W) >= 0; }
function closeSettings(button) {
    expectEqual(kvn.clickButton(W, button), true, button);
    waitFor(function () { return !settingsOpen(); }, 3000, "the window to close by " + button);
}
function copySettings(name) { expectEqual(kvn.hook("settings.copyFile", name), "ok", "a copy as " + name); }
function on(hook, arg, what) { expectEqual(kvn.hook(hook, W + "|" + arg), "ok", what || hook + " " + arg); }
function shows(name) { return kvn.hook("settings.visible", W + "|" + name); }
function showAdvanced() {
    kvn.answerModal("Yes", 300);
    expectEqual(kvn.click(W, "Show Advanced Settings"), true, "Show Advanced Settings");
    waitFor(function () { return kvn.widgetProperty(W, "showAdvanced", "checked") === "true"; }, 3000,
            "the advanced switch");
}

// Each control set as the operator would: [hook, argument, answer].
function pick(name, item) { return ["settings.pick", name + "|" + item, "ok"]; }
function toggle(name) { return ["settings.clickNamed", name, "ok"]; }
function value(name, number, shown) { return ["settings.setValue", name + "|" + number, shown]; }
function type(name, text) { return ["settings.type", name + "|" + text, "ok"]; }
function check(list, item) { return ["settings.checkItem", list + "|" + item + "|1", "ok"]; }

var pages = [
    {id: "audio", advanced: "audio.advanced",
     set: [value("audio.defaultDelay", 120, "120"), toggle("audio.autoMix"), toggle("audio.ftbIncludesAudio"),
           pick("audio.bitRate", "32 Bit Float")],
     jq: [".audio.defaultDelay == 120", ".audio.autoMix == false", ".audio.ftbIncludesAudio == false",
          ".audio.bitRate == \"32 Bit Float\"", ".showAdvanced == true"]},
    {id: "audioOutputs",
     set: [pick("busA.device", "Enabled"), pick("master.channels", "3 + 4"), pick("audioOutputs.defaultBus", "C"),
           toggle("audioOutputs.showAllBusButtons")],
     jq: [".audioOutputs.buses.A.device == \"Enabled\"", ".audioOutputs.master.channels == \"3 + 4\"",
          ".audioOutputs.defaultBus == \"C\"", ".audioOutputs.showAllBusButtons == true"]},
    {id: "options", note: "languageNote",
     set: [pick("options.language", "Русский"), value("options.ftbDuration", 1500, "1500"),
           value("options.netMonitorMinutes", 999, "240"), toggle("options.confirmExit"),
           toggle("transitionDisplay.productionClocks"), pick("transitionDisplay.position", "Bottom Left")],
     jq: [".options.language == \"Русский\"", ".options.ftbDuration == 1500", ".options.netMonitorMinutes == 240",
          ".options.confirmExit == false", ".options.transitionDisplay.productionClocks == true",
          ".options.transitionDisplay.position == \"Bottom Left\""]},
    {id: "performance", advanced: "performance.advanced",
     set: [value("performance.clockAdjustment", -250, "-250"), pick("performance.previewSkip", "5"),
           pick("performance.outputFormat", "YUY2"), toggle("performance.gpuAlerts"),
           pick("performance.displayMethod", "Smooth")],
     jq: [".performance.clockAdjustment == -250", ".performance.previewSkip == 5",
          ".performance.outputFormat == \"YUY2\"", ".performance.gpuAlerts == true",
          ".performance.displayMethod == \"Smooth\""]},
    {id: "decoders",
     set: [pick("decoders.deintVideo", "Blend"), pick("decoders.deintCamera", "Discard")],
     jq: [".decoders.deintVideo == \"Blend\"", ".decoders.deintCamera == \"Discard\""]},
    {id: "recording",
     set: [type("recording.folder", "recs/new"), type("recording.filenameFormat", "{0} take {1:yyyy}"),
           value("recording.memoryBuffer", 30, "30"), toggle("recording.autoSetup")],
     jq: [".recording.folder == \"recs/new\"", ".recording.filenameFormat == \"{0} take {1:yyyy}\"",
          ".recording.memoryBuffer == 30", ".recording.autoSetup == true"]},
];

kvn.captureUrls();
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "NTSC 29.97p"}}));
kvn.sleep(200);

pages.forEach(function (p) {
    function setAll() {
        kvn.openSettings(p.id);
        if (p.advanced) {
            if (!JSON.parse(kvn.settings()).showAdvanced) {
                expectEqual(shows(p.advanced), "hidden", p.id + ": the advanced rows before the switch");
                showAdvanced();
            }
            expectEqual(shows(p.advanced), "shown", p.id + ": the advanced rows");
        }
        p.set.forEach(function (s) {
            expectEqual(kvn.hook(s[0], W + "|" + s[1]), s[2], p.id + ": " + s[0] + " " + s[1]);
        });
        if (p.note)
            expectEqual(shows(p.note), "shown", p.id + ": the note " + p.note);
    }
    copySettings("before-" + p.id + ".json");
    setAll();
    closeSettings("Cancel");
    copySettings("cancel-" + p.id + ".json");
    setAll();
    if (p.id === "recording")
        kvn.log("example: " + kvn.widgetProperty(W, "fileNameExample", "text"));
    closeSettings("OK");
    copySettings("ok-" + p.id + ".json");
    p.jq.forEach(function (filter) { kvn.log("expect-jq ok-" + p.id + ".json " + filter); });
});

// --- A 1 s recording into the folder the page named (it did not exist) ---
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "the cut to red");
expectEqual(kvn.exec("StartRecording"), "", "the start");
kvn.sleep(1000);
expectEqual(kvn.exec("StopRecording"), "", "the stop");
waitFor(function () { return / finished: /.test(kvn.hook("outputs.log")); }, 15000, "the finished report");

// --- Tally Lights: Reset to Legacy Mode, Cancel, then again and OK ---
copySettings("before-tally.json");
kvn.openSettings("tally");
on("settings.clickNamed", "tallyLegacy");
closeSettings("Cancel");
copySettings("cancel-tally.json");
kvn.openSettings("tally");
on("settings.clickNamed", "tallyLegacy");
closeSettings("OK");
copySettings("ok-tally.json");
kvn.log("expect-jq ok-tally.json .tally.arduino == [range(1; 11) | {tally: ., preview: 0, active: (. + 1)}]");

// --- Web Controller: the server on the peer's port, a password, "Tally" without login ---
kvn.openSettings("web");
expectEqual(kvn.hook("settings.setValue", W + "|web.port|" + port), String(port), "the port");
on("settings.clickNamed", "web.enabled");
on("settings.clickNamed", "web.allowLocal");
// This machine's address need not be in a private range (the test machine's is not).
on("settings.clickNamed", "web.lanOnly");
on("settings.type", "web.password|e2e-Pass-9");
on("settings.checkItem", "web.allowWithoutLogin|Tally|1");
on("settings.clickNamed", "webAddress");
kvn.openSettings("tally");
on("settings.clickNamed", "tallyOpen");
expectEqual(kvn.openedUrls(), "http://127.0.0.1:" + port + "/\nhttp://127.0.0.1:" + port + "/tally",
            "the URLs of the address button and the tally Open");
var tallyAddress = kvn.widgetProperty(W, "tallyAddress", "text");
expectEqual(new RegExp("^http://[0-9.]+:" + port + "/tally$").test(tallyAddress), true,
            "the tally address " + tallyAddress);
closeSettings("OK");
copySettings("ok-web.json");
kvn.log("expect-jq ok-web.json .web.enabled and .web.port == " + port + " and .web.allowLocal == false" +
        " and .web.lanOnly == false");
kvn.log("expect-jq ok-web.json .web.allowWithoutLogin == [\"Tally\"] and (.web.password | startswith(\"kvnseal1:\"))");

waitFor(function () { return kvn.fileExists("browser/result.json"); }, 90000, "the browser scenario");
var result = JSON.parse(kvn.readFile("browser/result.json"));
expectEqual(result.ok, true, "the browser scenario: " + result.error + "\n" + result.log.join("\n"));
expectEqual(result.figures.loaded.indexOf(tallyAddress) >= 0, true,
            "chromium loaded the shown address " + tallyAddress + ": " + JSON.stringify(result.figures.loaded));
"settings pages ok";
