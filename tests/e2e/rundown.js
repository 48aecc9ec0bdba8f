// The rundown on the real program, over loopback HTTP (curl, rundown.peers.sh):
// "RundownImportCSV" of a spreadsheet's file (semicolons, a BOM, quoted
// CR LF); GO puts segment 1's input on programme (<active> in /api); a 2 s
// automatic-advance segment moves on alone; AddTime "1,5" adds 1.5 s; the
// export is judged byte for byte and by python3's csv module, and the
// rundown member of /api/kavren against /rundown/state with jq (the check);
// errors of the functions and of the route, and files the import refuses.
var work = kvn.readFile("work-path.txt").trim();
var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port}}));

var requests = 0;
// One request by curl: {status, type, body, n}; the body also stays in
// WORK/body-<n>.json for the check.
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
    var xml = request("GET", "api").body;
    var found = /<active>(\d+)<\/active>/.exec(xml);
    return found ? Number(found[1]) : 0;
}

while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var keys = [["Cam A", "#FF0000"], ["Cam B", "#00FF00"], ["Cam C", "#0000FF"]].map(function (row) {
    var key = kvn.addInput("Colour", JSON.stringify({colour: row[1]}));
    kvn.patchInput(key, JSON.stringify({title: row[0]}));
    return key;
});

// Bad input first, while the rundown is empty.
expectEqual(kvn.exec("RundownNext"), "The rundown is empty", "Next of an empty rundown");
expectEqual(kvn.exec("RundownImportCSV", "", work + "/header-only.csv"), "The file contains no segments",
            "a file of only a header");
expectEqual(kvn.exec("RundownImportCSV", "", work + "/big.csv"),
            "Unable to open " + work + "/big.csv: the file is larger than 16 MB", "a 50 MB file");
var outside = request("GET", "api?Function=RundownImportCSV&Value=/etc/passwd");
expectEqual(outside.status, 500, "an import of /etc/passwd over HTTP");
expectEqual(outside.body, "Unable to use /etc/passwd: not a CSV file (.csv)", "its error");
expectEqual(request("GET", "api?Function=RundownExportCSV&Value=" + work + "/../x.csv").body,
            "Unable to use " + work + "/../x.csv: the path holds \"..\"", "an export leaving its folder");

expectEqual(kvn.exec("RundownImportCSV", "", work + "/import.csv"), "", "the import");
var stored = show().ext.rundown.segments;
expectEqual(stored.map(function (s) { return s.name; }), ["Opening", "Interview", "Close"], "the segments read");
expectEqual(stored[0].notes, "Welcome;\r\nfirst line", "a quoted CR LF");
expectEqual(stored.map(function (s) { return s.input; }), keys, "inputs stored by key");

var go = request("POST", "rundown/go");
expectEqual(go.status, 200, "GO");
expectEqual(go.type, "application/json; charset=utf-8", "GO's answer");
var afterGo = Date.now();
expectEqual(JSON.parse(go.body).current.name, "Opening", "on air after GO");
expectEqual(activeNumber(), 1, "segment 1's input on programme");
waitFor(function () { return show().active === keys[1]; }, 8000, "the 2 s segment to move on alone");
var moved = Date.now() - afterGo;
expectTrue(moved >= 1000, "it moved on after " + moved + " ms, before its 2 s ran out");
expectEqual(activeNumber(), 2, "segment 2's input on programme");
kvn.log("auto-advance after " + moved + " ms from the GO answer");

var added = request("POST", "rundown/addtime?VALUE=1,5");
expectEqual(added.status, 200, "AddTime 1,5");
expectEqual(JSON.parse(added.body).current.extra, 1500, "1.5 s added");
expectEqual(JSON.parse(added.body).current.planned, 61500, "the planned time with it");
var select = request("POST", "rundown/select");
expectEqual(select.status, 400, "select without a Value");
expectEqual(JSON.parse(select.body), {error: "Value = segment number or name"}, "its error");
expectEqual(request("GET", "rundown/nothing").status, 404, "an unknown sub-path");

["nan", "1e400", "1,5,5", "inf"].forEach(function (value) {
    expectEqual(kvn.exec("RundownAddTime", "", value), "Value = seconds (e.g. 30 or -30)", "AddTime " + value);
});
expectEqual(kvn.exec("RundownSelect", "", "Weather"), "Segment not found: Weather", "a missing name");

expectEqual(kvn.exec("RundownExportCSV", "", work + "/export.csv"), "", "the export");

// One bad name breaks neither /rundown/state nor /api/kavren; the show is
// ended first so that the two documents differ only in "now".
expectEqual(kvn.exec("RundownImportCSV", "", work + "/bad-utf8.csv"), "", "a file that is not UTF-8");
["RundownNext", "RundownNext", "RundownNext"].forEach(function (f) { expectEqual(kvn.exec(f), "", f); });
var state = request("GET", "rundown/state");
var whole = request("GET", "api/kavren");
expectEqual(JSON.parse(state.body).finished, true, "the show ended");
kvn.log("compare-states body-" + state.n + ".json body-" + whole.n + ".json");

// A rundown of the wrong type reads as an empty one.
kvn.updateState(JSON.stringify({ext: {rundown: "not a rundown"}}));
waitFor(function () { return kvn.exec("RundownStart") === "The rundown is empty"; }, 3000, "an empty rundown");
// A read route answers from its kept reply, made again within a second of
// a change made here (not by a call): the empty rundown follows.
waitFor(function () { return JSON.parse(request("GET", "rundown/state").body).count === 0; }, 5000, "no segments");
"rundown ok";
