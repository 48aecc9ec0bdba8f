// A capture device that never answers: the open is abandoned after 10 s
// with its error, and nothing of it arrives later, also when the driver
// finally returns.
function input(key) {
    return JSON.parse(kvn.state()).inputs.filter(function (i) { return i.key === key; })[0];
}

var id = "\\\\?\\rig#hang#1";
var rig = {devices: [{id: id, name: "Hung Cam", colour: "#FF0000", answer: "hangs",
                      formats: [{subtype: "NV12", width: 640, height: 480, fps: 30}]}]};
expectEqual(kvn.hook("camera.rig", JSON.stringify(rig)), "ok", "rig installed");
// Qt Multimedia starts with the first device list (a few seconds here),
// before the clock runs.
expectEqual(JSON.parse(kvn.cameras())[0].id, "dshow:" + id, "the device is listed");
var start = Date.now();
var cam = kvn.addInput("Camera", JSON.stringify({deviceId: "dshow:" + id}));
while (input(cam).error === undefined && Date.now() - start < 15000)
    kvn.sleep(100);
var took = Date.now() - start;
expectEqual(input(cam).error, "Hung Cam: The capture device did not answer", "the error");
kvn.log("abandoned after " + took + " ms");
if (took < 9500 || took > 13000)
    throw new Error("the open was abandoned after " + took + " ms");
// The driver returns: no picture and no other error reach the input.
rig.devices[0].answer = "opens";
expectEqual(kvn.hook("camera.rig", JSON.stringify(rig)), "ok", "the driver returns");
kvn.sleep(1500);
expectEqual(input(cam).error, "Hung Cam: The capture device did not answer", "the error stays");
expectEqual(JSON.parse(kvn.sourceStats(cam)).serial, 0, "no pictures");
"camera hang ok";
