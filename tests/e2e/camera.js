// Camera inputs on the fake camera rig: the device's picture in the
// programme, what it reports, two inputs naming one model, unplugging and
// replugging, an absent device that appears later, and bad settings. The
// pixels are judged from the decoded 320x180 snapshots.
function run(name, input, value) {
    expectEqual(kvn.exec(name, input || "", value || ""), "", name + " " + (input || "") + " " + (value || ""));
}
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}
function judge(file, source, pixels) {
    // Judged once the program's own read-back of the view shows the points
    // (the snapshot is half its size); an input's view is watched meanwhile.
    var scaled = pixels.map(function (p) { return [p[0] * 2, p[1] * 2, p[2]]; });
    if (source === "output") {
        waitFor(function () { return outputIs(scaled); }, 20000, "the programme shows " + JSON.stringify(pixels));
    } else {
        var view = "Input" + source;
        kvn.watchView(view, true);
        waitFor(function () {
            var got = kvn.viewPixels(view, scaled.map(function (p) { return p[0] + "," + p[1]; }).join(";")).split(";");
            return scaled.every(function (p, i) { return nearHex(got[i].split(",").map(Number), p[2].substring(1), 40); });
        }, 20000, "input " + source + " shows " + JSON.stringify(pixels));
        kvn.watchView(view, false);
    }
    expectEqual(kvn.hook("snapshot", "320|" + file + "|" + source), "ok", "snapshot of " + source);
    pixels.forEach(function (p) { kvn.log("expect-pixel " + file + " " + p[0] + "," + p[1] + " " + p[2] + " 14"); });
}
function log() { return kvn.readFile("data/logs/kavren.log"); }

// The checks read a 320x180 snapshot: a 1080p programme at 50 frames/s and
// 720p cameras only cost llvmpipe time. The cameras stay smaller than the
// programme, so the corner still tells a scaled picture from an unscaled one.
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "PAL 25p"}}));
var fake = "\\\\?\\rig#fakecam#1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
var graph = "\\\\?\\rig#graph#1";
var uyvy180 = [{subtype: "UYVY", width: 320, height: 180, fps: 30}];
expectEqual(kvn.hook("camera.rig", JSON.stringify({devices: [
    {id: fake, name: "Fake Cam", colour: "#FF0000", formats: uyvy180},
    {id: "\\\\?\\rig#twin#1", name: "Twin Cam", colour: "#FF0000", formats: uyvy180},
    {id: "\\\\?\\rig#twin#2", name: "Twin Cam", colour: "#0000FF", formats: uyvy180},
    {id: "\\\\?\\rig#ghost#1", name: "Ghost Cam", colour: "#00FF00", formats: uyvy180, plugged: false},
    {id: graph, name: "Graph Cam", colour: "#FFFFFF", formats: uyvy180, mediaFoundation: false},
]})), "ok", "rig installed");

var devices = JSON.parse(kvn.cameras());
expectEqual(devices.length, 4, "cameras listed");
expectEqual(devices[0].name, "Fake Cam", "first camera");
// A device only the capture graph opens is listed with its formats.
expectEqual(devices[3].id, "dshow:" + graph, "the graph-only device");
expectEqual(JSON.stringify(devices[3].formats), '["320x180 30.00fps"]', "its formats");

// The camera reads red at the output's centre and reports its signal.
var cam = kvn.addInput("Camera", JSON.stringify({deviceLabel: "Fake Cam"}));
waitFor("the camera's report", function () { return input(cam).width === 320; }, 5000);
expectEqual(input(cam).height, 180, "height");
expectEqual(input(cam).fps, 30, "rate");
expectEqual(input(cam).error, undefined, "no error");
expectEqual(log().indexOf("Camera Fake Cam (Media Foundation): 320x180 30.00 fps UYVY") >= 0, true, "the log line");
run("PreviewInput", cam);
run("Cut");
judge("fake-output.jpg", "output", [[160, 90, "#FF0000"], [5, 5, "#FF0000"]]);

// Two label-only inputs of one model take different devices.
var left = kvn.addInput("Camera", JSON.stringify({deviceLabel: "Twin Cam"}));
var right = kvn.addInput("Camera", JSON.stringify({deviceLabel: "Twin Cam"}));
waitFor("the twins", function () { return input(left).width === 320 && input(right).width === 320; }, 5000);
judge("twin-left.jpg", String(input(left).number), [[160, 90, "#FF0000"]]);
judge("twin-right.jpg", String(input(right).number), [[160, 90, "#0000FF"]]);

// Unplugging: the error within 3 s and a black picture; replugging reopens.
expectEqual(kvn.hook("camera.rig", JSON.stringify({unplug: fake})), "ok", "unplug");
var took = waitFor("the disconnection", function () { return input(cam).error === "Camera disconnected: Fake Cam"; }, 3500);
kvn.log("disconnection seen after " + took + " ms");
judge("unplugged-output.jpg", "output", [[160, 90, "#000000"]]);
expectEqual(kvn.hook("camera.rig", JSON.stringify({plug: fake})), "ok", "replug");
waitFor("the reopening", function () { return input(cam).error === undefined; }, 3500);
judge("replugged-output.jpg", "output", [[160, 90, "#FF0000"]]);

// A named device that is absent opens once it appears.
var ghost = kvn.addInput("Camera", JSON.stringify({deviceLabel: "Ghost Cam"}));
waitFor("the absent device", function () { return input(ghost).error === "Camera not connected: Ghost Cam"; }, 3000);
expectEqual(kvn.hook("camera.rig", JSON.stringify({plug: "\\\\?\\rig#ghost#1"})), "ok", "plug the ghost");
waitFor("the ghost opening", function () { return input(ghost).error === undefined; }, 3500);
judge("ghost-input.jpg", String(input(ghost).number), [[160, 90, "#00FF00"]]);

// Bad settings: an unknown id, unreadable size, rate and pixel format; a
// "dshow:" id goes straight to the capture graph, with the device's name.
var unknown = kvn.addInput("Camera", JSON.stringify({deviceId: "no-such-device"}));
waitFor("the unknown id", function () { return input(unknown).error === "Camera not connected: no-such-device"; }, 3000);
var odd = kvn.addInput("Camera", JSON.stringify({deviceId: "dshow:" + graph, resolution: "abc", frameRate: "0",
                                                 videoFormat: "XYZ"}));
waitFor("the graph road", function () { return input(odd).width === 320; }, 5000);
expectEqual(input(odd).error, undefined, "odd settings open the device");
expectEqual(log().indexOf("Camera Graph Cam (DirectShow): 320x180 30.00 fps UYVY") >= 0, true, "the graph's log line");
var negative = kvn.addInput("Camera", JSON.stringify({deviceLabel: "Fake Cam", frameRate: "-5"}));
waitFor("a negative rate", function () { return input(negative).width === 320; }, 5000);
"camera ok";
