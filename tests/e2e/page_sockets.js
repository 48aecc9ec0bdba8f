// netns: route
// peers: http
// time-limit: 420
// A page from the network (the http peer) keeps its peer connections (a
// pair whose data channel opens between them, the sandbox's addresses in
// place of the candidates' multicast names), and its host's UDP sockets
// do not pile up as such pages come and go: counted from outside
// (page_sockets.peers.sh, the host's processes' descriptors against its UDP tables)
// with the first load's connections open and again after 100 more loads of
// the page, each opening its own, the count is the same or lower. (The
// engine counts a page process's peer connections until they are collected
// as garbage and refuses past 500: a pair a load keeps below that.)
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var asked = 0;
function udpSockets() {
    var n = ++asked;
    kvn.writeFile("count-" + n, "1");
    waitFor(function () { return kvn.fileExists("counted-" + n); }, "the count " + n + ": " + kvn.readFile("counter.log"), 20000);
    return Number(kvn.readFile("counted-" + n));
}
var page = "<!doctype html><html><body style='margin: 0; background: #0000FF'><script>" +
    "var n = Number(location.hash.slice(1) || 0), pcs = [];" +
    // Each side's description once it holds all its candidates; a host
    // candidate carries a name for multicast DNS, which the sandbox's network
    // does not carry, so each is given at the sandbox's own addresses.
    "function gathered(pc) {" +
    "  return new Promise(function (done) {" +
    "    if (pc.iceGatheringState === 'complete') return done();" +
    "    pc.addEventListener('icegatheringstatechange', function () { if (pc.iceGatheringState === 'complete') done(); });" +
    "  }).then(function () {" +
    "    var sdp = pc.localDescription.sdp.split('\\r\\n').map(function (line) {" +
    "      var parts = line.split(' ');" +
    "      if (line.indexOf('a=candidate:') !== 0 || !/\\.local$/.test(parts[4])) return line;" +
    "      return ['10.77.0.1', '10.77.0.2'].map(function (address) { parts[4] = address; return parts.join(' '); }).join('\\r\\n');" +
    "    }).join('\\r\\n');" +
    "    return {type: pc.localDescription.type, sdp: sdp};" +
    "  });" +
    "}" +
    "function pair() {" +
    "  var a = new RTCPeerConnection(), b = new RTCPeerConnection(); pcs.push(a, b);" +
    "  var channel = a.createDataChannel('x');" +
    "  var open = new Promise(function (done) { channel.onopen = done; });" +
    "  return a.createOffer().then(function (o) { return a.setLocalDescription(o); })" +
    "    .then(function () { return gathered(a); }).then(function (d) { return b.setRemoteDescription(d); })" +
    "    .then(function () { return b.createAnswer(); }).then(function (o) { return b.setLocalDescription(o); })" +
    "    .then(function () { return gathered(b); }).then(function (d) { return a.setRemoteDescription(d); })" +
    "    .then(function () { return open; });" +
    "}" +
    "function next() { location.replace('#' + (n + 1)); location.reload(); }" +
    "window.go = next;" +
    "pair().then(function () {" +
    "  if (n === 0 || n === 100) document.body.style.background = n ? '#00C800' : '#FFFF00';" +
    "  else setTimeout(next, 20);" +
    "});</script></body></html>";
expectTrue(kvn.writeFile("www/rtc.html", page), "the page");
var k = kvn.addInput("Browser", JSON.stringify({path: JSON.parse(kvn.readFile("peers.json")).http.url + "rtc.html",
                                               browser: {width: 640, height: 360}}));
function colour() { return kvn.viewPixels("Input " + input(k).number, "960,540").split(",").map(Number); }
waitFor(function () { return nearHex(colour(), "FFFF00", 40); }, "the first load's channels open: " + colour(), 60000);
kvn.writeFile("program-pid.txt", String(JSON.parse(kvn.hook("browser.pageHost", k)).pid));
var before = udpSockets();
expectTrue(before > 0, "the first load's sockets counted: " + before);
expectEqual(kvn.exec("BrowserExecuteScript", k, "go()"), "", "100 loads more");
waitFor(function () { return nearHex(colour(), "00C800", 40); }, "the 100th load's channels open: " + colour(), 360000);
var after = udpSockets();
kvn.log("UDP sockets: " + before + " with the first load's connections, " + after + " after 100 more loads");
expectTrue(after <= before, "no sockets left behind: " + before + " before, " + after + " after");
"page sockets ok";
