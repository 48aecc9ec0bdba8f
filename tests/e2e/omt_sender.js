// The OMT senders on the stand-in library, received by kvn-netvideo-sim
// (omt_sender.peers.sh) in a 1280x720 "PAL 25p" production: Output 1 with
// quality "High" listed and sent as UYVY (flags 0) at quality 100; its
// alpha settings as BGRA with flags 2 (straight) and 6 (premultiplied); the
// master's sound stamped by its samples; the Statistics window's rows for
// the sender (its bandwidth in Mbit/s) and for an OMT input (its bytes).
// omt_sender.check.sh decodes the pictures with ffmpeg.
function ask(action) {
    kvn.writeFile("go-" + action + ".png", "");
    waitFor(function () { return kvn.fileExists("done-" + action + ".txt"); }, 30000, "the peer to " + action);
    return kvn.readFile("done-" + action + ".txt");
}
var lists = 0;
function listed() {
    return ask("list-" + (++lists)).split("\n").filter(function (n) { return n !== ""; });
}
function watch(what) {
    var told = ask("watch-" + what).trim(), err = kvn.fileExists(what + ".err") ? kvn.readFile(what + ".err") : "";
    if (err !== "")
        kvn.log("watching " + what + ": " + err);
    expectEqual(told, "0", "watching " + what + ": " + err);
    return jsonLines(what + ".json");
}
// The description every received picture shares (once the peer's first wanted one came).
function videoOf(what) {
    var all = watch(what).filter(function (f) { return f.type === "video"; }).map(function (v) {
        return [v.fourcc, v.width, v.height, v.stride, v.rate, v.flags];
    });
    var last = all[all.length - 1];
    expectTrue(all.every(function (v) { return JSON.stringify(v) === JSON.stringify(last); }),
               what + ": pictures of one description: " + JSON.stringify(all));
    return last;
}
var slots = JSON.parse(kvn.settings()).outputs.slots;
function setSlot(n, fields) {
    Object.keys(fields).forEach(function (k) { slots[n][k] = fields[k]; });
    kvn.updateSettings(JSON.stringify({outputs: {slots: slots}}));
}

kvn.updateSettings(JSON.stringify({display: {outputSize: "1280x720", frameRate: "PAL 25p"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "red on air");
expectOutput("the red programme", [[640, 360, "#FF0000"]]);

setSlot(0, {omt: true, omtQuality: "High"});
waitFor(function () { return listed().indexOf("Kavren - Output 1") >= 0; }, 10000, "Output 1 listed");
var out1 = watch("out1");
expectTrue(out1.some(function (f) { return f.type === "quality" && f.quality === 100; }),
           "Output 1 made at quality 100: " + JSON.stringify(out1));
var v = out1.filter(function (f) { return f.type === "video"; }).pop();
expectEqual([v.fourcc, v.width, v.height, v.stride, v.rate, v.flags], ["UYVY", 1280, 720, 2560, "25/1", 0],
            "Output 1's pictures");

// Output 1 showing a half-transparent white input: straight, then premultiplied.
var white = kvn.addInput("Colour", '{"colour":"#80FFFFFF"}');
setSlot(0, {source: "Input " + input(white).number, alpha: "Straight"});
expectEqual(videoOf("straight"), ["BGRA", 1280, 720, 5120, "25/1", 2], "straight alpha's pictures");
setSlot(0, {alpha: "Premultiplied"});
expectEqual(videoOf("premul"), ["BGRA", 1280, 720, 5120, "25/1", 6], "premultiplied pictures");
setSlot(0, {source: "Output", alpha: "None"});

// The master's sound: each block's stamp follows the samples before it.
kvn.updateSettings(JSON.stringify({outputs: {audioOmt: true}}));
waitFor(function () { return listed().indexOf("Kavren - Master Audio") >= 0; }, 10000, "the master listed");
var sound = watch("master").filter(function (f) { return f.type === "audio"; });
expectEqual([sound[0].fourcc, sound[0].rate, sound[0].channels], ["FPA1", 48000, 2], "the master's sound");
for (var i = 1; i < sound.length; ++i) {
    var step = sound[i].timestamp - sound[i - 1].timestamp;
    var want = sound[i - 1].samples * 1e7 / 48000;
    expectTrue(Math.abs(step - want) <= 1, "block " + i + " stamped " + step + " after the one before, want " + want);
    expectTrue(sound[i].samples >= 480 && sound[i].samples <= 4800, "a block of 10 to 100 ms: " + sound[i].samples);
}

// The Statistics window: the sender's bandwidth from its second refresh, an OMT input's bytes.
var cam = kvn.addInput("OMT", '{"deviceLabel":"OMT CAM"}');
waitFor(function () { return input(cam).width === 320; }, 15000, "the OMT input's pictures");
ask("keep");
kvn.openDialog("statistics:NDI / OMT");
var rows = [];
function row(start) {
    return rows.filter(function (r) { return r.indexOf(start) === 0; })[0] || "";
}
waitFor(function () {
    rows = kvn.tableRows("Statistics").split("\n");
    return /^[0-9.]+$/.test(row("Kavren - Output 1 \u00A6").split(" \u00A6 ")[1] || "") &&
           /\u00A6 1$/.test(row("Kavren - Output 1 \u00A6")) && /MB$/.test(row("Input " + input(cam).number));
}, 15000, "the sender's bandwidth and the input's bytes: " + kvn.tableRows("Statistics"));
var cells = row("Kavren - Output 1 \u00A6").split(" \u00A6 ");
kvn.log("the sender's row: " + cells.join(" | ") + "; the input's: " + row("Input " + input(cam).number));
expectTrue(Number(cells[1]) > 1, "Output 1's bandwidth in Mbit/s: " + cells[1]);
kvn.closeWindows();
"omt sender ok";
