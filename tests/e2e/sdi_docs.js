// The SDI documents, the "SDI Data" data source and the card badges of a
// DeckLink input (a stand-in card, no device) fed by "sdiFeed" with a
// running RP188 timecode and the camera's recording flag. curl reads
// /sdi/input/<key> and /sdi (sdi_docs.peers.sh); a Title bound to the input's
// row, column "Timecode", is read by tesseract off its saved view; the
// main window's snapshots show the CAM REC badge (red, grey, none) and the
// timecode badge on the input's card, and never on an NDI input's
// (sdi_docs.check.sh for the badges that must be missing).
var requests = 0;
// One GET of /sdi<path> by curl: {status, at (ms), seconds, body}.
function fetch(path, raw) {
    var n = ++requests;
    expectTrue(kvn.writeFile("p" + n + ".path", path), "the path " + n);
    expectTrue(kvn.writeFile("req-" + n + "-p" + n + ".png", ""), "the request " + n);
    waitFor(function () { return kvn.fileExists("resp-" + n + ".txt"); }, 30000, "curl's answer " + n);
    var lines = kvn.readFile("resp-" + n + ".txt").split("\n");
    expectTrue(lines[0].indexOf("curl failed") !== 0, "curl for " + path.substring(0, 80) + ": " + lines.join(" "));
    var body = lines.slice(3).join("\n");
    return {status: Number(lines[0]), at: Number(lines[1]), seconds: Number(lines[2]),
            body: raw ? body : JSON.parse(body)};
}
function doc(key) {
    var read = fetch("/input/" + key);
    expectEqual(read.status, 200, "the document of " + key);
    return read.body;
}
function frames(tc) {  // hh:mm:ss:ff at 25 fps
    var p = tc.split(/[:;]/).map(Number);
    return ((p[0] * 60 + p[1]) * 60 + p[2]) * 25 + p[3];
}
function feed(arg) { return kvn.hook("sdiFeed", JSON.stringify(arg)); }

var port = JSON.parse(kvn.readFile("test-peers.json")).http.port;
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"},
                                   web: {enabled: true, port: port}}));
var K = kvn.addInput("DeckLink", JSON.stringify({deviceId: "name:Camera Deck#1", deviceLabel: "Camera Deck"}));
var N = kvn.addInput("NDI", JSON.stringify({deviceLabel: "CAM 2 (NDI)"}));
var T = kvn.addInput("Title", JSON.stringify({path: "e2e-sdi-tc"}));
expectEqual(input(T).gt.templateId, "e2e-sdi-tc", "the title's template");
var fields = input(T).gt.fields;
fields.forEach(function (f) {
    if (f.name === "TC.Text")
        f.dataSource = {id: "sdi-data", row: "1", column: "Timecode"};  // the first DeckLink input
});
kvn.patchInput(T, JSON.stringify({gt: {fields: fields}}));
function titleText() {
    return input(T).gt.fields.filter(function (f) { return f.name === "TC.Text"; })[0].value;
}

// --- The documents, with the feed running ---
expectEqual(feed({key: K, tc: "10:00:00:00", recording: true, ms: 4000}), "feeding", "the feed");
expectEqual(feed({key: N, tc: "11:00:00:00", recording: true, ms: 4000}), "feeding", "a feed on the NDI input");
var fed = Date.now();
waitFor(function () { return doc(K).capturing === true; }, 5000, "capturing");
var firstRead = fetch("/input/" + K);
kvn.sleep(1000);
var secondRead = fetch("/input/" + K);
var first = firstRead.body, second = secondRead.body;
[first, second].forEach(function (read) {
    expectEqual([read.key, read.capturing, read.fps, read.timecodes[0].kind, read.camRecording, read.camRecFrom],
                [K, true, 25, "RP188 VITC1", true, "Flag"], "the fed input");
    expectEqual(read.tile, {camRec: true, camRecBlink: false, timecode: true}, "its badge options");
    expectEqual(read.timecode.substring(0, 7), "10:00:0", "a timecode from 10:00:00:00: " + read.timecode);
    expectEqual([read.anc, read.captions.CC1, read.captions.active], [[], "", []], "no packets, no captions");
});
// Each frame fed carries the next timecode: between the two documents the
// timecode advanced by the frames the input received (a busy machine feeds
// later, never other timecodes).
var advanced = frames(second.timecode) - frames(first.timecode);
var received = second.frames - first.frames;
expectTrue(received > 0 && Math.abs(advanced - received) <= 1,
           advanced + " timecodes for " + received + " frames: " + first.timecode + " to " + second.timecode);
