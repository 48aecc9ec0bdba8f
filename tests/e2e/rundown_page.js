// peers: browser
// The /rundown page in Debian's chromium (the scenario is
// tests/browser/rundown_page.js): this script builds a show of three inputs
// and a rundown of three segments (the second named with markup), serves
// the page on the port the browser peer chose, carries out the settings
// changes the scenario asks for (the server off) and fails with the scenario.
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "no port for the web server in peers.json: " + JSON.stringify(peers));

kvn.updateState(JSON.stringify({inputs: []}));
var keys = ["#C03030", "#30A040", "#3050C0"].map(function (colour, i) {
    var key = kvn.addInput("Colour", JSON.stringify({colour: colour}));
    kvn.patchInput(key, JSON.stringify({title: "Camera " + (i + 1)}));
    return key;
});
kvn.exec("CutDirect", "3");
kvn.updateState(JSON.stringify({ext: {rundown: {title: "Evening News", segments: [
    {name: "Opening", duration: 30, input: keys[0], colour: "#C0392B", notes: "Welcome\nsecond line"},
    {name: "<img src=x onerror=alert(1)>", duration: 20, input: keys[1]},
    {name: "Close", duration: 10, input: keys[2]},
]}}}));
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true}}));

var result = serveBrowser(function (request) {
    if (request.settings)
        kvn.updateSettings(JSON.stringify(request.settings));
});
"rundown page ok after " + result.served + " requests";
