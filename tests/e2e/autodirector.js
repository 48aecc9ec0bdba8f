// The Auto Director on the real engine: two WAV microphones (A speaks at
// 0-1.5 s, B at 2.5-4 s) and red, green and blue Colour inputs for camera
// A, camera B and the wide shot. After "AutoDirectorOn" the Output is red,
// then green, then blue after the silence (saved PNGs, judged by their
// pixels); the status document has exactly its keys; the AUTO badge shows
// on the Output monitor and not on the Preview (window snapshot pixels,
// judged by autodirector.check.sh, and tesseract). Its window is single,
// its level bars move while it is off (two grabs that autodirector.check.sh
// compares) and "click:ad.toggle" turns it on. A saved preset keeps its
// document and Audio Ducking's; reopened, both run as before.
function status() { return JSON.parse(kvn.route("automation", "/automation/status")).autoDirector; }
function ducking() { return JSON.parse(kvn.route("automation", "/automation/status")).ducking; }
function windowsTitled(title) { return kvn.windows().split("|").filter(function (t) { return t === title; }).length; }
function config(rows, active) {
    return {active: active, rows: rows, minShot: 0.5, speechMs: 200, releaseMs: 300, hysteresis: 6, wide: blue,
            wideOnMultiple: true, wideAfterSilence: 1.5, mode: "Cut", duration: 500, holdTransition: true,
            manualOverride: true};
}

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var work = kvn.readFile("work-folder.txt");
var micA = kvn.addInput("AudioFile", JSON.stringify({path: work + "/mic-a.wav"}));
var micB = kvn.addInput("AudioFile", JSON.stringify({path: work + "/mic-b.wav"}));
kvn.patchInput(micA, JSON.stringify({title: "Mic A", audio: {autoMix: false}}));
kvn.patchInput(micB, JSON.stringify({title: "Mic B", audio: {autoMix: false}}));
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
var grey = kvn.addInput("Colour", '{"colour":"#404040"}');
var probe = kvn.addInput("AudioFile", JSON.stringify({path: work + "/mic-a.wav"}));
kvn.patchInput(probe, JSON.stringify({title: "Probe", audio: {autoMix: false}}));
waitFor(function () { return [micA, micB, probe].every(function (k) { return input(k).duration > 1000; }); },
        "the mics' reports");
expectEqual(kvn.exec("Cut", red), "", "camera A on the programme");
expectEqual(kvn.exec("PreviewInput", grey), "", "a grey Preview");

var rows = [{mic: micA, camera: red, threshold: -30, priority: 0, enabled: true},
            {mic: micB, camera: green, threshold: -30, priority: 0, enabled: true}];

// --- The window: one of it; while off its level bars follow the probe mic ---
kvn.updateState(JSON.stringify({ext: {autodirector: config([{mic: probe, camera: red, threshold: -30}], false)}}));
waitFor(function () { return status().rows.length === 1; }, "the probe's row read from the show");
kvn.openDialog("autoDirector");
waitFor(function () { return windowsTitled("Auto Director") === 1; }, "the Auto Director window: " + kvn.windows());
kvn.openDialog("autoDirector");
kvn.sleep(200);
expectEqual(windowsTitled("Auto Director"), 1, "one Auto Director window after a second open");
var barsRect = rectOf("Auto Director", "adRows");
// The rows' pixels as the window paints them: each grab is taken once the
// window has redrawn the rows with the new level (it refreshes on a timer).
function rowsLook() {
    var points = [];
    for (var y = barsRect.y + 1; y < barsRect.y + barsRect.h; y += 3)
        for (var x = barsRect.x + 1; x < barsRect.x + barsRect.w; x += 3)
            points.push(x + "," + y);
    return kvn.windowPixels("Auto Director", points.join(";"));
}
var idleLook = rowsLook();
kvn.exec("Play", probe);
waitFor(function () { return status().rows[0].level > -20; }, "the probe's level while off");
waitFor(function () { return rowsLook() !== idleLook; }, "the loud probe's row drawn", 20000);
var loudLook = rowsLook();
expectTrue(kvn.snapshotWindow("Auto Director", "bars-loud.png"), "the grab with the probe loud");
waitFor(function () { return status().rows[0].level < -100; }, "the probe's silence", 6000);
waitFor(function () { return rowsLook() !== loudLook; }, "the quiet probe's row drawn", 20000);
expectTrue(kvn.snapshotWindow("Auto Director", "bars-quiet.png"), "the grab with the probe quiet");
kvn.log("bars-grabs bars-loud.png bars-quiet.png " + [barsRect.x, barsRect.y, barsRect.w, barsRect.h].join(","));
expectEqual(status().active, false, "still off");
expectEqual(show().active, red, "nothing switched while off");
kvn.exec("Pause", probe);
expectEqual(kvn.exec("RemoveInput", probe), "", "the probe removed");

kvn.updateState(JSON.stringify({ext: {autodirector: config(rows, false)}}));
waitFor(function () { return status().rows.length === 2; }, "the rows read from the show");
expectEqual(kvn.exec("AutoDirectorOn"), "", "AutoDirectorOn");
kvn.exec("Play", micA);
kvn.exec("Play", micB);