expectTrue(second.frames > first.frames, "frames grow");

var status = fetch("");
expectEqual(status.status, 200, "the status");
kvn.writeFile("status.json", JSON.stringify(status.body));
kvn.log("expect-jq status.json (.settings | keys | length) == 25 and (.inputs | map(.key)) == [\"" + K + "\"]");
expectEqual(status.body.inputs.map(function (i) { return [i.key, i.capturing]; }), [[K, true]], "the DeckLink input alone");
expectEqual(Object.keys(status.body.settings).length, 25, "the settings");
expectTrue(/^\d\d:\d\d:\d\d:\d\d$/.test(status.body.timecode), "the output timecode: " + status.body.timecode);
expectEqual(status.body.outputs, [], "no DeckLink output");

// Keys without a record, a show's other input, and hostile paths.
var none = {camera: 0, captureMode: "Auto", capturing: false};
expectEqual(doc("nobody"), none, "an unknown key");
var ndi = doc(N);
expectEqual([ndi.key, ndi.capturing === true, ndi.captureMode], [N, true, "Auto"], "the NDI input's record");
["%00", "a%C3%28", "..%2F..%2Fsettings.json", "../../x"].forEach(function (key) {
    var read = fetch("/input/" + key, true);
    // The server resolves the dots of a path before it routes it.
    if (read.status === 200)
        expectEqual(JSON.parse(read.body), none, "the key " + key);
    else
        expectTrue(key.indexOf("..") >= 0 && (read.status === 400 || read.status === 404), "the key " + key + ": " + read.status);
});
var long = fetch("/input/" + new Array(10241).join("k"), true);
expectTrue(long.status === 200 || long.status === 414, "a 10 KB key: " + long.status);
expectEqual(fetch("/device/nope").status, 404, "an unknown device");

// --- The data source and the title ---
// A feed of its own, as for the badges below: on a slow machine the
// documents' requests above outlast the first one.
expectEqual(feed({key: K, tc: "10:00:00:00", recording: true, ms: 4000}), "feeding", "the feed for the data source");
function source() { return show().dataSources.filter(function (s) { return s.id === "sdi-data"; })[0]; }
waitFor(function () { return source() !== undefined; }, 3000, "the data source");
var table = source().tables[0];
expectEqual([source().name, source().type, table.name, table.columns],
            ["SDI Data", "SDI", "SDI", ["Input", "Timecode", "Captions CC1", "Captions 708", "Teletext", "AFD",
                                        "SCTE-104", "Tally", "Cam Rec"]], "the data source");
expectEqual(table.rows.map(function (r) { return r[0]; }), [input(K).number + " " + input(K).title, "Output"],
            "a row for the DeckLink input, then the output");
waitFor(function () { return source().tables[0].rows[0][8] === "REC"; }, 3000,
        "the camera records: " + JSON.stringify(source().tables[0].rows[0]));
var clock = table.rows[1][1];
var sdiClock = fetch("").body.timecode;
expectTrue(/^\d\d:\d\d:\d\d:\d\d$/.test(clock) && Math.abs(frames(sdiClock) - frames(clock)) <= 25,
           "the Output row holds the clock: " + clock + " / " + sdiClock);
