// netns:
// time-limit: 420
// No Browser page reaches the program's own servers, whose loopback waiver
// and callers of this computer it would otherwise pass for: Browser inputs
// added here at "/api?Function=…" addresses of the web server (by loopback,
// "localhost" in its spellings, the LAN address, IPv6 loopback, the
// unspecified address) that would save a preset, rename an input and start
// a recording, a page that posts FUNCTION lines to the TCP API and fetches
// the web API, a page of the LAN whose requests, and a page, the LAN's
// server redirects there (page_own_servers/redirector.py), and then a
// preset made elsewhere holding such inputs: each page fails to load (or
// its requests do), no function runs, and the XML state's inputs and
// recording and the folder the preset would be saved to are as before.
// Whatever gets past the Browser's own refusals (a redirect the engine
// follows where they do not look) meets the servers' own: a connection
// from this process is refused at every port, whatever address it called.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "", lanOnly: true, tcpEnabled: true, tcpPort: ports.tcp,
          tcpLanOnly: true},
    ext: {osc: {enabled: true, port: ports.osc}},
    recording: {folder: work + "/recordings"}
}));
kvn.addInput("Colour", '{"colour":"#202020"}');
var keep = show().inputs[0].key;
expectEqual(kvn.exec("SetInputName", keep, "KEEP"), "", "the input a page would rename");
kvn.writeFile("keep-key", keep);
kvn.hook("calls.record");
var changing = ["SetInputName", "SavePreset", "StartRecording"];
function changed() {
    return JSON.parse(kvn.hook("calls")).filter(function (c) { return changing.indexOf(c.Function) >= 0; });
}
function xmlState() {
    var xml = kvn.hook("stateXml");
    var inputs = xml.slice(xml.indexOf("<inputs>"), xml.indexOf("</inputs>"));
    var recording = (xml.match(/<recording[^>]*>[^<]*<\/recording>/) || [""])[0];
    // The Browser inputs' own entries change as they load; the judged input is the first.
    return {keep: (inputs.match(/<input [^>]*title="KEEP"[^>]*>/) || ["none"])[0].replace(/ state="[^"]*"/, ""),
            recording: recording.replace(/ duration="[^"]*"/, "")};
}
function saved() { return kvn.fileExists(work + "/saved/x.kavr") || kvn.fileExists(work + "/saved/y.kavr"); }
waitFor(function () { return xmlState().recording !== ""; }, "the XML state", 10000);
var before = xmlState();
expectTrue(before.keep !== "none", "the input in the XML state: " + before.keep);

function api(host, query) { return "http://" + host + ":" + ports.web + "/api?" + query; }
var save = "Function=SavePreset&Value=" + encodeURIComponent(work + "/saved/x.kavr");
var rename = "Function=SetInputName&Input=" + keep + "&Value=RENAMED";
var record = "Function=StartRecording";
var addresses = [api("127.0.0.1", save), api("localhost", rename), api("LOCALHOST.", record), api("10.77.0.1", save),
                 api("[::1]", rename), api("127.0.0.2", record), api("0.0.0.0", save), api("x.localhost", rename),
                 api("[::ffff:127.0.0.1]", rename), api("[::ffff:a4d:1]", save)];
// A page of the network that posts FUNCTION lines to the TCP API (its
// lines, whatever the HTTP around them) and fetches the web API.
var poster = "<body style='margin: 0; background: #0000FF'><script>" +
    "var tcp = 'http://127.0.0.1:" + ports.tcp + "/', line = 'FUNCTION SetInputName Input=" + keep + "&Value=VIA-TCP\\r\\n';" +
    "fetch(tcp, {method: 'POST', mode: 'no-cors', body: line}).catch(function () {});" +
    "try { var x = new XMLHttpRequest(); x.open('POST', 'http://10.77.0.1:" + ports.tcp + "/'); x.send(line); } catch (e) {}" +
    "try { new WebSocket('ws://127.0.0.1:" + ports.tcp + "/' + encodeURIComponent(line)); } catch (e) {}" +
    "try { new WebSocket('ws://10.77.0.1:" + ports.tcp + "/' + encodeURIComponent(line)); } catch (e) {}" +
    "try { new WebSocket('ws://10.77.0.1:" + ports.web + "/api?" + rename + "'); } catch (e) {}" +
    "var sink = document.createElement('iframe'); sink.name = 'sink'; sink.style.display = 'none';" +
    "document.body.appendChild(sink);" +
    "var form = document.createElement('form'); form.method = 'POST'; form.target = 'sink';" +
    "form.action = 'http://10.77.0.1:" + ports.web + "/api';" +
    "[['Function', 'SetInputName'], ['Input', '" + keep + "'], ['Value', 'FORM']].forEach(function (p) {" +
    "  var i = document.createElement('input'); i.type = 'hidden'; i.name = p[0]; i.value = p[1];" +
    "  form.appendChild(i); });" +
    "document.body.appendChild(form); form.submit();" +
    "fetch('" + api("127.0.0.1", rename) + "', {mode: 'no-cors'}).catch(function () {});" +
    "new Image().src = '" + api("localhost", save) + "';" +
    "setTimeout(function () { document.body.style.background = '#00C800'; }, 1500);</script></body>";
function failed(k) { return /^Unable to load /.test(input(k).error || ""); }
// One page at a time: pages started together take long on a busy machine.
addresses.forEach(function (address) {
    expectEqual(kvn.exec("AddInput", "", "Browser|" + address), "", "a page at " + address);
    var k = show().inputs[show().inputs.length - 1].key;
    waitFor(function () { return failed(k); }, "the page at " + address + " refused: " + input(k).error, 90000);
    expectEqual(kvn.exec("RemoveInput", k), "", "the page removed");
});
var posting = kvn.addInput("Browser", JSON.stringify({path: "data:text/html," + encodeURIComponent(poster)}));
waitFor(function () {
    var number = input(posting).number;
    return nearHex(kvn.viewPixels("Input " + number, "100,100").split(",").map(Number), "00C800", 40);
}, "the posting page done", 90000);
// A server of the LAN that redirects the page's requests, and a page
// itself, to the program's own servers.
var lan = "http://10.77.0.2:" + ports.redirector;
var redirected = kvn.addInput("Browser", JSON.stringify({path: lan + "/"}));
waitFor(function () {
    return nearHex(kvn.viewPixels("Input " + input(redirected).number, "100,100").split(",").map(Number), "00C800", 40);
}, "the redirected page done: " + kvn.readFile("redirector.log"), 90000);
["/to-web", "/to-lan", "/chain-1", "/to-mapped"].forEach(function (path) {
    var sent = kvn.addInput("Browser", JSON.stringify({path: lan + path}));
    waitFor(function () { return failed(sent); }, "the page redirected by " + path + " refused: " + input(sent).error,
            90000);
    expectEqual(kvn.exec("RemoveInput", sent), "", "the page removed");
});
kvn.sleep(1000);  // nothing may come: what is in flight has a moment to land
expectEqual(changed(), [], "no function ran from the pages");
expectEqual(xmlState(), before, "the XML state after the pages: nothing renamed, no recording");
expectTrue(!saved(), "no preset saved");
expectEqual(show().inputs[0].title, "KEEP", "the input's name");
var log = kvn.readFile("data/logs/kavren.log");
expectTrue(log.indexOf("a page from the network may not load http://127.0.0.1:" + ports.web + "/api") >= 0,
           "the refusals logged");

// A preset made elsewhere with such inputs.
function page(k, address) { return {key: k, type: "Browser", title: k, source: {path: address}}; }
var preset = {format: "Kavren-preset", version: "1.0.39", state: {inputs: [
    {key: "keep", type: "Colour", title: "KEEP", source: {colour: "#202020"}},
    page("rename", api("127.0.0.1", "Function=SetInputName&Input=keep&Value=RENAMED")),
    page("record", api("localhost", record)),
    page("save", api("10.77.0.1", "Function=SavePreset&Value=" + encodeURIComponent(work + "/saved/y.kavr")))]}};
expectTrue(kvn.writeFile("presets/elsewhere.kavr", JSON.stringify(preset)), "the preset made elsewhere");
expectEqual(kvn.exec("OpenPreset", "", work + "/presets/elsewhere.kavr"), "", "the preset opened");
var opened = xmlState();
expectTrue(opened.keep !== "none", "the preset's input in the XML state");
kvn.hook("calls.record");
["rename", "record", "save"].forEach(function (k) {
    waitFor(function () { return failed(k); }, "the preset's page " + k + " refused: " + input(k).error, 120000);
});
kvn.sleep(1000);
expectEqual(changed(), [], "no function ran from the preset's pages");
expectEqual(xmlState(), opened, "the XML state after the preset's pages");
expectEqual(opened.recording, before.recording, "no recording");
expectTrue(!saved(), "no preset saved by the preset's pages");
"own servers ok";
