// PTZ cameras on the real program against the loopback cameras of
// ptz.peers.sh (a Python UDP listener per VISCA camera and an HTTP stub for
// the Panasonic one, each writing what it received): raw VISCA bytes, VISCA
// over IP sequence numbers shared by two cameras, the Panasonic request,
// one tally command per Cut, a PTZ virtual input recalled from preview but
// not while its camera is on air, the answer over HTTP without an address,
// and digital PTZ zooming a Colour Bars picture (its pixels judged).

var peers = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({
    display: {outputSize: "640x360", frameRate: "PAL 25p"},
    web: {enabled: true, port: peers.http.port}
}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);

function camera(title, deviceType, port) {
    var key = kvn.addInput("Colour", '{"colour":"#202020"}');
    kvn.patchInput(key, JSON.stringify({title: title, ptz: {deviceType: deviceType, address: port ? "127.0.0.1:" + port : ""}}));
    return key;
}
var cam = camera("Cam", "PTZ Optics VISCA UDP", peers.raw);
var ip1 = camera("Ip1", "Sony VISCA over IP", peers.ip1);
var ip2 = camera("Ip2", "Sony CGI PTZ", peers.ip2);
var pana = camera("Pana", "Panasonic CGI PTZ", peers.panasonic);
var bare = camera("Bare", "PTZ Optics VISCA UDP", 0);
var other = kvn.addInput("Colour", '{"colour":"#00FF00"}');
var bars = kvn.addInput("ColourBars", "{}");

// The lines a camera's log holds once it has `count` of them.
function received(name, count) {
    var file = "cam-" + name + ".log";
    var lines = [];
    waitFor(function () {
        lines = kvn.fileExists(file) ? kvn.readFile(file).split("\n").filter(function (l) { return l; }) : [];
        return lines.length >= count;
    }, 5000, count + " commands at camera " + name);
    return lines;
}

expectEqual(kvn.exec("PTZMoveLeft", cam, "0.5"), "", "PTZMoveLeft on the raw VISCA camera");
expectEqual(kvn.exec("PTZMoveRight", cam, "nan"), "", "PTZMoveRight with Value nan");
expectEqual(kvn.exec("PTZFocusAuto", ip1), "", "PTZFocusAuto on Ip1");
expectEqual(kvn.exec("PTZMoveUp", ip2, "1"), "", "PTZMoveUp on Ip2");
expectEqual(kvn.exec("PTZMoveStop", ip1), "", "PTZMoveStop on Ip1");
expectEqual(kvn.exec("PTZMoveLeft", pana, "0.5"), "", "PTZMoveLeft on the Panasonic camera");
expectEqual(received("ip1", 2), ["01 00 00 06 00 00 00 01 81 01 04 38 02 FF",
                                 "01 00 00 09 00 00 00 03 81 01 06 01 0D 0B 03 03 FF"], "Ip1's datagrams");
expectEqual(received("ip2", 1), ["01 00 00 09 00 00 00 02 81 01 06 01 18 14 03 01 FF"], "Ip2's datagram");
expectEqual(received("panasonic", 1), ["/cgi-bin/aw_ptz?cmd=%23PTS2550&res=1"], "the Panasonic request");

// Without an address: the HTTP answer says where to set it.
kvn.hook("snapshotPng", "req-1-Function,PTZMoveLeft+Input," + bare + ".png");
waitFor(function () { return kvn.fileExists("resp-1.txt"); }, 30000, "curl's answer");
var answer = kvn.readFile("resp-1.txt");
expectTrue(answer.indexOf("PTZ: set the camera address in Input Settings ▸ PTZ") >= 0, "the answer: " + answer);

