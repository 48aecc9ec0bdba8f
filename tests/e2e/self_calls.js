// netns:
// time-limit: 180
// Who calls the program's own ports from this computer, with a web password
// set and local access allowed (self_calls.peers.sh, self_calls/client.py):
// this user's own programs (curl, a socket to the TCP API) need no login
// and save presets into a hidden folder of the home; a client inside the
// program itself is refused outright, before any login: a Browser input
// sent to the program's own /api (the engine's requests leave from this
// process), and the test hook's own requests to the web port (403, with the
// login or without) and to the TCP port (closed, not even greeted); another
// account of this computer over TCP is judged as the LAN (the hidden folder
// refused). The settings file a LAN peer or another account exports holds
// no web password; this user's own export holds it.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var hidden = work + "/home/.hidden";
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var studio = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.patchInput(studio, '{"title":"Studio"}');
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: ports.password, lanOnly: true, allowLocal: true,
          tcpEnabled: true, tcpPort: ports.tcp, tcpLanOnly: true},
    recording: {folder: work + "/recordings"}
}));
function privateWrite(file, way) {
    return "Forbidden: " + file + " lies in a hidden, private or system folder, which Kavren writes to only for " +
        "its own user on this computer, not from " + way;
}

// This user's own programs, another account and the LAN.
waitFor(function () { return kvn.fileExists("client.json"); }, "the clients' calls: " + kvn.readFile("client.log"), 90000);
var found = JSON.parse(kvn.readFile("client.json"));
kvn.log("clients: " + JSON.stringify(found));
expectEqual(found.exception, undefined, "the clients ran through");
var ok = ["200", "Function completed successfully."];
expectEqual(found.ownPreset, ok, "this user's curl, without a login, into a hidden folder");
expectTrue(kvn.fileExists(hidden + "/own.kavr"), "its preset");
expectEqual(found.ownTcp, "FUNCTION OK Completed", "this user's own TCP client into a hidden folder");
expectTrue(kvn.fileExists(hidden + "/owntcp.kavr"), "its preset");
if (found.otherTcp !== "skip") {
    expectEqual(found.otherTcp, "FUNCTION ER " + privateWrite(hidden + "/othertcp.kavr", "TCP"),
                "another account over TCP: as the LAN");
    expectTrue(!kvn.fileExists(hidden + "/othertcp.kavr"), "no preset of another account");
}

// The settings files: the web password only in this user's own.
expectEqual(found.ownSettings, ok, "this user's export");
expectEqual(found.lanSettings, ok, "the LAN's export");
var passwordElement = /<setting name="WebServerPassword" serializeAs="String">\s*(<value \/>|<value>([^<]*)<\/value>)/;
function passwordIn(file) {
    var text = kvn.readFile(file);
    var element = passwordElement.exec(text);
    expectTrue(element !== null, file + " holds the password's setting");
    expectTrue(text.indexOf(ports.password) < 0 || element[2] === ports.password, file + ": the password nowhere else");
    return element[2] || "";
}
expectEqual(passwordIn("recordings/own.config"), ports.password, "this user's own export keeps the web password");
expectEqual(passwordIn("recordings/lan.config"), "", "the LAN's export: the password element empty");
if (found.otherTcp !== "skip") {
    expectEqual(found.otherSettings, "FUNCTION OK Completed", "another account's export over TCP");
    expectEqual(passwordIn("recordings/other.config"), "", "another account's export: the password element empty");
}

// Clients inside the program: the test hook's, on the web and TCP ports,
// at each address of this machine (loopback, another loopback address, the
// LAN address).
function selfCall(host, port, bytes) {
    kvn.hook("selfCall", JSON.stringify({host: host, port: port, send: bytes}));
    var answer;
    waitFor(function () { answer = JSON.parse(kvn.hook("selfCallAnswer", "")); return answer.done; },
            "the program's own call to " + host + ":" + port, 30000);
    return answer.received;
}
function httpGet(host, path, login) {
    var received = selfCall(host, ports.web, "GET " + path + " HTTP/1.1\r\nHost: " + host + ":" + ports.web + "\r\n" +
        (login ? "Authorization: Basic " + login + "\r\n" : "") + "Connection: close\r\n\r\n");
    return [received.split("\r\n")[0], received.slice(received.indexOf("\r\n\r\n") + 4)];
}
var login = ports.login;
var save = "/api?Function=SavePreset&Value=" + encodeURIComponent(hidden + "/self.kavr");
var refused = ["HTTP/1.1 403 Forbidden", "Forbidden: a page inside Kavren cannot call Kavren's own ports"];
["127.0.0.1", "127.0.0.2", "10.77.0.1"].forEach(function (host) {
    expectEqual(httpGet(host, "/api?Function=SetInputName&Input=Studio&Value=self"), refused,
                "the program's own client at " + host + " without the login");
    expectEqual(httpGet(host, save, login), refused, "the program's own client at " + host + " with the login");
    var tcp = selfCall(host, ports.tcp, "FUNCTION SavePreset Value=" + encodeURIComponent(hidden + "/selftcp.kavr") +
                       "\r\nQUIT\r\n");
    expectEqual(tcp, "", "the program's own TCP client at " + host + ": closed unanswered");
});
expectTrue(!kvn.fileExists(hidden + "/self.kavr") && !kvn.fileExists(hidden + "/selftcp.kavr"), "no preset of its own");
expectEqual(input(studio).title, "Studio", "the program's own clients renamed nothing");

// A Browser input sent to the program's own API: first to a port where
// nothing listens, so that its next load is seen to end.
var page = kvn.addInput("Browser", JSON.stringify({path: "http://127.0.0.1:1/", browser: {width: 320, height: 180}}));
var nowhere;
waitFor(function () { nowhere = input(page).error; return nowhere !== undefined; }, "the page's load failed", 30000);
var api = "http://127.0.0.1:" + ports.web + "/api?Function=SavePreset&Value=" + encodeURIComponent(hidden + "/browser.kavr");
expectEqual(kvn.exec("BrowserNavigate", page, api), "", "to the program's own API");
waitFor(function () { return input(page).error !== nowhere; }, "the page's load of the API ended", 30000);
expectTrue(!kvn.fileExists(hidden + "/browser.kavr"), "the Browser input saved no preset");
expectEqual(input(studio).title, "Studio", "nothing renamed the input");
found.otherTcp === "skip" ? "ok (another account not tried: not root)" : "self calls ok";
