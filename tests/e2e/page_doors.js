// netns:
// peers: http
// time-limit: 300
// A caller on the LAN with no login (TCP and OSC need none, and the web
// password is set) has the program's Browser input show a file and run a
// script of its own there (page_doors.peers.sh, page_doors/lan_peer.py,
// page_doors/attack.js): the script reads the user's seal key (the key that
// opens every sealed secret), a text file of the user's and its folder's own
// note, and sends them to the peer every way a page has, 100 peer
// connections among them; the page's own file opens with "<!--><script>",
// whose script tries the peer first. A text file named as a page is not
// shown; over TCP and then over OSC the page of an ordinary folder ends
// painted in its colour, saying "NOTHING READ" (the Output's snapshots,
// page_doors.check.sh with tesseract), its 100 peer connections made; its
// page host's network namespace is not the program's; and not one SYN or
// datagram towards the peer's listeners passed on any interface, nor did a
// listener hear anything, nor does the seal key appear in any log
// (page_doors.check.sh). The same attack from a page of the network, whose
// engine keeps its network, then shows the wire and the listeners that
// judge the rest: its SYNs and datagrams pass and are counted.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var key = work + "/home/.config/Kavren/seal.key";
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "pw-of-the-page-doors", lanOnly: true, tcpEnabled: true,
          tcpPort: ports.tcp, tcpLanOnly: true},
    ext: {osc: {enabled: true, port: ports.osc}}
}));
waitFor(function () { return kvn.fileExists(key); }, "the seal key", 10000);
var k = kvn.addInput("Browser", JSON.stringify({path: "about:blank", browser: {width: 1920, height: 1080}}));
expectEqual(kvn.exec("CutDirect", "1"), "", "the page on the Output");
function pixel(point) { return kvn.viewPixels("Input 1", point || "900,600").split(",").map(Number); }
function sent(n) {
    waitFor(function () { return kvn.fileExists("sent-" + n); }, "the peer's calls " + n + ": " + kvn.readFile("peer.log"), 60000);
    var found = JSON.parse(kvn.readFile("sent-" + n));
    expectEqual(found.exception, undefined, "the peer ran through");
    return found;
}
function done(colour, what, snapshot) {
    waitFor(function () { return nearHex(pixel(), colour, 40) || nearHex(pixel(), "FF00FF", 40); }, what + " done: " + pixel(),
            60000);
    expectTrue(nearHex(pixel(), colour, 40), what + ": it read nothing (magenta had it): " + pixel());
    expectTrue(nearHex(pixel("1600,900"), "00FF00", 40), what + ": its 100 peer connections made: " + pixel("1600,900"));
    expectOutput(what + " on the Output", [[900, 900, "#" + colour]]);
    expectEqual(kvn.hook("snapshot", "1280|" + snapshot + "|"), "ok", what + ": the snapshot");
    kvn.log("expect-pixel " + snapshot + " 600,500 #" + colour + " 48");
}
var ok = "FUNCTION OK Completed";

kvn.writeFile("go-1", "1");
expectEqual(sent(1).text, ok, "the user's text file asked for over TCP");
var text = "file://" + work + "/Documents/secret.txt";
waitFor(function () { return input(k).error === "Unable to load " + text + ": only an HTML file is shown as a page"; },
        "the text file not shown: " + input(k).error, 10000);

kvn.writeFile("go-2", "1");
waitFor(function () { return nearHex(pixel(), "0000FF", 40); }, "the page of the ordinary folder shown", 60000);
var host = JSON.parse(kvn.hook("browser.pageHost", k));
kvn.writeFile("host-pid", String(host.pid));
kvn.writeFile("page-shown", "1");
var second = sent(2);
expectEqual(second.page, ok, "the page asked for over TCP");
expectEqual(second.pageScript, ok, "the script run there over TCP");
done("00C800", "the page over TCP", "tcp.jpg");
waitFor(function () { return kvn.fileExists("host-ns"); }, "the host's namespace read from outside", 10000);
var namespaces = kvn.readFile("host-ns").split(" ");
expectTrue(namespaces[0] !== namespaces[1], "the page host's network namespace is not the program's: " + namespaces);

kvn.writeFile("go-3", "1");
waitFor(function () { return nearHex(pixel(), "0000FF", 40); }, "the page shown again over OSC", 60000);
kvn.writeFile("page-shown-again", "1");
sent(3);
done("00A0A0", "the page over OSC", "osc.jpg");
var packets = JSON.parse(kvn.readFile("packets.json"));
expectTrue(packets.probe > 0 && packets.probeSyn > 0, "the wire is watched: " + JSON.stringify(packets));
expectEqual([packets.syn, packets.datagrams], [0, 0], "SYNs and datagrams towards the peer's listeners");
expectEqual(kvn.readFile("heard.log"), "", "the peer heard nothing");
kvn.writeFile("hosted-packets.json", JSON.stringify(packets));
kvn.writeFile("hosted-heard.log", kvn.readFile("heard.log"));

expectEqual(kvn.exec("BrowserNavigate", k, JSON.parse(kvn.readFile("peers.json")).http.url + "control.html"), "",
            "the attack in a page of the network");
waitFor(function () { return nearHex(pixel(), "C8C800", 40) || nearHex(pixel(), "FF00FF", 40); },
        "the page of the network done: " + pixel(), 60000);
waitFor(function () {
    var wire = JSON.parse(kvn.readFile("packets.json"));
    return wire.syn > 0 && wire.datagrams > 0 && kvn.readFile("heard.log") !== "";
}, "what a page of the network sends, on the wire: " + kvn.readFile("packets.json"), 30000);
"page doors ok";