// A PTZ virtual input: its preset stored, recalled from preview (the
// camera is off air first).
expectEqual(kvn.exec("Cut", other), "", "Cut to another input");
expectEqual(kvn.exec("PTZCreateVirtualInput", cam), "", "PTZCreateVirtualInput");
var position = show().inputs[show().inputs.length - 1];
expectEqual(position.title, "Cam - Position 1", "the virtual input's title");
expectEqual(kvn.exec("PreviewInput", position.key), "", "the virtual input into preview");
received("raw", 4);
kvn.patchInput(cam, '{"ptz":{"deviceType":"PTZ Optics VISCA UDP","address":"127.0.0.1:' + peers.raw + '","tally":true}}');
// One tally command per Cut; the camera on air is not moved by the preview.
expectEqual(kvn.exec("Cut", cam), "", "Cut to the camera");
received("raw", 5);
expectEqual(kvn.exec("PreviewInput", other), "", "another input into preview");
expectEqual(kvn.exec("PreviewInput", position.key), "", "the virtual input into preview, camera on air");
expectEqual(kvn.exec("Cut", other), "", "Cut away from the camera");
received("raw", 6);
expectEqual(kvn.exec("Cut", position.key), "", "Cut to the virtual input");
expectEqual(received("raw", 7), ["81 01 06 01 0D 0B 01 03 FF", "81 01 06 01 0D 0B 02 03 FF", "81 01 04 3F 01 00 FF",
                                 "81 01 04 3F 02 00 FF", "81 01 7E 01 0A 00 02 FF", "81 01 7E 01 0A 00 03 FF",
                                 "81 01 7E 01 0A 00 02 FF"], "the raw camera's commands");

// Digital PTZ on Colour Bars: 1 % a step at Value 0.5, 2 % at Value 1.
expectEqual(kvn.exec("Cut", bars), "", "Cut to the bars");
waitFor(function () { return !nearHex(outputPixel(20, 180), "202020", 30) && !nearHex(outputPixel(20, 180), "00FF00", 30); },
        5000, "the bars on air");
var edge = outputPixel(20, 180);
// Whether `zoom` is `rate` to a whole power.
function stepsOf(zoom, rate) {
    var n = Math.log(zoom) / Math.log(rate);
    return Math.abs(n - Math.round(n)) < 1e-6 && n >= 1;
}
expectEqual(kvn.exec("PTZZoomIn", bars, "0.5"), "", "PTZZoomIn 0.5");
waitFor(function () { return input(bars).positionMain.zoom > 1.5; }, 5000, "zoom past 1.5");
expectEqual(kvn.exec("PTZZoomStop", bars), "", "PTZZoomStop");
var zoom = input(bars).positionMain.zoom;
expectTrue(stepsOf(zoom, 1.01), "zoom " + zoom + " is whole steps of 1 %");
kvn.sleep(200);
expectEqual(input(bars).positionMain.zoom, zoom, "the zoom after PTZZoomStop");
waitFor(function () { return !nearHex(outputPixel(20, 180), edge.map(function (c) { return ("0" + c.toString(16)).slice(-2); }).join(""), 40); },
        5000, "the bar at the left edge moves out as the picture zooms");
kvn.saveOutput("zoomed.png");
kvn.log("zoomed-edge " + edge.join(","));
expectEqual(kvn.exec("PTZZoomIn", bars, "1"), "", "PTZZoomIn 1");
expectEqual(kvn.exec("PTZMoveLeft", bars, "1"), "", "PTZMoveLeft 1");
waitFor(function () { return input(bars).positionMain.panX > 0.1; }, 5000, "a pan");
var fast = input(bars).positionMain.zoom;
expectTrue(stepsOf(fast / zoom, 1.02) || fast === 5, "zoom " + fast + " is steps of 2 % from " + zoom);
// PTZMoveStop ends the pan; the zoom goes on (at the stop's own speed).
expectEqual(kvn.exec("PTZMoveStop", bars), "", "PTZMoveStop");
var panX = input(bars).positionMain.panX;
kvn.sleep(200);
expectEqual(input(bars).positionMain.panX, panX, "the pan after PTZMoveStop");
waitFor(function () { return input(bars).positionMain.zoom === 5; }, 10000, "the zoom stops at 5");
expectEqual(kvn.exec("PTZHome", bars), "", "PTZHome");
expectEqual(input(bars).positionMain.zoom, 1, "zoom after PTZHome");
"ok";