waitFor(function () { return titleText().substring(0, 7) === "10:00:0"; }, 3000, "the title's field: " + titleText());
expectEqual(kvn.exec("Cut", T), "", "the title on the Output");
kvn.renderGapsStart();
waitForFrames(5, "frames of the title on the Output");
expectTrue(kvn.saveView("Output", "title.png"), "the title's view");
kvn.log("expect-text title.png 40,120,560,120 10:00:0");  // the layer on the 640x360 Output

// --- The badges on the cards ---
// The card's picture (its MonitorView), in main window coordinates.
function picture(key) {
    var card = rects(kvn.widgetRects("", "kvn::InputCard"))[input(key).number - 1];
    var inside = rects(kvn.widgetRects("", "kvn::MonitorView")).filter(function (r) {
        return r.x >= card.x && r.y >= card.y && r.x + r.w <= card.x + card.w && r.y + r.h <= card.y + card.h;
    });
    expectEqual(inside.length, 1, "the picture of card " + key);
    return inside[0];
}
var shots = 0;
// Snapshots the main window; logs the checks of `what` on K's card.
function badges(what) {
    var file = "cards" + (++shots) + ".png";
    kvn.sleep(150);
    expectTrue(kvn.snapshotWindow("", file), "the main window");
    var k = picture(K), n = picture(N);
    var left = (k.x + 3) + "," + (k.y + 3) + ",40,14", right = (k.x + k.w - 80) + "," + (k.y + 3) + ",72,14";
    var ndiLeft = (n.x + 3) + "," + (n.y + 3) + ",40,14", ndiRight = (n.x + n.w - 80) + "," + (n.y + 3) + ",72,14";
    if (what.red)
        kvn.log("expect-colour " + file + " " + left + " #E0141E 12");
    if (what.grey)
        kvn.log("expect-colour " + file + " " + left + " #464C54 20");
    if (what.timecode)
        kvn.log("expect-colour " + file + " " + right + " #FFFFFF 40");
    // sdi_docs.check.sh: what must not be there.
    if (!what.red && !what.grey)
        kvn.log("sdi-none " + file + " " + left + " #E0141E,#464C54");
    if (!what.red)
        kvn.log("sdi-none " + file + " " + left + " #E0141E");
    if (!what.timecode)
        kvn.log("sdi-none " + file + " " + right + " #FFFFFF");
    kvn.log("sdi-none " + file + " " + ndiLeft + " #E0141E,#464C54");
    kvn.log("sdi-none " + file + " " + ndiRight + " #FFFFFF");
}
// A feed of its own for the badges, so that a slow machine's time spent on
// the documents and the title does not run the first one out.
expectEqual(feed({key: K, tc: "10:00:10:00", recording: true, ms: 4000}), "feeding", "the feed for the badges");
expectEqual(feed({key: N, tc: "11:00:10:00", recording: true, ms: 4000}), "feeding", "and the NDI input's");
waitFor(function () { return doc(K).camRecording === true && doc(K).timecode.indexOf("10:00:1") === 0; }, 3000,
        "the camera records");
badges({red: true, timecode: true});
kvn.patchInput(K, JSON.stringify({source: {params: {sdiTileCamRec: false}}}));
waitFor(function () { return doc(K).tile.camRec === false; }, 3000, "CAM REC off on the input");
badges({timecode: true});
kvn.patchInput(K, JSON.stringify({source: {params: {sdiTileCamRec: true}}}));
expectEqual(feed({key: K, tc: "10:00:05:00", recording: false, ms: 1500}), "feeding", "the camera stops recording");
waitFor(function () { return doc(K).camRecording === false && doc(K).capturing; }, 3000, "not recording");
badges({grey: true, timecode: true});

// --- The feed ends ---
// Its badges go with the signal, and its timecode after, which the input's
// document tells.
waitFor(function () { var d = doc(K); return d.capturing === false && d.timecode === ""; }, 8000,
        "the end of the feed");
badges({});
var after = doc(K);
expectEqual([after.capturing, after.timecode, after.camRecording], [false, "", false], "after the feed");
"sdi docs ok";
