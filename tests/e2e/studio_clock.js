// The studio clock on a frozen wall clock (libfaketime: 10:15:30 in Berlin)
// with a rundown on air and an event at 10:20:00: "StudioClockFullscreen"
// on the second of two monitors, grabbed from outside (studio_clock.watch.sh,
// x11grab), the Studio Clock window's picture, and the /clock page in
// chromium (tests/browser/studio_clock.js) drawn from the program's time.
// The judge reads lit and unlit second dots, the hands at known radii and
// the rundown box's border at the places the clock's layout gives them.
// screen: 3840x1080 2
// peers: browser
// env: TZ=Europe/Berlin
// env: FAKETIME=2026-12-19 10:15:30
// env: FAKETIME_DONT_FAKE_MONOTONIC=1
// env: LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
// time-limit: 170
var kHelp = "Value = display number (1, 2 …), Off, or empty to toggle";
var kFullscreen = "Studio Clock (Fullscreen)";
function open() { return kvn.windows().indexOf(kFullscreen) >= 0; }

// Where a clock view of W × H draws, by the clock's layout rules.
function layout(W, H) {
    var m = Math.max(8, Math.min(W, H) / 28);
    var S = Math.min(W / 2 - 2 * m, H - 2 * m);
    var R = S / 2;
    var panel = {x: W / 2 + m / 2, y: m, w: W / 2 - 1.5 * m, h: H - 2 * m};
    var gap = 0.035 * panel.h;
    var unit = (panel.h - 4 * gap) / 0.915;
    var boxY = panel.y + unit * 0.27 + gap / 2 + unit * 0.075 + gap + unit * 0.18 + gap;
    return {cx: (W / 2 - 2 * m - S) / 2 + 1.5 * m + R, cy: (H - S) / 2 + R, R: R,
            box: {x: panel.x, y: boxY, h: unit * 0.22}};
}
// Judge lines for a clock at (dx, dy) in `png`, at 10:15:30: dots 0-30 lit,
// the minute hand at 93°, the hour hand at 307.625°, the face elsewhere,
// and the rundown box's green border (the segment has minutes left).
function judgeClock(png, dx, dy, W, H, tolerance) {
    var g = layout(W, H);
    function at(radius, degrees) {
        var a = degrees * Math.PI / 180;
        return Math.floor(dx + g.cx + radius * g.R * Math.sin(a)) + "," + Math.floor(dy + g.cy - radius * g.R * Math.cos(a));
    }
    [0, 7, 15, 22, 29, 30].forEach(function (i) { kvn.log("expect-pixel " + png + " " + at(0.93, i * 6) + " #FF2D1F " + tolerance); });
    [31, 38, 45, 52, 59].forEach(function (i) { kvn.log("expect-pixel " + png + " " + at(0.93, i * 6) + " #2C0E0C " + tolerance); });
    [[0.45, 93], [0.62, 93], [0.2, 307.625], [0.38, 307.625]].forEach(function (p) {
        kvn.log("expect-pixel " + png + " " + at(p[0], p[1]) + " #F2F2F2 " + tolerance);
    });
    [[0.5, 200], [0.5, 120], [0.6, 0]].forEach(function (p) {
        kvn.log("expect-pixel " + png + " " + at(p[0], p[1]) + " #050607 " + tolerance);
    });
    // The outline's pen (at least 3 px wide here) is centred 1 px inside the box.
    kvn.log("expect-pixel " + png + " " + Math.floor(dx + g.box.x + 1) + "," + Math.floor(dy + g.box.y + g.box.h / 2)
            + " #3CDC5A " + tolerance);
}

var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true}}));
var now = new Date();
expectEqual([now.getHours(), now.getMinutes(), now.getSeconds()], [10, 15, 30], "the frozen clock");

kvn.updateState(JSON.stringify({ext: {
    rundown: {title: "Evening", segments: [{name: "News", duration: 1500}, {name: "Sport", duration: 600}]},
    scheduler: {enabled: true, events: [{function: "Cut", time: "10:20:00", repeat: "Daily", note: "Weather"}]},
}}));
// The rundown reads the show's ext once the store announces the change.
waitFor(function () { return kvn.exec("RundownStart") === ""; }, 5000, "RundownStart on the stored rundown");
expectEqual(JSON.parse(kvn.route("rundown", "/rundown/state")).running, true, "the show running");
var state = JSON.parse(kvn.route("clock", "/clock/state"));
expectEqual([state.next.label, state.next.atText, state.next["in"], state.tz], ["Weather", "10:20:00", 270000, 3600],
            "/clock/state's next event");

// Values that name no display are refused, and nothing opens.
["x", "-1", "1.5"].forEach(function (value) {
    expectEqual(kvn.exec("StudioClockFullscreen", "", value), kHelp, "StudioClockFullscreen " + value);
});
expectEqual(open(), false, "no full-screen clock");

// Display 2: the right-hand monitor.
expectEqual(kvn.exec("StudioClockFullscreen", "", "2"), "", "StudioClockFullscreen 2");
waitFor(open, 5000, "the full-screen clock");
outside("grab-clock");
var placed = geometry("clock");
expectEqual([placed.X, placed.Y, placed.WIDTH, placed.HEIGHT], [1920, 0, 1920, 1080], "the clock covers monitor 2");
judgeClock("clock.png", 1920, 0, 1920, 1080, 24);
// An empty Value toggles it off, "off" in any case closes, 0 too.
expectEqual(kvn.exec("StudioClockFullscreen", "", ""), "", "StudioClockFullscreen empty");
waitFor(function () { return !open(); }, 5000, "the clock closed by the toggle");
expectEqual(kvn.exec("StudioClockFullscreen", "", "9"), "", "StudioClockFullscreen 9");
waitFor(open, 5000, "a number beyond the screens opens on the last one");
expectEqual(kvn.exec("StudioClockFullscreen", "", "OFF"), "", "StudioClockFullscreen OFF");
waitFor(function () { return !open(); }, 5000, "the clock closed by OFF");

// The window, its view as the browser will have it.
kvn.openDialog("studioClock");
waitFor(function () { return kvn.windows().indexOf("Studio Clock") >= 0; }, 5000, "the Studio Clock window");
var view = rectOf("Studio Clock", "kvn::showctl::StudioClockView");
expectTrue(view.w >= 900 && view.h >= 480, "the view fills the 980 × 540 window: " + JSON.stringify(view));
expectTrue(kvn.snapshotWindow("Studio Clock", "window.png"), "the window's snapshot");
judgeClock("window.png", view.x, view.y, view.w, view.h, 24);
// The page is shown at the view's size (the browser waits for this file).
expectTrue(kvn.snapshotWindow("Studio Clock", "view-size-" + view.w + "x" + view.h + ".png"), "the size note");

var result = serveBrowser(function (request) {
    if (request.events === false)
        kvn.updateState(JSON.stringify({ext: {scheduler: {enabled: true, events: []}}}));
}, 150000);
expectEqual(result.served, 1, "the browser asked once");
judgeClock("browser/screens/clock-page.png", 0, 0, view.w, view.h, 24);
"studio clock ok";
