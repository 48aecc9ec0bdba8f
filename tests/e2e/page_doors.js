// netns:
// time-limit: 240
// A caller on the LAN with no login (TCP and OSC need none, and the web
// password is set) has the program's Browser input show a file and run a
// script of its own there (page_doors.peers.sh, page_doors/lan_peer.py,
// page_doors/attack.js): the script reads the user's seal key (the key that
// opens every sealed secret), a text file of the user's and its folder's own
// note, and sends them to the peer by fetch, beacon, picture, WebSocket,
// event source and import, from a dedicated worker, a shared worker and a
// service worker (of the folder and made from blobs), by peer connections
// (STUN, TURN over UDP and TCP, connectivity checks carrying the bytes in
// their user name, also from the windows of frames it makes and from what
// an object shows) and by WebTransport. Over TCP in place of the user's text file (no page: the
// engine's error page), over TCP in a page of an ordinary folder, and over
// OSC in that page again: each time the page ends painted in its colour,
// saying "NOTHING READ" (the Output's snapshots, page_doors.check.sh with
// tesseract), and the peer's listeners hear nothing at all, nor does the
// seal key appear in any log (page_doors.check.sh).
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
kvn.addInput("Browser", JSON.stringify({path: "about:blank", browser: {width: 1280, height: 720}}));
expectEqual(kvn.exec("CutDirect", "1"), "", "the page on the Output");
function pixel() { return kvn.viewPixels("Input 1", "900,600").split(",").map(Number); }
function sent(n) {
    waitFor(function () { return kvn.fileExists("sent-" + n); }, "the peer's calls " + n + ": " + kvn.readFile("peer.log"), 90000);
    var found = JSON.parse(kvn.readFile("sent-" + n));
    expectEqual(found.exception, undefined, "the peer ran through");
    return found;
}
function done(colour, what, snapshot) {
    waitFor(function () { return nearHex(pixel(), colour, 40) || nearHex(pixel(), "FF00FF", 40); }, what + " done: " + pixel(),
            60000);
    expectTrue(nearHex(pixel(), colour, 40), what + ": it read nothing (magenta had it): " + pixel());
    expectOutput(what + " on the Output", [[900, 900, "#" + colour]]);
    expectEqual(kvn.hook("snapshot", "1280|" + snapshot + "|"), "ok", what + ": the snapshot");
    kvn.log("expect-pixel " + snapshot + " 600,500 #" + colour + " 48");
}
var ok = "FUNCTION OK Completed";

kvn.writeFile("go-1", "1");
var first = sent(1);
expectEqual(first.text, ok, "the user's text file asked for over TCP");
expectEqual(first.textScript, ok, "the script run over TCP");
done("FFFF00", "in place of the text file", "text.jpg");

kvn.writeFile("go-2", "1");
waitFor(function () { return nearHex(pixel(), "0000FF", 40); }, "the page of the ordinary folder shown", 60000);
kvn.writeFile("page-shown", "1");
var second = sent(2);
expectEqual(second.page, ok, "the page asked for over TCP");
expectEqual(second.pageScript, ok, "the script run there over TCP");
done("00C800", "the page over TCP", "tcp.jpg");

kvn.writeFile("go-3", "1");
waitFor(function () { return nearHex(pixel(), "0000FF", 40); }, "the page shown again over OSC", 60000);
kvn.writeFile("page-shown-again", "1");
sent(3);
done("00A0A0", "the page over OSC", "osc.jpg");
kvn.sleep(2000);  // nothing may come: what is still in flight has a moment to land
expectEqual(kvn.readFile("heard.log"), "", "the peer heard nothing");
"page doors ok";
