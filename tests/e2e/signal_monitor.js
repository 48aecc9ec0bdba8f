// Signal Monitor over loopback HTTP (curl, signal_monitor.peers.sh): a black
// Colour input on the programme becomes one problem ("Program black") after
// its 3 s, with the red banner on the Output monitor only and the built-in
// alarm written (the check judges the snapshot, the WAV with ffprobe and its
// SHA-256, and the status document with jq); bars on the programme clear
// it; a "Cut" action to a standby input cuts (<active> in /api) and is
// logged; the route refuses other functions, unknown paths and a broken
// macros import.
// Failure texts are built when waitFor is called, so they name the wait only.
function status() { return JSON.parse(kvn.route("automation", "/automation/status")).watchdog; }
function log() { return kvn.route("automation", "/automation/log"); }

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port}}));
var requests = 0;
// One request by curl: {status, type, body, n}; the body also stays in WORK/body-<n>.json.
function request(method, path) {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-" + method + "-" + path.replace(/\//g, "_").replace("?", "Q") + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, 30000, "curl's answer " + n);
    var text = kvn.readFile("resp-" + n + ".txt");
    expectTrue(text.indexOf("curl failed") !== 0, "curl for " + path + ": " + text);
    var lines = text.split("\n");
    return {status: Number(lines[0]), type: lines[1], body: lines.slice(2).join("\n"), n: n};
}
function activeNumber() {
    var found = /<active>(\d+)<\/active>/.exec(request("GET", "api").body);
    return found ? Number(found[1]) : 0;
}

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var black = kvn.addInput("Colour", '{"colour":"#000000"}');
var bars = kvn.addInput("Colour", '{"colour":"#FFFFFF"}');
var standby = kvn.addInput("Colour", '{"colour":"#0000FF"}');
// The black check sounds the alarm; the others keep their defaults, but for
// the silence and frame-rate checks, off: this show has no sound, and a busy
// machine's frame clock may run below their threshold for their 5-10 s.
var quiet = [{id: "silence", enabled: false}, {id: "lowFps", enabled: false}];
kvn.updateSettings(JSON.stringify({ext: {watchdog: {checks: [{id: "black", threshold: 2, duration: 3, sound: true}].concat(quiet)}}}));
expectEqual(kvn.exec("Cut", black), "", "black on the programme");
expectEqual(kvn.exec("SignalMonitorOn"), "", "SignalMonitorOn");
waitFor(function () { return status().problems === 1; }, "one problem", 8000);
expectTrue(/PROBLEM +Program black/.test(log()), "a PROBLEM line: " + log());
expectEqual(status().checks[0].state, "problem", "the black check's state");
var over = request("GET", "automation/status");
expectEqual(over.status, 200, "the status over HTTP");
kvn.log("status-body body-" + over.n + ".json");
waitFor(function () { return kvn.fileExists("home/run/kavren-watchdog-alarm.wav"); }, "the built-in alarm file");

// The banner: judged on a snapshot of the main window by the check.
var views = rects(kvn.widgetRects("", "kvn::MonitorView")).filter(function (r) { return r.w > 300; });
expectEqual(views.length, 2, "two monitors");
views.sort(function (a, b) { return a.x - b.x; });
kvn.sleep(300);  // a repaint of both monitors after the problem
expectTrue(kvn.snapshotWindow("", "banner.png"), "the snapshot with the banner");
kvn.log("banner-views banner.png " + [views[0].x, views[0].y, views[0].w, views[0].h].join(",") + " " +
        [views[1].x, views[1].y, views[1].w, views[1].h].join(","));

expectEqual(kvn.exec("Cut", bars), "", "a bright picture on the programme");
waitFor(function () { return status().problems === 0; }, "cleared", 15000);
expectTrue(/CLEARED +Program black after /.test(log()), "a CLEARED line: " + log());

// The action: black again, and the check cuts to the standby input.
kvn.updateSettings(JSON.stringify({ext: {watchdog: {checks: [
    {id: "black", threshold: 2, duration: 1, action: "Function", fn: "Cut", input: standby}].concat(quiet)}}}));
waitFor(function () { return status().checks[0].function === "Cut"; }, "the Cut action stored");
expectEqual(kvn.exec("Cut", black), "", "black once more");
waitFor(function () { return /ACTION +Ran Cut/.test(log()); }, "an ACTION line", 8000);
expectEqual(activeNumber(), input(standby).number, "the standby input on the programme");
waitFor(function () { return status().problems === 0; }, "cleared by the standby input", 15000);

// The route's refusals.
expectEqual(request("GET", "automation/execQfn=SignalMonitorOnOff").status, 405, "an action by GET");
var refused = request("POST", "automation/execQfn=SetVolume");
expectEqual([refused.status, JSON.parse(refused.body)], [400, {error: "Only automation functions can be run here"}],
            "SetVolume through /automation/exec");
expectEqual(request("POST", "automation/exec").status, 400, "exec without fn");
var unknown = request("GET", "automation/STATUS");
expectEqual([unknown.status, unknown.body], [404, "Not found"], "/automation/STATUS");
var before = request("GET", "automation/macros");
expectEqual(before.status, 200, "the macros before the import");
expectEqual(request("POST", "automation/macros").status, 400, "a broken macros import");
expectEqual(request("GET", "automation/macros").body, before.body, "the macros after the refused import");

expectEqual(kvn.exec("SignalMonitorOff"), "", "SignalMonitorOff");
expectEqual(status().active, false, "off");
expectTrue(log().indexOf("Signal Monitor turned off") >= 0, "the off line");
