// Screen and window capture on a private X display with a window manager
// (peer "desktop"). Another program (desktop_capture.setup.sh) shows a red
// 640x360 window "KvnTarget" and small windows around it. The Desktop
// input's picker lists the screen, a separator and the windows; choosing
// "KvnTarget" captures it; closing it reports the loss within 2.5 s; a
// window of the same program under another title is not taken, and once
// it is renamed "KvnTarget" it is captured again. Screens are captured by
// name, an unknown name falls back to the primary screen.
// peers: desktop
function check(ok, what) {
    if (!ok)
        throw new Error(what);
}
function input(key) {
    var inputs = JSON.parse(kvn.state()).inputs;
    for (var i = 0; i < inputs.length; ++i)
        if (inputs[i].key === key)
            return inputs[i];
    throw new Error("no input " + key);
}
function waitFor(test, ms, what) {
    for (var start = Date.now(); Date.now() - start <= ms; kvn.sleep(50)) {
        if (test())
            return Date.now() - start;
    }
    throw new Error("waited " + ms + " ms for " + what + " (" + JSON.stringify(JSON.parse(kvn.state()).inputs.map(
        function (i) { return [i.type, i.title, i.error, i.width, i.height, i.fps]; })) + ")");
}
function isRed(rgb) {
    var c = rgb.split(",").map(Number);
    return c[0] > 230 && c[1] < 30 && c[2] < 30;
}
function serial(key) {
    return JSON.parse(kvn.sourceStats(key)).serial || 0;
}
function rows(key) {
    return JSON.parse(kvn.hook("sourcemenu.rows", key));
}
function rowIndex(list, text) {
    for (var i = 0; i < list.length; ++i)
        if (list[i].text === text)
            return i;
    return -1;
}

// The picker of a Desktop input: the screen, a separator, the windows.
var desktop = kvn.addInput("Desktop", "{}");
var list = rows(desktop);
kvn.log("rows: " + JSON.stringify(list));
check(/^Display1 \(.+\)$/.test(list[0].text), "the first row is the screen: " + list[0].text);
check(list[1].separator, "a separator after the screens");
var windows = list.slice(2).map(function (r) { return r.tip; }).sort();
var long = "Forty-nine characters of title before the rest ..0123456789012345678901";
check(JSON.stringify(windows) === JSON.stringify(["KvnTarget", long, "Rock & Roll"].sort()),
      "the other program's listable windows, and only those: " + JSON.stringify(windows));
check(rowIndex(list, "Rock && Roll") >= 0, "an ampersand shown literally");
check(rowIndex(list, long.substring(0, 67) + "\u2026") >= 0, "a 71-character title cut to 67 and an ellipsis");
var screenName = /^Display1 \((.+)\)$/.exec(list[0].text)[1];

// Choosing the window rebuilds the input with it.
kvn.hook("sourcemenu.rows", desktop + "|" + rowIndex(list, "KvnTarget"));
waitFor(function () {
    var i = input(desktop);
    return i.width === 640 && i.height === 360 && i.fps === 60 && i.title === "KvnTarget";
}, 5000, "640x360 at 60 fps from the window, titled after it");
check(/^window:win:\d+\|kvn_window_target\|KvnTarget$/.test(input(desktop).source.desktopSourceId),
      "the window's id: " + input(desktop).source.desktopSourceId);
kvn.exec("Cut", desktop);
waitFor(function () { return isRed(kvn.outputPixels("960,540")); }, 3000, "the window's red at the output centre");
kvn.hook("snapshotPng", "window.png");
kvn.log("expect-pixel window.png 960,540 #FF0000 12");
check(rows(desktop).filter(function (r) { return r.checked; }).length === 1, "one checked row");

// Closed: the loss is reported by the next 2.5 s check, which a loaded
// machine may run late, but before the check after it.
kvn.hook("snapshotPng", "close.png");
var lost = waitFor(function () {
    return input(desktop).error === "The window was closed \u2014 waiting for the window";
}, 4500, "the closed window reported");
kvn.log("closed window reported after " + lost + " ms");

// The same program under another title is not taken.
kvn.hook("snapshotPng", "start2.png");
kvn.sleep(3500);
check(input(desktop).error !== undefined, "a window under another title is not taken");
var before = serial(desktop);
kvn.sleep(500);
check(serial(desktop) === before, "no pictures from the other title");

// Renamed to the stored title: captured again, the error cleared.
kvn.hook("snapshotPng", "retitle.png");
waitFor(function () {
    var i = input(desktop);
    return i.error === undefined && i.width === 640 && serial(desktop) > before + 5;
}, 6000, "the window of the stored title captured again");
waitFor(function () { return isRed(kvn.outputPixels("960,540")); }, 3000, "red again");

// Screens: by name, and the primary one for an unknown name.
kvn.minimizeMain(true);
kvn.hook("snapshotPng", "fullscreen.png");
var named = kvn.addInput("Desktop", JSON.stringify({desktopSourceId: "screen:" + screenName}));
var unknown = kvn.addInput("Desktop", JSON.stringify({desktopSourceId: "screen:NoSuchScreen"}));
var namedView = "Input" + input(named).number, unknownView = "Input" + input(unknown).number;
waitFor(function () {
    return isRed(kvn.viewPixels(namedView, "960,540")) && isRed(kvn.viewPixels(unknownView, "960,540"));
}, 6000, "the full-screen window's red on both screen inputs");
kvn.saveView(namedView, "screen.png");
kvn.log("expect-pixel screen.png 960,540 #FF0000 12");
check(input(unknown).error === undefined, "an unknown screen name is no error");
kvn.minimizeMain(false);
"ok";
