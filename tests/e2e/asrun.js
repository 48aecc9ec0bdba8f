// The as-run log on the real program: three Colour inputs cut, faded,
// overlaid and faded to black, and a marker; the "[asrun]" lines and the
// daily CSV file (read back by python3's csv module in the check), the EDL,
// FCPXML and chapter exports (the EDL's cuts held against the CSV's, the
// FCPXML against a subset DTD with xmllint), the route's event list and its
// five documents over HTTP with their content types (curl, asrun.peers.sh),
// exports refused with clear errors, and the marker banner on the Output
// monitor only (pixels of a window snapshot, judged in the check).

var requests = 0;
// One GET of /asrun/<path> by curl: [content type, body].
function fetch(path) {
    requests += 1;
    var n = requests;
    kvn.hook("snapshotPng", "req-" + n + "-" + path.replace(/\//g, "_").replace("?", "Q") + ".png");
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, 30000, "curl's answer " + n);
    var text = kvn.readFile("resp-" + n + ".txt");
    expectTrue(text.indexOf("curl failed") !== 0, "curl for " + path + ": " + text);
    var cut = text.indexOf("\n");
    return [text.substring(0, cut), text.substring(cut + 1)];
}

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    web: {enabled: true, port: port},
    ext: {asrun: {exportFolder: "exports"}}
}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
var green = kvn.addInput("Colour", '{"colour":"#00FF00"}');
var blue = kvn.addInput("Colour", '{"colour":"#0000FF"}');
kvn.patchInput(red, '{"title":"Red Cam"}');
kvn.patchInput(green, '{"title":"Green Cam"}');
kvn.patchInput(blue, '{"title":"Blue Cam"}');

// Each switch is in the event list, then `frames` more frames are drawn
// (past a fade's 500 ms at 25 frames a second), so no two share a frame.
function switched(result, what, frames) {
    var before = JSON.parse(kvn.route("asrun")).length;
    expectEqual(result(), "", what);
    waitFor(function () { return JSON.parse(kvn.route("asrun")).length > before; }, what + " in the event list", 20000);
    kvn.renderGapsStart();
    waitForFrames(frames, frames + " frames after " + what);
}
switched(function () { return kvn.exec("Cut", red); }, "Cut to red", 5);
switched(function () { return kvn.exec("Cut", green); }, "Cut to green", 5);
switched(function () { return kvn.execJson("Fade", JSON.stringify({Input: blue, Duration: "500"})); }, "Fade to blue",
         20);
switched(function () { return kvn.exec("OverlayInput1In", red); }, "overlay 1 in", 5);
switched(function () { return kvn.exec("FadeToBlack"); }, "fade to black", 20);
switched(function () { return kvn.exec("FadeToBlack"); }, "fade from black", 20);

// The banner shows on the Output monitor only, for 2 s of the log's clock,
// held still here: the snapshot (a widget render, painting the monitors at
// once) is taken within the 2 s however slow the machine, the second one
// once the clock is moved on by them.
var views = rects(kvn.widgetRects("", "kvn::MonitorView")).filter(function (r) { return r.w > 300; });
expectEqual(views.length, 2, "two monitors");
views.sort(function (a, b) { return a.x - b.x; });
expectTrue(/^[0-9]+$/.test(kvn.hook("asrun.clock", "hold")), "the log's clock held");
expectEqual(kvn.exec("AddMarker", "", "intro"), "", "the marker");
expectTrue(kvn.snapshotWindow("", "marker.png"), "the snapshot with the marker");
kvn.log("marker-views marker.png " + [views[0].x, views[0].y, views[0].w, views[0].h].join(",") + " " +
        [views[1].x, views[1].y, views[1].w, views[1].h].join(","));
kvn.hook("asrun.clock", "+2000");
expectTrue(kvn.snapshotWindow("", "after.png"), "the snapshot after the marker");
kvn.log("marker-gone after.png " + [views[1].x, views[1].y, views[1].w, views[1].h].join(","));
kvn.hook("asrun.clock", "");

// The event list: 12 keys each, the marker among them.
var list = JSON.parse(kvn.route("asrun"));
expectTrue(list.length >= 8, "events listed: " + list.length);
list.forEach(function (e) { expectEqual(Object.keys(e).length, 12, "keys of " + JSON.stringify(e)); });
var marker = list[list.length - 1];
expectEqual(marker.kind + "|" + marker.details, "Marker|intro", "the newest event");

// Exports through the functions.
expectEqual(kvn.exec("AsRunExportEDL", "", "show.edl"), "", "the EDL export");
expectEqual(kvn.execJson("AsRunExportFCPXML", JSON.stringify({Value: "show.fcpxml", SelectedName: "Session"})), "",
            "the FCPXML export");
expectEqual(kvn.exec("AsRunExportChapters", "", "show.txt"), "", "the chapters export");
expectEqual(kvn.readFile("exports/show.txt").indexOf("00:00 "), 0, "chapters begin at 00:00");
expectEqual(kvn.exec("AsRunExportPDF", "", "show.pdf"), "Function not found: AsRunExportPDF", "no PDF export");
expectTrue(kvn.exec("AsRunExportEDL", "", "../x.edl").indexOf("\"..\"") >= 0, "a parent folder is refused");
expectEqual(kvn.exec("AsRunExportEDL", "", "x.bat"), "The export file must end in .edl: x.bat", "x.bat refused");
expectTrue(!kvn.fileExists("x.edl") && !kvn.fileExists("exports/x.bat") && !kvn.fileExists("show.pdf") &&
           !kvn.fileExists("exports/show.pdf"), "the refused exports wrote nothing");

// The route's documents over HTTP.
var types = {
    "edl?range=session": "text/plain; charset=utf-8",
    "csv": "text/csv; charset=utf-8",
    "fcpxml": "application/xml",
    "chapters": "text/plain; charset=utf-8",
    "screentime": "text/csv; charset=utf-8",
    "anything": "application/json"
};
Object.keys(types).forEach(function (path) {
    var answer = fetch(path);
    expectEqual(answer[0], types[path], "the content type of /asrun/" + path);
    expectTrue(answer[1].length > 0, "a body for " + path);
});
// The session still runs: only the last event's out point moves on.
var routed = fetch("edl?range=session")[1].split("\n"), exported = kvn.readFile("exports/show.edl").split("\n");
expectEqual(routed.length, exported.length, "the route's EDL has the exported one's lines");
expectEqual(routed[0], exported[0], "the route's EDL has the exported one's title");
"ok";