waitFor(function () { return status().reason === "Speaker: 1 Mic A"; }, "mic A speaking");
expectOutput("camera A while A speaks", [[960, 540, "#FF0000"]]);
expectOutput("camera B while B speaks", [[960, 540, "#00FF00"]]);
expectOutput("the wide shot after the silence", [[960, 540, "#0000FF"]]);
expectEqual(status().reason, "Nobody talking", "the reason of the wide shot");

var keys = Object.keys(status()).sort();
expectEqual(keys, ["active", "mode", "program", "programTitle", "reason", "rows", "status", "switches", "target", "wide"],
            "the status document's keys");
expectEqual(Object.keys(status().rows[0]).sort(),
            ["camera", "cameraTitle", "enabled", "level", "mic", "micTitle", "onAir", "priority", "speaking", "threshold"],
            "a row's keys");
expectTrue(status().switches >= 2, "switches counted: " + status().switches);

var views = rects(kvn.widgetRects("", "kvn::MonitorView")).filter(function (r) { return r.w > 300; });
expectEqual(views.length, 2, "two monitors");
views.sort(function (a, b) { return a.x - b.x; });
// The badge's green (as the check counts it) in the Output view's top left corner.
function badgeGreens(view) {
    var points = [];
    for (var y = view.y; y < view.y + 40; ++y)
        for (var x = view.x; x < view.x + 90; ++x)
            points.push(x + "," + y);
    return kvn.windowPixels("", points.join(";")).split(";").filter(function (p) {
        var c = p.split(",").map(Number);
        return c[1] >= 80 && c[1] > c[0] + 50 && c[1] >= c[2];
    }).length;
}
// The Output monitor shows the wide shot (blue) with the badge over it: the
// badge's dark green counted only once the earlier green camera has left.
function viewShowsBlue(view) {
    var c = kvn.windowPixels("", (view.x + view.w / 2 | 0) + "," + (view.y + view.h / 2 | 0)).split(",").map(Number);
    return c[2] >= 200 && c[0] < 60 && c[1] < 60;
}
waitFor(function () { return viewShowsBlue(views[1]) && badgeGreens(views[1]) >= 100; }, "the AUTO badge drawn over the wide shot", 20000);
expectTrue(kvn.snapshotWindow("", "badge.png"), "the snapshot with the badge");
kvn.log("badge-views badge.png " + [views[0].x, views[0].y, views[0].w, views[0].h].join(",") + " " +
        [views[1].x, views[1].y, views[1].w, views[1].h].join(","));
// The badge's text: the Output's picture area (letterboxed to 16:9), its top left corner
// (the badge sits 8 px in).
var out = views[1];
var pw = Math.min(out.w, Math.round(out.h * 16 / 9)), ph = Math.min(out.h, Math.round(out.w * 9 / 16));
var px = out.x + Math.floor((out.w - pw) / 2), py = out.y + Math.floor((out.h - ph) / 2);
// The grab holds the badge and little of the picture round it: tesseract's
// threshold reads white on the badge's green, not across a coloured field.
kvn.log("expect-text badge.png " + [px + 6, py + 6, 60, 24].join(",") + " AUTO");
expectEqual(kvn.exec("AutoDirectorOff"), "", "AutoDirectorOff");
expectEqual(status().status, "Off", "off");
kvn.openDialog("click:ad.toggle");
expectEqual(status().active, true, "the window's switch turned it on");
expectEqual(kvn.exec("AutoDirectorOff"), "", "AutoDirectorOff again");

// --- A saved preset keeps both documents; reopened, both run as before ---
kvn.updateState(JSON.stringify({ext: {autodirector: config(rows, true), ducking: {active: true, rules: [{
    id: "r1", name: "A over B", triggers: [micA], targets: [micB], threshold: -30, depth: -15, attack: 50,
    hold: 200, release: 300, enabled: true}]}}}));
waitFor(function () { return status().active && ducking().active; }, "both on from the show");
expectEqual(kvn.exec("SavePreset", "", "both.kavr"), "", "SavePreset");
kvn.log("expect-jq both.kavr .state.ext.autodirector.active==true and (.state.ext.autodirector.rows|length)==2 " +
        "and .state.ext.ducking.active==true and (.state.ext.ducking.rules|map(.id))==[\"r1\"]");
kvn.updateState(JSON.stringify({ext: {autodirector: null, ducking: null}}));
waitFor(function () { return !status().active && status().rows.length === 0 && ducking().rules.length === 0; },
        "both back to their defaults");
expectEqual(kvn.exec("OpenPreset", "", "both.kavr"), "", "OpenPreset");
waitFor(function () { return status().active && status().rows.length === 2; }, "the Auto Director reloaded");
expectEqual(ducking().active, true, "ducking reloaded on");
expectEqual(ducking().rules.map(function (r) { return r.id; }), ["r1"], "the rule reloaded");
waitFor(function () { return input(micA).duration > 1000; }, "mic A's report after the reopen");
expectEqual(kvn.exec("Cut", green), "", "camera B on the programme");
kvn.exec("Play", micA);
expectOutput("camera A again while A speaks", [[960, 540, "#FF0000"]]);
waitFor(function () { return ducking().gains[micB] !== undefined && Math.abs(20 * Math.log10(ducking().gains[micB]) + 15) < 0.1; },
        "mic B ducked by 15 dB while A speaks: " + JSON.stringify(ducking().gains));
expectEqual(kvn.exec("AutoDirectorOff"), "", "AutoDirectorOff at the end");
"ok";
