// Requests whose framing a proxy in front could read otherwise, sent from
// outside by http_framing/smuggler.py, each with a request behind it on the
// same connection that would rename input 1: on the web port each is
// answered 400 and its connection closed, and input 1's title in the XML
// state is the same before and after (a plainly framed second request does
// run); on the TCP port an HTTP request closes at its request line and a
// command behind a bare CR stays part of its line; the call port answers
// each shape 400 over TLS and plain HTTP. Both ports answer a missing or
// crooked Host (a port past 65535 among them) 400 and another machine's
// name 403, the web port serves an absolute target by its path, both answer
// 431 for a header line past 8 KiB (414 for a request line past it),
// and the TCP port closes on any HTTP or TLS first line, running nothing
// behind it.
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

// Who a request names: 400 for a Host missing or not a plain host and port,
// 403 for another machine's name; this machine's names and an absolute
// target naming it are served.
var hostStatus = {"no Host": 400, "an empty Host": 400, "user information": 400, "an escaped NUL": 400,
                  "a NUL": 400, "a name under localhost": 403, "another name": 403, "a port past 65535": 400};
Object.keys(hostStatus).forEach(function (shape) {
    expectEqual(found.hosts[shape].status.split(" ")[1], String(hostStatus[shape]), "web port, " + shape);
});
Object.keys(found["own hosts"]).forEach(function (name) {
    expectEqual(found["own hosts"][name].status, "HTTP/1.1 200 OK", "web port, Host: " + name);
});
expectEqual(found.absolute.status, "HTTP/1.1 200 OK", "an absolute target naming this machine");
expectEqual(found["absolute elsewhere"].status.split(" ")[1], "403", "an absolute target naming another host");
expectEqual([found["long lines"]["8000"].status, found["long lines"]["8192"].status.split(" ")[1],
             found["long lines"]["65536"].status.split(" ")[1]], ["HTTP/1.1 200 OK", "431", "431"],
            "header lines of 8000 bytes, 8 KiB and 64 KiB");
expectEqual(found["after hosts"], found.before, "input 1 after the Host forms");

var http = found.tcp["an HTTP request"];
expectTrue(http.closed && http.lines.length === 0, "TCP port, an HTTP request: " + JSON.stringify(http));
var later = found.tcp["an HTTP/1.0 request after a command"];
expectEqual([later.lines, later.closed], [["PING OK PONG"], true], "TCP port, an HTTP request after a command");
["lower case", "tabs", "HTTP/0.9", "the HTTP/2 preface", "a TLS ClientHello"].forEach(function (shape) {
    var r = found.tcp[shape];
    expectTrue(r.closed && r.lines.length === 0, "TCP port, " + shape + ": " + JSON.stringify(r));
});
expectTrue(found["tcp hello bytes"] > 100, "a whole ClientHello: " + found["tcp hello bytes"] + " bytes");
var cr = found.tcp["a command behind a bare CR"];
expectEqual(cr.lines, ["PING FUNCTION ER Unknown command", "QUIT OK Bye"], "TCP port, a bare CR");

Object.keys(found.call).forEach(function (shape) {
    var r = found.call[shape];
    expectEqual([r.status, r.closed], ["HTTP/1.1 400 Bad Request", true], "call port, " + shape);
});
expectEqual(found["call page"].status, "HTTP/1.1 200 OK", "the guest page over TLS");
Object.keys(found["call hosts"]).forEach(function (shape) {
    var want = /under localhost|elsewhere/.test(shape) ? "403" : "400";
    expectEqual(found["call hosts"][shape].status.split(" ")[1], want, "call port, " + shape);
});
Object.keys(found["call long lines"]).forEach(function (shape) {
    var r = found["call long lines"][shape];
    expectEqual([r.status, r.closed], [/request line/.test(shape) ? "HTTP/1.1 414 URI Too Long"
                                                                   : "HTTP/1.1 431 Request Header Fields Too Large", true],
                "call port, " + shape + " of 20 KB");
});
expectEqual(found.final, ["Plain", false], "input 1 at the end");
expectEqual(show().inputs[0].title, "Plain", "the show's input 1");
"http framing ok";
