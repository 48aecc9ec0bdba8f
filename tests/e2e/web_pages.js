// peers: browser
// The web-controller pages in Debian's chromium (the scenario is
// tests/browser/web_pages.js): this script builds a show of 200 inputs (one
// titled with markup, a title input, web shortcuts), serves the pages on the
// port the browser peer chose, carries out the settings changes the scenario
// asks for (server off and on, a password) and fails with the scenario.
function expect(condition, what) {
    if (!condition)
        throw new Error(what);
}

var kMarkup = "<img src=x onerror=alert(1)>";
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expect(port > 0, "no port for the web server in peers.json: " + JSON.stringify(peers));

// A fresh show: the default inputs go, ours come in a known order.
kvn.updateState(JSON.stringify({inputs: []}));
var keys = [];
function add(type, source, title) {
    var key = kvn.addInput(type, JSON.stringify(source));
    expect(key, "could not add a " + type + " input");
    kvn.patchInput(key, JSON.stringify({title: title}));
    keys.push(key);
    return key;
}
add("Colour", {colour: "#C03030"}, "Camera 1");
add("Colour", {colour: "#30A040"}, "Camera 2");
add("Colour", {colour: "#3050C0"}, kMarkup);
var lowerThird = add("Title", {}, "Lower Third");
kvn.patchInput(lowerThird, JSON.stringify({gt: {fields: [
    {name: "Name.Text", type: "Text", value: "Ada Lovelace"},
    {name: "Role.Text", type: "Text", value: kMarkup},
]}}));
while (keys.length < 200)
    add("Colour", {colour: "#202020"}, "Filler " + (keys.length + 1));
kvn.exec("PreviewInput", "1");
kvn.exec("CutDirect", "2");
kvn.exec("PreviewInput", "3");

kvn.updateSettings(JSON.stringify({
    shortcuts: [
        {id: "take", key: "F1", fn: "Cut", title: "Take", description1: "Cut to preview", showInWeb: true},
        {id: "cam1", key: "F2", fn: "PreviewInput", input: keys[0], title: kMarkup, colour: "#7a3e00",
         showInWeb: true},
        {id: "tele", key: "F3", fn: "Fade", title: "Telestrator only", showInWeb: false, showInTelestrator: true},
        {id: "off", key: "F4", fn: "Cut", title: "Disabled", showInWeb: true, disabled: true},
    ],
    web: {enabled: true, port: port, lanOnly: true},
}));

// The scenario's requests, in order, until it writes its result.
var result = serveBrowser(function (request) {
    if (request.settings)
        kvn.updateSettings(JSON.stringify(request.settings));
});
kvn.log("browser figures " + JSON.stringify(result.figures));
"web pages ok after " + result.served + " requests";
