// The NDI senders on the stand-in runtime, received by kvn-netvideo-sim
// (ndi_sender.peers.sh) in a 1920x1080 "PAL 25p" production: Output 1
// listed within a second of its switch and sent as UYVY; its alpha
// settings as straight and premultiplied BGRA; Output 2 at "HD720"; the
// master's test tone as planar float; a camera input of the fake rig; the
// Statistics window's row; StopNDIOutput and StartNDIOutput.
// ndi_sender.check.sh decodes the pictures and the sound with ffmpeg.
function ask(action) {
    kvn.writeFile("go-" + action + ".png", "");
    waitFor(function () { return kvn.fileExists("done-" + action + ".txt"); }, 30000, "the peer to " + action);
    return kvn.readFile("done-" + action + ".txt");
}
var lists = 0;
function listed() {
    return ask("list-" + (++lists)).split("\n").filter(function (n) { return n !== ""; });
}
// Milliseconds until the listing shows every name of `names` (or none of them).
function untilListed(names, present) {
    var started = Date.now(), last = [];
    waitFor(function () {
        last = listed();
        return names.every(function (n) { return (last.indexOf(n) >= 0) === present; });
    }, 10000, (present ? "listed: " : "gone: ") + names.join(", "));
    return Date.now() - started;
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
        return [v.fourcc, v.width, v.height, v.stride, v.rate];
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

kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "red on air");
expectOutput("the red programme", [[960, 540, "#FF0000"]]);
expectEqual(listed(), [], "no sender before a switch is on");

setSlot(0, {ndi: true});
var took = untilListed(["Kavren - Output 1"], true);
kvn.log("Output 1 listed after " + took + " ms");
expectTrue(took <= 1000, "Output 1 listed within 1 s, not " + took + " ms");
expectEqual(videoOf("out1"), ["UYVY", 1920, 1080, 3840, "25/1"], "Output 1's pictures");

// Output 1 showing a half-transparent white input (the programme itself is
// always opaque): straight alpha, then premultiplied.
var white = kvn.addInput("Colour", '{"colour":"#80FFFFFF"}');
setSlot(0, {source: "Input " + input(white).number, alpha: "Straight"});
expectEqual(videoOf("straight"), ["BGRA", 1920, 1080, 7680, "25/1"], "straight alpha's pictures");
setSlot(0, {alpha: "Premultiplied"});
expectEqual(videoOf("premul"), ["BGRA", 1920, 1080, 7680, "25/1"], "premultiplied pictures");
setSlot(0, {source: "Output", alpha: "None"});

setSlot(1, {ndi: true, resolution: "HD720"});
untilListed(["Kavren - Output 2"], true);
expectEqual(videoOf("out2"), ["UYVY", 1280, 720, 2560, "25/1"], "Output 2 at HD720");

// The master's test tone.
expectEqual(kvn.exec("AudioTestTone", "", "Master,Tone"), "", "the master's tone");
kvn.updateSettings(JSON.stringify({outputs: {audioNdi: true}}));
untilListed(["Kavren - Master Audio"], true);
var sound = watch("master").filter(function (f) { return f.type === "audio"; });
expectEqual([sound[0].fourcc, sound[0].rate, sound[0].channels], ["FLTp", 48000, 2], "the master's sound");
expectTrue(sound.every(function (f) { return f.samples >= 480 && f.samples <= 4800; }),
           "blocks of 10 to 100 ms: " + sound.map(function (f) { return f.samples; }));

// A camera input of the fake rig.
expectEqual(kvn.hook("camera.rig", JSON.stringify({devices: [
    {id: "\\\\?\\rig#fakecam#1", name: "Fake Cam", colour: "#00FF00",
     formats: [{subtype: "UYVY", width: 1280, height: 720, fps: 25}]}]})), "ok", "the camera rig");
var cam = kvn.addInput("Camera", JSON.stringify({deviceLabel: "Fake Cam"}));
waitFor(function () { return input(cam).width === 1280; }, 10000, "the camera's signal");
expectEqual(input(cam).title, "Fake Cam", "the camera's title");
kvn.updateSettings(JSON.stringify({outputs: {cameraNdi: true}}));
untilListed(["Kavren - Fake Cam"], true);
expectEqual(videoOf("camera"), ["UYVY", 1280, 720, 2560, "25/1"], "the camera's pictures");

// The Statistics window lists the senders with their receivers.
ask("keep");
kvn.openDialog("statistics:NDI / OMT");
var row = "";
waitFor(function () {
    row = kvn.tableRows("Statistics").split("\n").filter(function (r) {
        return r.indexOf("NDI Kavren - Output 1 \u00A6") === 0;
    })[0] || "";
    return /\u00A6 1$/.test(row);
}, 10000, "Output 1's row with one receiver: " + kvn.tableRows("Statistics"));
var cells = row.split(" \u00A6 ");
expectEqual([cells[1], cells.length], ["-", 5], "the row's bandwidth and cells: " + row);
// The sender sends what the renderer draws: on busy cores under 25 a second.
var drawnRate = kvn.fps();
expectTrue(Number(cells[2]) > Math.min(20, drawnRate - 3), "the row's rate: " + row + " (drawn " + drawnRate + " a second)");
expectTrue(kvn.tableRows("Statistics").indexOf("NDI Kavren - Master Audio \u00A6") >= 0, "the master's row");
kvn.closeWindows();

var all = ["Kavren - Output 1", "Kavren - Output 2", "Kavren - Master Audio", "Kavren - Fake Cam"];
expectEqual(kvn.exec("StopNDIOutput"), "", "StopNDIOutput");
took = untilListed(all, false);
kvn.log("the senders gone after " + took + " ms");
expectTrue(took <= 1000, "every sender gone within 1 s, not " + took + " ms");
expectEqual(kvn.exec("StartNDIOutput"), "", "StartNDIOutput");
untilListed(all, true);
"ndi sender ok";
