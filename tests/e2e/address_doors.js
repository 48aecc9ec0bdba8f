// netns:
// time-limit: 180
// An address is read as written: white space or a control character in
// front of "file:" is refused, never trimmed. From the LAN
// (address_doors.peers.sh, address_doors/client.py), "AddInput
// Browser|<prefix>file://…" of a page of a hidden folder, for each prefix
// of the table (line feed, vertical tab, form feed, carriage return,
// U+0085, U+00A0, U+2003, U+2028, U+3000, U+FEFF), is refused with the
// text that names the prefix, over HTTP and TCP (none: refused as a hidden
// folder's file), and the XML state's inputs are as before. A preset made
// elsewhere with a Browser input of an ordinary folder's page behind each
// prefix opens with all of them held (the card); allowed from this
// computer, only the one without a prefix shows its page.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var work = kvn.readFile("work-folder.txt");
var prefixes = {lf: "\n", vt: "\v", ff: "\f", cr: "\r", nel: "\u0085", nbsp: "\u00a0", emsp: "\u2003", ls: "\u2028",
                ideographic: "\u3000", bom: "\ufeff", none: ""};
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: "", lanOnly: true, tcpEnabled: true, tcpPort: ports.tcp,
          tcpLanOnly: true}
}));

// As the program names an address in its answers: C0 controls as \xNN.
function shown(text) {
    return text.replace(/[\x00-\x1f\x7f]/g, function (c) {
        return "\\x" + ("0" + c.charCodeAt(0).toString(16).toUpperCase()).slice(-2);
    });
}
function codePoint(c) { return "U+" + ("000" + c.charCodeAt(0).toString(16).toUpperCase()).slice(-4); }
function refusal(prefix, address, way) {
    if (prefix === "")
        return "Forbidden: " + address + " lies in a hidden or private folder, which Kavren opens only for its own " +
            "user on this computer, not from " + way;
    return "Refused: " + shown(prefix + address) + " begins with " + codePoint(prefix) +
        ", white space or a control character: addresses are read as written, never trimmed";
}

waitFor(function () { return kvn.fileExists("client.json"); }, "the LAN's calls: " + kvn.readFile("client.log"), 90000);
var found = JSON.parse(kvn.readFile("client.json"));
kvn.log("LAN: " + JSON.stringify(found));
expectEqual(found.exception, undefined, "the client ran through");
var hiddenPage = "file://" + work + "/home/.ssh/id_test.html";
Object.keys(prefixes).forEach(function (name) {
    expectEqual(found[name], ["500", refusal(prefixes[name], hiddenPage, "HTTP")], name + " over HTTP");
    expectEqual(found[name + "Tcp"], "FUNCTION ER " + refusal(prefixes[name], hiddenPage, "TCP"), name + " over TCP");
});
expectEqual(found.xmlBefore.length, 1, "the one input in the XML state: " + JSON.stringify(found.xmlBefore));
expectEqual(found.xmlAfter, found.xmlBefore, "the XML state's inputs after the asks: none added");
expectTrue(show().inputs.every(function (i) { return !i.source.path || i.source.path.indexOf(".ssh") < 0; }),
           "no input of the hidden page");

// A preset made elsewhere: every page held, then only the one as written shown.
var ordinaryPage = "file://" + work + "/graphics/magenta.html";
var browser = {width: 640, height: 360, css: ""};
var inputs = Object.keys(prefixes).map(function (name) {
    return {key: name, type: "Browser", title: name, state: "Running",
            source: {path: prefixes[name] + ordinaryPage, browser: browser}};
});
expectTrue(kvn.writeFile("elsewhere.kavr", JSON.stringify({format: "Kavren-preset", version: "1.0.39",
                                                           state: {inputs: inputs}})), "the preset");
expectEqual(kvn.exec("OpenPreset", "", work + "/elsewhere.kavr"), "", "the preset opened");
function pixel(k, point) {
    var number = show().inputs.filter(function (i) { return i.key === k; })[0].number;
    return kvn.viewPixels("Input " + number, point).split(",").map(Number);
}
Object.keys(prefixes).forEach(function (k) {
    expectEqual(show().inputs.filter(function (i) { return i.key === k; })[0].source.path, prefixes[k] + ordinaryPage,
                k + ": the address kept as written");
    waitFor(function () { return nearHex(pixel(k, "200,600"), "8B0000", 40); }, "the held card on " + k, 30000);
});
expectEqual(kvn.exec("AllowPresetProcesses"), "", "allowed from this computer");
waitFor(function () { return nearHex(pixel("none", "960,540"), "FF00FF", 40); }, "the page as written shown", 60000);
kvn.sleep(1000);  // nothing must come: the other pages would have loaded alongside
Object.keys(prefixes).forEach(function (k) {
    if (k !== "none")
        expectTrue(!nearHex(pixel(k, "960,540"), "FF00FF", 40), k + ": its page never shown: " + pixel(k, "960,540"));
});
"address doors ok";
