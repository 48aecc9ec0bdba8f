// Panasonic cameras that answer wrongly: one with an answer that never
// ends, one a byte a second. Each command ends with a warning within 3 s
// (cut off past 64 KB, or at the whole answer's deadline of 2 s), memory
// stays flat while the endless camera sends as fast as loopback goes, and
// the next command is sent after the first ended.
function rssMb() {
    return Number(/VmRSS:\s+(\d+)/.exec(kvn.readFile("/proc/self/status"))[1]) / 1024;
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function requests(port) {
    return kvn.readFile("requests.txt").split("\n").filter(function (l) { return l.indexOf(port + " ") === 0; }).length;
}
var peers = JSON.parse(kvn.readFile("test-peers.json"));
function camera(title, port) {
    var key = kvn.addInput("Colour", '{"colour":"#202020"}');
    kvn.patchInput(key, JSON.stringify({title: title, ptz: {deviceType: "Panasonic CGI PTZ", address: "127.0.0.1:" + port}}));
    return key;
}
var endless = camera("Endless", peers.endless);
var slow = camera("Slow", peers.slow);
kvn.sleep(500);
var before = rssMb();
var most = before;

var started = Date.now();
expectEqual(kvn.exec("PTZMoveLeft", endless), "", "PTZMoveLeft to the endless camera");
waitFor(function () {
    most = Math.max(most, rssMb());
    return /PTZ \(Panasonic\): 127\.0\.0\.1:\d+: the answer is larger than 64 KB/.test(logText());
}, 3000, "the endless answer cut off within 3 s");
kvn.log("the endless answer cut off after " + (Date.now() - started) + " ms");
expectEqual(kvn.exec("PTZMoveRight", endless), "", "the next command");
waitFor(function () { return requests(peers.endless) === 2; }, 3000, "the next command sent");

started = Date.now();
expectEqual(kvn.exec("PTZMoveUp", slow), "", "PTZMoveUp to the slow camera");
waitFor(function () {
    most = Math.max(most, rssMb());
    return /PTZ \(Panasonic\): 127\.0\.0\.1:\d+: no whole answer within 2 s/.test(logText());
}, 3000, "the slow answer cut off within 3 s");
kvn.log("the slow answer cut off after " + (Date.now() - started) + " ms");
kvn.sleep(500);
most = Math.max(most, rssMb());
kvn.log("memory " + before.toFixed(0) + " MB before, " + most.toFixed(0) + " MB at most");
expectTrue(most - before < 50, "memory grew from " + before.toFixed(0) + " to " + most.toFixed(0) + " MB");
"hostile ptz ok";
