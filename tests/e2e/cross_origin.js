// peers: browser
// A page of another site in Debian's chromium against the program's web API
// (tests/browser/cross_origin.js): it cannot rename an input, until the web
// settings allow its origin; the program's own controller page keeps
// working at phone size. This script serves the pages on the browser
// peer's port and carries out the scenario's settings changes.
var peers = JSON.parse(kvn.readFile("peers.json"));
var port = Number(/:(\d+)\/$/.exec(peers.browser.url)[1]);
expectTrue(port > 0, "a port for the web server in peers.json");
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: port, lanOnly: true, allowedOrigins: []}}));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var studio = kvn.addInput("Colour", '{"colour":"#C03030"}');
kvn.patchInput(studio, '{"title":"Studio"}');
var second = kvn.addInput("Colour", '{"colour":"#3050C0"}');
expectEqual(kvn.exec("Cut", studio), "", "input 1 on air");

var result = serveBrowser(function (request) {
    kvn.updateSettings(JSON.stringify({web: {allowedOrigins: request.allowedOrigins}}));
}, 150000);
expectEqual(result.served, 2, "the origin allowed and taken back");
kvn.log("another site's tries: " + JSON.stringify(result.figures.tries));
expectEqual(input(studio).title, "renamed", "renamed only by the allowed site");
expectEqual(show().active, second, "the controller's Cut");
"ok";
