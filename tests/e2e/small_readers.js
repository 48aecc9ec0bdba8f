// own-call-certificate
// The small readers from outside (small_readers.peers.sh, small_readers/
// client.py): a Custom script's port with an empty label shows its name;
// OSC answers "/kvn/ping/aaaa…" (1,030 bytes) with an error, not a pong,
// and a Cut whose type tags do not balance (",s[[[[") does not run while a
// good one does; a call certificate that OpenSSL reads and Qt's TLS does
// not (small_readers.setup.sh), and then garbage in both files, are each
// replaced by a new pair the log names, and the call port serves it.
var work = kvn.readFile("work-folder.txt");
var ports = JSON.parse(kvn.readFile("test-peers.json"));
function logText() { return kvn.readFile("data/logs/kavren.log"); }

// A port's empty label is its name.
kvn.updateSettings(JSON.stringify({ext: {custom: {python: "/usr/bin/python3"}}}));
var custom = kvn.addInput("Custom", JSON.stringify({params: {script: work + "/labels.py"}}));
function customState() {
    return JSON.parse(kvn.route("custom")).filter(function (i) { return i.key === custom; })[0];
}
waitFor(function () { return customState().state === "running"; }, "the labels script runs", 20000);
expectEqual(customState().ports.map(function (p) { return [p.name, p.label]; }), [["cam", "cam"]], "the port's caption");

// OSC.
kvn.hook("calls.record", "");
kvn.updateSettings(JSON.stringify({ext: {osc: {enabled: true, port: ports.osc}}}));
waitFor(function () { return kvn.fileExists("osc.json"); }, "the OSC controller's findings: " + kvn.readFile("client.log"), 90000);
var osc = JSON.parse(kvn.readFile("osc.json"));
kvn.log("osc: " + JSON.stringify(osc).substring(0, 2000));
expectEqual(osc.exception, undefined, "the controller ran through");
expectEqual(osc.pong, [["/kvn/pong", ["Kavren"]]], "a ping is answered");
expectEqual(osc.longPing.filter(function (h) { return h[0] === "/kvn/pong"; }), [], "no pong for the long address");
expectEqual(osc.longPing.pop(), ["/kvn/error", ["/kvn/ping/" + new Array(1021).join("a"), "Unknown address"]],
            "the long address refused");
expectEqual(osc.afterCuts.pop(), ["/kvn/pong", ["Kavren"]], "the ping after the cuts");
var cuts = JSON.parse(kvn.hook("calls", "")).filter(function (c) { return c.Function === "Cut"; });
expectEqual(cuts.length, 1, "one Cut ran, the good one: " + JSON.stringify(cuts));

// The call certificate, as spelt, then as garbage.
var tls = 0;
function handshake(port) {
    var n = ++tls;
    kvn.writeFile("tls-" + n, String(port));
    waitFor(function () { return kvn.fileExists("tls-" + n + ".json"); }, "handshake " + n, 30000);
    return JSON.parse(kvn.readFile("tls-" + n + ".json"));
}
var made = "a new certificate is made, as " + work + "/data/call-cert.pem cannot be served";
function newPairs() { return logText().split(made).length - 1; }
function served(what, port) {
    kvn.updateSettings(JSON.stringify({web: {callPort: port}}));
    waitFor(function () { return logText().indexOf(":" + port + "/call") >= 0; }, what + ": the call server on " + port, 30000);
    var answer = handshake(port);
    expectTrue(answer.ok, what + ": a TLS handshake: " + answer.error);
    expectEqual(answer.certificate, kvn.readFile("data/call-cert.pem"), what + ": the new certificate served and kept");
}
// The server starts with the program on its default port: the spelt pair
// was replaced then.
waitFor(function () { return newPairs() > 0; }, "the spelt pair replaced", 30000);
expectTrue(logText().indexOf(made + " (the certificate cannot be read)") > 0, "why, in the log");
// The log tells of the new pair as it is made; its file follows.
waitFor(function () { return kvn.readFile("data/call-cert.pem") !== kvn.readFile("spelt-cert.pem"); },
        "the spelt certificate replaced", 30000);
served("the spelt certificate", ports.call);
var before = newPairs();
kvn.writeFile("data/call-cert.pem", "garbage\n");
kvn.writeFile("data/call-key.pem", "garbage\n");
served("garbage", ports.moved);
expectEqual(newPairs(), before + 1, "the garbage pair replaced, in the log");
"small readers ok";
