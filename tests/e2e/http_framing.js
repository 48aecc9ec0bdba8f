// Requests whose framing a proxy in front could read otherwise, sent from
// outside by http_framing/smuggler.py, each with a request behind it on the
// same connection that would rename input 1: on the web port each is
// answered 400 and its connection closed, and input 1's title in the XML
// state is the same before and after (a plainly framed second request does
// run); on the TCP port an HTTP request closes at its request line and a
// command behind a bare CR stays part of its line; the call port answers
// each shape 400 over TLS and plain HTTP.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: ports.web, lanOnly: false, tcpEnabled: true,
                                         tcpPort: ports.tcp, tcpLanOnly: false, callPort: ports.call}}));
waitFor(function () { return kvn.readFile("data/logs/kavren.log").indexOf("Kavren Call: https://") >= 0; },
        "the call server", 20000);
kvn.writeFile("go.json", JSON.stringify(ports));
waitFor(function () { return kvn.fileExists("framing.json"); }, "the client: " + kvn.readFile("smuggler.log"), 90000);
var found = JSON.parse(kvn.readFile("framing.json"));
kvn.log("framing client: " + JSON.stringify(found));
expectEqual(found.error, undefined, "the client ran through");

expectEqual([found.control.status, found.control.answers], ["HTTP/1.1 200 OK", 2], "two plainly framed requests");
expectEqual(found.before, ["Plain", false], "input 1 after the second of them");
Object.keys(found.web).forEach(function (shape) {
    var r = found.web[shape];
    expectEqual([r.status, r.answers, r.closed], ["HTTP/1.1 400 Bad Request", 1, true], "web port, " + shape);
});
expectEqual(found.after, found.before, "the XML state's input 1 after the shapes");

var http = found.tcp["an HTTP request"];
expectTrue(http.closed && http.lines.length === 0, "TCP port, an HTTP request: " + JSON.stringify(http));
var later = found.tcp["an HTTP/1.0 request after a command"];
expectEqual([later.lines, later.closed], [["PING OK PONG"], true], "TCP port, an HTTP request after a command");
var cr = found.tcp["a command behind a bare CR"];
expectEqual(cr.lines, ["PING FUNCTION ER Unknown command", "QUIT OK Bye"], "TCP port, a bare CR");

Object.keys(found.call).forEach(function (shape) {
    var r = found.call[shape];
    expectEqual([r.status, r.closed], ["HTTP/1.1 400 Bad Request", true], "call port, " + shape);
});
expectEqual(found["call page"].status, "HTTP/1.1 200 OK", "the guest page over TLS");
expectEqual(found.final, ["Plain", false], "input 1 at the end");
expectEqual(show().inputs[0].title, "Plain", "the show's input 1");
"http framing ok";
