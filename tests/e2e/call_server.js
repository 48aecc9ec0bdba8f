// The call server from outside (call_server/prober.py: curl's kind of raw
// requests, openssl s_client, x509 and rsa): its log line, the redirect of
// plain HTTP, the certificate and its files, the refusals, 10,000 idle
// connections held to the caps while the frame clock runs on, a taken port,
// moves of the port; then the Video Call input's format and black picture.
// own-call-certificate
var peers = JSON.parse(kvn.readFile("test-peers.json"));
var requests = 0;
function probe(request) {
    var n = ++requests;
    kvn.writeFile("probe/go-" + n + ".json", JSON.stringify(request));
    var done = "probe/done-" + n + ".json";
    waitFor(function () { return kvn.fileExists(done); }, "the prober's answer to " + request.what, 60000);
    var answer = JSON.parse(kvn.readFile(done));
    if (answer.error)
        throw new Error("the prober failed " + request.what + ": " + answer.error);
    return answer;
}
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function waitForLog(text, what) {
    waitFor(function () { return logText().indexOf(text) >= 0; }, what + " (\"" + text + "\")", 20000);
}

kvn.updateSettings(JSON.stringify({web: {callPort: peers.port}}));
waitForLog(":" + peers.port + "/call", "the call server's address in the log");
var line = logText().split("\n").filter(function (l) { return l.indexOf("Kavren Call: https://") >= 0; }).pop();
expectTrue(/Kavren Call: https:\/\/(\d+\.){3}\d+:\d+\/call$/.test(line), "the log line: " + line);

var s = probe({what: "server", port: peers.port});
kvn.log("call server probe: " + JSON.stringify(s));
expectTrue(s.redirect.indexOf("HTTP/1.1 301 Moved Permanently\r\nLocation: https://localhost:1234/call?x=1\r\n") === 0,
           "the redirect, with the query: " + s.redirect);
expectTrue(s.redirect.indexOf("<a href=\"https://localhost:1234/call?x=1\">https://localhost:1234/call?x=1</a>") > 0, "the anchor body");
expectTrue(s.redirect_no_host.indexOf("Location: https://localhost:" + peers.port + "/call\r\n") > 0,
           "the redirect without Host: " + s.redirect_no_host);
expectTrue(/subject=CN ?= ?Kavren Call, ?O ?= ?Kavren/.test(s.x509), "the subject: " + s.x509);
expectTrue(/DNS:localhost, IP Address:127\.0\.0\.1/.test(s.x509), "the alternative names: " + s.x509);
var lan = line.match(/https:\/\/([0-9.]+):/)[1];
expectTrue(s.x509.indexOf("IP Address:" + lan) > 0 || lan === "127.0.0.1", "the LAN address " + lan + " named: " + s.x509);
expectTrue(s.cert_file_matches, "call-cert.pem is what the server serves");
expectEqual(s.key_mode, "0o600", "call-key.pem's mode");
expectEqual(s.key_head, "-----BEGIN RSA PRIVATE KEY-----", "call-key.pem in PKCS #1");
expectTrue(s.key_check.indexOf("RSA key ok") >= 0, "openssl rsa -check: " + s.key_check);
// A signed length is framing another reader could take otherwise: 400; a
// request line past the web port's line limit 414, as there.
expectEqual(s.statuses, {traversal: 403, traversal_encoded: 403, put: 405, post_nope: 404, too_large: 413,
                         negative: 400, long_head: 414, nul: 404, bad_utf8: 404, absolute: 403}, "the refusals");
Object.keys(s.heads).forEach(function (name) {
    expectTrue(s.heads[name].indexOf("Cache-Control: no-store\r\nX-Content-Type-Options: nosniff") > 0,
               name + " carries no-store and nosniff: " + s.heads[name]);
});
expectEqual(s.after_garbage, 405, "the server after garbage behind a TLS first byte");
var files = probe({what: "files"});

// 10,000 idle connections: the caps close all but 32; the frame clock runs on.
kvn.frameGapsStart();
var flood = probe({what: "flood", port: peers.port, count: 10000});
var gaps = kvn.frameGaps().split(",").map(Number);
kvn.log("flood: " + JSON.stringify(flood) + " frame gaps " + kvn.frameGaps());
probe({what: "release"});
expectTrue(flood.held > 0 && flood.held <= 32 && flood.pending === 0, "connections the server holds for one address: " + JSON.stringify(flood));
expectEqual(flood.served, 405, "another address served beside the flood");
expectTrue(gaps[1] > 10 && gaps[0] < 200, "the frame clock beside the flood: " + kvn.frameGaps());

// A taken port is reported and the program runs on; a new port moves the server.
probe({what: "hold", port: peers.taken});
kvn.updateSettings(JSON.stringify({web: {callPort: peers.taken}}));
waitForLog("Kavren Call: unable to start the call server on port " + peers.taken + " - ", "the taken port");
expectTrue(probe({what: "listening", port: peers.port}).listening === false, "the old port closed");
kvn.updateSettings(JSON.stringify({web: {callPort: peers.port}}));
kvn.updateSettings(JSON.stringify({web: {callPort: peers.moved}}));
waitForLog(":" + peers.moved + "/call", "the server on the newer of two quick ports");
expectTrue(probe({what: "listening", port: peers.moved}).listening, "the newer port serves");
expectTrue(probe({what: "listening", port: peers.port}).listening === false, "the older of the two never started");
expectEqual(logText().split(":" + peers.port + "/call").length, 2, "one start on the first port in the log");
expectEqual(probe({what: "files"}), files, "the certificate and key reused byte for byte");

// The Video Call input: its configured format before any guest, and black.
var big = kvn.addInput("VideoCall", JSON.stringify({call: {guestResolution: "1920x1080", guestFps: 25}}));
var odd = kvn.addInput("VideoCall", JSON.stringify({call: {guestResolution: "abc"}}));
function format(key) { var i = input(key); return [i.width, i.height, i.fps]; }
waitFor(function () { return format(big).join() === "1920,1080,25"; }, "1920x1080 at 25: " + format(big));
waitFor(function () { return format(odd).join() === "1280,720,30"; }, "1280x720 at 30: " + format(odd));
// (/api and /statejson carry no input size: the state is judged.)
var pixels = kvn.viewPixels("Input " + input(big).number, "100,100;960,540", "call-input.png");
kvn.log("expect-pixel call-input.png 100,100 #000000 8");
expectTrue(pixels.split(";").every(function (p) { return nearHex(p.split(",").map(Number), "000000"); }),
           "the input is black: " + pixels);
"call server checked";
