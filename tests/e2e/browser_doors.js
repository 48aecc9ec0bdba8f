// netns:
// peers: browser
// time-limit: 300
// Pages of another site on the LAN in chromium and firefox-esr against the
// program's web port at its LAN address (tests/browser/browser_doors.js):
// none of seven kinds of request runs a function, nor does the three-line
// settings takeover through /api (its EDL is never written, the settings
// stay as they were); with every origin allowed the same seven all run;
// the program's controller page cuts in both browsers, and curl and node's
// http client from the LAN peer run functions as before.
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "a port for the web server in peers.json");
var work = kvn.readFile("work-folder.txt");
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true, allowedOrigins: []},
                                   recording: {folder: work + "/recordings"}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
for (var n = 1; n <= 8; ++n)
    kvn.patchInput(kvn.addInput("Colour", '{"colour":"#' + (n * 111111) % 1000000 + '"}'),
                   JSON.stringify({title: "Studio " + n}));
var before = JSON.parse(kvn.settings()).web;

var result = serveBrowser(function (request) {
    kvn.updateSettings(JSON.stringify({web: {allowedOrigins: request.allowedOrigins}}));
}, 280000);
expectEqual(result.served, 4, "every origin allowed and taken back, in each browser");
kvn.log("chromium: " + JSON.stringify(result.figures.chromiumRefused) + ", takeover " +
        JSON.stringify(result.figures.chromiumTakeover));
kvn.log("firefox: " + JSON.stringify(result.figures.firefoxRefused) + ", takeover " +
        JSON.stringify(result.figures.firefoxTakeover));
["chromium", "firefox"].forEach(function (browser) {
    expectTrue(!kvn.fileExists(work + "/recordings/" + browser + "-take.edl"), browser + ": no EDL of the takeover");
});
var after = JSON.parse(kvn.settings()).web;
["password", "username", "lanOnly", "enhancedSecurity", "allowedOrigins", "allowLocal", "tcpLanOnly"].forEach(
    function (name) { expectEqual(after[name], before[name], "the web setting " + name); });
expectEqual(input(show().inputs[7].key).title, "curl", "the API's clients renamed input 8");
"browser doors ok";
