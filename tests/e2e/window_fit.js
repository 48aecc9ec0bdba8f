// Every top-level window on a laptop's screen, 1366x768 with a window
// manager (openbox): the Settings window, an Input Settings window and each
// window of the dialog registry opened in turn; window_fit.watch.sh
// reports every window's frame as xwininfo and the frame extents give it
// (geometry-<n>.txt), and window_fit.check.sh finds each inside the screen
// and above the main window's status line.
// Then in SDI Data Out each row of action buttons is scrolled to as an
// operator would and its first button clicked: the line beside the buttons
// that says how it went is read by tesseract from a grab of the screen.
// screen: 1366x768 1
// peers: desktop
// time-limit: 300
var OUT = "SDI Data Out";
function isMain(title) { return /^Kavren( - .*)?$/.test(title); }
function others() {
    return kvn.windows().split("|").filter(function (t) { return t !== "" && !isMain(t); });
}
var asked = 0;
// The watcher's answer to `action` ("geometry" or "grab"), asked for afresh;
// a geometry waits for the windows shown now (`titles`) to be on the screen.
function request(action, titles) {
    var name = action + "-" + (++asked);
    kvn.writeFile("go-" + name + ".png", (titles || []).join("\n"));
    return name;
}
function answered(name) { return kvn.fileExists("done-" + name + ".txt"); }

// Registry entries that are no window of their own: a module's test clicks
// and selections, and the numbered twins of one window.
var ids = JSON.parse(kvn.dialogs()).dialogs.filter(function (d) {
    return !/^(click|select|statistics):|:\d+$|^outputSettings\d$/.test(d);
});
kvn.captureUrls();
var colour = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var openers = [["Settings", "kvn.openSettings('Display')"], ["Input Settings", "kvn.openInputSettings('" + colour + "')"]];
ids.forEach(function (id) { openers.push([id, "kvn.openDialogAsync('" + id + "')"]); });

// One window after the other, through steps that run in whichever event
// loop is turning (a modal window's own too).
var at = 0, index = [], swept = false;
function openNext() {
    if (at >= openers.length) {
        swept = true;
        return;
    }
    var opener = openers[at++];
    eval(opener[1]);
    kvn.when("others().length > 0", "measure(" + (at - 1) + ")",
             "index.push('- " + opener[0] + "'); kvn.closeWindows(); openNext()", 3000);
}
// The windows listed are those the geometry was asked for: one that a
// loaded machine shows later (a slow opener's, past its wait) is measured
// with the next.
var shown = {};
function measure(i) {
    var titles = others();
    var name = request("geometry", titles);
    shown[name] = titles;
    kvn.when("answered('" + name + "')", "closeAndGoOn(" + i + ", '" + name + "')",
             "throw new Error('no geometry for " + openers[i][0] + "')", 60000);
}
function closeAndGoOn(i, name) {
    index.push(name + " " + openers[i][0] + " | " + shown[name].join(" | "));
    kvn.closeWindows();
    kvn.when("others().length === 0", "openNext()", "throw new Error('" + openers[i][0] + " stays open')", 5000);
}
openNext();
waitFor(function () { return swept; }, "every window opened and measured", 240000);
kvn.writeFile("windows.txt", index.join("\n") + "\n");
// Where the status line starts in the main window's client area.
kvn.writeFile("status-line.txt", String(rectOf("", "statusLine").y) + "\n");
var measured = index.filter(function (l) { return l[0] !== "-"; }).join("\n");
["Settings", "Input: ", OUT, "Layer Designer", "Rundown", "Teleprompter", "Kavren Title Designer", "Overlay Settings",
 "Scoreboard OCR", "Jitsi Setup", "Zoom Setup"].forEach(function (title) {
    expectTrue(measured.indexOf("| " + title) >= 0, title + " measured: " + measured);
});

// --- SDI Data Out: each row's answer in sight of its buttons ---
kvn.openDialog("sdiData");
waitFor(function () { return others().indexOf(OUT) >= 0; }, "SDI Data Out");
var viewport = rects(OUT, "QScrollArea")[0];
var scrollBar = rects(OUT, "QScrollBar").filter(function (r) { return r.h > r.w; })[0];
expectTrue(viewport !== undefined && scrollBar !== undefined, "a scrolled page: " + kvn.widgetRects(OUT, "QScrollBar"));
function inSight(r) { return r.y >= viewport.y && r.y + r.h <= viewport.y + viewport.h; }
// The push button of that text: the widget tree lists the shown buttons in
// the order the rectangles come.
function buttonRect(text) {
    var buttons = kvn.dumpWidgets(OUT, 30).split("\n").filter(function (l) { return /^ *\S*QPushButton '/.test(l); });
    var i = buttons.findIndex(function (l) { return l.indexOf("QPushButton '" + text + "'") >= 0; });
    return rects(OUT, "QPushButton")[i];
}
[["Set Now", "sdiTimecodeResult"], ["Send Packet", "sdiPacketResult"], ["Clear", "sdiCaptionResult"],
 ["Start Break", "sdiBreakResult"]].forEach(function (row) {
    // The wheel on the scroll bar until the button and its line are in sight.
    for (var turn = 0; turn < 100; ++turn) {
        var b = buttonRect(row[0]), l = rectOf(OUT, row[1]);
        if (inSight(b) && inSight({y: l.y, h: 20}))
            break;
        kvn.wheel(OUT, scrollBar.x + 2, scrollBar.y + scrollBar.h / 2, b.y < viewport.y ? 120 : -120);
    }
    var button = buttonRect(row[0]);
    kvn.mouse(OUT, button.x + button.w / 2, button.y + button.h / 2, "click");
    var said = kvn.widgetProperty(OUT, row[1], "text");
    expectTrue(said !== "", row[0] + " says how it went");
    var line = rectOf(OUT, row[1]);
    expectTrue(line.y < button.y + button.h + 12 && line.y + line.h > button.y, row[0] + " at " + JSON.stringify(button) +
               ": its answer beside it, not at " + JSON.stringify(line));
    var grab = request("grab"), geometry = request("geometry", [OUT]);
    waitFor(function () { return answered(grab) && answered(geometry); }, "the screen grabbed");
    var frame = kvn.readFile("done-" + geometry + ".txt").split("\n").filter(function (l) {
        return / SDI Data Out$/.test(l);
    })[0].split(" ").map(Number);
    // The first words of the answer where the screen shows its line.
    kvn.log("expect-text " + grab + ".png " + [frame[4] + line.x, frame[5] + line.y - 2, Math.min(line.w, 300), 22].join(",") +
            " " + said.split(" ").slice(0, 3).join(" "));
});
"window fit ok";
