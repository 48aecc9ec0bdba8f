// The virtual cameras fed from a red programme (1920x1080 "PAL 25p"),
// judged by vcam_judge.py reading the frame buffer by its layout: camera 1
// from slot 1 at "HD720" carries 1280x720 at the production's rate, its
// sender active, its heartbeat stepping every 20 ms, its frame counter
// rising at the rate and the red picture in BGR; the state says it runs.
// Value "3abc" starts camera 3 (slot 3 at 1282x722: 1280x720); "5" and "x"
// are refused; camera 2 has no library; a camera another program feeds is
// refused; StopVirtualCamera clears the sender's flag.
var judged = 0;
function judge(request) {
    var n = ++judged;
    kvn.writeFile("judge-" + n + ".req", request);
    waitFor(function () { return kvn.fileExists("judge-" + n + ".json"); }, 20000, "the judge to " + request);
    var answer = JSON.parse(kvn.readFile("judge-" + n + ".json"));
    expectTrue(!answer.error, request + ": " + answer.error);
    return answer;
}
function camerasOn() {
    var answer = curlRequest("api-kavren");
    expectTrue(answer.indexOf("200") === 0, "/api/kavren: " + answer.substr(0, 200));
    return JSON.parse(answer.substr(answer.indexOf("{"))).outputs.virtualCam;
}

var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({display: {outputSize: "1920x1080", frameRate: "PAL 25p"},
                                   web: {enabled: true, port: peers.http.port}}));
var slots = JSON.parse(kvn.settings()).outputs.slots;
slots[0].resolution = "HD720";
slots[2].resolution = "1282x722";
kvn.updateSettings(JSON.stringify({outputs: {slots: slots}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var red = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", red), "", "red on air");
expectOutput("the red programme", [[960, 540, "#FF0000"]]);

expectEqual(kvn.exec("StartVirtualCamera", "", "1"), "", "camera 1 starts");
var one = judge("header 1");
kvn.log("camera 1: " + JSON.stringify(one));
expectEqual([one.dataOffset, one.width, one.height, one.framerate, one.senderActive, one.size],
            [24, 1280, 720, 25, 1, 1280 * 720 * 3 + 24], "camera 1's header");
expectEqual(one.beatSteps, [1], "the heartbeat steps by one");
expectTrue(one.beatMedianMs >= 15 && one.beatMedianMs <= 30, "a beat every 20 ms: " + one.beatMedianMs);
expectTrue(Math.abs(one.frameRate - 25) <= 25 * 0.05, "pictures at the rate (25 +- 5 %): " + one.frameRate);
expectEqual(one.centre, [0, 0, 255], "the picture's centre in BGR");
expectEqual(camerasOn()[0], true, "/api/kavren says camera 1 runs");

expectEqual(kvn.exec("StartVirtualCamera", "", "3abc"), "", "Value 3abc starts camera 3");
var three = judge("hold 3");
expectEqual([three.width, three.height, three.senderActive], [1280, 720, 1], "camera 3 at 1282x722 opens 1280x720");
["5", "x"].forEach(function (value) {
    expectEqual(kvn.exec("StartVirtualCamera", "", value), "Invalid virtual camera (Value = 1 to 4)", "Value " + value);
});
var missing = kvn.exec("StartVirtualCamera", "", "2");
expectEqual(missing.indexOf("libkavren-vcam2.so not found next to kavren. Install the Kavren virtual cameras: "), 0,
            "camera 2 has no library: " + missing);
expectTrue(missing.indexOf("kavren-vcam bridge N") > 0, "the hint names the bridge: " + missing);

// Stopped: the sender's flag is cleared (the judge still holds the buffer).
expectEqual(kvn.exec("StopVirtualCamera", "", "3"), "", "camera 3 stops");
waitFor(function () { return camerasOn()[2] === false; }, 5000, "camera 3 no longer runs");
expectEqual(judge("held 3").senderActive, 0, "camera 3's sender stopped");

// Fed by another program (which takes over the buffer nobody holds now): refused.
expectTrue(judge("files 3").files.indexOf("SharedMemory") >= 0, "the buffer left by its last holder");
expectEqual(judge("feed 3").fed, true, "the judge feeds camera 3");
expectEqual(kvn.exec("StartVirtualCamera", "", "3"), "Kavren Video 3 is already being fed by another application",
            "camera 3 taken");
judge("unfeed 3");

judge("hold 1");
expectEqual(kvn.exec("StopVirtualCamera", "", "1"), "", "camera 1 stops");
waitFor(function () { return judge("peek 1").senderActive === 0; }, 5000, "camera 1's sender flag cleared");
judge("held 1");
expectEqual(camerasOn()[0], false, "/api/kavren says camera 1 stopped");
"virtual camera ok";
